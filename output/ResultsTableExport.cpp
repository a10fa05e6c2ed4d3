/*
 * Streams the rows that readResultsTable passes to its callback into either a CSV or an XLSX
 * table. The writer is created on the first row only, so an empty selection never creates a file.
 * For XLSX, summaries.add may return a finished sample summary, which is written before that row's
 * result. finish() flushes the last summary after reading ends, and each writer commits only after
 * every row has been added.
 */
#include "output/ResultsTableExport.h"

#include "output/CsvTable.h"
#include "output/XlsxTable.h"

#include <memory>

namespace hvq
{

namespace
{
constexpr qint64 kProgressEvery = 2000;
} // namespace

qint64 exportResultsTable(Database &database, MeterScope meters, const ResultsTableRequest &request)
{
    // The file is begun with the first row: an empty selection writes none.
    std::unique_ptr<CsvTable> csv;
    std::unique_ptr<XlsxTable> xlsx;
    SampleSummaries summaries;
    qint64 written = 0;
    const qint64 rows = readResultsTable(
        database, meters, request.selection, request.speciesNames, [&](const ResultsTableRow &row) {
            if (request.format == ResultsTableFormat::Csv) {
                if (!csv)
                    csv = std::make_unique<CsvTable>(request.fileName);
                csv->add(row);
            } else {
                if (!xlsx)
                    xlsx = std::make_unique<XlsxTable>(request.fileName, request.texts);
                if (const std::optional<SampleSummary> done = summaries.add(row))
                    xlsx->addSample(*done);
                xlsx->addResult(row);
            }
            // Progress is reported after every 2000th row, for example at 2000 and 4000 rows. A
            // table of 1999 rows reports none.
            if (++written % kProgressEvery == 0 && request.progress)
                request.progress(written);
        });
    if (csv)
        csv->commit();
    if (xlsx) {
        if (const std::optional<SampleSummary> done = summaries.finish())
            xlsx->addSample(*done);
        xlsx->commit();
    }
    return rows;
}

} // namespace hvq
