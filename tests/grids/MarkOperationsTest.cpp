/*
 * Exercises MarkOperations against a GridsDatabase. Each test fills the database through the
 * fixture, reads the DataModule's FDQObiekty and FDQWyniki lists with a known sort, moves the
 * current row and runs one operation. It then checks both the tables, with plain SQL, and what the
 * lists hold and which row is current. When a test needs the procedure log or the refusal
 * triggers, it installs them before adding data. The tests cover toggling sample and result marks,
 * the alternating mark-all click, marking by date for one device, deleting marked results or a
 * whole sample, refused deletions, sample names and empty lists.
 */
#include "store/MarkOperations.h"
#include "GridsFixture.h"
#include "platform/Error.h"
#include "store/Transaction.h"
#include "support/StatisticsCheck.h"

#include <gtest/gtest.h>

using namespace hvq;
using hvq::test::at;

namespace
{

// ops is declared after db because it is built from db.data; samples and results refer to the
// DataModule's lists that the operations move and re-read.
struct Marking : ::testing::Test {
    test::GridsDatabase db;
    MarkOperations ops{db.data};
    DataSet &samples = db.data.FDQObiekty;
    DataSet &results = db.data.FDQWyniki;

    // Samples by number, results by time: a list without a sort has no
    // defined order.
    void refresh()
    {
        db.data.RefreshWyniki(QStringLiteral("DATACZAS asc "));
        db.data.RefreshObiekty(QStringLiteral("REZI1 asc "));
    }
    // A failed locate fails the test, but ASSERT returns only from this helper, so the caller
    // carries on.
    void goToSample(int key) { ASSERT_TRUE(samples.locate(QStringLiteral("IDOB"), key)); }
    QString sqlMark(int sample)
    {
        // Reads REZI2 from the table rather than the list, to see what was written to the
        // database.
        const QVariant v =
            db.scalar(QStringLiteral("select REZI2 from OBIEKTY where IDOB = %1").arg(sample));
        return v.isNull() ? QStringLiteral("null") : v.toString();
    }
};

} // namespace

TEST_F(Marking, SampleMarkTogglesAndTheSampleStaysCurrent)
{
    struct Case {
        const char *before;
        int after;
    };
    // Marks 1 and 0 swap, null counts as unmarked and becomes 1, 2 becomes -1 and -1 becomes 2.
    const Case cases[] = {{"1", 0}, {"0", 1}, {"null", 1}, {"2", -1}, {"-1", 2}};
    int number = 1;
    for (const Case &c : cases) {
        // Each round adds a fresh pair, so sample numbers keep rising; other keeps its default 0
        // and shows that only the current sample's mark changes.
        const int other = db.addSample(number++);
        const int sample = db.addSample(number++);
        db.addResult(sample, at(2024, 1, 1));
        db.exec(QStringLiteral("update OBIEKTY set REZI2 = %1 where IDOB = %2")
                    .arg(QString::fromLatin1(c.before))
                    .arg(sample));
        db.data.RefreshObiekty(QStringLiteral("REZI1 desc "));
        goToSample(sample);
        // The row is recorded so that the check below can require the same row to be current after
        // the toggle.
        const int row = samples.currentRow();

        ASSERT_TRUE(ops.toggleSampleMark());
        EXPECT_EQ(sqlMark(sample), QString::number(c.after)) << c.before;
        // Fetched again in place: the same sample current, results unchanged.
        EXPECT_EQ(samples.intValue("IDOB"), sample);
        EXPECT_EQ(samples.currentRow(), row);
        EXPECT_EQ(samples.intValue("REZI2"), c.after);
        EXPECT_EQ(results.rowCount(), 1);
        EXPECT_EQ(results.intValue("IDOB"), sample);
        EXPECT_EQ(sqlMark(other), QStringLiteral("0"));
    }
}

