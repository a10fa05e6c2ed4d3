/*
 * Tests GridsController over two real grids and the test database, without the surrounding
 * windows. Recorder callbacks stand in for confirmations, name entry, error display, the pointer
 * position and the name window size. Tests drive the controller through its handlers (user sort,
 * cell and title clicks, the delete and name actions). They then check the data sets' SQL, current
 * rows and values, the database through SQL counts, and what the recorders saw. Also covered are
 * the pure keepOnScreen placement and the per-sample statistics columns, checked against SQL
 * aggregates.
 */
#include "ui/grids/GridsController.h"
#include "GridsFixture.h"
#include "store/SampleStatistics.h"
#include "ui/grids/ScreenPlacement.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace hvq;
using hvq::test::at;

namespace
{

// The controller over two real grids, with the windows around it replaced
// by recorders.
struct Controller : ::testing::Test {
    test::GridsDatabase db;
    DbGrid objects;
    DbGrid results;
    // Records the message number of each confirmation asked for. answer decides the reply to all
    // of them.
    QVector<int> confirmations;
    bool answer = true;
    // Records the top-left corner and current name of each name request. enteredName is returned
    // to all of them, where nullopt means cancelled.
    QVector<QPair<QPoint, QString>> nameRequests;
    std::optional<QString> enteredName;
    QStringList errors;
    // The pointer position and name window size the controller is given in place of the real
    // cursor and dialog.
    QPoint pointer{0, 0};
    QSize nameWindow{0, 0};
    std::unique_ptr<GridsController> controller;

    void SetUp() override
    {
        objects.setObjectName(QStringLiteral("jvdbGrHobjects"));
        results.setObjectName(QStringLiteral("jvdbGrHresults"));
        GridsCallbacks callbacks;
        callbacks.confirm = [this](int message) {
            confirmations << message;
            return answer;
        };
        callbacks.askName = [this](QPoint topLeft, const QString &current) {
            nameRequests.append({topLeft, current});
            return enteredName;
        };
        callbacks.showError = [this](const QString &text) { errors << text; };
        callbacks.nameEntrySize = [this] { return nameWindow; };
        callbacks.cursorPos = [this] { return pointer; };
        // The controller is built before the grids are sized and shown. Tests still refresh the
        // data sets before acting.
        controller = std::make_unique<GridsController>(db.data, objects, results, callbacks);
        objects.resize(700, 300);
        results.resize(700, 300);
        objects.show();
        results.show();
    }

    int count(const QString &sql) { return db.count(sql); }
};

} // namespace

