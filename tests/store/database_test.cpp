/*
 * Tests for the sample-and-result store. They cover named-parameter parsing, the delivered
 * database's import procedures (stable sample keys, duplicate results, date marking per device),
 * the column and sort handling of the sample and result lists, the refusal of unusable or busy
 * database files, and where the engine's lock folder may live. Most tests build a
 * DeliveredDatabase, call DataModule's statements and datasets, then check the tables with
 * count(). Each test works on its own copied program folder, so marks and rows never leak between
 * tests or loop cases.
 */
#include "platform/Error.h"
#include "store/DataModule.h"
#include "store/NamedStatement.h"
#include "store/SampleStatistics.h"
#include "support/DatabaseHolder.h"
#include "support/TestProgramDir.h"

#include "store/LockFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hvq;

namespace
{

// A fresh copy of the delivered database, connected and with its tables open.
struct DeliveredDatabase {
    // Supplies the paths of the copied files; its lifetime bounds the copy the connection below
    // works on.
    test::TestProgramDir dir;
    DataModule data;
    // Connecting must come before openTables, which binds the datasets to the open connection.
    DeliveredDatabase()
    {
        data.connect(dir.file("HVQBASE.fb"));
        data.openTables();
    }

    // Adds a sample for device 22, the device the delivered configuration selects, and returns the
    // sample key the procedure reports. The third and fifth values stay empty; the fourth is what
    // later reads back as NAZWA_LONG.
    int addSample(int species, int sampleNumber, const QString &name = QStringLiteral("Wheat"))
    {
        return data.FDSP_AddObiekt.execute({22, species, QString(), name, QString(), sampleNumber})
            .toInt();
    }
    // Imports one result at the given time; the moisture value is what later reads back as DANE1,
    // and the remaining values are fixed so that only time and moisture vary between calls.
    void addResult(int sample, const QDateTime &time, double moisture = 15.3)
    {
        data.FDSP_AddWynik.execute(
            {sample, time, moisture, -2.5, 0x030201, 0.0, 0, QString(), QVariant(), QVariant()});
    }
    // Reads the first column of the first row as an int, so the query must return at least one
    // row; it suits count(*) and single-row selects such as REZI2 of one sample.
    int count(const QString &sql) { return data.FDConnection1.run(sql).rows.at(0).at(0).toInt(); }
};

// Builds times in UTC so that no local time-zone rule shifts or rejects them before they reach the
// database.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

} // namespace

TEST(NamedStatement, ParametersMatchWithoutRegardToCaseOutsideLiterals)
{
    const NamedStatement s(
        QStringLiteral("select * from T where A = :IDobj and B = ':x' and C = :idOBJ"));
    // Both placeholders become '?' in order, while ':x' inside quotes is left as literal text.
    EXPECT_EQ(s.positionalText(),
              QStringLiteral("select * from T where A = ? and B = ':x' and C = ?"));
    // Placeholder names come back upper-cased, one per '?', in order; the parameter list keeps
    // each name only once.
    EXPECT_EQ(s.placeholderNames(), (QStringList{"IDOBJ", "IDOBJ"}));
    EXPECT_EQ(s.parameterNames(), QStringList{"IDOBJ"});
}

TEST(DeliveredDatabaseTest, OpensWithDeviceRowConfigurationAndEmptyLists)
{
    DeliveredDatabase db;
    // 22 is the device id the delivered configuration row selects; addSample relies on it.
    EXPECT_EQ(db.data.selectedDeviceId(), 22);
    EXPECT_EQ(db.data.FDTableKonfig.rowCount(), 1);
    EXPECT_EQ(db.data.FDTableKonfig.intValue("LANG"), 0);
    db.data.RefreshObiekty(QString());
    EXPECT_TRUE(db.data.FDQObiekty.isEmpty());
    EXPECT_TRUE(db.data.FDQWyniki.isEmpty());
    // With no sample selected the result list is bound to key 0, so it stays empty rather than
    // listing every result.
    EXPECT_EQ(db.data.FDQWyniki.param("IDOBJ").toInt(), 0);
}

