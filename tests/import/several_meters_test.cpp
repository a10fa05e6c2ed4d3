// Several meters in one database: each meter's history under a device row
// of its own, found by its serial number, and an older database whose data
// stay with its first meter.
#include "link/SimulatedLine.h"
#include "meter/MeterSession.h"
#include "store/DataModule.h"
#include "store/HistoryImport.h"
#include "store/MarkOperations.h"
#include "store/MeterDevices.h"
#include "store/SchemaVersion.h"
#include "store/SpeciesTable.h"
#include "support/SyntheticHistory.h"
#include "support/TestProgramDir.h"

#include <gtest/gtest.h>

using namespace hvq;
using test::Measurement;

namespace
{

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, 0), Qt::UTC);
}

// Two meters that both hold samples 5 of species 3 and 1 of species 7, and
// each a result of sample 5 taken at the same time.
const QList<Measurement> kFirstMeter = {
    {3, 5, at(1, 8), 14.1}, {3, 5, at(2, 8), 14.2}, {7, 1, at(3, 8), 16.0}};
const QList<Measurement> kSecondMeter = {
    {3, 5, at(1, 8), 18.9}, {3, 5, at(4, 8), 18.4}, {7, 1, at(5, 8), 17.0}, {9, 2, at(6, 8), 12.0}};

struct MetersFixture {
    test::TestProgramDir dir;
    DataModule data;
    SpeciesTable species;

    // The program folder's database, or `file`.
    explicit MetersFixture(const QString &file = QString())
    {
        data.connect(file.isEmpty() ? dir.file("HVQBASE.fb") : file);
        data.openTables();
        species.load(dir.path());
    }

    // One download from a simulated meter telling `identity`.
    ImportResult download(const QByteArray &identity, const QList<Measurement> &history)
    {
        test::SimulatedLine line(
            test::meterDescription({"PP000123"}, identity, test::historyReply(history)));
        MeterSession session(line.clock);
        HistoryStore store(
            data, species, [] { return 0; }, line.clock);
        ImportHooks hooks;
        hooks.hold = [&line](int ms) { line.clock.advanceMs(ms); };
        return importHistory(session, store, hooks);
    }

    int count(const QString &sql, const QVector<QVariant> &parameters = {})
    {
        return data.FDConnection1.run(sql, parameters).rows.at(0).at(0).toInt();
    }

    // "species/sample moisture at time" of every result of a device row.
    QStringList results(int device)
    {
        QStringList rows;
        for (const auto &row :
             data.FDConnection1
                 .run("select O.IDO_INDEV, O.REZI1, W.DANE1, W.DATACZAS from WYNIKI W join "
                      "OBIEKTY O on O.IDOB = W.IDOB where O.IDDEV = ? order by W.DATACZAS",
                      {device})
                 .rows)
            rows << QStringLiteral("%1/%2 %3 at %4")
                        .arg(row[0].toInt())
                        .arg(row[1].toInt())
                        .arg(row[2].toDouble(), 0, 'f', 1)
                        .arg(row[3].toDateTime().toString(Qt::ISODate));
        return rows;
    }
};

QStringList expected(const QList<Measurement> &history)
{
    QStringList rows;
    for (const Measurement &m : history)
        rows << QStringLiteral("%1/%2 %3 at %4")
                    .arg(m.species)
                    .arg(m.sample)
                    .arg(m.moisture, 0, 'f', 1)
                    .arg(m.when.toString(Qt::ISODate));
    return rows;
}

} // namespace

