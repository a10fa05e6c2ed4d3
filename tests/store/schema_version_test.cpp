#include "platform/Error.h"
#include "store/DataModule.h"
#include "store/DatabaseBackup.h"
#include "store/SchemaVersion.h"
#include "store/Transaction.h"
#include "support/StatisticsCheck.h"
#include "support/TestProgramDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace hvq;

namespace
{

// The sample procedure as databases made before versions were recorded
// have it: an existing sample keeps its names, even empty ones.
const QString kUnversionedSampleProcedure = QStringLiteral(R"(
CREATE OR ALTER PROCEDURE P_UPDATEOBIEKT (
  IDDEV INTEGER, IDO_INDEV INTEGER, NAZWA_DEV VARCHAR(20), NAZWA_LONG VARCHAR(50),
  OPIS VARCHAR(250), REZI1 INTEGER)
RETURNS (IDOBJ INTEGER)
AS
BEGIN
  IDOBJ = NULL;
  SELECT FIRST 1 O.IDOB FROM OBIEKTY O
   WHERE O.IDDEV = :IDDEV AND O.IDO_INDEV = :IDO_INDEV
     AND O.REZI1 IS NOT DISTINCT FROM :REZI1
   ORDER BY O.IDOB
    INTO :IDOBJ;
  IF (IDOBJ IS NULL) THEN
  BEGIN
    IDOBJ = GEN_ID(GEN_IDOB, 1);
    INSERT INTO OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, NAZWA_LONG, OPIS, REZI1, REZI2,
                         DATA_DODANIA)
    VALUES (:IDOBJ, :IDDEV, :IDO_INDEV, :NAZWA_DEV, :NAZWA_LONG, :OPIS, :REZI1, 0,
            CURRENT_TIMESTAMP);
  END
END)");

int count(Database &db, const QString &sql)
{
    return db.run(sql).rows.at(0).at(0).toInt();
}

QStringList backups(const test::TestProgramDir &dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("HVQBASE-schema*")}, QDir::Files);
}

// Versions before 4 kept no statistics table.
void dropSampleStatistics(Database &db)
{
    for (const char *definition :
         {"DROP TRIGGER T_WYNIKI_SAMPLE_STATS", "DROP PROCEDURE P_SAMPLE_STATS_FOLD",
          "DROP PROCEDURE P_SAMPLE_STATS_ADD", "DROP PROCEDURE P_SAMPLE_STATS_REFRESH",
          "DROP TABLE SAMPLE_STATS_NEW", "DROP TABLE SAMPLE_STATS"})
        db.runDefinition(QLatin1String(definition));
}

// A database as an earlier program made it, holding a marked sample with
// an empty species name and two results, one of them marked.
void makeUnversionedDatabase(const QString &file)
{
    Database db;
    db.open({file});
    dropSampleStatistics(db);
    db.runDefinition(QStringLiteral("DROP PROCEDURE HVQ_SCHEMA_VERSION"));
    db.runDefinition(kUnversionedSampleProcedure);
    db.runDefinition(QStringLiteral("DROP INDEX IX_WYNIKI_TIME"));
    db.runDefinition(QStringLiteral("DROP INDEX UX_WYNIKI_SAMPLE_TIME"));
    const int sample =
        db.run(QStringLiteral("execute procedure P_UPDATEOBIEKT(22, 3, '', '', 'north silo', 7)"))
            .rows.at(0)
            .at(0)
            .toInt();
    db.run(QStringLiteral("update OBIEKTY set REZI2 = 1 where IDOB = ?"), {sample});
    for (const char *time : {"2024-05-01 08:05:00", "2024-05-02 09:10:00"})
        db.run(QStringLiteral("execute procedure P_WYNIKI_UI(?, ?, 14.2, 20.5, 0, 0, 0, null, "
                              "null, null)"),
               {sample, QDateTime::fromString(QLatin1String(time), Qt::ISODate)});
    db.run(QStringLiteral("update WYNIKI set REZI1 = 1 where DATACZAS < '2024-05-02'"));
    EXPECT_EQ(storedSchemaVersion(db), 0);
}

