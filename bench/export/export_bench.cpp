// Speed and memory of the exports: the 10,000-row measurement report (200
// marked samples with 50 marked results each) written as PDF, semicolon
// text, ODS and XLS. Prints the time of each export (report already
// prepared) and the peak memory after each.

#include "output/MeasurementReport.h"
#include "output/ReportExports.h"
#include "store/DataModule.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace hvq;

namespace
{

constexpr int kSamples = 200;
constexpr int kResultsEach = 50;
constexpr int kRuns = 3;

// Fills the copy in one transaction of its own: the program itself commits
// every statement, which would take minutes here.
void fill(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    db.transaction();
    QSqlQuery sample(db);
    sample.prepare(
        QStringLiteral("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, "
                       "NAZWA_LONG, OPIS, REZI1, REZI2) values (?, 22, ?, '', ?, ?, ?, ?)"));
    QSqlQuery result(db);
    result.prepare(QStringLiteral("insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, "
                                  "REZI1, FLAGI, DANE5) values (?, ?, ?, ?, ?, 0, ?, 0, 0)"));
    int resultKey = 0;
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    // Every third extra sample is unmarked; every marked sample also has
    // unmarked results.
    const int allSamples = kSamples + kSamples / 2;
    int markedSamples = 0;
    for (int s = 1; s <= allSamples; ++s) {
        const bool marked = s % 3 != 0 && markedSamples < kSamples;
        markedSamples += marked;
        sample.addBindValue(s);
        sample.addBindValue(1 + s % 512);
        sample.addBindValue(QStringLiteral("Species %1").arg(s % 97));
        sample.addBindValue(QStringLiteral("Field %1").arg((s * 7919) % 1000));
        sample.addBindValue(s / 512 + s % 50);
        sample.addBindValue(marked ? 1 : 0);
        if (!sample.exec())
            qFatal("%s", qPrintable(sample.lastError().text()));
        for (int r = 0; r < kResultsEach + 10; ++r) {
            result.addBindValue(++resultKey);
            result.addBindValue(s);
            result.addBindValue(start.addSecs(static_cast<qint64>(resultKey) * 120));
            result.addBindValue(10.0 + (resultKey * 37 % 150) / 10.0);
            result.addBindValue(-5.0 + (resultKey * 13 % 300) / 10.0);
            result.addBindValue(r < kResultsEach ? 1 : 0);
            if (!result.exec())
                qFatal("%s", qPrintable(result.lastError().text()));
        }
    }
    db.commit();
    if (markedSamples != kSamples)
        qFatal("seeded %d marked samples", markedSamples);
}

double msSince(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

template <typename Step> void measure(const char *what, Step &&step, int runs = kRuns)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        ms.push_back(msSince(timer));
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-62s median %8.1f ms   worst %8.1f ms   (%d runs)\n", what, ms[ms.size() / 2],
                ms.back(), runs);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("HVQBASE.fb"));
    if (!QFile::copy(QStringLiteral(HVQ_DELIVERED_DATABASE), file))
        qFatal("cannot copy the delivered database");
    for (const char *name : {"KorvHVQrep_en.fr3", "KorvHVQlogo.png"})
        if (!QFile::copy(QStringLiteral(HVQ_PROGRAM_DIR) + QLatin1String(name),
                         dir.filePath(QLatin1String(name))))
            qFatal("cannot copy %s from the program folder", name);

    DataModule data;
    data.connect(file);
    data.openTables();
    fill(QSqlDatabase::connectionNames().front());
    MeasurementReport report(data, dir.path() + QLatin1Char('/'), [] { return 0; });
    ReportExports exports(report, data, [] { return 0; });
    const report::PreparedReport &pages = report.loadAndPrepare();
    std::printf("pages: %d   peak memory after preparing: %.1f MB\n", pages.pageCount(),
                peakKilobytes() / 1024.0);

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
                    QFileInfo(out).size() / 1048576.0, peakKilobytes() / 1024.0);
    }
    return 0;
}