TEST(SeveralMeters, EachMeterKeepsItsOwnSamplesAndResultsAndReimportsAddNothing)
{
    MetersFixture f;
    const ImportResult first = f.download("PPSGS111111 1.03\r", kFirstMeter);
    ASSERT_EQ(first.outcome, ImportOutcome::Stored) << first.message.toStdString();
    EXPECT_EQ(first.deviceId, 22);
    EXPECT_EQ(first.summary.newResults, 3);
    const ImportResult second = f.download("PPSGS222222 2.01\r", kSecondMeter);
    ASSERT_EQ(second.outcome, ImportOutcome::Stored) << second.message.toStdString();
    EXPECT_NE(second.deviceId, 22);
    EXPECT_EQ(second.summary.newResults, 4);

    EXPECT_EQ(f.results(22), expected(kFirstMeter));
    EXPECT_EQ(f.results(second.deviceId), expected(kSecondMeter));
    EXPECT_EQ(f.count("select count(*) from OBIEKTY where IDDEV = 22"), 2);
    EXPECT_EQ(f.count("select count(*) from OBIEKTY where IDDEV = ?", {second.deviceId}), 3);

    const QVector<MeterDevice> devices = meterDevices(f.data.FDConnection1);
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].id, 22);
    EXPECT_EQ(devices[0].serialNumber, "GS111111");
    EXPECT_EQ(devices[0].firmware, "1.03");
    EXPECT_EQ(devices[1].serialNumber, "GS222222");
    EXPECT_EQ(devices[1].firmware, "2.01");
    for (const MeterDevice &d : devices) {
        EXPECT_TRUE(d.firstDownload.isValid());
        EXPECT_EQ(d.lastDownload, d.firstDownload);
    }

    // Again, in the other order and with new firmware: nothing is added,
    // each lands in its own row, the first download stays as it was.
    const ImportResult again2 = f.download("PPSGS222222 2.02\r", kSecondMeter);
    const ImportResult again1 = f.download("PPSGS111111 1.03\r", kFirstMeter);
    EXPECT_EQ(again2.deviceId, second.deviceId);
    EXPECT_EQ(again1.deviceId, 22);
    EXPECT_EQ(again1.summary.newResults, 0);
    EXPECT_EQ(again2.summary.newResults, 0);
    EXPECT_EQ(f.count("select count(*) from WYNIKI"), 7);
    const QVector<MeterDevice> after = meterDevices(f.data.FDConnection1);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[1].firmware, "2.02");
    EXPECT_EQ(after[0].firstDownload, devices[0].firstDownload);
    EXPECT_GE(after[0].lastDownload, devices[0].lastDownload);

    // The sample list follows the selected device row.
    ASSERT_TRUE(f.data.selectDevice(second.deviceId));
    f.data.RefreshObiekty(QString());
    EXPECT_EQ(f.data.FDQObiekty.rowCount(), 3);
    ASSERT_TRUE(f.data.selectDevice(22));
    f.data.RefreshObiekty(QString());
    EXPECT_EQ(f.data.FDQObiekty.rowCount(), 2);
    EXPECT_FALSE(f.data.selectDevice(99));
    EXPECT_EQ(f.data.selectedDeviceId(), 22);
}

