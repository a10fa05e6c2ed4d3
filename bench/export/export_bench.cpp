// Speed and memory of the exports: first the results table of 200,000
// results (2,000 samples with 100 each) as CSV and XLSX, then the
// 10,000-row measurement report (200 marked samples with 50 marked results
// each) written as PDF, semicolon text, ODS and XLS. Prints the time of each
// export (report already prepared) and the peak memory after each.

#include "output/MeasurementReport.h"
#include "output/ReportExports.h"
#include "output/ResultsTableExport.h"
#include "platform/Fonts.h"
#include "store/DataModule.h"
#include "support/MarkedReportSeed.h"
#include "support/Measure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace hvq;

namespace
{

constexpr int kRuns = 3;

template <typename Step> void measure(const char *what, Step &&step, int runs = kRuns)
{
    bench::measure(what, std::forward<Step>(step), runs);
}

constexpr int kTableSamples = 2000;
constexpr int kResultsPerSample = 100;

// The results table of every result of a fresh database filled with
// 200,000 results, in both formats; measured first, so that the peak
// memory printed is the table's.
void resultsTable()
{
    QTemporaryDir dir;
    const QString file = bench::freshDatabase(dir);
    DataModule data;
    data.connect(file);
    data.openTables();
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::connectionNames().front());
    db.transaction(); // committed below: a block is not committed on its own
    QSqlQuery fill(db);
    // One block: the driver must not take its ":S" variables for parameters.
    if (!fill.exec(
            QStringLiteral(
                "execute block as declare variable S integer = 1; declare variable R integer; "
                "begin while (S <= %1) do begin "
                "insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, NAZWA_LONG, OPIS, REZI1, "
                "REZI2) values (:S, 22, 1 + mod(:S, 512), '', 'Wheat', 'Field, north ' || :S, "
                ":S / 512, 1); R = 0; "
                "while (R < %2) do begin "
                "insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, REZI1) values "
                "(gen_id(GEN_IDWYN, 1), :S, dateadd((:S * %2 + :R) * 2 minute to timestamp "
                "'2024-01-01 08:00:00'), 10 + mod(:R * 37, 150) / 10.0, -5 + mod(:R * 13, 300) / "
                "10.0, 0, mod(:R, 2)); R = R + 1; end "
                "S = S + 1; end end")
                .arg(kTableSamples)
                .arg(kResultsPerSample)))
        qFatal("%s", qPrintable(fill.lastError().text()));
    fill.finish();
    if (!db.commit())
        qFatal("%s", qPrintable(db.lastError().text()));
    std::printf("results table: %d samples, %d results\n", kTableSamples,
                kTableSamples * kResultsPerSample);
    for (const auto &[what, format, name] :
         {std::tuple{"results table, 200,000 results as CSV", ResultsTableFormat::Csv, "t.csv"},
          std::tuple{"results table, 200,000 results as XLSX", ResultsTableFormat::Xlsx,
                     "t.xlsx"}}) {
        ResultsTableRequest request;
        request.format = format;
        request.selection = ResultsSelection::All;
        request.fileName = dir.filePath(QLatin1String(name));
        qint64 rows = 0;
        measure(what, [&] {
            rows = exportResultsTable(data.FDConnection1, data.selectedDeviceId(), request);
        });
        std::printf("    %lld rows, file %.2f MB, peak memory so far %.1f MB\n",
                    static_cast<long long>(rows), QFileInfo(request.fileName).size() / 1048576.0,
                    bench::peakKilobytes() / 1024.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerTahoma();
    resultsTable();

    QTemporaryDir dir;
    const QString file = bench::freshDatabase(dir);
    for (const char *name : {"KorvHVQrep_en.fr3", "KorvHVQlogo.png"})
        if (!QFile::copy(QStringLiteral(HVQ_PROGRAM_DIR) + QLatin1String(name),
                         dir.filePath(QLatin1String(name))))
            qFatal("cannot copy %s from the program folder", name);

    DataModule data;
    data.connect(file);
    data.openTables();
    bench::seedMarkedReport(QSqlDatabase::connectionNames().front());
    MeasurementReport report(data, dir.path() + QLatin1Char('/'), [] { return 0; });
    ReportExports exports(report, data);
    const report::PreparedReport &pages = report.loadAndPrepare();
    std::printf("pages: %d   peak memory after preparing: %.1f MB\n", pages.pageCount(),
                bench::peakKilobytes() / 1024.0);

    const struct {
        const char *what;
        const report::ExportFilter &filter;
        const char *name;
        int runs;
    } formats[] = {{"PDF (whole pages)", *exports.frxPDFExport1, "r.pdf", kRuns},
                   {"semicolon text (data)", *exports.frxCSVExport1, "r.txt", kRuns},
                   {"ODS (data)", *exports.frxODSExport1, "r.ods", kRuns},
                   {"XLS (data, LibreOffice converting)", *exports.frxXLSExport1, "r.xls", 2}};
    for (const auto &f : formats) {
        const QString out = dir.filePath(QLatin1String(f.name));
        measure(
            f.what, [&] { f.filter.write(pages, out); }, f.runs);
        std::printf("    file %.2f MB, peak memory so far %.1f MB\n",
                    QFileInfo(out).size() / 1048576.0, bench::peakKilobytes() / 1024.0);
    }
    return 0;
}
