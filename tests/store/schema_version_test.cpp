#include "platform/Error.h"
#include "store/DataModule.h"
#include "store/DatabaseBackup.h"
#include "store/SchemaVersion.h"
#include "support/TestProgramDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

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

// A database as an earlier program made it, holding a marked sample with
// an empty species name and two results, one of them marked.
void makeUnversionedDatabase(const QString &file)
{
    Database db;
    db.open({file});
    db.runDefinition(QStringLiteral("DROP PROCEDURE HVQ_SCHEMA_VERSION"));
    db.runDefinition(kUnversionedSampleProcedure);
    db.runDefinition(QStringLiteral("DROP INDEX IX_WYNIKI_TIME"));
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
