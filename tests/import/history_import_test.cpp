/*
 * Tests the import of a meter's history into the database over a simulated serial line, and the
 * text that reports it. Each test builds an ImportFixture, which opens a fresh database and loads
 * the species table. It also ties a MeterSession and a HistoryStore to the simulated line's clock,
 * then calls importHistory with hooks that record stages, progress values and stop requests.
 * Replies are made of 13-byte records from record(), usually closed by a '*' end mark. The tests
 * check the returned outcome and summary against row counts read back with SQL, and the last test
 * checks importMessage formatting per language.
 */
#include "link/SimulatedLine.h"
#include "meter/HistoryRecord.h"
#include "meter/MeterSession.h"
#include "platform/d2xx/SerialPortBackend.h"
#include "store/DataModule.h"
#include "store/HistoryImport.h"
#include "store/SpeciesTable.h"
#include "support/TestProgramDir.h"

#include "store/Transaction.h"

#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <sys/resource.h>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

using namespace hvq;

namespace
{

// Encodes one record with the real encoder, so tests build replies the way the meter would. A
// record the encoder refuses throws with the encoder's text, failing the test loudly instead of
// silently adding empty bytes to a reply.
QByteArray record(int species, int sample, QDateTime when, double moisture = 15.3,
                  double temperature = -2.5, std::uint32_t raw = 0x030201)
{
    HistoryRecord r;
    r.speciesCode = species;
    r.sampleNumber = sample;
    r.date = when.date();
    r.time = when.time();
    r.moisture = moisture;
    r.temperature = temperature;
    r.rawValue = raw;
    QString error;
    const auto bytes = encodeHistoryRecord(r, &error);
    if (!bytes)
        throw std::runtime_error(error.toStdString());
    return *bytes;
}

// All times are UTC so stored DATACZAS values compare without a local offset. Callers keep d
// within 1..28 (for example 1 + i % 28) so every generated day exists in May.
QDateTime at(int d, int h = 10)
{
    return QDateTime(QDate(2024, 5, d), QTime(h, 0, 0), Qt::UTC);
}

// A fresh database, the delivered species table and a simulated meter that
// answers the history command with `history`.
struct ImportFixture {
    // Gives the test its own program folder, which holds the database file and the species file.
    test::TestProgramDir dir;
    DataModule data;
    SpeciesTable species;
    // Read by the store through a lambda on every lookup, so changing it after construction
    // changes the names of later imports.
    int language = 0;
    // Declared before session and store, so it is destroyed after them; both hold its clock.
    std::unique_ptr<test::SimulatedLine> line;
    std::unique_ptr<MeterSession> session;
    std::unique_ptr<HistoryStore> store;

    // serials are the serial numbers the line reports; tweak may change the meter description
    // (speed, a failing open) before the line is built. The identity reply is fixed, and the first
    // test expects serial GS123456 from it.
    explicit ImportFixture(const QByteArray &history, QList<QByteArray> serials = {"PP000123"},
                           const std::function<void(d2xx::SimulatedMeterDescription &)> &tweak = {})
    {
        // The database must be connected before its tables are opened.
        data.connect(dir.file("HVQBASE.fb"));
        data.openTables();
        species.load(dir.path());
        auto description = test::meterDescription(serials, "PPSGS123456 1.03\r", history);
        if (tweak)
            tweak(description);
        line = std::make_unique<test::SimulatedLine>(std::move(description));
        session = std::make_unique<MeterSession>(line->clock);
        // The lambdas capture this, so a fixture must stay where it was constructed.
        store = std::make_unique<HistoryStore>(
            data, species, [this] { return language; }, line->clock);
    }

    // Each out-list is optional: the hooks append to it only when it is given. An empty stop
    // function leaves stopping to the importer.
    ImportResult run(QList<ImportStage> *stages = nullptr, QList<int> *bars = nullptr,
                     std::function<bool()> stop = {})
    {
        ImportHooks hooks;
        hooks.stopRequested = std::move(stop);
        hooks.stage = [stages](ImportStage s) {
            if (stages)
                *stages << s;
        };
        hooks.progress = [bars](int p) {
            if (bars)
                *bars << p;
        };
        // Waits asked for by the import only advance the simulated clock, so a test spends no real
        // time waiting on the meter.
        hooks.hold = [this](int ms) { line->clock.advanceMs(ms); };
        return importHistory(*session, *store, hooks);
    }

