// Speed and memory of the measurement report: 200 marked samples with 50
// marked results each (10,000 result rows), plus unmarked rows the report
// leaves out. Prints the time to prepare all pages, the page count, the time
// until the preview shows its first page, and the peak memory.

#include "output/MeasurementReport.h"
#include "output/TfrxPreviewForm.h"
#include "platform/Fonts.h"
#include "platform/lang/LangManEngine.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PreparedReportFile.h"
#include "store/DataModule.h"
#include "store/Transaction.h"
#include "support/MarkedReportSeed.h"
#include "support/Measure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace hvq;

namespace
{

// Default run count for every measure call below that gives no count of its own.
constexpr int kRuns = 5;

// Converts the timer's nanoseconds to milliseconds, e.g. 2,500,000 ns gives 2.5 ms.
double msSince(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Forwards to bench::measure with runs defaulting to kRuns, so the first measurements run five
// times.
template <typename Step> void measure(const char *what, Step &&step, int runs = kRuns)
{
    bench::measure(what, std::forward<Step>(step), runs);
}

} // namespace

int main(int argc, char **argv)
{
    // Runs without a display unless the environment already chooses a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerTahoma();

    QTemporaryDir dir;
    const QString file = bench::freshDatabase(dir);
    // The report is given dir as its folder, so its template and logo must be copied there. A
    // missing file stops the run.
    for (const char *name : {"KorvHVQrep_en.fr3", "KorvHVQlogo.png"})
        if (!QFile::copy(QStringLiteral(HVQ_PROGRAM_DIR) + QLatin1String(name),
                         dir.filePath(QLatin1String(name))))
            qFatal("cannot copy %s from the program folder", name);

    DataModule data;
    data.connect(file);
    data.openTables();
    // Seeds through the first connection name in Qt's list, the one the DataModule opened above.
    bench::seedMarkedReport(QSqlDatabase::connectionNames().front());
    std::printf("peak memory after filling: %.1f MB\n", bench::peakKilobytes() / 1024.0);

    MeasurementReport report(data, dir.path() + QLatin1Char('/'), [] { return 0; });
    measure("LoadLanguageReport (samples query, first results, template)",
            [&] { report.LoadLanguageReport(); });
    measure("prepare all pages (200 result queries, layout)", [&] { report.loadAndPrepare(); });
    // Walking the samples fires the next-record event, which runs each sample's result query. Here
    // all walks share one transaction, committed once at the end, for comparison with the next
    // measurement.
    measure("of which: the 200 result queries alone", [&] {
        Transaction reading(data.FDConnection1);
        report.LoadLanguageReport();
        for (report.frxDBObiekty.first(); !report.frxDBObiekty.eof(); report.frxDBObiekty.next())
            ;
        reading.commit();
    });
    // Same walk without the surrounding transaction.
    measure("the same queries, each committed on its own (as before)", [&] {
        report.LoadLanguageReport();
        for (report.frxDBObiekty.first(); !report.frxDBObiekty.eof(); report.frxDBObiekty.next())
            ;
    });
    // Without the next-record event every sample shows the first one's 50
    // results: the same amount of layout with no queries.
    report.frxDBObiekty.setOnNext({});
    measure("of which: layout alone (no queries)", [&] {
        report.LoadLanguageReport();
        report.frxReport1.prepareReport();
    });
    // Restores the handler so the preparation below produces the real pages.
    report.frxDBObiekty.setOnNext([&] { report.frxDBObiektyNext(); });
    // Prepared once, outside any timing, to count pages and items and to have pages to draw and
    // save.
    report.loadAndPrepare();
    const report::PreparedReport &pages = report.frxReport1.preparedReport();
    int items = 0;
    for (const report::Page &p : pages.pages)
        items += static_cast<int>(p.items.size());
    std::printf("pages: %d   items: %d\n", pages.pageCount(), items);
    // Draws the second page, so the report needs at least two pages.
    measure("draw one page to a 96 dpi picture", [&] { (void)report::renderPage(pages.pages[1]); });
    const QString saved = dir.filePath(QStringLiteral("r.hvqprep"));
    measure(
        "save the prepared report", [&] { report::savePreparedReport(pages, saved); }, 3);
    // Bytes over 1048576 gives MB.
    std::printf("prepared report file: %.1f MB\n", QFileInfo(saved).size() / 1048576.0);
    measure(
        "open the prepared report", [&] { (void)report::loadPreparedReport(saved); }, 3);

    // "Report" as the button runs it: prepare, then the preview until its
    // first page is on the screen.
    LangManEngine engine;
    std::vector<double> firstPage;
    // Three timed runs, each with a fresh preview on the same prepared-report object.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        report.loadAndPrepare();
        // Preview errors are printed, not thrown, so a run still finishes.
        TfrxPreviewForm preview(report.frxReport1, engine, [](const QString &text) {
            std::printf("error: %s\n", qPrintable(text));
        });
        // A zero-delay timer fires once the preview's event loop is running. Grabbing forces the
        // first page to paint before the time is taken, and accept ends the preview so the loop
        // can go on.
        QTimer::singleShot(0, &preview, [&] {
            (void)preview.previewWidget().grab(); // the visible first page painted
            firstPage.push_back(msSince(timer));
            preview.accept();
        });
        preview.ShowPreparedReport();
    }
    // Sorted so that index size/2 (1 of 3) is the median and the last entry is the worst run.
    std::sort(firstPage.begin(), firstPage.end());
    std::printf("%-62s median %8.1f ms   worst %8.1f ms   (3 runs)\n",
                "Report button to first preview page (prepare + preview)",
                firstPage[firstPage.size() / 2], firstPage.back());
    // ru_maxrss is the peak over the whole process, so it includes the filling and every
    // measurement above.
    std::printf("peak memory (ru_maxrss): %.1f MB\n", bench::peakKilobytes() / 1024.0);
    return 0;
}
