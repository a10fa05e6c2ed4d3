#pragma once

#include "output/ResultsTable.h"

#include <QString>
#include <functional>

namespace hvq
{

enum class ResultsTableFormat { Csv, Xlsx };

// What to write and where.
struct ResultsTableRequest {
    ResultsTableFormat format = ResultsTableFormat::Csv;
    ResultsSelection selection = ResultsSelection::Marked;
    QString fileName;
    ResultsTableTexts texts = ResultsTableTexts::english(); // XLSX only
    SpeciesNames speciesNames;                              // empty: the stored names
    // Called now and then with the rows written so far (to keep a window
    // alive and show progress).
    std::function<void(qint64 rows)> progress;
};

// Writes the results table of one device row or of every one. Returns the
// number of results written; with none selected nothing is written and the
// result is 0. Throws FileWriteError for the file (which is then left as it
// was) and Error for the database.
qint64 exportResultsTable(Database &database, MeterScope meters,
                          const ResultsTableRequest &request);

} // namespace hvq