TEST_F(Marking, ResultMarkTogglesOnlyTheCurrentResult)
{
    const int sample = db.addSample(1);
    const int first = db.addResult(sample, at(2024, 1, 1), 0);
    db.addResult(sample, at(2024, 1, 2), QVariant());
    db.addResult(sample, at(2024, 1, 3), 2);
    refresh();
    // Sorted by time, row 1 holds the null mark and row 2 holds mark 2.
    results.setCurrentRow(1);
    ASSERT_TRUE(ops.toggleResultMark()); // null -> 1
    results.setCurrentRow(2);
    ASSERT_TRUE(ops.toggleResultMark()); // 2 -> -1
    EXPECT_EQ(db.resultMarks(sample), (QStringList{"0", "1", "-1"}));
    EXPECT_EQ(results.currentRow(), 2);
    EXPECT_EQ(results.intValue("REZI1"), -1);
    results.setCurrentRow(0);
    // Row 0 held 0, so this toggle writes 1 to the first result only.
    ASSERT_TRUE(ops.toggleResultMark());
    EXPECT_EQ(db.scalar(QStringLiteral("select REZI1 from WYNIKI where IDWYN = %1").arg(first)), 1);
}

TEST_F(Marking, TitleClicksAlternateAllMarkedAndAllUnmarked)
{
    db.logProcedureCalls();
    const int sample = db.addSample(1);
    const int other = db.addSample(2);
    // The day is one past the number of results already stored, giving days 1 to 4 for marks 1, 0,
    // null and 2.
    for (const QVariant &mark : {QVariant(1), QVariant(0), QVariant(), QVariant(2)})
        db.addResult(sample, at(2024, 1, 1 + static_cast<int>(db.resultMarks(sample).size())),
                     mark);
    db.addResult(other, at(2024, 2, 1), 0);
    refresh();
    goToSample(sample);
    // A different result sort, which the re-read after each click must keep.
    db.data.RefreshWyniki(QStringLiteral("DANE1 desc "));

    const QStringList expected[] = {
        {"1", "1", "1", "1"}, {"0", "0", "0", "0"}, {"1", "1", "1", "1"}};
    // FlSelect_WH starts false and flips with each click, while the three clicks leave every
    // result at 1, then 0, then 1.
    bool flag = false;
    for (const QStringList &marks : expected) {
        EXPECT_EQ(ops.FlSelect_WH(), flag);
        ops.selectAllResults();
        ops.setAllResultsOppositeOfFirst();
        flag = !flag;
        EXPECT_EQ(ops.FlSelect_WH(), flag);
        EXPECT_EQ(db.resultMarks(sample), marks);
        // Every row of the list shows the new mark, so the list was re-read after the click.
        for (results.first(); !results.eof(); results.next())
            EXPECT_EQ(results.value("REZI1").toString(), marks.front());
    }
    EXPECT_EQ(db.resultMarks(other), QStringList{"0"});
    // Re-read with the result sort kept.
    EXPECT_TRUE(results.sql().endsWith(QStringLiteral("order by DANE1 desc ")));
    const QString id = QString::number(sample);
    // Each click logs one P_SELECT_WYNIKI call with the sample key and the flag value held before
    // the click: 0, then 1, then 0.
    EXPECT_EQ(db.loggedCalls(),
              (QStringList{"P_SELECT_WYNIKI:" + id + ":0", "P_SELECT_WYNIKI:" + id + ":1",
                           "P_SELECT_WYNIKI:" + id + ":0"}));
}

TEST_F(Marking, TitleClickOnSampleWithoutResultsStillFlipsTheValue)
{
    db.logProcedureCalls();
    const int withResults = db.addSample(1);
    db.addResult(withResults, at(2024, 1, 1), 0);
    const int empty = db.addSample(2);
    refresh();
    goToSample(empty);
    ASSERT_TRUE(results.isEmpty());

    // With no results the flag still flips; the single logged call has 0 for both inputs, and the
    // other sample's result stays unmarked.
    ops.selectAllResults();
    ops.setAllResultsOppositeOfFirst();
    EXPECT_TRUE(ops.FlSelect_WH());
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(db.resultMarks(withResults), QStringList{"0"});
    EXPECT_EQ(db.loggedCalls(), QStringList{"P_SELECT_WYNIKI:0:0"});
}

