// Speed of the sample and result grids on a large database: 2,000 samples,
// one of them with 5,000 results. Prints the median and the worst of a few
// runs of each step, with both grids shown (offscreen) over the lists.

#include "store/DataModule.h"
#include "store/MarkOperations.h"
#include "ui/grids/GridsController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/Measure.h"

using namespace hvq;

namespace
{

// Sample 1 gets 5,000 results and every other sample 3, so fill writes 2,000 samples and 5,000 +
// 1,999 × 3 = 10,997 results.
constexpr int kSamples = 2000;
constexpr int kBigSampleResults = 5000;
// Default number of runs for each step; the destructive steps below pass 1 instead.
constexpr int kRuns = 7;

// Fills the copy in one transaction of its own: the program itself commits
// every statement, which would take minutes here.
void fill(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    db.transaction();
    QSqlQuery sample(db);
    // Both statements are prepared once and reused, with values bound in column order by
    // addBindValue on each pass; IDDEV is fixed at 22 and REZI2 at 0 for every sample.
    sample.prepare(
        QStringLiteral("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, "
                       "NAZWA_LONG, OPIS, REZI1, REZI2) values (?, 22, ?, '', ?, ?, ?, 0)"));
    QSqlQuery result(db);
    result.prepare(QStringLiteral("insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, "
                                  "REZI1, FLAGI, DANE5) values (?, ?, ?, ?, ?, 0, 0, ?, 0)"));
    // Counts across all samples, so each result gets its own IDWYN and its own time 120 s after
    // the previous one; it ends at 10,997 and then seeds GEN_IDWYN.
    int resultKey = 0;
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int s = 1; s <= kSamples; ++s) {
        sample.addBindValue(s);
        // Cycles IDO_INDEV through 1..512: s = 511 gives 512, s = 512 gives 1.
        sample.addBindValue(1 + s % 512);
        sample.addBindValue(QStringLiteral("Species %1").arg(s % 97));
        // 7919 shares no factor with 2,000, so the field numbers are a reordering of 0..1999 and
        // each appears once, in an order unlike IDOB's.
        sample.addBindValue(QStringLiteral("Field %1").arg((s * 7919) % kSamples));
        // For example s = 1 gives the pair (2, 0) and s = 513 gives (2, 1).
        sample.addBindValue(s / 512); // with the species code: unique per sample
        if (!sample.exec())
            qFatal("%s", qPrintable(sample.lastError().text()));
        // Only the first sample gets the large result list; all the others get 3.
        const int results = s == 1 ? kBigSampleResults : 3;
        for (int r = 0; r < results; ++r) {
            result.addBindValue(++resultKey);
            result.addBindValue(s);
            result.addBindValue(start.addSecs(static_cast<qint64>(resultKey) * 120));
            // Moisture ranges from 10.0 to 24.9 in 0.1 steps; resultKey 1 gives 10.0 + 37 / 10.0 =
            // 13.7.
            result.addBindValue(10.0 + (resultKey * 37 % 150) / 10.0);
            result.addBindValue(-5.0 + (resultKey * 13 % 300) / 10.0);
            // FLAGI is 2 on every fifth result (keys 5, 10, ...) and 0 otherwise.
            result.addBindValue(resultKey % 5 == 0 ? 2 : 0);
            if (!result.exec())
                qFatal("%s", qPrintable(result.lastError().text()));
        }
    }
    db.commit();
    // Moves the generators past the keys written here, so keys the program takes later do not
    // collide with them.
    QSqlQuery(db).exec(QStringLiteral("set generator GEN_IDOB to %1").arg(kSamples));
    QSqlQuery(db).exec(QStringLiteral("set generator GEN_IDWYN to %1").arg(resultKey));
}

// Results up to `perSample` for every sample, in one block of statements.
constexpr int kStatisticsResults = 100;
// For each sample, counts its results into N and inserts until N reaches perSample, so samples
// that already hold that many stay as they are. Times are (S × 1000 + N) minutes after 2025-01-01
// 08:00, DANE2 is fixed at 20, and keys come from GEN_IDWYN, which fill left past every key it
// used.
void addResults(const QString &connectionName, int perSample)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    db.transaction(); // committed below: a block is not committed on its own
    QSqlQuery fill(db);
    if (!fill.exec(
            QStringLiteral(
                "execute block as declare variable S integer; declare variable N integer; "
                "begin for select IDOB from OBIEKTY into :S do begin "
                "select count(*) from WYNIKI where IDOB = :S into :N; "
                "while (N < %1) do begin "
                "insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, REZI1) values "
                "(gen_id(GEN_IDWYN, 1), :S, dateadd((:S * 1000 + :N) minute to timestamp "
                "'2025-01-01 08:00:00'), 10 + mod(:N * 37, 150) / 10.0, 20, 0, 0); N = N + 1; end "
                "end end")
                .arg(perSample)))
        qFatal("%s", qPrintable(fill.lastError().text()));
    // Releases the block's statement before the commit.
    fill.finish();
    if (!db.commit())
        qFatal("%s", qPrintable(db.lastError().text()));
}