// Everything the user stored, in one comparable text.
QString contents(Database &db)
{
    QStringList rows;
    for (const char *sql :
         {"select IDOB, IDO_INDEV, NAZWA_LONG, OPIS, REZI1, REZI2 from OBIEKTY order by IDOB",
          "select IDWYN, IDOB, DATACZAS, DANE1, DANE2, REZI1 from WYNIKI order by IDWYN",
          "select LANG from KONFIGURACJA", "select IDDEV from KRVDEVICES"})
        for (const auto &row : db.run(QLatin1String(sql)).rows) {
            QStringList fields;
            for (const QVariant &v : row)
                fields << v.toString();
            rows << fields.join(QLatin1Char('|'));
        }
    return rows.join(QLatin1Char('\n'));
}

// A database as the program of schema version 1 left it: results of a
// sample and time may repeat.
void makeVersion1Database(const QString &file)
{
    Database db;
    db.open({file});
    dropSampleStatistics(db);
    db.runDefinition(QStringLiteral("DROP INDEX UX_WYNIKI_SAMPLE_TIME"));
    db.runDefinition(
        QStringLiteral("CREATE INDEX IX_WYNIKI_SAMPLE_TIME ON WYNIKI (IDOB, DATACZAS)"));
    db.runDefinition(QStringLiteral("CREATE OR ALTER PROCEDURE HVQ_SCHEMA_VERSION RETURNS "
                                    "(VERSION INTEGER) AS BEGIN VERSION = 1; SUSPEND; END"));
    EXPECT_EQ(storedSchemaVersion(db), 1);
}

} // namespace

TEST(SchemaVersion, DeliveredDatabaseIsCurrentAndOpensWithoutUpgrade)
{
    test::TestProgramDir dir;
    DataModule data;
    data.connect(dir.file("HVQBASE.fb"));
    EXPECT_EQ(storedSchemaVersion(data.FDConnection1), currentSchemaVersion());
    EXPECT_FALSE(data.schemaUpgrade().upgraded());
    EXPECT_TRUE(backups(dir).isEmpty());
}

TEST(SchemaVersion, OlderDatabaseIsBackedUpThenUpgradedWithItsDataIntact)
{
    test::TestProgramDir dir;
    const QString file = dir.file("HVQBASE.fb");
    makeUnversionedDatabase(file);
    const auto ownerOnly =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(file, ownerOnly));
    QString before;
    {
        Database db;
        db.open({file});
        before = contents(db);
    }

    DataModule data;
    data.connect(file);
    const SchemaUpgrade &upgrade = data.schemaUpgrade();
    EXPECT_EQ(upgrade.from, 0);
    EXPECT_EQ(upgrade.to, currentSchemaVersion());
    ASSERT_EQ(backups(dir).size(), 1);
    EXPECT_EQ(upgrade.backup, dir.file(backups(dir).front()));
    EXPECT_TRUE(backups(dir).front().startsWith("HVQBASE-schema0-"))
        << backups(dir).front().toStdString();
    EXPECT_TRUE(backups(dir).front().endsWith(".fb"));
    EXPECT_EQ(QFileInfo(upgrade.backup).permissions(), ownerOnly);

    Database &db = data.FDConnection1;
    EXPECT_EQ(storedSchemaVersion(db), currentSchemaVersion());
    EXPECT_EQ(contents(db), before);
    EXPECT_EQ(count(db, "select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IX_WYNIKI_TIME'"),
              1);
    // The upgraded procedure fills the name the sample lacked.
    data.FDSP_AddObiekt.execute({22, 3, QString("WHT"), QString("Wheat"), QString(), 7});
    EXPECT_EQ(db.run("select NAZWA_LONG, OPIS from OBIEKTY").rows.at(0),
              (QVector<QVariant>{"Wheat", "north silo"}));

    // The backup is the database as it was, and opens as such.
    Database saved;
    saved.open({upgrade.backup});
    EXPECT_EQ(storedSchemaVersion(saved), 0);
    EXPECT_EQ(contents(saved), before);
    saved.close();

    // Once upgraded, a later start finds nothing to do.
    data.FDConnection1.close();
    DataModule again;
    again.connect(file);
    EXPECT_FALSE(again.schemaUpgrade().upgraded());
    EXPECT_EQ(backups(dir).size(), 1);
}