TEST_F(Controller, SortsByTitleFieldsAndRefusesTheMarkColumns)
{
    const int a = db.addSample(1, QStringLiteral("Rye"));
    const int b = db.addSample(2, QStringLiteral("Barley"));
    db.addResult(a, at(2024, 1, 1));
    db.addResult(b, at(2024, 1, 2));
    db.data.RefreshObiekty(QString());

    bool ok = false;
    // A sort is a list of field and ascending pairs, and ok reports whether it was accepted.
    controller->jvdbGrHobjectsUserSort({{QStringLiteral("OPIS"), false}}, ok);
    EXPECT_TRUE(ok);
    // The sample query appends IDOB after the chosen order, so ties still come out in a fixed
    // order.
    EXPECT_TRUE(db.data.FDQObiekty.sql().endsWith(QStringLiteral("order by OPIS desc , IDOB")));
    controller->jvdbGrHobjectsUserSort({{QStringLiteral("NAZWA_LONG"), true}}, ok);
    EXPECT_TRUE(ok);
    // After sorting by name, the current sample is b ("Barley" sorts before "Rye").
    EXPECT_EQ(db.data.FDQObiekty.intValue("IDOB"), b);
    controller->jvdbWynikiUserSort({{QStringLiteral("DANE1"), true}}, ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(db.data.FDQWyniki.sql().endsWith(QStringLiteral("order by DANE1 asc ")));

    const QString samplesSql = db.data.FDQObiekty.sql();
    // Sorting by the mark column of either list is refused. Neither query nor the remembered
    // result order changes.
    controller->jvdbGrHobjectsUserSort({{QStringLiteral("REZI2"), true}}, ok);
    EXPECT_FALSE(ok);
    controller->jvdbWynikiUserSort({{QStringLiteral("REZI1"), true}}, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(db.data.FDQObiekty.sql(), samplesSql);
    EXPECT_EQ(db.data.LastSortString().results, QStringLiteral("DANE1 asc "));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Controller, ResultSortFollowsToAnotherSample)
{
    const int a = db.addSample(1);
    const int b = db.addSample(2);
    db.addResult(a, at(2024, 1, 1));
    db.data.FDSP_AddWynik.execute({b, at(2024, 1, 2), 14.0, 30.0, 0, 0.0, 0, QString(), {}, {}});
    db.data.FDSP_AddWynik.execute({b, at(2024, 1, 3), 14.0, -5.0, 0, 0.0, 0, QString(), {}, {}});
    db.data.RefreshObiekty(QString());
    bool ok = false;
    // The result sort is set while sample a is current. It must still apply when sample b's
    // results are read.
    controller->jvdbWynikiUserSort({{QStringLiteral("DANE2"), true}}, ok);
    ASSERT_TRUE(ok);
    // Moving to row 1 re-reads the results for sample b, so its -5.0 reading comes first.
    db.data.FDQObiekty.setCurrentRow(1); // as a selection in the grid does
    ASSERT_EQ(db.data.FDQWyniki.rowCount(), 2);
    EXPECT_TRUE(db.data.FDQWyniki.sql().endsWith(QStringLiteral("order by DANE2 asc ")));
    EXPECT_DOUBLE_EQ(db.data.FDQWyniki.value("DANE2").toDouble(), -5.0);
}

TEST_F(Controller, DeletionsAskFirstAndCancelChangesNothing)
{
    const int sample = db.addSample(1);
    // The last argument is the result's mark: only the first result is marked for "Delete marked
    // records".
    db.addResult(sample, at(2024, 1, 1), 1);
    db.addResult(sample, at(2024, 1, 2), 0);
    db.data.RefreshObiekty(QString());

    answer = false;
    controller->actDelRekordExecute();
    controller->actDelObjectExecute();
    // Message 1 asks about deleting marked results and message 2 about deleting the sample. With a
    // no answer, both counts stay.
    EXPECT_EQ(confirmations, (QVector<int>{1, 2}));
    EXPECT_EQ(count("select count(*) from WYNIKI"), 2);
    EXPECT_EQ(count("select count(*) from OBIEKTY"), 1);

    answer = true;
    controller->actDelRekordExecute();
    // Only the marked result goes, and the shown list is re-read to match.
    EXPECT_EQ(count("select count(*) from WYNIKI"), 1);
    EXPECT_EQ(db.data.FDQWyniki.rowCount(), 1);
    controller->actDelObjectExecute();
    // Deleting the sample also removes its remaining unmarked result.
    EXPECT_EQ(count("select count(*) from WYNIKI"), 0);
    EXPECT_EQ(count("select count(*) from OBIEKTY"), 0);
    EXPECT_EQ(confirmations, (QVector<int>{1, 2, 1, 2}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Controller, ActionsOnEmptyListsAreIgnoredWithoutErrors)
{
    // With no samples, every action must return without asking, showing an error or writing.
    db.data.RefreshObiekty(QString());
    controller->actDelRekordExecute();
    controller->actDelObjectExecute();
    controller->actSamplenameExecute();
    controller->jvdbGrHobjectsCellClick();
    controller->jvdbGrHresultsCellClick();
    controller->jvdbGrHresultsTitleClick(0);
    EXPECT_TRUE(confirmations.isEmpty());
    EXPECT_TRUE(nameRequests.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(count("select count(*) from OBIEKTY"), 0);

    // A sample without results: "Delete marked records" has nothing to ask about.
    db.addSample(1);
    db.data.RefreshObiekty(QString());
    controller->actDelRekordExecute();
    EXPECT_TRUE(confirmations.isEmpty());
}

TEST_F(Controller, RefusedStoreIsShownAndKeepsTheRow)
{
    // installRefusals makes the database refuse writes, with an error text containing "Refused by
    // the engine".
    db.installRefusals();
    db.addSample(99);
    db.data.RefreshObiekty(QString());
    // The pointer is put over column 0, so the cell click toggles the mark instead of only
    // selecting.
    pointer = objects.viewport()->mapToGlobal(QPoint(10, 10)); // column 0
    enteredName = QStringLiteral("Field 3");

    controller->jvdbGrHobjectsCellClick();
    controller->actSamplenameExecute();
    // Both refused writes, the mark and the name, are reported, and the row keeps its stored
    // values in the data set and the table.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Refused by the engine")))
        << errors[0].toStdString();
    EXPECT_EQ(db.data.FDQObiekty.intValue("REZI2"), 0);
    EXPECT_EQ(db.data.FDQObiekty.value("OPIS").toString(), QString());
    EXPECT_EQ(count("select REZI2 from OBIEKTY"), 0);
}

TEST_F(Controller, NameEntrySitsAtThePointerAndStaysOnScreen)
{
    db.addSample(1);
    db.data.RefreshObiekty(QString());
    db.data.FDQObiekty.post({{QStringLiteral("OPIS"), QStringLiteral("old")}});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    nameWindow = QSize(300, 120);

    // Near the top-left the window opens exactly at the pointer. Cancelling leaves the name "old".
    pointer = screen.topLeft() + QPoint(40, 50);
    enteredName = std::nullopt; // cancelled
    controller->actSamplenameExecute();
    ASSERT_EQ(nameRequests.size(), 1);
    EXPECT_EQ(nameRequests[0].first, pointer);
    EXPECT_EQ(nameRequests[0].second, QStringLiteral("old"));
    EXPECT_EQ(db.data.FDQObiekty.value("OPIS").toString(), QStringLiteral("old"));

    // Near the bottom-right a 300 × 120 window would overflow, so it is moved until its
    // bottom-right corner meets the screen's.
    pointer = screen.bottomRight() - QPoint(10, 10);
    enteredName = QStringLiteral("new name");
    controller->actSamplenameExecute();
    ASSERT_EQ(nameRequests.size(), 2);
    const QRect placed(nameRequests[1].first, nameWindow);
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_EQ(placed.bottomRight(), screen.bottomRight());
    EXPECT_EQ(db.scalar("select OPIS from OBIEKTY").toString(), QStringLiteral("new name"));
    // The new name is written to the table and shown in column 2 of the sample grid.
    EXPECT_EQ(objects.model()->index(0, 2).data().toString(), QStringLiteral("new name"));
}

TEST(ScreenPlacement, MovesLeftAndUpJustEnough)
{
    const QRect area(0, 0, 800, 600);
    EXPECT_EQ(keepOnScreen({100, 100}, {300, 100}, area), QPoint(100, 100));
    // The window is moved left just enough: 700 + 300 = 1000 is past the 800-pixel width, so x
    // becomes 500. The bottom edge is handled the same way: 580 + 100 gives y = 500.
    EXPECT_EQ(keepOnScreen({700, 100}, {300, 100}, area), QPoint(500, 100));
    EXPECT_EQ(keepOnScreen({100, 580}, {300, 100}, area), QPoint(100, 500));
    EXPECT_EQ(keepOnScreen({790, 590}, {300, 100}, area), QPoint(500, 500));
    EXPECT_EQ(keepOnScreen({-20, -5}, {300, 100}, area), QPoint(0, 0));
    // Larger than the screen: the top-left corner stays visible.
    EXPECT_EQ(keepOnScreen({400, 300}, {900, 700}, area), QPoint(0, 0));
    // Screen offsets are honoured: the area ends at 1280 + 800 = 2080, so 2000 with a width of 300
    // moves to 1780.
    EXPECT_EQ(keepOnScreen({2000, 100}, {300, 100}, QRect(1280, 0, 800, 600)), QPoint(1780, 100));
}

// The statistics columns of the sample grid come from all results of each
// sample, as plain SQL computes them, show as numbers with their unit, sort
// like the other columns and follow a deletion of results.
TEST_F(Controller, SampleStatisticsMatchTheDatabaseSortAndFollowDeletions)
{
    // Sample a gets four results; its latest by time, from day 5, has moisture 16.0. Sample b gets
    // none. Sample c's latest result has its moisture set to null.
    const int a = db.addSample(1, QStringLiteral("Rye"));
    const int b = db.addSample(2, QStringLiteral("Barley")); // no results
    const int c = db.addSample(3, QStringLiteral("Oats"));
    db.addResult(a, at(2024, 1, 3), 0, 12.0);
    db.addResult(a, at(2024, 1, 1), 1, 15.5);
    // The latest result last stored: its moisture is the last moisture.
    db.addResult(a, at(2024, 1, 5, 10), 0, 16.0);
    db.addResult(a, at(2024, 1, 4, 10), 0, 14.0);
    db.addResult(c, at(2024, 1, 20), 0, 11.0);
    const int noMoisture = db.addResult(c, at(2024, 2, 1), 0, 0.0);
    db.exec(QStringLiteral("update WYNIKI set DANE1 = null where IDWYN = %1").arg(noMoisture));
    db.data.RefreshObiekty(QString());

    namespace stats = sample_statistics;
    DataSet &samples = db.data.FDQObiekty;
    ASSERT_EQ(samples.rowCount(), 3);
    // Each sample's row is compared with plain SQL over its results. The tolerance allows for
    // single-precision storage. A null must match a null, as for sample b, which has no results.
    for (int row = 0; row < samples.rowCount(); ++row) {
        samples.setCurrentRow(row);
        const int key = samples.intValue(QStringLiteral("IDOB"));
        const QString where = QStringLiteral(" from WYNIKI where IDOB = %1").arg(key);
        EXPECT_EQ(samples.intValue(stats::kResultCount), db.count("select count(*)" + where));
        EXPECT_EQ(samples.value(stats::kLastMeasured), db.scalar("select max(DATACZAS)" + where));
        for (const auto &[column, aggregate] : {std::pair{stats::kMeanMoisture, "avg"},
                                                {stats::kMinMoisture, "min"},
                                                {stats::kMaxMoisture, "max"}}) {
            const QVariant expected =
                db.scalar(QStringLiteral("select %1(DANE1)").arg(aggregate) + where);
            const QVariant actual = samples.value(column);
            ASSERT_EQ(actual.isNull(), expected.isNull()) << column.toStdString() << " " << key;
            if (!expected.isNull()) {
                EXPECT_NEAR(actual.toDouble(), expected.toDouble(), 1e-5);
            }
        }
    }
    const auto lastMoisture = [&](int key) {
        EXPECT_TRUE(samples.locate(QStringLiteral("IDOB"), key));
        return samples.value(stats::kLastMoisture);
    };
    EXPECT_NEAR(lastMoisture(a).toDouble(), 16.0, 1e-5);
    EXPECT_TRUE(lastMoisture(b).isNull());
    // For sample c, the last moisture comes from the latest result, whose moisture is null. It is
    // not the last non-null value (11.0).
    EXPECT_TRUE(lastMoisture(c).isNull()); // the latest result has no moisture
    ASSERT_TRUE(samples.locate(QStringLiteral("IDOB"), b));
    EXPECT_EQ(samples.intValue(stats::kResultCount), 0);

    // Titles after the sample columns, and display texts.
    const QStringList titles{"Results",       "Last measured", "Last moisture",
                             "Mean moisture", "Min",           "Max"};
    // The six statistics columns follow the four sample columns, at indexes 4 to 9.
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(objects.columnTitle(4 + i), titles[i]);
    ASSERT_TRUE(samples.locate(QStringLiteral("IDOB"), a));
    const int row = samples.currentRow();
    const auto text = [&](int column) {
        return objects.model()->index(row, column).data().toString();
    };
    EXPECT_EQ(text(4), "4");
    EXPECT_EQ(text(6), "16.0%");
    EXPECT_EQ(text(7), "14.4%"); // (12 + 15.5 + 14 + 16) / 4 = 14.375
    EXPECT_EQ(text(8), "12.0%");
    EXPECT_EQ(text(9), "16.0%");
    EXPECT_FALSE(text(5).isEmpty());
    // The statistics columns, for a person to look at when asked for.
    if (const QString shots = qEnvironmentVariable("HVQ_SHOTS_DIR");
        !shots.isEmpty() && QDir().mkpath(shots)) {
        objects.resize(1100, 160);
        objects.horizontalScrollBar()->setValue(objects.horizontalScrollBar()->maximum());
        objects.grab().save(shots + QStringLiteral("/sample-statistics.png"));
    }

    // Lists the sample keys in the data set's current row order.
    const auto order = [&] {
        QVector<int> keys;
        for (int r = 0; r < samples.rowCount(); ++r)
            keys << samples.valueAt(r, samples.fieldIndex(QStringLiteral("IDOB"))).toInt();
        return keys;
    };
    bool ok = false;
    // Descending mean moisture puts a (14.375) before c (11.0), and b, with no mean, last. By
    // ascending result count the order is b (0), c (2), a (4).
    controller->jvdbGrHobjectsUserSort({{stats::kMeanMoisture, false}}, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(order(), (QVector<int>{a, c, b}));
    controller->jvdbGrHobjectsUserSort({{stats::kResultCount, true}}, ok);
    EXPECT_EQ(order(), (QVector<int>{b, c, a}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // Deleting the sample's marked result updates its statistics.
    ASSERT_TRUE(samples.locate(QStringLiteral("IDOB"), a));
    // Only a's result with moisture 15.5 is marked. After deleting it, 3 results remain, the
    // maximum stays 16.0 and the mean becomes (12 + 16 + 14) / 3 = 14.0.
    controller->actDelRekordExecute();
    ASSERT_TRUE(samples.locate(QStringLiteral("IDOB"), a));
    EXPECT_EQ(samples.intValue(stats::kResultCount), 3);
    EXPECT_NEAR(samples.value(stats::kMaxMoisture).toDouble(), 16.0, 1e-5);
    EXPECT_NEAR(samples.value(stats::kMeanMoisture).toDouble(), 14.0, 1e-5);
}