// Passes the default of kRuns and a fixed true to bench::measure for every step in this file.
template <typename Step> void measure(const char *what, Step &&step, int runs = kRuns)
{
    bench::measure(what, std::forward<Step>(step), runs, true);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString file = bench::freshDatabase(dir);

    DataModule data;
    data.connect(file);
    data.openTables();
    // Times only the filling, not the creation of the database.
    QElapsedTimer filling;
    filling.start();
    fill(QSqlDatabase::connectionNames().front());
    std::printf("filled %d samples, %d results in the first one: %.1f s\n", kSamples,
                kBigSampleResults, static_cast<double>(filling.elapsed()) / 1000.0);

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *objects = new DbGrid(&window);
    auto *results = new DbGrid(&window);
    layout->addWidget(objects);
    layout->addWidget(results);
    window.resize(1411, 660);
    GridsCallbacks callbacks;
    // Confirmations always answer yes, so the delete steps below run without a dialog; errors are
    // only printed.
    callbacks.confirm = [](int) { return true; };
    callbacks.showError = [](const QString &text) { std::printf("error: %s\n", qPrintable(text)); };
    GridsController controller(data, *objects, *results, callbacks);
    window.show();

    data.RefreshObiekty(QStringLiteral("IDOB asc ")); // the big sample first
    measure("RefreshObiekty(\"\") + RefreshWyniki(\"\") (2,000 + 5,000 rows)", [&] {
        data.RefreshObiekty(QString());
        data.RefreshWyniki(QString());
    });
    // Row 1 is sample 2 with its 3 results; moving back to row 0 loads the 5,000 results again.
    measure("select another sample and back (3 then 5,000 results)", [&] {
        data.FDQObiekty.setCurrentRow(1);
        data.FDQObiekty.setCurrentRow(0);
    });
    bool ok = false;
    // Flipped after each run, so every run really reorders the list instead of repeating the order
    // it already has; ok is passed to the sort handlers and never read here.
    bool ascending = true;
    measure("sort the 5,000 results by moisture", [&] {
        controller.jvdbWynikiUserSort({{QStringLiteral("DANE1"), ascending}}, ok);
        ascending = !ascending;
    });
    measure("sort the 2,000 samples by species", [&] {
        controller.jvdbGrHobjectsUserSort({{QStringLiteral("NAZWA_LONG"), ascending}}, ok);
        ascending = !ascending;
    });
    data.RefreshObiekty(QStringLiteral("IDOB asc "));
    MarkOperations operations(data);
    // Row 1,000, in the middle of the 2,000 samples.
    data.FDQObiekty.setCurrentRow(kSamples / 2);
    measure("toggle a sample mark (store + fetch 2,000 in place)",
            [&] { operations.toggleSampleMark(); });
    data.FDQObiekty.setCurrentRow(0);
    // Result 2,500 of the big sample, with row 0 (IDOB 1) current.
    data.FDQWyniki.setCurrentRow(kBigSampleResults / 2);
    measure("toggle a result mark (store one row)", [&] { operations.toggleResultMark(); });
    measure("draw the result grid (visible rows formatted)", [&] { (void)results->grab(); });
    measure("title click on the mark column of 5,000 results", [&] {
        controller.jvdbGrHresultsTitleBtnClick(0, QStringLiteral("REZI1"));
        controller.jvdbGrHresultsTitleClick(0);
    });

    // Destructive, so last and once: every other result of the big sample
    // goes (2,500 rows apart from one another), then the sample itself.
    data.FDConnection1.run(
        QStringLiteral("update WYNIKI set REZI1 = mod(IDWYN, 2) where IDOB = 1"));
    // Reloads the lists so they show the marks just written; sample 1 holds keys 1..5,000, so the
    // 2,500 odd keys are marked.
    data.RefreshObiekty(QStringLiteral("IDOB asc "));
    data.FDQObiekty.setCurrentRow(0);
    measure(
        "delete marked records: every other of 5,000 results",
        [&] { operations.deleteMarkedResults(); }, 1);
    // Row 0 is still sample 1, now with the 2,500 unmarked results left.
    measure(
        "delete the sample with its 2,500 results (one transaction)",
        [&] { operations.deleteObject(); }, 1);

    // The statistics columns at scale: every sample with 100 results.
    addResults(QSqlDatabase::connectionNames().front(), kStatisticsResults);
    // 1,999 samples remain after the delete, each topped up from 3 results to 100.
    std::printf("now %d samples with %d results each\n", kSamples - 1, kStatisticsResults);
    data.RefreshObiekty(QStringLiteral("IDOB asc "));
    measure("sample list with statistics: 2,000 samples, 200,000 results",
            [&] { data.FDQObiekty.refreshInPlace(); });
    measure("RefreshObiekty(\"\") with statistics (and the first 100 results)",
            [&] { data.RefreshObiekty(QString()); });
    // Sorts by one of the statistics columns loaded with the sample list.
    measure("sort the samples by mean moisture", [&] {
        controller.jvdbGrHobjectsUserSort({{QStringLiteral("MEAN_MOISTURE"), ascending}}, ok);
        ascending = !ascending;
    });
    return 0;
}