TEST_F(Marking, MarkByDateTakesTheWholeLastDayOfTheSelectedMeterAndStartsAtTheFirstSample)
{
    db.logProcedureCalls();
    const int a = db.addSample(1);
    const int b = db.addSample(2);
    // Results sit around the day limits: 23:59:58 on 2 March is out, 00:00:00 on 3 March is in,
    // 23:59:58 on 5 March is in and 00:00:00 on 6 March is out.
    const int before = db.addResult(a, at(2025, 3, 2, 23, 59, 58));
    const int first = db.addResult(a, at(2025, 3, 3, 0, 0, 0));
    const int last = db.addResult(b, at(2025, 3, 5, 23, 59, 58));
    const int after = db.addResult(b, at(2025, 3, 6, 0, 0, 0));
    // Another meter's sample measured within the dates keeps its marks.
    db.exec("insert into KRVDEVICES (IDDEV, DEV_TYPE, NUMER_SER) values (23, 'HVQ', 0)");
    const int elsewhere =
        db.data.FDSP_AddObiekt.execute({23, 1, QString(), "Wheat", QString(), 1}).toInt();
    const int otherMeter = db.addResult(elsewhere, at(2025, 3, 4, 12, 0, 0));
    db.data.RefreshObiekty(QStringLiteral("REZI1 desc "));
    goToSample(a); // not the first sample of this sort

    ops.markByDate(QDate(2025, 3, 3), QDate(2025, 3, 5));

    // The end date is passed as the next day, so 5 March becomes 2025-03-06; with the half-open
    // range in the procedure, the whole last day counts, and 22 is the device given to samples by
    // addSample.
    EXPECT_EQ(db.loggedCalls(), QStringList{"P_SELECTDATES_DEV:2025-03-03:2025-03-06:22"});
    const auto mark = [&](int key) {
        return db.scalar(QStringLiteral("select REZI1 from WYNIKI where IDWYN = %1").arg(key))
            .toInt();
    };
    EXPECT_EQ(mark(before), 0);
    EXPECT_EQ(mark(first), 1);
    EXPECT_EQ(mark(last), 1);
    EXPECT_EQ(mark(after), 0);
    EXPECT_EQ(mark(otherMeter), 0);
    EXPECT_EQ(db.count(QStringLiteral("select REZI2 from OBIEKTY where IDOB = %1").arg(elsewhere)),
              0);
    // Read again with its sort: the first sample (b) current, its results shown.
    EXPECT_EQ(samples.currentRow(), 0);
    EXPECT_EQ(samples.intValue("IDOB"), b);
    // The re-read keeps the sort and adds IDOB after it, and b, with number 2, comes first under
    // the descending sort.
    EXPECT_TRUE(samples.sql().contains(QStringLiteral("order by REZI1 desc , IDOB")));
    ASSERT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.intValue("IDOB"), b);
}

