#pragma once

#include "output/ResultsTableExport.h"

#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace hvq
{

// What the user chose for a results table.
struct ResultsTableChoice {
    QString fileName; // with the type's extension when typed without one
    ResultsTableFormat format = ResultsTableFormat::Csv;
    ResultsSelection selection = ResultsSelection::Marked;
};

// The save dialog of "Export results table…": the file, its type (CSV or
// XLSX; the type decides the format) and a box for every result instead of
// the marked results of the marked samples. An existing file is replaced
// without asking, as by the other exports. It remembers the last choice.
class ResultsTableDialog
{
public:
    // Shows the dialog (tests answer it) and returns its result code.
    using Runner = std::function<int(QFileDialog &)>;

    struct Texts {
        QString csv = QStringLiteral("CSV (comma-separated)");
        QString xlsx = QStringLiteral("Excel workbook");
        QString allResults = QStringLiteral("All results, not only the marked ones");
    };

    // Empty when cancelled.
    std::optional<ResultsTableChoice> execute(QWidget *parent, const Texts &texts,
                                              const Runner &runner = {});

    static inline const QString kAllResultsBox = QStringLiteral("cbAllResults");

private:
    std::optional<ResultsTableChoice> m_last;
};

} // namespace hvq
