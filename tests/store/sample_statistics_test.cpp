// The statistics the sample list reads from SAMPLE_STATS, kept by the
// engine's trigger, against the same figures computed from the results,
// after every kind of change another program could make with plain SQL.
#include "store/Database.h"
#include "store/SampleStatistics.h"
#include "support/StatisticsCheck.h"
#include "support/TestProgramDir.h"

#include <gtest/gtest.h>

using namespace hvq;

namespace
{

// One named change to the results: its statements run in order and are checked together
// afterwards, and `what` labels the trace and is matched by text against "marks change".
struct Step {
    const char *what;
    QStringList statements;
};

// Reads the first column of the first row as an int, so the query must return at least one row, as
// select count(*) always does.
int count(Database &db, const QString &sql)
{
    return db.run(sql).rows.at(0).at(0).toInt();
}

// A null time becomes SQL null; any other time is quoted. The moisture is pasted in unquoted, so
// passing "null" stores no moisture, e.g. result(5, 2, nullptr, "11.0") gives values (5, 2, null,
// 11.0, 0).
QString result(int key, int sample, const char *time, const char *moisture)
{
    return QStringLiteral("insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, REZI1) values "
                          "(%1, %2, %3, %4, 0)")
        .arg(key)
        .arg(sample)
        .arg(time ? QStringLiteral("'%1'").arg(QLatin1String(time)) : QStringLiteral("null"),
             QLatin1String(moisture));
}

} // namespace

TEST(SampleStatistics, FollowEveryChangeOfTheResults)
{
    // Steps build on one another: result 8 (2023-12-31, 8.25) becomes sample 1's earliest result
    // and its lowest moisture, and a later step raises it to 13.0.
    const Step steps[] = {
        {"results arrive",
         {result(1, 1, "2024-01-03 08:00", "12.0"), result(2, 1, "2024-01-01 08:00", "15.5"),
          result(3, 1, "2024-01-05 10:00", "16.0"), result(4, 1, "2024-01-04 10:00", "14.0"),
          result(5, 2, nullptr, "11.0"), result(6, 2, "2024-02-01", "null"),
          result(7, 4, "2024-03-01", "9.5")}},
        {"an earlier result with the lowest moisture", {result(8, 1, "2023-12-31", "8.25")}},
        {"marks change", {"update WYNIKI set REZI1 = 1", "update WYNIKI set REZI1 = null"}},
        {"the lowest moisture rises", {"update WYNIKI set DANE1 = 13.0 where IDWYN = 8"}},
        {"the last result moves back in time",
         {"update WYNIKI set DATACZAS = '2023-06-01' where IDWYN = 3"}},
        {"a result moves to another sample", {"update WYNIKI set IDOB = 2 where IDWYN = 4"}},
        {"the latest result loses its moisture",
         {"update WYNIKI set DANE1 = null where IDWYN = 1"}},
        {"the highest is deleted", {"delete from WYNIKI where IDWYN = 3"}},
        {"every result of a sample is deleted", {"delete from WYNIKI where IDOB = 2"}},
        {"results come back to it",
         {result(9, 2, "2024-04-01", "10.0"), result(10, 2, "2024-04-02", "10.5")}},
        {"a sample is deleted with its results",
         {"delete from WYNIKI where IDOB = 4", "delete from OBIEKTY where IDOB = 4"}},
    };
    // Left stale as another program leaves them, and refreshed after every
    // step as this program does.
    for (const bool refreshEachStep : {false, true}) {
        // The first pass lets stale rows pile up across all steps; the second folds and refreshes
        // after each one, so both ways of reading the table are checked.
        SCOPED_TRACE(refreshEachStep ? "refreshed" : "left stale");
        // Each pass gets its own directory and database, so the stale pass leaves nothing behind
        // for the refreshed one.
        test::TestProgramDir dir;
        Database db;
        db.open({dir.file("HVQBASE.fb")});
        // Sample 3 never has results; sample 4 belongs to another meter.
        for (const auto &[sample, device] : {std::pair{1, 22}, {2, 22}, {3, 22}, {4, 23}})
            db.run(QStringLiteral("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, REZI1) values "
                                  "(?, ?, 1, ?)"),
                   {sample, device, sample});
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            // Taken before the statements run, so the "marks change" step can show that editing
            // REZI1 alone marks no row stale.
            const int staleBefore = test::staleStatistics(db);
            for (const QString &statement : step.statements)
                db.run(statement);
            EXPECT_EQ(test::statisticsDifferences(db), QString());
            if (QLatin1String(step.what) == QLatin1String("marks change")) {
                EXPECT_EQ(test::staleStatistics(db), staleBefore) << "marks are no statistics";
            }
            // Deleting every result of sample 2, and later of sample 4, must also remove their
            // rows. Sample 3 never has results, so it must never get one.
            EXPECT_EQ(count(db, "select count(*) from SAMPLE_STATS S where not exists "
                                "(select 1 from WYNIKI W where W.IDOB = S.IDOB)"),
                      0)
                << "a row for a sample without results";
            if (refreshEachStep) {
                // Folding comes first; only then is each still-stale sample refreshed by its IDOB.
                // Afterwards nothing may stay stale and the figures must still agree.
                EXPECT_TRUE(foldSampleStatistics(db));
                for (const auto &row : db.run("select IDOB from SAMPLE_STATS where STALE = 1").rows)
                    refreshSampleStatistics(db, row.at(0));
                EXPECT_EQ(test::staleStatistics(db), 0);
                EXPECT_EQ(test::statisticsDifferences(db), QString());
            }
        }
    }
}

// A statement that fails part way leaves the statistics as they were.
TEST(SampleStatistics, RefusedDeletionChangesNothing)
{
    test::TestProgramDir dir;
    Database db;
    db.open({dir.file("HVQBASE.fb")});
    db.run("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, REZI1) values (1, 22, 1, 1)");
    // Fifty results of one sample at distinct minutes 08:01 to 08:50, with moisture 10 + key/10,
    // for example key 1 gives 10.1 and key 50 gives 15.0.
    for (int key = 1; key <= 50; ++key)
        db.run(
            result(key, 1,
                   qPrintable(QStringLiteral("2024-01-01 08:%1").arg(key, 2, 10, QLatin1Char('0'))),
                   qPrintable(QString::number(10 + key / 10.0))));
    // Folds first, so no row is stale before the refused deletion.
    ASSERT_TRUE(foldSampleStatistics(db));
    db.run("create exception E_REFUSED 'refused'");
    // Refusing only result 40 makes the one delete statement fail part way, after the trigger may
    // already have adjusted the statistics for other rows.
    db.run("create trigger T_REFUSE for WYNIKI before delete as begin "
           "if (old.IDWYN = 40) then exception E_REFUSED; end");
    EXPECT_THROW(db.run("delete from WYNIKI where IDOB = 1"), DatabaseError);
    // All 50 results remain, no statistics row is stale, and the figures match, so the trigger's
    // changes were undone along with the statement.
    EXPECT_EQ(count(db, "select count(*) from WYNIKI"), 50);
    EXPECT_EQ(test::staleStatistics(db), 0);
    EXPECT_EQ(test::statisticsDifferences(db), QString());
}