    // Returns the first column of the first row, so it suits only single-value queries such as
    // count(*).
    int count(const char *sql)
    {
        return data.FDConnection1.run(QString::fromLatin1(sql)).rows[0][0].toInt();
    }
};

} // namespace

TEST(HistoryImportTest, WorkedExampleIsStoredAsSampleAndResult)
{
    const QByteArray example = QByteArray::fromHex("010203B132AB749900E7FF020A");
    // The single record followed by the end mark.
    ImportFixture f(example + "*");
    QList<ImportStage> stages;
    QList<int> bars;
    const ImportResult r = f.run(&stages, &bars);
    ASSERT_EQ(r.outcome, ImportOutcome::Stored);
    EXPECT_EQ(r.identity->serialNumber, "GS123456");
    EXPECT_EQ(r.summary.recordsRead, 1);
    EXPECT_EQ(r.summary.stored, 1);
    EXPECT_EQ(stages, (QList<ImportStage>{ImportStage::Searching, ImportStage::Importing}));
    // Progress is reported as 5, 40, 100 and 100 again for a one-record reply.
    EXPECT_EQ(bars, (QList<int>{5, 40, 100, 100}));

    // An empty filter lists every sample.
    f.data.RefreshObiekty(QString());
    ASSERT_EQ(f.data.FDQObiekty.rowCount(), 1);
    // The first meter's samples go under device row 22.
    EXPECT_EQ(f.data.FDQObiekty.intValue("IDDEV"), 22);
    EXPECT_EQ(f.data.FDQObiekty.intValue("IDO_INDEV"), 3);
    EXPECT_EQ(f.data.FDQObiekty.intValue("REZI1"), 5);
    EXPECT_EQ(f.data.FDQObiekty.value("NAZWA_LONG").toString(), f.species.lookup(3, 0));
    EXPECT_EQ(f.data.FDQObiekty.value("OPIS").toString(), QString());
    ASSERT_EQ(f.data.FDQWyniki.rowCount(), 1);
    const auto &w = f.data.FDQWyniki;
    EXPECT_EQ(w.value("DATACZAS").toDateTime(),
              QDateTime(QDate(2024, 5, 17), QTime(14, 37, 22), Qt::UTC));
    EXPECT_NEAR(w.value("DANE1").toDouble(), 15.3, 1e-5);
    EXPECT_NEAR(w.value("DANE2").toDouble(), -2.5, 1e-5);
    EXPECT_EQ(w.intValue("DANE3"), 0x030201);
    EXPECT_EQ(w.value("DANE5").toDouble(), 0.0);
    // A stored result gets REZI1 = 0, not null, while FLAGI and REZI2 stay null.
    EXPECT_EQ(w.intValue("REZI1"), 0);
    EXPECT_FALSE(w.value("REZI1").isNull());
    EXPECT_TRUE(w.value("FLAGI").isNull());
    EXPECT_TRUE(w.value("REZI2").isNull());
}

