/*
 * Reads, checks and raises the schema version of an open database. The version is the answer of a
 * stored procedure: storedSchemaVersion first asks the system table whether that procedure exists,
 * and recordVersion rewrites it. bringSchemaUpToDate compares the stored version with the last
 * migration's and backs the database up. It then runs the later migrations and the procedure
 * definitions in one transaction, and any fills in a second. The version is recorded in whichever
 * of these transactions runs last, so it is stored only once all the work has committed, and
 * upgradeNote turns the result into the sentence the programs show.
 */
#include "SchemaVersion.h"
#include "platform/lang/Messages.h"

#include "platform/Error.h"
#include "store/Database.h"
#include "store/DatabaseBackup.h"
#include "store/DatabaseLocation.h"
#include "store/LongStep.h"
#include "store/SchemaMigrations.h"
#include "store/Transaction.h"

#include <QDir>
#include <algorithm>

namespace hvq
{

namespace
{

// The same name is looked up in RDB$PROCEDURES and created by recordVersion; a database whose
// procedure has another name reads as version 0.
const QString kVersionProcedure = QStringLiteral("HVQ_SCHEMA_VERSION");

// The version is the answer of a procedure rather than a table row: a
// definition commits with the migration's definitions, all or nothing,
// while a table made in the same transaction could not be written yet.
void recordVersion(Database &db, int version)
{
    db.runDefinition(QStringLiteral("CREATE OR ALTER PROCEDURE %1 RETURNS (VERSION INTEGER)\n"
                                    "AS\nBEGIN\n  VERSION = %2;\n  SUSPEND;\nEND")
                         .arg(kVersionProcedure)
                         .arg(version));
}

// Trims the engine's text and ends it with a full stop so it reads as a sentence inside the
// failure message; for example " lock conflict " becomes "lock conflict.".
QString sentence(QString text)
{
    text = text.trimmed();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

int currentSchemaVersion()
{
    return schemaMigrations().back().toVersion;
}

// Existence is checked first because selecting from an undefined procedure would fail; a database
// without the procedure, or whose procedure gives no row, reads as 0.
int storedSchemaVersion(Database &db)
{
    if (db.run(QStringLiteral("select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?"),
               {kVersionProcedure})
            .rows.isEmpty())
        return 0;
    const ResultSet answer =
        db.run(QStringLiteral("select VERSION from %1").arg(kVersionProcedure));
    return answer.rows.isEmpty() ? 0 : answer.rows.front().front().toInt();
}

// A server path is shown as written, since it names a file on the server; a local one gets the
// platform's separators. Each step's note follows after one space.
QString upgradeNote(const SchemaUpgrade &upgrade, const QString &location)
{
    if (!upgrade.upgraded())
        return {};
    const DatabaseLocation where = parseDatabaseLocation(location);
    return messageText(msg::kSchemaUpgraded)
               .arg(where.displayName())
               .arg(upgrade.from)
               .arg(upgrade.to)
               .arg(where.onServer() ? upgrade.backup : QDir::toNativeSeparators(upgrade.backup)) +
           (upgrade.notes.isEmpty() ? QString()
                                    : QLatin1Char(' ') + upgrade.notes.join(QLatin1Char(' ')));
}

SchemaUpgrade bringSchemaUpToDate(Database &db, const QDateTime &now)
{
    SchemaUpgrade upgrade;
    // The upgrade starts with to equal to from, so each return before the end reports upgraded()
    // as false.
    upgrade.from = storedSchemaVersion(db);
    upgrade.to = upgrade.from;
    const int current = currentSchemaVersion();
    const DatabaseLocation location = parseDatabaseLocation(db.location());
    if (upgrade.from == current)
        return upgrade;
    // A newer database is refused before any backup is made or anything is changed.
    if (upgrade.from > current)
        throw Error(messageText(msg::kSchemaNewer)
                        .arg(location.displayName())
                        .arg(upgrade.from)
                        .arg(current));

    // A server location whose path does not begin with '/' is refused before any backup is made.
    if (location.onServer() && !location.path.startsWith(QLatin1Char('/')))
        throw Error(messageText(msg::kSchemaAlias)
                        .arg(location.displayName())
                        .arg(upgrade.from)
                        .arg(current));
    // The backup's name is fixed before the copy so that every failure message below can name it.
    upgrade.backup = location.onServer() ? backupName(location.path, upgrade.from, now, true)
                                         : freeBackupName(location.path, upgrade.from, now);
    if (location.onServer())
        runLongStep([&] { backUpServerDatabase(db.settings(), upgrade.backup); },
                    messageText(msg::kBackingUp));
    else
        backUpDatabaseFile(db, upgrade.backup);

    // The steps' definitions and the procedures in one transaction. Rows
    // for a table made there can only be written once it is committed: such
    // fills follow in a second transaction, which then records the version.
    std::vector<const SchemaMigration *> pending;
    // Only the steps above the stored version, in the ascending order schemaMigrations gives; for
    // example, from 3 with current 6, steps 4, 5 and 6 run.
    for (const SchemaMigration &migration : schemaMigrations())
        if (migration.toVersion > upgrade.from)
            pending.push_back(&migration);
    // Any fill moves the recording of the version into the second transaction.
    const bool fills = std::any_of(pending.begin(), pending.end(),
                                   [](const SchemaMigration *m) { return bool(m->fill); });
    // Tracks the step that was running when an Error is caught, so the failure message names it.
    QString step = messageText(msg::kRecordingVersion);
    QStringList notes;
    // What failed, in which step, and where the backup is.
    const auto failure = [&](const MessageText &text, const Error &e) {
        return messageText(text)
            .arg(location.displayName())
            .arg(upgrade.from)
            .arg(current)
            .arg(step, sentence(e.text()),
                 location.onServer() ? upgrade.backup : QDir::toNativeSeparators(upgrade.backup));
    };
    // If anything throws, the Transaction's destructor rolls back every definition, and the
    // database stays at the old version.
    try {
        Transaction transaction(db);
        for (const SchemaMigration *migration : pending) {
            step = messageText(migration->what);
            // The note is asked before apply so that it sees the data as it was before the change.
            if (migration->note)
                if (const QString note = migration->note(db); !note.isEmpty())
                    notes << note;
            migration->apply(db);
        }
        step = messageText(msg::kMigrationProceduresAndTriggers);
        for (const QString &statement : procedureDefinitions())
            db.runDefinition(statement);
        // Without fills, the version commits together with the definitions.
        if (!fills) {
            step = messageText(msg::kRecordingVersion);
            recordVersion(db, current);
        }
        transaction.commit();
    } catch (const Error &e) {
        throw Error(failure(msg::kUpgradeFailed, e));
    }
    // Runs only after the definitions have committed, so the fills can write rows into tables made
    // there.
    if (fills) {
        try {
            Transaction transaction(db);
            for (const SchemaMigration *migration : pending)
                if (migration->fill) {
                    step = messageText(migration->what);
                    migration->fill(db);
                }
            step = messageText(msg::kRecordingVersion);
            recordVersion(db, current);
            transaction.commit();
        } catch (const Error &e) {
            // The definitions stay; the version does not, so the next start
            // runs the steps and their fills again.
            throw Error(failure(msg::kUpgradeFillFailed, e));
        }
    }
    // Set only after every commit succeeded, so upgraded() is true only for a finished upgrade.
    upgrade.to = current;
    upgrade.notes = notes;
    return upgrade;
}

} // namespace hvq