// A database of the version before meters were told apart: its data stay
// under row 22, which the first meter downloaded then takes; a second meter
// gets a row of its own.
TEST(SeveralMeters, OlderDatabaseKeepsItsDataUnderRow22ForItsFirstMeter)
{
    test::TestProgramDir dir;
    const QString file = dir.file("HVQBASE.fb");
    QString before;
    const auto contents = [](Database &db) {
        QStringList rows;
        for (const char *sql :
             {"select IDOB, IDDEV, IDO_INDEV, NAZWA_LONG, OPIS, REZI1, REZI2 from OBIEKTY order "
              "by IDOB",
              "select IDWYN, IDOB, DATACZAS, DANE1, REZI1 from WYNIKI order by IDWYN",
              "select IDDEV, DEV_TYPE, NUMER_SER, DATA_DODANIA from KRVDEVICES order by IDDEV"})
            for (const auto &row : db.run(QLatin1String(sql)).rows) {
                QStringList fields;
                for (const QVariant &v : row)
                    fields << v.toString();
                rows << fields.join('|');
            }
        return rows.join('\n');
    };
    {
        Database db;
        db.open({file});
        db.runDefinition("DROP INDEX UX_KRVDEVICES_SERIAL");
        db.runDefinition("DROP PROCEDURE P_SELECTDATES_DEV");
        for (const char *column :
             {"SERIAL_NUMBER", "FIRMWARE", "FIRST_DOWNLOAD", "LAST_DOWNLOAD", "METER_NAME"})
            db.runDefinition(QStringLiteral("ALTER TABLE KRVDEVICES DROP %1").arg(column));
        db.runDefinition("CREATE OR ALTER PROCEDURE HVQ_SCHEMA_VERSION RETURNS (VERSION INTEGER) "
                         "AS BEGIN VERSION = 2; SUSPEND; END");
        const int sample =
            db.run("execute procedure P_UPDATEOBIEKT(22, 3, '', 'Wheat', 'north silo', 5)")
                .rows.at(0)
                .at(0)
                .toInt();
        db.run("update OBIEKTY set REZI2 = 1 where IDOB = ?", {sample});
        db.run("execute procedure P_WYNIKI_UI(?, ?, 14.1, 12.5, 0, 0, 1, null, null, null)",
               {sample, at(1, 8)});
        EXPECT_EQ(storedSchemaVersion(db), 2);
        before = contents(db);
    }

    MetersFixture f(file);
    EXPECT_EQ(f.data.schemaUpgrade().from, 2);
    EXPECT_EQ(f.data.schemaUpgrade().to, currentSchemaVersion());
    EXPECT_FALSE(f.data.schemaUpgrade().backup.isEmpty());
    EXPECT_EQ(contents(f.data.FDConnection1), before);
    QVector<MeterDevice> devices = meterDevices(f.data.FDConnection1);
    ASSERT_EQ(devices.size(), 1);
    EXPECT_TRUE(devices[0].serialNumber.isEmpty());
    EXPECT_FALSE(devices[0].firstDownload.isValid());

    // Its meter's history holds the stored result and two more.
    const ImportResult first = f.download("PPSGS111111 1.03\r", kFirstMeter);
    ASSERT_EQ(first.outcome, ImportOutcome::Stored) << first.message.toStdString();
    EXPECT_EQ(first.deviceId, 22);
    EXPECT_EQ(first.summary.newResults, 2);
    devices = meterDevices(f.data.FDConnection1);
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].serialNumber, "GS111111");
    EXPECT_EQ(f.count("select count(*) from OBIEKTY where IDDEV = 22 and OPIS = 'north silo' "
                      "and REZI2 = 1"),
              1);
    EXPECT_EQ(f.count("select count(*) from WYNIKI where REZI1 = 1"), 1);
    EXPECT_EQ(f.results(22), expected(kFirstMeter));

    const ImportResult second = f.download("PPSGS222222 2.01\r", kSecondMeter);
    EXPECT_EQ(second.deviceId, 23);
    EXPECT_EQ(f.results(23), expected(kSecondMeter));
    EXPECT_EQ(f.results(22), expected(kFirstMeter));

    // Marking by dates, which the upgrade brought for one meter: the second
    // meter's results are marked, the first one's keep their marks.
    ASSERT_TRUE(f.data.selectDevice(23));
    MarkOperations(f.data).markByDate(QDate(2024, 5, 1), QDate(2024, 5, 31));
    const QString marked = "select count(*) from WYNIKI W join OBIEKTY O on O.IDOB = W.IDOB "
                           "where O.IDDEV = ? and W.REZI1 = 1";
    EXPECT_EQ(f.count(marked, {23}), kSecondMeter.size());
    EXPECT_EQ(f.count(marked, {22}), 1);
}

// Which row an export takes: the serial given, else the remembered one when
// the database knows it, else row 22; a serial it does not know is refused
// with the known ones listed.
TEST(SeveralMeters, ExportNamesItsMeterBySerial)
{
    MetersFixture f;
    Database &db = f.data.FDConnection1;
    try {
        deviceRowForExport(db, "GS111111", QString());
        ADD_FAILURE() << "an unknown meter was taken";
    } catch (const UnknownMeterError &e) {
        EXPECT_EQ(e.text(), "Unknown meter \"GS111111\". No meter has been downloaded into this "
                            "database yet.");
    }
    EXPECT_EQ(deviceRowForExport(db, QString(), "GS111111"), 22);
    f.download("PPSGS111111 1.03\r", kFirstMeter);
    const int second = f.download("PPSGS222222 2.01\r", kSecondMeter).deviceId;
    nameMeterDevice(db, second, "  east bin ");

    struct Case {
        const char *given, *remembered;
        int device;
    };
    for (const Case &c : {Case{"GS222222", "GS111111", second}, Case{" GS111111", "", 22},
                          Case{"", "GS222222", second}, Case{"", "GS999999", 22}, Case{"", "", 22}})
        EXPECT_EQ(deviceRowForExport(db, c.given, c.remembered), c.device)
            << c.given << " / " << c.remembered;
    try {
        deviceRowForExport(db, "GS999999", "GS111111");
        ADD_FAILURE() << "an unknown meter was taken";
    } catch (const UnknownMeterError &e) {
        EXPECT_EQ(e.text(),
                  "Unknown meter \"GS999999\". Known meters: GS111111, GS222222 (east bin).");
    }
}
