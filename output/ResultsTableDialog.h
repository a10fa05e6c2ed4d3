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
    bool allMeters = false; // every meter's results, not only the selected meter's
};

// The save dialog of "Export results table…": the file, its type (CSV or
// XLSX; the type decides the format), a box for every result instead of
// the marked results of the marked samples and, when the database holds
// several meters, a box for every meter's results instead of the selected
// meter's. An existing file is replaced without asking, as by the other
// exports. It remembers the last choice.
class ResultsTableDialog
{
public:
    // Shows the dialog (tests answer it) and returns its result code.
    using Runner = std::function<int(QFileDialog &)>;

    struct Texts {
        QString csv = QStringLiteral("CSV (comma-separated)");
        QString xlsx = QStringLiteral("Excel workbook");
        QString allResults = QStringLiteral("All results, not only the marked ones");
        QString allMeters = QStringLiteral("All meters, not only the selected one");
    };

    // Empty when cancelled. The box for every meter shows only with
    // `severalMeters`; without it the choice is the selected meter.
    std::optional<ResultsTableChoice> execute(QWidget *parent, const Texts &texts,
                                              bool severalMeters, const Runner &runner = {});

    static inline const QString kAllResultsBox = QStringLiteral("cbAllResults");
    static inline const QString kAllMetersBox = QStringLiteral("cbAllMeters");

private:
    std::optional<ResultsTableChoice> m_last;
};

} // namespace hvq