TEST(DeliveredDatabaseTest, SampleKeyIsStableAndImportKeepsNamesAndMarks)
{
    DeliveredDatabase db;
    const int first = db.addSample(3, 5, QStringLiteral("Żyto"));
    EXPECT_GT(first, 0);
    // The key depends on the sample number and the species: changing either gives a new sample,
    // while the same pair gives the same key.
    EXPECT_NE(db.addSample(3, 6), first);
    EXPECT_NE(db.addSample(4, 5), first);

    // The user names and marks the sample; a later import passes another
    // species name and must change neither.
    db.data.RefreshObiekty(QString());
    ASSERT_TRUE(db.data.FDQObiekty.locate("IDOB", first));
    db.data.FDQObiekty.post({{"OPIS", QStringLiteral("Field 7 — north")}, {"REZI2", 1}});
    // Importing species 3, number 5 again returns the old key even with another name, and below
    // the user's OPIS and REZI2 and the first name all survive.
    EXPECT_EQ(db.addSample(3, 5, QStringLiteral("Rye")), first);

    db.data.RefreshObiekty(QString());
    ASSERT_TRUE(db.data.FDQObiekty.locate("IDOB", first));
    EXPECT_EQ(db.data.FDQObiekty.value("OPIS").toString(), QStringLiteral("Field 7 — north"));
    EXPECT_EQ(db.data.FDQObiekty.intValue("REZI2"), 1);
    EXPECT_EQ(db.data.FDQObiekty.value("NAZWA_LONG").toString(), QStringLiteral("Żyto"));
    // A new sample is unmarked (an empty box, not "no box").
    ASSERT_TRUE(db.data.FDQObiekty.locate("REZI1", 6));
    // Checks that REZI2 holds a stored zero, since intValue alone would also read a null as 0.
    EXPECT_FALSE(db.data.FDQObiekty.value("REZI2").isNull());
    EXPECT_EQ(db.data.FDQObiekty.intValue("REZI2"), 0);
}

// A sample first stored while the species file lacked its name gets the
// name at the next import that knows it; a name once set stays.
TEST(DeliveredDatabaseTest, EmptySpeciesNameIsFilledInOnceAndNeverOverwritten)
{
    DeliveredDatabase db;
    // Reads the two name columns and OPIS of one sample; the third and fourth procedure arguments
    // land in NAZWA_DEV and NAZWA_LONG.
    const auto names = [&](int sample) {
        const ResultSet r = db.data.FDConnection1.run(
            QStringLiteral("select NAZWA_LONG, NAZWA_DEV, OPIS from OBIEKTY where IDOB = ?"),
            {sample});
        return QStringList{r.rows.at(0).at(0).toString(), r.rows.at(0).at(1).toString(),
                           r.rows.at(0).at(2).toString()};
    };
    const auto add = [&](int species, const QVariant &dev, const QVariant &name) {
        return db.data.FDSP_AddObiekt.execute({22, species, dev, name, QString(), 5}).toInt();
    };
    // Species 3 starts with empty strings and species 4 with nulls, so both forms of "no name yet"
    // are covered.
    const int emptyName = add(3, QString(), QString());
    const int nullName = add(4, QVariant(), QVariant());
    EXPECT_EQ(add(3, QString(), QString()), emptyName); // still nothing to fill in
    EXPECT_EQ(names(emptyName), (QStringList{"", "", ""}));

    EXPECT_EQ(add(3, QString(), QStringLiteral("Rye")), emptyName);
    EXPECT_EQ(add(4, QStringLiteral("HVQ"), QStringLiteral("Owies")), nullName);
    EXPECT_EQ(names(emptyName), (QStringList{"Rye", "", ""}));
    EXPECT_EQ(names(nullName), (QStringList{"Owies", "HVQ", ""}));

    // Once names are set, other names are ignored; NAZWA_DEV was still empty for species 3, so "X"
    // fills it while "Roggen" is dropped.
    EXPECT_EQ(add(3, QStringLiteral("X"), QStringLiteral("Roggen")), emptyName);
    EXPECT_EQ(add(4, QString(), QString()), nullName);
    EXPECT_EQ(names(emptyName), (QStringList{"Rye", "X", ""}));
    EXPECT_EQ(names(nullName), (QStringList{"Owies", "HVQ", ""}));
    // Every repeated call reused one of the two keys, so no extra sample rows exist.
    EXPECT_EQ(db.count("select count(*) from OBIEKTY"), 2);
}