// How many whole records a reply holds, and that the check of its last byte
// decides whether anything is stored.
TEST(HistoryImportTest, ReplyShapes)
{
    // Three records, of which the first two share species 1, sample 1.
    const QByteArray three = record(1, 1, at(1)) + record(1, 1, at(2)) + record(2, 4, at(3));
    struct Case {
        const char *what;
        QByteArray reply;
        ImportOutcome outcome;
        int read;
        int results;
        int strayBytes = 0;
        bool endsInsideRecord = false;
    };
    // Two records, 26 bytes, whose last byte is overwritten by the end mark.
    QByteArray exact = record(1, 1, at(1)) + record(1, 1, at(2));
    exact.back() = '*'; // 13 n bytes whose last byte is "*": the last group is a record too
    // Worked case "13n + 5": 39 bytes of records, then 4 bytes, then '*', so 44 bytes give 3
    // records and 4 stray bytes. "20 bytes, no star" is 13 + 7 with no end mark and fails.
    const Case cases[] = {
        {"star alone", "*", ImportOutcome::Stored, 0, 0},
        {"13n + 1", three + "*", ImportOutcome::Stored, 3, 3},
        {"13n + 5", three + "abcd*", ImportOutcome::Stored, 3, 3, 4},
        {"13n ending in star", exact, ImportOutcome::Stored, 2, 2, 0, true},
        {"20 bytes, no star", record(1, 1, at(1)) + "1234567", ImportOutcome::ReplyFailed, 0, 0},
        {"silence", QByteArray(), ImportOutcome::ReplyFailed, 0, 0},
    };
    for (const Case &c : cases) {
        ImportFixture f(c.reply);
        QList<ImportStage> stages;
        const ImportResult r = f.run(&stages);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.summary.recordsRead, c.read) << c.what;
        EXPECT_EQ(f.count("select count(*) from WYNIKI"), c.results) << c.what;
        EXPECT_EQ(r.summary.shape.strayBytes, c.strayBytes) << c.what;
        EXPECT_EQ(r.summary.shape.endsInsideRecord, c.endsInsideRecord) << c.what;
        // A failed reply must end with the ReplyError stage and must leave no samples behind.
        if (c.outcome == ImportOutcome::ReplyFailed) {
            EXPECT_EQ(stages.back(), ImportStage::ReplyError) << c.what;
            EXPECT_EQ(f.count("select count(*) from OBIEKTY"), 0) << c.what;
        }
    }
}

TEST(HistoryImportTest, BadRecordsAreSkippedButCounted)
{
    // Clearing these bits gives the record a date that does not exist, so decoding refuses it.
    QByteArray monthZero = record(1, 1, at(2));
    monthZero[4] = static_cast<char>(monthZero[4] & 0xFE); // month bits 5-8 cleared
    monthZero[3] = static_cast<char>(monthZero[3] & 0x1F);
    ImportFixture f(record(1, 1, at(1)) + monthZero + record(1, 2, at(3), 14.0, 3.0, 999) +
                    record(1, 2, at(4)) + "*");
    // A database that refuses one result: its record is skipped, the sample
    // created by the first call stays.
    f.data.FDConnection1.run("create exception REFUSED 'refused'");
    // The trigger refuses any result whose DANE3 is 999, which here is the third record.
    f.data.FDConnection1.run("create trigger REFUSE_999 for WYNIKI before insert as begin "
                             "if (new.DANE3 = 999) then exception REFUSED; end");
    // Of 4 records, record 2 fails decoding and record 3 is refused by the trigger, so 2 are
    // stored and 2 skipped. Refusals are numbered from 1. Two samples remain: species 1 samples 1
    // and 2.
    const ImportResult r = f.run();
    EXPECT_EQ(r.summary.recordsRead, 4);
    EXPECT_EQ(r.summary.stored, 2);
    EXPECT_EQ(r.summary.skipped, 2);
    EXPECT_EQ(r.summary.newResults, 2);
    EXPECT_EQ(r.summary.firstRefusal, QStringLiteral("record 2: its date or time does not exist"));
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), 2);
    EXPECT_EQ(f.count("select count(*) from OBIEKTY"), 2);
}

TEST(HistoryImportTest, SamplesGroupRecordsAndNamesFollowTheLanguage)
{
    // Species 3 sample 5 twice, then species 512, giving two samples and three results.
    ImportFixture f(record(3, 5, at(1)) + record(3, 5, at(2)) + record(512, 7, at(3)) + "*");
    f.language = 2; // German names while storing
    f.run();
    EXPECT_EQ(f.count("select count(*) from OBIEKTY"), 2);
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), 3);
    const auto names =
        f.data.FDConnection1.run("select NAZWA_LONG from OBIEKTY order by IDO_INDEV");
    // Ordered by IDO_INDEV, so species 3 comes before 512.
    EXPECT_EQ(names.rows[0][0].toString(), f.species.lookup(3, 2));
    EXPECT_EQ(names.rows[0][0].toString(), QStringLiteral("Roggen"));
    // A code missing from the species table still gets a sample, with an empty name.
    EXPECT_EQ(names.rows[1][0].toString(), QString()); // code 512 is not in the table
}