TEST(SchemaVersion, NewerDatabaseIsRefusedAndLeftAsItWas)
{
    test::TestProgramDir dir;
    const QString file = dir.file("HVQBASE.fb");
    const int newer = currentSchemaVersion() + 1;
    {
        Database db;
        db.open({file});
        db.runDefinition(QStringLiteral("CREATE OR ALTER PROCEDURE HVQ_SCHEMA_VERSION RETURNS "
                                        "(VERSION INTEGER) AS BEGIN VERSION = %1; SUSPEND; END")
                             .arg(newer));
        db.run("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, REZI1) values (5, 22, 1, 1)");
    }
    DataModule data;
    try {
        data.connect(file);
        ADD_FAILURE() << "a newer database was opened";
    } catch (const Error &e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("The database %1 has schema version %2, made by a newer version "
                                 "of this program; this one knows versions up to %3. Use the "
                                 "newer program. The database was not changed.")
                      .arg(file)
                      .arg(newer)
                      .arg(currentSchemaVersion()));
    }
    EXPECT_FALSE(data.FDConnection1.isOpen());
    EXPECT_TRUE(backups(dir).isEmpty());
    Database db;
    db.open({file});
    EXPECT_EQ(storedSchemaVersion(db), newer);
    EXPECT_EQ(count(db, "select count(*) from OBIEKTY where IDOB = 5"), 1);
}

// A migration the engine refuses leaves the database at its version, and
// the message names the backup that was made first.
TEST(SchemaVersion, FailedUpgradeChangesNothingAndNamesTheBackup)
{
    test::TestProgramDir dir;
    const QString file = dir.file("HVQBASE.fb");
    makeUnversionedDatabase(file);
    QProcess gfix;
    gfix.start("gfix", {"-mode", "read_only", "-user", "SYSDBA", file});
    ASSERT_TRUE(gfix.waitForFinished(30000));
    ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();

    DataModule data;
    try {
        data.connect(file);
        ADD_FAILURE() << "the upgrade of a read-only database succeeded";
    } catch (const Error &e) {
        ASSERT_EQ(backups(dir).size(), 1);
        const QString text = e.text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("The database %1 could not be upgraded from "
                                                   "schema version 0 to %2 (")
                                        .arg(file)
                                        .arg(currentSchemaVersion())))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" It was left as it was; its backup is %1.")
                                      .arg(dir.file(backups(dir).front()))))
            << text.toStdString();
    }
    Database db;
    db.open({file});
    EXPECT_EQ(storedSchemaVersion(db), 0);
}

TEST(SchemaVersion, BackupNamesCarryTheVersionAndTheTime)
{
    const QDateTime when(QDate(2026, 12, 12), QTime(9, 30, 5));
    EXPECT_EQ(backupName("/data/hvq/HVQBASE.fb", 0, when, false),
              "/data/hvq/HVQBASE-schema0-20261212-093005.fb");
    EXPECT_EQ(backupName("/srv/firebird/hvq.fdb", 3, when, true),
              "/srv/firebird/hvq-schema3-20261212-093005.fbk");
    EXPECT_EQ(backupName("plain", 1, when, false), "plain-schema1-20261212-093005");
}