TEST(DeliveredDatabaseTest, ReimportAddsNoResultAndKeepsItsMark)
{
    DeliveredDatabase db;
    const int sample = db.addSample(3, 5);
    db.addResult(sample, at(2024, 5, 17, 14, 37, 22));
    db.addResult(sample, at(2024, 5, 18));
    db.data.RefreshObiekty(QString());
    ASSERT_EQ(db.data.FDQWyniki.rowCount(), 2);
    // Marks only the current row after the refresh, so exactly one of the two results carries
    // REZI1 = 1.
    db.data.FDQWyniki.post({{"REZI1", 1}});

    // Same sample and same times as before, but moisture 99: the results already stored must not
    // change or multiply.
    db.addResult(sample, at(2024, 5, 17, 14, 37, 22), 99.0);
    db.addResult(sample, at(2024, 5, 18), 99.0);
    EXPECT_EQ(db.count("select count(*) from WYNIKI"), 2);
    EXPECT_EQ(db.count("select count(*) from WYNIKI where REZI1 = 1"), 1);
    EXPECT_EQ(db.count("select count(*) from WYNIKI where DANE1 > 50"), 0);
    // Every stored result gets its import time filled in by the engine.
    EXPECT_EQ(db.count("select count(*) from WYNIKI where DATA_IMPORT is null"), 0);
}

TEST(DeliveredDatabaseTest, StoresWallClockTimesInsideDaylightSavingGap)
{
    DeliveredDatabase db;
    const int sample = db.addSample(1, 1);
    const QDateTime gap = at(2024, 3, 31, 2, 30, 0); // does not exist in Warsaw
    db.addResult(sample, gap);
    db.data.RefreshObiekty(QString());
    const QDateTime back = db.data.FDQWyniki.value("DATACZAS").toDateTime();
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.date(), gap.date());
    EXPECT_EQ(back.time(), gap.time());
    // Besides date and time, the instant must match, so the value cannot have been moved across
    // the gap.
    EXPECT_EQ(back, gap);

    // The engine's own time is the local wall-clock time of the process's
    // zone (Warsaw here), read back as it was stored.
    const QDateTime imported = db.data.FDQWyniki.value("DATA_IMPORT").toDateTime();
    const QDateTime localNow = QDateTime::currentDateTime();
    // Labels the local wall-clock reading as UTC, the same way the stored import time reads back,
    // so the two compare directly; a 60-second margin covers the time between insert and read.
    const QDateTime localWall(localNow.date(), localNow.time(), Qt::UTC);
    EXPECT_LE(std::abs(imported.secsTo(localWall)), 60)
        << imported.toString(Qt::ISODate).toStdString();
}

TEST(DeliveredDatabaseTest, SelectWynikiSetsEveryResultOfOneSample)
{
    DeliveredDatabase db;
    const int a = db.addSample(1, 1);
    const int b = db.addSample(1, 2);
    db.addResult(a, at(2024, 1, 1));
    db.addResult(a, at(2024, 1, 2));
    db.addResult(b, at(2024, 1, 3));
    // Marks with 1 and clears with 0 every result of sample a, and leaves sample b's result
    // untouched.
    db.data.FDSP_SelectWyn.execute({a, 1});
    EXPECT_EQ(db.count("select count(*) from WYNIKI where REZI1 = 1"), 2);
    db.data.FDSP_SelectWyn.execute({a, 0});
    EXPECT_EQ(db.count("select count(*) from WYNIKI where REZI1 = 1"), 0);
    db.data.FDSP_SelectWyn.execute({0, 1}); // no sample: nothing changes
    EXPECT_EQ(db.count("select count(*) from WYNIKI where REZI1 = 1"), 0);
}

