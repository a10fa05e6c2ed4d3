#include "SchemaMigrations.h"

#include "platform/Error.h"
#include "store/Database.h"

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

} // namespace

const std::vector<SchemaMigration> &schemaMigrations()
{
    static const std::vector<SchemaMigration> steps = {
        {1, QStringLiteral("the stored procedures and indexes of version 1"), toVersion1},
    };
    return steps;
}

QStringList procedureDefinitions()
{
    QFile file(QStringLiteral(":/db/procedures.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The program's procedure definitions are missing."));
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
