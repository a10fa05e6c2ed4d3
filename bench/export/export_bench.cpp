// Speed and memory of the exports: the 10,000-row measurement report (200
// marked samples with 50 marked results each) written as PDF, semicolon
// text, ODS and XLS. Prints the time of each export (report already
// prepared) and the peak memory after each.

#include "output/MeasurementReport.h"
#include "output/ReportExports.h"
#include "store/DataModule.h"
#include "support/MarkedReportSeed.h"
#include "support/Measure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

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
