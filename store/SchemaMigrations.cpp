#include "SchemaMigrations.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"
#include "store/Database.h"

#include <QFile>
#include <QRegularExpression>

namespace hvq
{

namespace
{

bool indexExists(Database &db, const QString &name)
{
    return !db.run(QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = ?"), {name})
                .rows.isEmpty();
}

// Databases made before versions were recorded: the procedure that fills
// a sample's empty names, and the indexes the lists are read by when an
// older file lacks them.
void toVersion1(Database &db)
{
    for (const QString &statement : procedureDefinitions())
        db.runDefinition(statement);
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

// The definition of one procedure, as procedures.sql has it.
QString procedureDefinition(const QString &name)
{
    const QRegularExpression head(
        QStringLiteral("CREATE OR ALTER PROCEDURE %1\\b").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : procedureDefinitions())
        if (head.match(statement).hasMatch())
            return statement;
    throw Error(QStringLiteral("The program's definition of %1 is missing.").arg(name));
}

// Several meters in one database: each meter's device row records its
// serial number, firmware and downloads. Existing rows keep everything;
// their serial stays empty until their meter's first download. Marking by
// dates gets a variant for one meter's samples.
void toVersion3(Database &db)
{
    db.runDefinition(procedureDefinition(QStringLiteral("P_SELECTDATES_DEV")));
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

} // namespace

const std::vector<SchemaMigration> &schemaMigrations()
{
    static const std::vector<SchemaMigration> steps = {
        {1, msg::kMigrationProcedures, toVersion1},
        {2, msg::kMigrationOneResult, toVersion2, duplicatesNote},
        {3, msg::kMigrationDeviceRows, toVersion3},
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