TEST(HistoryImportTest, ImportingAgainAddsNothingAndKeepsNamesAndMarks)
{
    ImportFixture f(record(3, 5, at(1)) + record(3, 5, at(2)) + "*");
    f.run();
    // User edits that a later import must neither overwrite nor duplicate.
    f.data.FDConnection1.run("update OBIEKTY set OPIS = 'North field', REZI2 = 1");
    f.data.FDConnection1.run("update WYNIKI set REZI1 = 1");
    // The second run finds both results already present.
    const ImportResult again = f.run();
    EXPECT_EQ(again.summary.recordsRead, 2);
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), 2);
    EXPECT_EQ(f.count("select count(*) from WYNIKI where REZI1 = 1"), 2);
    EXPECT_EQ(f.count("select count(*) from OBIEKTY where OPIS = 'North field' and REZI2 = 1"), 1);
}

// A byte gained or lost inside the history puts every later record out of
// step: such a reply is refused whole rather than stored as garbage.
TEST(HistoryImportTest, RepliesOutOfStepAreRefusedWhole)
{
    // 60 records of varied species, sample, date and moisture, 780 bytes in all.
    QByteArray history;
    for (int i = 0; i < 60; ++i)
        history += record(1 + i % 5, i % 7, at(1 + i % 28, 6 + i % 12), 10.0 + i / 10.0);
    QByteArray inserted = history;
    // Adds one byte inside record 31 (byte 395). With the end mark the reply has 782 bytes, and
    // (782 - 1) % 13 = 1 extra byte.
    inserted.insert(13 * 30 + 5, '\x5A');
    QByteArray missing = history;
    // Removes two bytes, giving 779 bytes with the end mark, and (779 - 1) % 13 = 11 extra bytes.
    missing.remove(13 * 30 + 5, 2);
    for (const QByteArray &reply : {inserted + "*", missing + "*"}) {
        ImportFixture f(reply);
        QList<ImportStage> stages;
        const ImportResult r = f.run(&stages);
        EXPECT_EQ(r.outcome, ImportOutcome::ReplyDamaged) << reply.size();
        EXPECT_EQ(stages.back(), ImportStage::ReplyError);
        // extraBytes is what is left over after the whole 13-byte groups, end mark excluded.
        EXPECT_EQ(r.summary.shape.extraBytes(), static_cast<int>((reply.size() - 1) % 13));
        EXPECT_EQ(f.count("select count(*) from WYNIKI"), 0);
        EXPECT_EQ(f.count("select count(*) from OBIEKTY"), 0);
    }
}

// A reply of 13 n bytes may have lost a byte in its last record, whose
// group then ends with the end mark. That group is stored only when its
// values are ones the meter can measure; whole replies keep every value.
TEST(HistoryImportTest, DoubtfulLastRecordIsDroppedWhenItLooksDamaged)
{
    // Two sound records that every case begins with.
    const QByteArray first = record(1, 1, at(1)) + record(1, 2, at(2));
    // Overwrites a record's last byte with the end mark, so the reply stays a multiple of 13
    // bytes.
    const auto endingInStar = [](QByteArray group) {
        group.back() = '*';
        return group;
    };
    // The meter's record 10.9 %, -4.1 C, sample 1, with a byte of its date
    // lost: the rest slides forward and the end mark takes the last place.
    QByteArray lostByte = record(1, 1, at(3), 10.9, -4.1);
    // After one byte is removed and '*' appended, the group is 13 bytes again, ending in the end
    // mark.
    lostByte.remove(4, 1);
    lostByte += '*';
    QByteArray impossibleDate = record(1, 1, at(3));
    impossibleDate[3] = static_cast<char>(impossibleDate[3] & 0xE0); // day 0
    struct Case {
        const char *what;
        QByteArray reply;
        bool damaged;
    };
    // The limits these cases show are moisture up to 100 % and temperature from -40 to 80 C;
    // values exactly at the limits are kept.
    const Case cases[] = {
        {"a byte lost in the last record", first + lostByte, true},
        {"moisture over 100 %", first + endingInStar(record(1, 1, at(3), 5504.0, 51.1)), true},
        {"temperature over 80 C", first + endingInStar(record(1, 1, at(3), 14.0, 80.1)), true},
        {"temperature under -40 C", first + endingInStar(record(1, 1, at(3), 14.0, -40.1)), true},
        {"a date that does not exist", first + endingInStar(impossibleDate), true},
        {"the limits themselves", first + endingInStar(record(1, 1, at(3), 100.0, -40.0)), false},
        {"whole reply, extremes kept", first + record(1, 1, at(3), 6553.5, 3276.7) + "*", false},
    };
    for (const Case &c : cases) {
        ImportFixture f(c.reply);
        const ImportResult r = f.run();
        ASSERT_EQ(r.outcome, ImportOutcome::Stored) << c.what;
        EXPECT_EQ(r.summary.recordsRead, 3) << c.what;
        EXPECT_EQ(r.summary.lastRecordDamaged, c.damaged) << c.what;
        EXPECT_EQ(r.summary.skipped, c.damaged ? 1 : 0) << c.what;
        EXPECT_EQ(r.summary.stored, c.damaged ? 2 : 3) << c.what;
        EXPECT_EQ(f.count("select count(*) from WYNIKI"), c.damaged ? 2 : 3) << c.what;
        // Only the whole-reply case may store a value outside the limits.
        EXPECT_EQ(f.count("select count(*) from WYNIKI where DANE1 > 100 or DANE2 < -40"),
                  std::string(c.what) == "whole reply, extremes kept" ? 1 : 0)
            << c.what;
    }
}

