#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace hvq
{

class Database;

// The schema version this program reads and writes.
int currentSchemaVersion();

// The version the open database records; 0 for one made before versions
// were recorded.
int storedSchemaVersion(Database &db);

// What bringing a database up to date did.
struct SchemaUpgrade {
    int from = 0;
    int to = 0;
    QString backup;    // the copy made first; empty when nothing was upgraded
    QStringList notes; // what the steps changed of the data, in sentences
    bool upgraded() const { return from != to; }
};

// "The database X was upgraded from schema version A to B; its former state
// is kept in Y." and the steps' notes, for the programs to tell; empty when
// nothing was upgraded.
QString upgradeNote(const SchemaUpgrade &upgrade, const QString &location);

// Checks the open database's version. The current one: nothing happens. A
// newer one: throws Error, and nothing is changed. An older one: the
// database is first copied to a dated backup beside it (a file is copied
// with the connection closed; a database on a server is backed up by the
// server into its own folder), then every later migration runs in one
// transaction, which also records the new version. Steps that fill tables
// they made do so in a second transaction, which then records the version
// instead. Throws Error naming the database, the backup and the reason when
// a step fails; a failed migration leaves the database as it was, a failed
// fill leaves the definitions and the old version, and the next opening
// upgrades again.
SchemaUpgrade bringSchemaUpToDate(Database &db,
                                  const QDateTime &now = QDateTime::currentDateTime());

} // namespace hvq