TEST_F(Marking, DeleteMarkedResultsTakesOneAndAboveAndKeepsTheRest)
{
    const int sample = db.addSample(1);
    const int other = db.addSample(2);
    // Marks 1, 2, 1 and 1 are 1 or above, so four results go and 0, null and -1 stay; the other
    // sample's marked result shows that deletion is limited to the current sample.
    const QVariant marks[] = {1, 0, 2, QVariant(), -1, 1, 1};
    for (int i = 0; i < 7; ++i)
        db.addResult(sample, at(2024, 1, 1 + i), marks[i]);
    db.addResult(other, at(2024, 1, 1), 1);
    refresh();
    goToSample(sample);

    EXPECT_EQ(ops.deleteMarkedResults(), 4);
    EXPECT_EQ(db.resultMarks(sample), (QStringList{"0", "null", "-1"}));
    EXPECT_EQ(db.resultMarks(other), QStringList{"1"});
    // Not re-read: the list holds the remaining rows.
    ASSERT_EQ(results.rowCount(), 3);
    // In time order, the second remaining row is the one with the null mark.
    EXPECT_TRUE(results.valueAt(1, results.fieldIndex("REZI1")).isNull());

    // Nothing marked: nothing goes, and the rows held are whole.
    EXPECT_EQ(ops.deleteMarkedResults(), 0);
    ASSERT_EQ(results.rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(results.valueAt(row, results.fieldIndex("IDOB")).toInt(), sample) << row;
}

TEST_F(Marking, DeleteObjectRemovesResultsThenSampleAndFollowsTheNeighbour)
{
    const int a = db.addSample(1);
    const int b = db.addSample(2);
    const int c = db.addSample(3);
    // b gets three results marked 0, 1 and 0, a gets one and c gets two, so three results remain
    // after b is deleted.
    for (int i = 0; i < 3; ++i)
        db.addResult(b, at(2024, 1, 1 + i), i % 2);
    db.addResult(a, at(2024, 2, 1));
    db.addResult(c, at(2024, 3, 1));
    db.addResult(c, at(2024, 3, 2));
    refresh();
    goToSample(b);

    ASSERT_TRUE(ops.deleteObject());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WYNIKI where IDOB = %1").arg(b)), 0);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from OBIEKTY where IDOB = %1").arg(b)), 0);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WYNIKI")), 3);
    EXPECT_EQ(samples.rowCount(), 2);
    // b stood in the middle, so the next sample, c, becomes current with its two results.
    EXPECT_EQ(samples.intValue("IDOB"), c);
    EXPECT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.intValue("IDOB"), c);

    // The last sample goes: the one before becomes current.
    ASSERT_TRUE(ops.deleteObject());
    EXPECT_EQ(samples.intValue("IDOB"), a);
    EXPECT_EQ(results.rowCount(), 1);
    ASSERT_TRUE(ops.deleteObject());
    EXPECT_TRUE(samples.isEmpty());
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from OBIEKTY")), 0);
}

// Deleting thousands of results of a sample, and then the sample, leaves
// its statistics exact and fresh when the deletion is committed.
TEST_F(Marking, MassDeletionLeavesTheStatisticsExact)
{
    const int sample = db.addSample(1);
    const int other = db.addSample(2);
    {
        Database &sql = db.data.FDConnection1;
        Transaction transaction(sql);
        // Keys 1 to 4000 go in one transaction; every tenth key goes to other, and odd keys are
        // marked, so all 2000 odd keys belong to sample, because multiples of ten are even.
        // Integer (key*37)%200 keeps DANE1 between 8.0 and 27.9.
        for (int key = 1; key <= 4000; ++key)
            sql.run(QStringLiteral("insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, REZI1) "
                                   "values (?, ?, ?, ?, ?)"),
                    {key, key % 10 == 0 ? other : sample, at(2024, 1, 1).addSecs(60LL * key),
                     8.0 + (key * 37) % 200 / 10.0, key % 2});
        transaction.commit();
    }
    refresh();
    goToSample(sample);
    EXPECT_EQ(ops.deleteMarkedResults(), 2000);
    Database &sql = db.data.FDConnection1;
    // After the mass deletion, the statistics helpers report nothing stale and no differences.
    EXPECT_EQ(test::staleStatistics(sql), 0);
    EXPECT_EQ(test::statisticsDifferences(sql), QString());

    ASSERT_TRUE(ops.deleteObject());
    // Deleting the sample leaves no SAMPLE_STATS row for it.
    EXPECT_EQ(
        db.count(QStringLiteral("select count(*) from SAMPLE_STATS where IDOB = %1").arg(sample)),
        0);
    EXPECT_EQ(test::statisticsDifferences(sql), QString());
}