// Another program stores the same history at the same time: it has created
// the samples and stored the first records, not yet committed, when this
// import begins. This import waits for it, takes its samples, counts its
// results as already stored and stores the rest once.
TEST(HistoryImportTest, ImportBesideAnotherStoringTheSameRecordsCountsHonestly)
{
    // The other program stores the first 40 of 60 records before this import runs.
    constexpr int kRecords = 60;
    constexpr int kStoredByTheOther = 40;
    QList<QByteArray> records;
    QByteArray history;
    for (int i = 0; i < kRecords; ++i) {
        // Species 1 + i % 3 and sample i % 4 give 12 distinct pairs, and the first 12 records
        // already cover all of them.
        records << record(1 + i % 3, i % 4, at(1 + i % 28, 6 + i % 14));
        history += records.back();
    }
    ImportFixture f(history + "*");
    const QString file = f.dir.file("HVQBASE.fb");

    // otherHasStored tells the main thread that the rows exist, uncommitted; importHasBegun tells
    // the other thread that this import has started storing.
    std::promise<void> otherHasStored;
    std::promise<void> importHasBegun;
    // Written by the other thread before it fulfils its promise or is joined, so the main thread
    // reads it only after that.
    std::string otherFailed;
    // Records that the promise was fulfilled; setting it a second time in the catch would throw.
    bool told = false;
    std::thread other([&] {
        // A connection belongs to the thread that opens it.
        DataModule data;
        try {
            data.connect(file);
            Transaction transaction(data.FDConnection1);
            for (int i = 0; i < kStoredByTheOther; ++i) {
                const auto r = decodeHistoryRecord(records[i]);
                // Creates the sample under device row 22, with the name "other", and returns its
                // id for the result.
                const QVariant sample = data.FDSP_AddObiekt.execute(
                    {22, r->speciesCode, QString(), QString("other"), QString(), r->sampleNumber});
                // The last two arguments are typed nulls (int), not plain invalid variants.
                data.FDSP_AddWynik.execute({sample, r->dateTime(), r->moisture, r->temperature,
                                            static_cast<int>(r->rawValue), 0.0, 0, QString(),
                                            QVariant(QMetaType::fromType<int>()),
                                            QVariant(QMetaType::fromType<int>())});
            }
            otherHasStored.set_value();
            told = true;
            // Holds the transaction open until this import is running.
            importHasBegun.get_future().wait();
            // Let the import run into the rows it cannot see yet.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Committed about 300 ms into the import, while the import may be blocked on the
            // uncommitted rows.
            transaction.commit();
        } catch (const Error &e) {
            otherFailed = e.text().toStdString();
            // Fulfils the promise on failure too, so the main thread does not wait forever.
            if (!told)
                otherHasStored.set_value();
        }
    });
    otherHasStored.get_future().wait();
    // Stops before importing when the other program could not store its part.
    if (!otherFailed.empty()) {
        other.join();
        FAIL() << otherFailed;
    }
    bool begun = false;
    // The stop hook is asked before each record. std::exchange makes only the first call fulfil
    // the promise, and the hook never asks for a stop.
    const ImportResult r = f.run(nullptr, nullptr, [&] {
        if (!std::exchange(begun, true))
            importHasBegun.set_value();
        return false;
    });
    // Without this, an import that never reached storing would leave the other thread waiting, and
    // join would hang.
    if (!begun) // the import ended before storing: let the other one finish
        importHasBegun.set_value();
    other.join();
    ASSERT_TRUE(otherFailed.empty()) << otherFailed;

    ASSERT_EQ(r.outcome, ImportOutcome::Stored) << r.summary.firstRefusal.toStdString();
    EXPECT_EQ(r.summary.skipped, 0) << r.summary.firstRefusal.toStdString();
    EXPECT_EQ(r.summary.stored, kRecords);
    // 60 stored, of which 40 were already there from the other program, so 20 are new.
    EXPECT_EQ(r.summary.newResults, kRecords - kStoredByTheOther);
    EXPECT_EQ(r.summary.alreadyStored(), kStoredByTheOther);
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), kRecords);
    EXPECT_EQ(f.count("select count(*) from OBIEKTY"), 12);
    // The other program made all 12 samples, so this import reused them instead of adding its own.
    EXPECT_EQ(f.count("select count(*) from OBIEKTY where NAZWA_LONG = 'other'"), 12)
        << "the samples the other program made are taken";
}

