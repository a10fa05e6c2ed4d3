#include "SchemaMigrations.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"
#include "store/Database.h"
#include "store/SampleStatistics.h"

#include <QFile>

namespace hvq
{

namespace
{

bool indexExists(Database &db, const QString &name)
{
    return !db.run(QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = ?"), {name})
                .rows.isEmpty();
}

// Databases made before versions were recorded: the indexes the lists are
// read by when an older file lacks them. The procedure that fills a
// sample's empty names comes with the definitions every upgrade runs.
void toVersion1(Database &db)
{
    const std::pair<const char *, const char *> indexes[] = {
        {"IX_WYNIKI_SAMPLE_TIME", "CREATE INDEX IX_WYNIKI_SAMPLE_TIME ON WYNIKI (IDOB, DATACZAS)"},
        {"IX_WYNIKI_TIME", "CREATE INDEX IX_WYNIKI_TIME ON WYNIKI (DATACZAS)"},
    };
    for (const auto &[name, definition] : indexes)
        if (!indexExists(db, QLatin1String(name)))
            db.runDefinition(QLatin1String(definition));
}

// A result that another of its sample and time outranks: the marked one
// first, then the one stored first. The order is strict, so exactly one row
// of each group is outranked by none.
const QString kOutrankedResult =
    QStringLiteral("exists (select 1 from WYNIKI B where B.IDOB = A.IDOB"
                   " and B.DATACZAS is not distinct from A.DATACZAS and B.IDWYN <> A.IDWYN"
                   " and (iif(B.REZI1 = 1, 1, 0) > iif(A.REZI1 = 1, 1, 0)"
                   " or (iif(B.REZI1 = 1, 1, 0) = iif(A.REZI1 = 1, 1, 0) and B.IDWYN < A.IDWYN)))");

QString duplicatesNote(Database &db)
{
    const int duplicates =
        db.run(QStringLiteral("select count(*) from WYNIKI A where ") + kOutrankedResult)
            .rows.at(0)
            .at(0)
            .toInt();
    if (duplicates == 0)
        return {};
    return messageText(msg::kDuplicatesRemoved).arg(duplicates);
}

// Two downloads at once could both store one measurement: the database now
// refuses a second result of a sample and time, after the duplicates that
// exist have gone.
void toVersion2(Database &db)
{
    db.run(QStringLiteral("delete from WYNIKI A where ") + kOutrankedResult);
    if (indexExists(db, QStringLiteral("IX_WYNIKI_SAMPLE_TIME")))
        db.runDefinition(QStringLiteral("DROP INDEX IX_WYNIKI_SAMPLE_TIME"));
    if (!indexExists(db, QStringLiteral("UX_WYNIKI_SAMPLE_TIME")))
        db.runDefinition(
            QStringLiteral("CREATE UNIQUE INDEX UX_WYNIKI_SAMPLE_TIME ON WYNIKI (IDOB, DATACZAS)"));
}

bool columnExists(Database &db, const QString &table, const QString &column)
{
    return !db.run(QStringLiteral("select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? "
                                  "and RDB$FIELD_NAME = ?"),
                   {table, column})
                .rows.isEmpty();
}

// Several meters in one database: each meter's device row records its
// serial number, firmware and downloads. Existing rows keep everything;
// their serial stays empty until their meter's first download. Marking by
// dates gets a variant for one meter's samples, which comes with the
// definitions every upgrade runs.
void toVersion3(Database &db)
{
    const std::pair<const char *, const char *> columns[] = {
        {"SERIAL_NUMBER", "VARCHAR(20)"}, {"FIRMWARE", "VARCHAR(20)"},
        {"FIRST_DOWNLOAD", "TIMESTAMP"},  {"LAST_DOWNLOAD", "TIMESTAMP"},
        {"METER_NAME", "VARCHAR(50)"},
    };
    for (const auto &[name, type] : columns)
        if (!columnExists(db, QStringLiteral("KRVDEVICES"), QLatin1String(name)))
            db.runDefinition(QStringLiteral("ALTER TABLE KRVDEVICES ADD %1 %2")
                                 .arg(QLatin1String(name), QLatin1String(type)));
    if (!indexExists(db, QStringLiteral("UX_KRVDEVICES_SERIAL")))
        db.runDefinition(QStringLiteral(
            "CREATE UNIQUE INDEX UX_KRVDEVICES_SERIAL ON KRVDEVICES (SERIAL_NUMBER)"));
}

bool tableExists(Database &db, const QString &table)
{
    return !db.run(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = ?"),
                   {table})
                .rows.isEmpty();
}

// The sample list reads each sample's statistics from a table of their own
// instead of aggregating every result, with a second one noting the results
// not yet counted in; the trigger and procedures that keep them come with
// the procedures. The tables are made here and filled once committed.
void toVersion4(Database &db)
{
    if (!tableExists(db, QStringLiteral("SAMPLE_STATS_NEW"))) {
        db.runDefinition(QStringLiteral("CREATE TABLE SAMPLE_STATS_NEW (IDWYN INTEGER NOT NULL, "
                                        "IDOB INTEGER NOT NULL, CONSTRAINT PK_SAMPLE_STATS_NEW "
                                        "PRIMARY KEY (IDWYN))"));
        db.runDefinition(
            QStringLiteral("CREATE INDEX IX_SAMPLE_STATS_NEW_SAMPLE ON SAMPLE_STATS_NEW (IDOB)"));
    }
    if (!tableExists(db, QStringLiteral("SAMPLE_STATS")))
        db.runDefinition(QStringLiteral(
            "CREATE TABLE SAMPLE_STATS (IDOB INTEGER NOT NULL, RESULT_COUNT BIGINT NOT NULL, "
            "MOISTURE_COUNT BIGINT NOT NULL, MOISTURE_SUM DOUBLE PRECISION NOT NULL, "
            "MIN_MOISTURE FLOAT, MAX_MOISTURE FLOAT, LAST_MEASURED TIMESTAMP, "
            "LAST_IDWYN INTEGER, LAST_MOISTURE FLOAT, STALE SMALLINT DEFAULT 0 NOT NULL, "
            "CONSTRAINT PK_SAMPLE_STATS PRIMARY KEY (IDOB), "
            "CONSTRAINT FK_SAMPLE_STATS_OBIEKTY FOREIGN KEY (IDOB) REFERENCES OBIEKTY (IDOB) "
            "ON DELETE CASCADE)"));
}

// Every sample's statistics, computed afresh: also rows the trigger wrote
// for a fill that was cut short. Whoever may read or change results may
// read the statistics and keep them (granted twice, a right is held once).
void fillVersion4(Database &db)
{
    // Users (type 8) and roles (13) with rights on the results; the owner
    // holds every right already.
    const ResultSet holders = db.run(QStringLiteral(
        "select distinct trim(RDB$USER), RDB$USER_TYPE from RDB$USER_PRIVILEGES "
        "where RDB$RELATION_NAME = 'WYNIKI' and RDB$OBJECT_TYPE = 0 and RDB$USER_TYPE in (8, 13) "
        "and RDB$PRIVILEGE in ('S', 'I', 'D') and RDB$USER <> (select RDB$OWNER_NAME from "
        "RDB$RELATIONS where RDB$RELATION_NAME = 'WYNIKI')"));
    for (const auto &row : holders.rows) {
        const QString holder =
            (row.at(1).toInt() == 13 ? QStringLiteral("ROLE \"") : QStringLiteral("\"")) +
            row.at(0).toString() + QLatin1Char('"');
        for (const char *grant :
             {"GRANT SELECT ON SAMPLE_STATS TO %1", "GRANT SELECT ON SAMPLE_STATS_NEW TO %1",
              "GRANT EXECUTE ON PROCEDURE P_SAMPLE_STATS_REFRESH TO %1",
              "GRANT EXECUTE ON PROCEDURE P_SAMPLE_STATS_FOLD TO %1"})
            db.runDefinition(QString::fromLatin1(grant).arg(holder));
    }
    db.run(QStringLiteral("delete from SAMPLE_STATS_NEW"));
    db.run(QStringLiteral("delete from SAMPLE_STATS"));
    const ResultSet samples =
        db.run(QStringLiteral("select distinct IDOB from WYNIKI order by IDOB"));
    for (const auto &row : samples.rows)
        refreshSampleStatistics(db, row.at(0));
}

} // namespace

const std::vector<SchemaMigration> &schemaMigrations()
{
    static const std::vector<SchemaMigration> steps = {
        {1, msg::kMigrationProcedures, toVersion1},
        {2, msg::kMigrationOneResult, toVersion2, duplicatesNote},
        {3, msg::kMigrationDeviceRows, toVersion3},
        {4, msg::kMigrationSampleStatistics, toVersion4, {}, fillVersion4},
    };
    return steps;
}

QStringList procedureDefinitions()
{
    QFile file(QStringLiteral(":/db/procedures.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(messageText(msg::kProceduresMissing));
    // isql syntax: statements end with '^' between the SET TERM lines.
    QStringList statements;
    QString current;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive))
            continue;
        if (line.trimmed().endsWith(QLatin1Char('^'))) {
            current += line.trimmed().chopped(1);
            statements << current.trimmed();
            current.clear();
        } else {
            current += line + QLatin1Char('\n');
        }
    }
    return statements;
}

} // namespace hvq