// Two downloads at once once stored some measurements twice. The upgrade
// keeps one result of each sample and time, the marked one where there is
// one, says how many it removed, and from then on the database refuses a
// second one.
TEST(SchemaVersion, UpgradeRemovesDuplicateResultsKeepingTheMarkedOne)
{
    test::TestProgramDir dir;
    const QString file = dir.file("HVQBASE.fb");
    makeVersion1Database(file);
    {
        Database db;
        db.open({file});
        db.run("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, REZI1) values (1, 22, 1, 1)");
        db.run("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, REZI1) values (2, 22, 1, 2)");
        struct Row {
            int id, sample;
            const char *time;
            int mark;
        };
        const Row rows[] = {
            {10, 1, "2024-05-01 08:00:00", 0}, // three of one time: the marked one stays
            {11, 1, "2024-05-01 08:00:00", 1},
            {12, 1, "2024-05-01 08:00:00", 0},
            {13, 1, "2024-05-01 09:00:00", 0}, // two unmarked: the first stored stays
            {14, 1, "2024-05-01 09:00:00", 0},
            {15, 2, "2024-05-01 09:00:00", 0}, // the same time in another sample stays
            {16, 2, nullptr, 0},               // two without a time: one stays
            {17, 2, nullptr, 0},
            {18, 2, "2024-05-01 10:00:00", 1}, // one alone stays
        };
        for (const Row &r : rows)
            db.run("insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, REZI1) values (?, ?, ?, "
                   "14.5, ?)",
                   {r.id, r.sample,
                    r.time ? QVariant(QDateTime::fromString(QLatin1String(r.time), Qt::ISODate))
                           : QVariant(QMetaType::fromType<QDateTime>()),
                    r.mark});
    }

    DataModule data;
    data.connect(file);
    EXPECT_EQ(data.schemaUpgrade().from, 1);
    EXPECT_EQ(data.schemaUpgrade().notes,
              QStringList{"4 duplicate results (a second result of the same sample and time) "
                          "were removed; of each such group the marked result, else the first "
                          "stored, was kept."});
    EXPECT_TRUE(data.schemaUpgradeNote().endsWith(data.schemaUpgrade().notes.front()));
    Database &db = data.FDConnection1;
    QStringList kept;
    for (const auto &row : db.run("select IDWYN from WYNIKI order by IDWYN").rows)
        kept << row.front().toString();
    EXPECT_EQ(kept, (QStringList{"11", "13", "15", "16", "18"}));
    EXPECT_EQ(count(db, "select count(*) from RDB$INDICES where RDB$INDEX_NAME = "
                        "'UX_WYNIKI_SAMPLE_TIME' and RDB$UNIQUE_FLAG = 1"),
              1);
    try {
        db.run("insert into WYNIKI (IDWYN, IDOB, DATACZAS) values (20, 1, '2024-05-01 09:00')");
        ADD_FAILURE() << "a second result of a sample and time was stored";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.sqlCode(), -803) << e.what();
    }

    // Nothing to remove: the upgrade says nothing of duplicates.
    test::TestProgramDir clean;
    makeVersion1Database(clean.file("HVQBASE.fb"));
    DataModule upgraded;
    upgraded.connect(clean.file("HVQBASE.fb"));
    EXPECT_TRUE(upgraded.schemaUpgrade().upgraded());
    EXPECT_TRUE(upgraded.schemaUpgrade().notes.isEmpty());
}

// A program killed during its upgrade and started again within the same
// second finds the first one's backup: the second backup takes the next
// free name, and the upgrade goes through.
TEST(SchemaVersion, TwoUpgradesWithinOneSecondKeepBothBackups)
{
    test::TestProgramDir dir;
    const QString file = dir.file("HVQBASE.fb");
    makeUnversionedDatabase(file);
    const QString older = dir.file("older.fb.keep");
    ASSERT_TRUE(QFile::copy(file, older));
    const QDateTime when(QDate(2026, 12, 12), QTime(9, 30, 0));

    SchemaUpgrade first;
    {
        Database db;
        db.open({file});
        first = bringSchemaUpToDate(db, when);
    }
    // As if the first upgrade had never finished.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::copy(older, file));
    Database db;
    db.open({file});
    const SchemaUpgrade second = bringSchemaUpToDate(db, when);
    EXPECT_EQ(first.backup, dir.file("HVQBASE-schema0-20261212-093000.fb"));
    EXPECT_EQ(second.backup, dir.file("HVQBASE-schema0-20261212-093000-2.fb"));
    EXPECT_EQ(second.to, currentSchemaVersion());
    EXPECT_EQ(backups(dir).size(), 2);
    for (const QString &backup : {first.backup, second.backup}) {
        Database saved;
        saved.open({backup});
        EXPECT_EQ(storedSchemaVersion(saved), 0) << backup.toStdString();
    }
    EXPECT_EQ(freeBackupName(file, 0, when), dir.file("HVQBASE-schema0-20261212-093000-3.fb"));
}

