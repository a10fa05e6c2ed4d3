#pragma once

#include "store/Database.h"

#include <QDateTime>
#include <QString>

namespace hvq
{

// The name of a dated backup beside a database: "HVQBASE.fb" becomes
// "HVQBASE-schema0-20261212-093000.fb" (the version it had, then the date
// and time). A database on a server gets ".fbk", the format the server
// writes.
QString backupName(const QString &path, int version, const QDateTime &when, bool onServer);

// backupName() for a database file, made free: when a file of that name
// exists (an upgrade an instant earlier, killed before it finished), a
// counter follows the time: "HVQBASE-schema0-20261212-093000-2.fb".
QString freeBackupName(const QString &path, int version, const QDateTime &when);

// Copies the database file to `target` (never over an existing file) with
// the connection closed, so that the copy holds everything committed, and
// connects again. Every write is checked and the copy is on the disk
// (fsync) before it takes its name. Throws Error naming both files and the
// system's reason ("No space left on device"); no half-written copy is left
// behind.
void backUpDatabaseFile(Database &db, const QString &target);

// Has the server write a backup of its database to `target`, a path on the
// server, through its service manager (gbak). Throws Error with the tool's
// own words when it fails or is missing.
void backUpServerDatabase(const ConnectionSettings &settings, const QString &target);

} // namespace hvq