// Species names longer than the database's column are cut when the species
// file is loaded, so their records store like any other.
TEST(HistoryImportTest, LongSpeciesNameIsStoredCut)
{
    ImportFixture f(record(4, 1, at(1)) + record(4, 2, at(2)) + "*");
    // 48 'x' plus 4 Polish letters make 52 characters, two more than the 50 kept.
    const QString longName = QString(48, QChar(u'x')) + QStringLiteral("żółć");
    // The UTF-8 byte order mark, then "#"-separated fields: code 4 and its names.
    f.species.loadFromBytes("\xEF\xBB\xBF"
                            "4#" +
                                longName.toUtf8() + "#Owies#\n",
                            "species");
    const ImportResult r = f.run();
    EXPECT_EQ(r.summary.skipped, 0) << r.summary.firstRefusal.toStdString();
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), 2);
    const auto names = f.data.FDConnection1.run("select distinct NAZWA_LONG from OBIEKTY");
    ASSERT_EQ(names.rows.size(), 1);
    // The stored name is the first 50 characters.
    EXPECT_EQ(names.rows[0][0].toString(), longName.left(50));
}

TEST(HistoryImportTest, ReplyOverTheGuardIsReportedAsTooLarge)
{
    // One 13-byte group more than the guard allows, before the end mark.
    const QByteArray huge(maxReplyBytes + 13, '\x01');
    ImportFixture f(huge + "*", {"PP000123"}, [](d2xx::SimulatedMeterDescription &d) {
        // A fast line makes the reply arrive in a few simulated polls.
        d.bytesPerSecond = 50'000'000; // a few polls, not thousands
    });
    const ImportResult r = f.run();
    EXPECT_EQ(r.outcome, ImportOutcome::ReplyTooLarge);
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), 0);
}