namespace
{

// A file system too small for a copy of the database beside it: a tmpfs of
// its own where this process may mount one, else a limit on the size of the
// files it writes (with SIGXFSZ ignored, a write past it fails).
class FillingFileSystem
{
public:
    // Mounts a tmpfs of `bytes` when `mountIfAllowed`.
    FillingFileSystem(bool mountIfAllowed, qint64 bytes)
    {
        if (!mountIfAllowed)
            return;
        m_folder.emplace();
        const QByteArray options = "size=" + QByteArray::number(bytes / 1024) + "k";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder->path()).constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~FillingFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder->path()).constData(), MNT_DETACH);
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_old);
            std::signal(SIGXFSZ, SIG_DFL);
        }
    }
    FillingFileSystem(const FillingFileSystem &) = delete;
    FillingFileSystem &operator=(const FillingFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString folder() const { return m_folder->path(); }
    // Files written from now on may not grow past `bytes`.
    void limitFileSize(qint64 bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        m_limited = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    void lift()
    {
        if (m_limited)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        m_limited = false;
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    std::optional<QTemporaryDir> m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_old{};
};

} // namespace

// The backup before an upgrade fails on a full disk: the system's reason is
// told, no partial copy is left, nothing is upgraded, and the database is
// as it was.
TEST(SchemaVersion, BackupOnAFullDiskFailsWithTheSystemsReason)
{
    test::TestProgramDir source;
    makeUnversionedDatabase(source.file("HVQBASE.fb"));
    const qint64 size = QFileInfo(source.file("HVQBASE.fb")).size();
    ASSERT_GT(size, 0);
    for (const bool onTmpfs : {true, false}) {
        SCOPED_TRACE(onTmpfs ? "small tmpfs" : "file size limit");
        // Room for the database and half a copy.
        FillingFileSystem disk(onTmpfs, size + size / 2);
        if (onTmpfs && !disk.mounted()) {
            std::fprintf(stderr, "No tmpfs may be mounted here; the file size limit stands in.\n");
            continue;
        }
        QTemporaryDir plain;
        const QString folder = onTmpfs ? disk.folder() : plain.path();
        const QString file = folder + QStringLiteral("/HVQBASE.fb");
        ASSERT_TRUE(QFile::copy(source.file("HVQBASE.fb"), file));
        if (!onTmpfs)
            disk.limitFileSize(size - 4096);

        DataModule data;
        try {
            data.connect(file);
            ADD_FAILURE() << "the upgrade went on without its backup";
        } catch (const Error &e) {
            const QString reason = onTmpfs ? QStringLiteral("No space left on device")
                                           : QStringLiteral("File too large");
            EXPECT_TRUE(
                e.text().startsWith(QStringLiteral("The backup %1/HVQBASE-schema0-").arg(folder)))
                << e.what();
            EXPECT_TRUE(e.text().endsWith(QStringLiteral(" could not be written: ") + reason))
                << e.what();
        }
        disk.lift();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"HVQBASE.fb"})
            << "no backup, whole or partial, is left";
        Database db;
        db.open({file});
        EXPECT_EQ(storedSchemaVersion(db), 0);
    }
}

namespace
{

// A database of schema version 3 holding results of 60 samples (some
// without a moisture or a time) and rights on them for a user and a role.
// `cutShort`: as an upgrade to 4 left it whose fill was cut short: the
// statistics table and its trigger are there, with rows that are wrong.
void makeVersion3Database(const QString &file, bool cutShort)
{
    Database db;
    db.open({file});
    if (!cutShort)
        dropSampleStatistics(db);
    db.runDefinition(QStringLiteral("CREATE OR ALTER PROCEDURE HVQ_SCHEMA_VERSION RETURNS "
                                    "(VERSION INTEGER) AS BEGIN VERSION = 3; SUSPEND; END"));
    Transaction transaction(db);
    int key = 0;
    for (int sample = 1; sample <= 60; ++sample) {
        db.run("insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, REZI1) values (?, 22, 1, ?)",
               {sample, sample});
        for (int r = 0; r < sample % 7; ++r) {
            ++key;
            db.run(
                "insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, REZI1) values (?, ?, ?, ?, 0)",
                {key, sample,
                 key % 11 == 0 ? QVariant(QMetaType::fromType<QDateTime>())
                               : QVariant(QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC)
                                              .addSecs(3600LL * ((key * 37) % 500))),
                 key % 13 == 0 ? QVariant(QMetaType::fromType<double>())
                               : QVariant(8.0 + (key * 53) % 170 / 10.0)});
        }
    }
    transaction.commit();
    if (cutShort) {
        db.run("execute procedure P_SAMPLE_STATS_FOLD");
        db.run("update SAMPLE_STATS set RESULT_COUNT = RESULT_COUNT + 5, MIN_MOISTURE = 1");
        db.run("insert into SAMPLE_STATS_NEW (IDWYN, IDOB) values (1, 1)");
    }
    db.runDefinition("GRANT SELECT, DELETE, INSERT ON WYNIKI TO CLERK");
    db.runDefinition("CREATE ROLE READERS");
    db.runDefinition("GRANT SELECT ON WYNIKI TO READERS");
    EXPECT_EQ(storedSchemaVersion(db), 3);
}