TEST(DeliveredDatabaseTest, SelectDatesMarksHalfOpenRangeAndOwningSamples)
{
    DeliveredDatabase db;
    const int inside = db.addSample(1, 1);
    const int outside = db.addSample(1, 2);
    db.addResult(inside, at(2025, 3, 3, 0, 0, 0));    // start of the first day
    db.addResult(inside, at(2025, 3, 5, 23, 59, 58)); // end of the last day
    db.addResult(outside, at(2025, 3, 6, 0, 0, 0));   // the day after: out
    db.addResult(outside, at(2025, 3, 2, 23, 59, 58));
    // The end date is exclusive: 2025-03-03 00:00:00 and 2025-03-05 23:59:58 fall inside,
    // 2025-03-06 00:00:00 and 2025-03-02 23:59:58 do not.
    db.data.FDSP_Markdate.execute({QDate(2025, 3, 3), QDate(2025, 3, 6)});
    EXPECT_EQ(db.count("select count(*) from WYNIKI where REZI1 = 1"), 2);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WYNIKI where REZI1 = 1 and IDOB = %1")
                           .arg(inside)),
              2);
    // A sample owning a marked result gets REZI2 = 1; the sample with only outside results keeps
    // 0.
    EXPECT_EQ(db.count(QStringLiteral("select REZI2 from OBIEKTY where IDOB = %1").arg(inside)), 1);
    EXPECT_EQ(db.count(QStringLiteral("select REZI2 from OBIEKTY where IDOB = %1").arg(outside)),
              0);
}