// A stop (a close, a termination signal) ends the storing at a record
// boundary; what was stored is committed, and the next import completes it
// without duplicates.
TEST(HistoryImportTest, StoppedImportKeepsItsRecordsAndTheNextOneCompletesIt)
{
    QByteArray history;
    // 40 records over 12 species/sample pairs.
    for (int i = 0; i < 40; ++i)
        history += record(1 + i % 3, i % 4, at(1 + i % 28, 6 + i % 14));
    ImportFixture f(history + "*");
    // Asked before each record; the count sees the import's own transaction.
    const ImportResult stopped =
        f.run(nullptr, nullptr, [&] { return f.count("select count(*) from WYNIKI") >= 15; });
    ASSERT_EQ(stopped.outcome, ImportOutcome::Stored);
    EXPECT_TRUE(stopped.summary.stopped);
    EXPECT_EQ(stopped.summary.stored, 15);
    EXPECT_EQ(stopped.summary.newResults, 15);
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), 15);

    // The second run reads all 40 records, finds 15 already stored and adds 25.
    const ImportResult again = f.run();
    EXPECT_FALSE(again.summary.stopped);
    EXPECT_EQ(again.summary.stored, 40);
    EXPECT_EQ(again.summary.newResults, 25);
    EXPECT_EQ(again.summary.alreadyStored(), 15);
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), 40);

    // Stopped while waiting for the meter: nothing is asked of the database.
    const ImportResult early = f.run(nullptr, nullptr, [] { return true; });
    EXPECT_EQ(early.outcome, ImportOutcome::Stopped);
}

// A database that refuses every write ends the import with its own reason
// instead of counting every record as skipped.
TEST(HistoryImportTest, ReadOnlyDatabaseEndsTheImportWithItsError)
{
    ImportFixture f(record(1, 1, at(1)) + record(1, 2, at(2)) + "*");
    const QString file = f.dir.file("HVQBASE.fb");
    // Closed so the external tool can switch the database to read-only mode.
    f.data.FDConnection1.close(); // gfix needs the file to itself
    QProcess gfix;
    gfix.start("gfix", {"-user", "SYSDBA", "-mode", "read_only", file});
    ASSERT_TRUE(gfix.waitForFinished(60000));
    ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
    // Reconnected after the mode change, so the import meets a database that refuses writes.
    f.data.connect(file);
    f.data.openTables();

    const ImportResult r = f.run();
    EXPECT_EQ(r.outcome, ImportOutcome::DatabaseFailed);
    EXPECT_TRUE(r.message.contains("read-only")) << r.message.toStdString();
    EXPECT_EQ(r.summary.stored, 0);
    // The first refused write ends the import, so nothing is counted as stored or skipped.
    EXPECT_EQ(r.summary.skipped, 0);
}

// The disk fills up part way (the file may not grow past a limit): the
// import ends with the input/output error, and exactly the records it
// reports as stored are in the database.
TEST(HistoryImportTest, FullDiskKeepsWhatWasCommittedAndSaysSo)
{
    QByteArray history;
    for (int i = 0; i < 6000; ++i)
        history += record(1 + i % 200, i % 128, at(1 + i % 28, i % 24).addSecs(2 * (i / 672)), 12.0,
                          5.0, static_cast<std::uint32_t>(i));
    ImportFixture f(history + "*", {"PP000123"},
                    [](d2xx::SimulatedMeterDescription &d) { d.bytesPerSecond = 50'000'000; });
    const QString file = f.dir.file("HVQBASE.fb");

    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // The file may grow by only 128 KiB beyond its size before the import.
    limited.rlim_cur = static_cast<rlim_t>(QFileInfo(file).size() + 128 * 1024);
    setrlimit(RLIMIT_FSIZE, &limited);
    // Time passes as records are stored, so commits fall due along the way.
    const ImportResult r = f.run(nullptr, nullptr, [&f] {
        f.line->clock.advanceMs(20);
        return false;
    });
    // The limit and the signal are restored right after the run, before any assertion, so later
    // writes are not capped.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(r.outcome, ImportOutcome::DatabaseFailed);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_GT(r.summary.stored, 0);
    EXPECT_LT(r.summary.stored, 6000);
    EXPECT_EQ(r.summary.skipped, 0);

    // A new connection counts only what reached the file, so the check covers committed rows
    // alone.
    f.data.FDConnection1.close();
    f.data.connect(file);
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), r.summary.newResults);
    EXPECT_EQ(r.summary.newResults, r.summary.stored);
}