QStringList rights(Database &db)
{
    QStringList held;
    for (const auto &row :
         db.run("select trim(RDB$USER) || ':' || trim(RDB$PRIVILEGE) || ':' || "
                "trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES where RDB$RELATION_NAME in "
                "('SAMPLE_STATS', 'SAMPLE_STATS_NEW', 'P_SAMPLE_STATS_REFRESH', "
                "'P_SAMPLE_STATS_FOLD') and RDB$USER_TYPE in (8, 13) "
                "and RDB$USER <> 'SYSDBA' order by 1")
             .rows)
        held << row.front().toString();
    return held;
}

} // namespace

// The upgrade to version 4 fills the statistics of every sample with
// results, also where an earlier upgrade's fill was cut short, and gives
// the rights on them to whoever holds them on the results.
TEST(SchemaVersion, UpgradeFillsTheStatisticsOfEverySample)
{
    for (const bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "fill cut short before" : "version 3");
        test::TestProgramDir dir;
        const QString file = dir.file("HVQBASE.fb");
        makeVersion3Database(file, cutShort);
        DataModule data;
        data.connect(file);
        EXPECT_EQ(data.schemaUpgrade().from, 3);
        Database &db = data.FDConnection1;
        EXPECT_EQ(storedSchemaVersion(db), currentSchemaVersion());
        EXPECT_EQ(count(db, "select count(*) from SAMPLE_STATS"),
                  count(db, "select count(distinct IDOB) from WYNIKI"));
        EXPECT_EQ(test::staleStatistics(db), 0);
        EXPECT_EQ(test::statisticsDifferences(db), QString());
        EXPECT_EQ(
            rights(db),
            (QStringList{"CLERK:S:SAMPLE_STATS", "CLERK:S:SAMPLE_STATS_NEW",
                         "CLERK:X:P_SAMPLE_STATS_FOLD", "CLERK:X:P_SAMPLE_STATS_REFRESH",
                         "READERS:S:SAMPLE_STATS", "READERS:S:SAMPLE_STATS_NEW",
                         "READERS:X:P_SAMPLE_STATS_FOLD", "READERS:X:P_SAMPLE_STATS_REFRESH"}));
        // The trigger keeps what the upgrade filled.
        db.run("delete from WYNIKI where mod(IDWYN, 3) = 0");
        db.run("update WYNIKI set DANE1 = DANE1 + 1 where mod(IDWYN, 5) = 0");
        EXPECT_EQ(test::statisticsDifferences(db), QString());
    }
}

// A fill the engine refuses leaves the new definitions and the old
// version, says so, and the next opening upgrades again.
TEST(SchemaVersion, RefusedFillKeepsTheOldVersionAndIsDoneAgain)
{
    test::TestProgramDir dir;
    const QString file = dir.file("HVQBASE.fb");
    makeVersion3Database(file, true);
    {
        Database db;
        db.open({file});
        db.runDefinition("CREATE EXCEPTION E_REFUSED 'refused'");
        db.runDefinition("CREATE TRIGGER T_REFUSE FOR SAMPLE_STATS BEFORE INSERT AS BEGIN "
                         "EXCEPTION E_REFUSED; END");
    }
    {
        DataModule data;
        try {
            data.connect(file);
            ADD_FAILURE() << "a refused fill was taken for an upgrade";
        } catch (const Error &e) {
            ASSERT_EQ(backups(dir).size(), 1);
            EXPECT_TRUE(e.text().startsWith(
                QStringLiteral("The database %1 could not be upgraded from schema version 3 to "
                               "%2 (filling the statistics of each sample): ")
                    .arg(file)
                    .arg(currentSchemaVersion())))
                << e.what();
            EXPECT_TRUE(e.text().endsWith(
                QStringLiteral(" It keeps version 3 and is upgraded again at its next opening; "
                               "its backup is %1.")
                    .arg(dir.file(backups(dir).front()))))
                << e.what();
        }
    }
    {
        Database db;
        db.open({file});
        EXPECT_EQ(storedSchemaVersion(db), 3);
        db.runDefinition("DROP TRIGGER T_REFUSE");
    }
    DataModule data;
    data.connect(file);
    EXPECT_EQ(data.schemaUpgrade().from, 3);
    EXPECT_EQ(storedSchemaVersion(data.FDConnection1), currentSchemaVersion());
    EXPECT_EQ(test::statisticsDifferences(data.FDConnection1), QString());
}