// Two meters with results on the same days: the device variant marks one
// meter's results and samples; the procedure without a device keeps marking
// every meter's, as other programs calling it expect.
TEST(DeliveredDatabaseTest, SelectDatesOfOneDeviceLeavesOtherMetersAlone)
{
    struct Case {
        const char *call;
        int marked22;
        int marked23;
    };
    // Device 24 has no samples, so its call must mark nothing; the procedure without a device
    // marks both.
    const Case cases[] = {
        {"execute procedure P_SELECTDATES_DEV(22, '2025-03-03', '2025-03-06')", 1, 0},
        {"execute procedure P_SELECTDATES_DEV(23, '2025-03-03', '2025-03-06')", 0, 1},
        {"execute procedure P_SELECTDATES_DEV(24, '2025-03-03', '2025-03-06')", 0, 0},
        {"execute procedure P_SELECTDATES('2025-03-03', '2025-03-06')", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh database per case keeps one call's marks out of the next case's counts.
        DeliveredDatabase db;
        // Adds a second device, 23, so samples with the same species and number can exist on two
        // meters.
        db.data.FDConnection1.run(
            "insert into KRVDEVICES (IDDEV, DEV_TYPE, NUMER_SER) values (23, 'HVQ', 0)");
        const int first = db.addSample(3, 5);
        // Same species and number as first but device 23, so it gets its own key.
        const int second =
            db.data.FDSP_AddObiekt.execute({23, 3, QString(), "Wheat", QString(), 5}).toInt();
        for (const int sample : {first, second}) {
            db.addResult(sample, at(2025, 3, 4, 8, 0, 0));
            // Each sample has one result inside the range and one after it, so a marked sample
            // shows exactly one marked result.
            db.addResult(sample, at(2025, 3, 7, 8, 0, 0)); // after the range
        }
        db.data.FDConnection1.run(c.call);
        const auto marks = [&](int sample) {
            return QStringLiteral("%1 results, sample %2")
                .arg(db.count(QStringLiteral("select count(*) from WYNIKI where REZI1 = 1 and "
                                             "IDOB = %1")
                                  .arg(sample)))
                .arg(db.count(
                    QStringLiteral("select REZI2 from OBIEKTY where IDOB = %1").arg(sample)));
        };
        const auto expected = [](int marked) {
            // The same number fills both places: a marked sample reads "1 results, sample 1", an
            // unmarked one "0 results, sample 0".
            return QStringLiteral("%1 results, sample %1").arg(marked);
        };
        EXPECT_EQ(marks(first), expected(c.marked22));
        EXPECT_EQ(marks(second), expected(c.marked23));
    }
}

TEST(DeliveredDatabaseTest, StoresPolishAndRussianTextExactly)
{
    DeliveredDatabase db;
    // Mixes Polish diacritics and Cyrillic to check that text comes back unchanged character for
    // character.
    const QString name = QStringLiteral("Pszenica ozima żółta / Пшеница озимая");
    const int sample = db.addSample(2, 1, name);
    db.data.RefreshObiekty(QString());
    ASSERT_TRUE(db.data.FDQObiekty.locate("IDOB", sample));
    EXPECT_EQ(db.data.FDQObiekty.value("NAZWA_LONG").toString(), name);
}

TEST(DeliveredDatabaseTest, RefusedChangeKeepsRowAndCache)
{
    DeliveredDatabase db;
    db.addSample(1, 1);
    db.data.RefreshObiekty(QString());
    // A 251-character OPIS is refused by the database; the cached row must keep its old empty
    // value instead of showing the refused one.
    EXPECT_THROW(db.data.FDQObiekty.post({{"OPIS", QString(251, QLatin1Char('x'))}}), Error);
    EXPECT_EQ(db.data.FDQObiekty.value("OPIS").toString(), QString());
    // A sample that still has results cannot be deleted before them.
    db.addResult(db.data.FDQObiekty.intValue("IDOB"), at(2024, 1, 1));
    EXPECT_THROW(db.data.FDQObiekty.deleteCurrent(), Error);
    // The failed delete leaves the row in the list.
    EXPECT_EQ(db.data.FDQObiekty.rowCount(), 1);
}

TEST(DeliveredDatabaseTest, NamedQueriesBindTheirParameterWithoutRegardToCase)
{
    DeliveredDatabase db;
    const int sample = db.addSample(1, 1);
    db.addResult(sample, at(2024, 1, 1));
    // Marks the result but not its sample, which the FDQfrxObiekty check below depends on.
    db.data.FDSP_SelectWyn.execute({sample, 1});
    db.data.FDQObiekty.close();
    // The lower-case name must still bind the dataset's IDDEV parameter.
    db.data.FDQObiekty.setParam("iddev", 22);
    db.data.FDQObiekty.open();
    EXPECT_EQ(db.data.FDQObiekty.rowCount(), 1);
    db.data.FDQfrxObiekty.setParam("IDDEV", 22);
    db.data.FDQfrxObiekty.open();
    EXPECT_EQ(db.data.FDQfrxObiekty.rowCount(), 0); // sample not marked
    db.data.FDQfrxWyniki.setParam("idobj", sample);
    db.data.FDQfrxWyniki.open();
    EXPECT_EQ(db.data.FDQfrxWyniki.rowCount(), 1);
    // An unknown parameter name throws instead of being ignored.
    EXPECT_THROW(db.data.FDQfrxWyniki.setParam("NOPE", 1), Error);
}

TEST(DeliveredDatabaseTest, SortedRefreshKeepsClausesAndNullMarksReadAsZero)
{
    DeliveredDatabase db;
    const int a = db.addSample(1, 1, QStringLiteral("B"));
    db.addSample(1, 2, QStringLiteral("A"));
    // Forces a null mark directly, bypassing the procedures, to check how the list reads it.
    db.data.FDConnection1.run(
        QStringLiteral("update OBIEKTY set REZI2 = null where IDOB = %1").arg(a));
    // The sort text is used as given, trailing space included, and IDOB is appended so equal names
    // still come in a fixed order.
    db.data.RefreshObiekty(QStringLiteral("NAZWA_LONG asc "));
    // The sample list with its statistics (see SampleStatistics.h), in the
    // order asked for, then by key.
    EXPECT_EQ(db.data.FDQObiekty.sql(),
              samplesWithStatisticsSql() + QStringLiteral(" order by NAZWA_LONG asc , IDOB"));
    // "A" was added second but sorts first by name.
    EXPECT_EQ(db.data.FDQObiekty.value("NAZWA_LONG").toString(), QStringLiteral("A"));
    db.data.RefreshWyniki(QStringLiteral("DANE1 desc "));
    // An empty sort string reuses the last sort for the samples, and the result list keeps its own
    // sort too.
    db.data.RefreshObiekty(QString()); // keeps both sorts
    EXPECT_EQ(db.data.LastSortString().samples, QStringLiteral("NAZWA_LONG asc "));
    EXPECT_EQ(db.data.FDQWyniki.sql(),
              QStringLiteral("select * from WYNIKI where IDOB = :IDobj order by DANE1 desc "));
    ASSERT_TRUE(db.data.FDQObiekty.locate("IDOB", a));
    EXPECT_TRUE(db.data.FDQObiekty.value("REZI2").isNull());
    // A null REZI2 stays null in the value yet intValue reads it as 0.
    EXPECT_EQ(db.data.FDQObiekty.intValue("REZI2"), 0);
}

// Files that are not usable databases give a clear error and are left as
// they were.
TEST(DatabaseOpen, FailsClearlyAndChangesNothing)
{
    test::TestProgramDir dir;
    struct Case {
        const char *what;
        QString file;
        QString engine;
        QString expected;
    };
    dir.writeFile("text.fb", "this is not a database\n");
    // Keeps the file's bytes so the end of the test can prove the failed open left it untouched.
    const QByteArray before = [&] {
        QFile f(dir.file("text.fb"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const Case cases[] = {
        {"missing file", dir.file("nothing.fb"), QString(), "does not exist"},
        {"missing engine", dir.file("HVQBASE.fb"), dir.file("libEngine12.so"), "engine is missing"},
        {"not a database", dir.file("text.fb"), QString(), "cannot be opened"},
    };
    for (const Case &c : cases) {
        DataModule data;
        try {
            data.connect(c.file, c.engine);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains(c.expected)) << c.what << ": " << e.what();
        }
        // A failed connect must not leave a half-open connection behind.
        EXPECT_FALSE(data.FDConnection1.isOpen()) << c.what;
    }
    // Trying to open a missing file must not create it.
    EXPECT_FALSE(QFile::exists(dir.file("nothing.fb")));
    QFile f(dir.file("text.fb"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST(DatabaseOpen, MissingBoundColumnIsNamed)
{
    test::TestProgramDir dir;
    {
        // A plain Database, closed at the end of this block, drops a column the configuration
        // dataset binds, so openTables meets a table without it.
        Database raw;
        raw.open({dir.file("HVQBASE.fb")});
        raw.run(QStringLiteral("alter table KONFIGURACJA drop REZC1"));
    }
    DataModule data;
    data.connect(dir.file("HVQBASE.fb"));
    try {
        data.openTables();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains("REZC1")) << e.what();
        // The error names both the missing column and the dataset that needs it.
        EXPECT_TRUE(e.text().contains("FDTableKonfig")) << e.what();
    }
}

// The embedded engine lets one process at a time open a database file. The
// second program is told so plainly, naming the file, and the first one's
// work goes on unharmed.
TEST(DatabaseOpen, SecondProcessIsToldTheDatabaseIsInUse)
{
    test::TestProgramDir dir;
    const QString file = dir.file("HVQBASE.fb");
    const QString expected =
        QStringLiteral("The database %1 is in use by another HVQ program "
                       "(hvq or hvq-import). Close that program and try again.")
            .arg(file);
    {
        // While holder is in scope the file is held, so DataModule's connect must fail with the
        // in-use message naming this file.
        const test::DatabaseHolder holder(file);
        ASSERT_TRUE(holder.isHolding()) << holder.error().toStdString();
        DataModule data;
        try {
            data.connect(file);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseInUseError &e) {
            EXPECT_EQ(e.text(), expected);
        }
        EXPECT_FALSE(data.FDConnection1.isOpen());
    }
    {
        // Now this process holds the file and the import tool is started as a second process
        // against it.
        DataModule holding;
        holding.connect(file);
        holding.openTables();
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool is pointed at a demo meter configuration from the build folder instead of a
        // real meter.
        env.insert("HVQ_SIMULATED_METER", QStringLiteral(HVQ_BINARY_DIR "demo-meter/meter.ini"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"), {"--database", file});
        ASSERT_TRUE(tool.waitForFinished(60000));
        // The tool must exit with code 3, print nothing on standard output, and give exactly the
        // in-use message on standard error.
        EXPECT_EQ(tool.exitCode(), 3);
        EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
        EXPECT_EQ(QString::fromLocal8Bit(tool.readAllStandardError()).trimmed(), expected);
        // The held database still has no samples, so the refused tool wrote nothing.
        EXPECT_EQ(holding.FDConnection1.run("select count(*) from OBIEKTY").rows.at(0).at(0), 0);
    }
    DataModule after; // once the others are gone, the file opens as before
    after.connect(file);
    EXPECT_NO_THROW(after.openTables());
}

// A header the file contradicts would make the engine wait forever: such a
// file is refused before the engine sees it, as the engine refuses a file
// that is no database at all.
TEST(DatabaseOpen, HeaderThatDoesNotFitIsRefusedBeforeTheEngineSeesIt)
{
    test::TestProgramDir dir;
    QFile delivered(dir.file("HVQBASE.fb"));
    ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
    const QByteArray good = delivered.readAll();
    // Offset 16 holds a little-endian 16-bit page size; the cases below patch it and the 16-bit
    // field at offset 18.
    ASSERT_EQ(qFromLittleEndian<quint16>(good.constData() + 16), 8192) << "the delivered page size";
    // Returns a copy of the good bytes with one 16-bit little-endian field overwritten, so each
    // case changes just one thing.
    const auto patched = [&good](int offset, quint16 value) {
        QByteArray bytes = good;
        qToLittleEndian<quint16>(value, bytes.data() + offset);
        return bytes;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reason;
    };
    // The last two cases change the length instead: 100 bytes fewer no longer fit the header, and
    // 19 bytes end inside the field at offset 18.
    const Case cases[] = {
        {"page size its length contradicts", patched(16, 16384), "16384"},
        {"page size that no database has", patched(16, 3000), "page size of 3000 bytes"},
        {"another on-disk structure", patched(18, 0x800B), "on-disk structure version is 11"},
        {"cut short", good.left(good.size() - 100), "contradicts"},
        {"a header alone", good.left(19), "too short"},
    };
    for (const Case &c : cases) {
        // Each case overwrites the same file with its own bytes.
        const QString file = dir.file(QStringLiteral("damaged.fb"));
        dir.writeFile(QStringLiteral("damaged.fb"), c.bytes);
        DataModule data;
        try {
            data.connect(file);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const Error &e) {
            // Each refusal gives the same opening naming the file twice, then a reason in
            // parentheses that the case checks.
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("The database %1 cannot be opened: file "
                                                           "%1 is not a valid database (")
                                                .arg(file)))
                << c.what << ": " << e.what();
            EXPECT_TRUE(e.text().contains(QLatin1String(c.reason))) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(data.FDConnection1.isOpen()) << c.what;
    }
    // The good header still opens.
    DataModule data;
    data.connect(dir.file("HVQBASE.fb"));
    EXPECT_TRUE(data.FDConnection1.isOpen());
}

// The engine's lock folder in a shared place must be the user's own: a
// symbolic link, another user's folder or one others may write to is
// refused with the reason; a missing one is made private.
TEST(LockFolder, SharedPlaceAcceptsOnlyAPrivateFolderOfTheUser)
{
    QTemporaryDir shared;
    const QString parent = shared.path();
    // A missing folder is created and its full path returned.
    const QString made = preparePrivateFolder(parent, QStringLiteral("new"));
    EXPECT_EQ(made, parent + QStringLiteral("/new"));
    struct stat state = {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &state), 0);
    // Masking with 07777 also checks the set-id and sticky bits, so the mode must be exactly
    // owner-only.
    EXPECT_EQ(state.st_mode & 07777, 0700u);
    EXPECT_EQ(preparePrivateFolder(parent, QStringLiteral("new")), made) << "found again";

    ASSERT_EQ(::mkdir(QFile::encodeName(parent + "/open").constData(), 0700), 0);
    // mkdir's mode is reduced by the umask, so chmod sets the world-writable mode for certain.
    ASSERT_EQ(::chmod(QFile::encodeName(parent + "/open").constData(), 0777), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(made).constData(),
                        QFile::encodeName(parent + "/link").constData()),
              0);
    {
        QFile plain(parent + "/file");
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char *name;
        const char *reason;
    };
    QVector<Case> cases = {
        {"open", "others may write to it"},
        {"link", "it is a symbolic link"},
        {"file", "it is not a folder"},
    };
    // Giving a folder to another user needs the superuser, so this case only runs as root.
    if (::geteuid() == 0) {
        // Only the superuser can give a folder to another user.
        ASSERT_EQ(::mkdir(QFile::encodeName(parent + "/foreign").constData(), 0700), 0);
        // Hands the folder to uid 65534, the uid the expected reason names.
        ASSERT_EQ(::chown(QFile::encodeName(parent + "/foreign").constData(), 65534, 65534), 0);
        cases.push_back({"foreign", "it belongs to another user (uid 65534)"});
    }
    for (const Case &c : cases) {
        const QString folder = parent + QLatin1Char('/') + QLatin1String(c.name);
        try {
            preparePrivateFolder(parent, QLatin1String(c.name));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const Error &e) {
            // The message names the folder, the reason and the two ways out.
            EXPECT_EQ(e.text(), QStringLiteral("The database engine's lock folder %1 cannot be "
                                               "used: %2. Remove it, or set FIREBIRD_LOCK to a "
                                               "folder of your own.")
                                    .arg(folder, QLatin1String(c.reason)));
        }
    }
}

// Where the folder goes: $FIREBIRD_LOCK as given, else a private
// $XDG_RUNTIME_DIR, else the temporary folder.
TEST(LockFolder, PrefersTheUsersRuntimeFolder)
{
    // The three variables are saved so the end of the test can put them back as they were.
    const QByteArray savedLock = qgetenv("FIREBIRD_LOCK");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    QTemporaryDir runtime;
    QTemporaryDir temp;
    // A runtime folder only the user can enter counts as private, so the lock folder goes inside
    // it.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("FIREBIRD_LOCK");

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(prepareEngineLockFolder(), runtime.path() + "/hvq-firebird");
    // Once others may write to the runtime folder it is passed over and the temporary folder is
    // used, with the user's uid in the name.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
    const QString inTemp = temp.path() + QStringLiteral("/hvq-firebird-%1").arg(::getuid());
    EXPECT_EQ(prepareEngineLockFolder(), inTemp) << "a runtime folder others may write to";
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(prepareEngineLockFolder(), inTemp);
    qputenv("FIREBIRD_LOCK", "/somewhere/chosen");
    // An explicit FIREBIRD_LOCK is returned exactly as given.
    EXPECT_EQ(prepareEngineLockFolder(), "/somewhere/chosen");

    const auto restore = [](const char *name, const QByteArray &value) {
        // qgetenv gives a null array for an unset variable, so an unset one is unset again rather
        // than set to empty.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("FIREBIRD_LOCK", savedLock);
    restore("XDG_RUNTIME_DIR", savedRuntime);
    restore("TMPDIR", savedTemp);
}