TEST(HistoryImportTest, PortThatCannotBeOpenedIsReportedWithItsReason)
{
    // The simulated port refuses to open.
    ImportFixture f(record(1, 1, at(1)) + "*", {"PP000123"},
                    [](d2xx::SimulatedMeterDescription &d) { d.openFails = true; });
    QList<ImportStage> stages;
    const ImportResult r = f.run(&stages);
    EXPECT_EQ(r.outcome, ImportOutcome::PortUnavailable);
    // The message names the serial number of the port that failed.
    EXPECT_TRUE(r.message.contains("PP000123")) << r.message.toStdString();
    EXPECT_EQ(stages, QList<ImportStage>{ImportStage::Searching});

    // The real backend's text: the port, the reason, and how to get access.
    const QString denied =
        QString::fromStdString(d2xx::describePortOpenFailure("/dev/ttyUSB0", EACCES));
    EXPECT_TRUE(denied.contains("/dev/ttyUSB0"));
    EXPECT_TRUE(denied.contains("permission denied"));
    EXPECT_TRUE(denied.contains("dialout"));
    EXPECT_TRUE(QString::fromStdString(d2xx::describePortOpenFailure("/dev/ttyUSB1", EBUSY))
                    .contains("in use"));
}

TEST(HistoryImportTest, NoMeterStoresNothing)
{
    // With only this serial on the line, no meter is found.
    ImportFixture f(record(1, 1, at(1)) + "*", {"FT1X2Y3Z"});
    QList<ImportStage> stages;
    const ImportResult r = f.run(&stages);
    EXPECT_EQ(r.outcome, ImportOutcome::NoMeter);
    EXPECT_EQ(stages, (QList<ImportStage>{ImportStage::Searching, ImportStage::NoDevice}));
    EXPECT_EQ(f.count("select count(*) from OBIEKTY"), 0);
}

TEST(ImportMessageTest, WordOrderPerLanguageAndTheLinesThatFollow)
{
    // The texts are given in field order, so the tests do not depend on translation files.
    const ImportTexts english{"records read.",
                              "records.",
                              "%1 records skipped.",
                              "First refusal: %1",
                              "%1 new results.",
                              "%1 stray bytes before the end mark were ignored.",
                              "The reply did not end cleanly.",
                              "The last record looked damaged."};
    const auto summary = [](int read, int stored, int skipped) {
        ImportSummary s;
        s.recordsRead = read;
        s.stored = stored;
        s.skipped = skipped;
        return s;
    };
    const ImportSummary twelve = summary(12, 12, 0);
    // Languages 0 and 2 put the count first.
    EXPECT_EQ(importMessage(twelve, 0, english), QStringLiteral("12 records read."));
    ImportTexts german = english;
    german.recordsRead = "Datensätze gelesen.";
    EXPECT_EQ(importMessage(twelve, 2, german), QStringLiteral("12 Datensätze gelesen."));
    ImportTexts polish = english;
    polish.recordsRead = "Odczytano";
    polish.records = "rekordów.";
    // Languages 1, 4 and 5 put the count between recordsRead and records.
    for (const int language : {1, 4, 5})
        EXPECT_EQ(importMessage(twelve, language, polish),
                  QStringLiteral("Odczytano 12 rekordów."));

    ImportSummary mixed = summary(5, 3, 2);
    mixed.newResults = 1;
    mixed.firstRefusal = "record 2: its date or time does not exist";
    mixed.shape.strayBytes = 4;
    // Extra lines come in this order: new results, skipped, first refusal, stray bytes.
    EXPECT_EQ(importMessage(mixed, 0, english),
              QStringLiteral("5 records read.\n1 new results.\n2 records skipped.\n"
                             "First refusal: record 2: its date or time does not exist\n"
                             "4 stray bytes before the end mark were ignored."));
    ImportSummary cut = summary(2, 2, 0);
    cut.shape.endsInsideRecord = true;
    // A reply ending inside a record adds its own line.
    EXPECT_EQ(importMessage(cut, 0, english),
              QStringLiteral("2 records read.\nThe reply did not end cleanly."));
    cut.lastRecordDamaged = true;
    cut.skipped = 1;
    // The skipped line comes before the reply line, and the damaged-record line comes last.
    EXPECT_EQ(importMessage(cut, 0, english),
              QStringLiteral("2 records read.\n1 records skipped.\nThe reply did not end "
                             "cleanly.\nThe last record looked damaged."));
}