TEST_F(Marking, RefusedDeletionDeletesNothing)
{
    db.installRefusals();
    const int sample = db.addSample(1);
    const int first = db.addResult(sample, at(2024, 1, 1), 1);
    // DANE3 666 makes the trigger refuse deleting this marked result.
    const int refused = db.addResult(sample, at(2024, 1, 2), 1, 15.0, 666);
    const int unmarked = db.addResult(sample, at(2024, 1, 3), 0);
    refresh();
    const auto exists = [&](int key) {
        return db.count(QStringLiteral("select count(*) from WYNIKI where IDWYN = %1").arg(key));
    };

    // One refused result keeps every marked one, in the database and the list.
    EXPECT_THROW(ops.deleteMarkedResults(), Error);
    // All three rows remain, so the deletion was undone as a whole rather than stopping at the
    // refused row.
    EXPECT_EQ(exists(first), 1);
    EXPECT_EQ(exists(refused), 1);
    EXPECT_EQ(exists(unmarked), 1);
    EXPECT_EQ(results.rowCount(), 3);

    // Deleting the object keeps the sample and all of its results.
    EXPECT_THROW(ops.deleteObject(), Error);
    // The sample number is 1, not 99, so this refusal comes from the result trigger when the
    // sample's results are deleted.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from OBIEKTY")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WYNIKI")), 3);
    EXPECT_EQ(samples.rowCount(), 1);
    EXPECT_EQ(results.rowCount(), 3);
}

TEST_F(Marking, SampleNameIsStoredAsEnteredAndCutToTheColumn)
{
    const int sample = db.addSample(1);
    refresh();
    // Leading and trailing spaces and non-ASCII letters are stored unchanged, not trimmed.
    const QString polish = QStringLiteral("  Pole 7 — żyto ozime  ");
    ASSERT_TRUE(ops.setSampleName(polish));
    EXPECT_EQ(db.scalar(QStringLiteral("select OPIS from OBIEKTY where IDOB = %1").arg(sample)),
              polish);
    EXPECT_EQ(samples.value("OPIS").toString(), polish);

    // 249 plus 3 gives 252 characters, which are cut to the first 250.
    const QString tooLong = QString(249, QLatin1Char('x')) + QStringLiteral("ąbc");
    ASSERT_TRUE(ops.setSampleName(tooLong));
    const QString stored =
        db.scalar(QStringLiteral("select OPIS from OBIEKTY where IDOB = %1").arg(sample))
            .toString();
    EXPECT_EQ(stored, tooLong.left(250));
    EXPECT_EQ(samples.value("OPIS").toString(), stored);

    // A character outside the basic plane is never cut in half.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // one character, two UTF-16 units
    // 249 units plus two characters of two units each: the result keeps 249 y and one whole
    // character, 251 UTF-16 units, so the limit counts characters, not units.
    const QString withPairs = QString(249, QLatin1Char('y')) + clef + clef;
    EXPECT_EQ(MarkOperations::fittedSampleName(withPairs), QString(249, QLatin1Char('y')) + clef);
}

TEST_F(Marking, EmptyListsAreLeftAlone)
{
    refresh();
    ASSERT_TRUE(samples.isEmpty());
    // With no current sample, each operation reports false or 0 and leaves both tables empty.
    EXPECT_FALSE(ops.toggleSampleMark());
    EXPECT_FALSE(ops.toggleResultMark());
    EXPECT_FALSE(ops.deleteObject());
    EXPECT_FALSE(ops.setSampleName(QStringLiteral("x")));
    EXPECT_EQ(ops.deleteMarkedResults(), 0);
    EXPECT_NO_THROW(ops.setAllResultsOppositeOfFirst());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from OBIEKTY")), 0);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WYNIKI")), 0);
}
