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

// Copies the database file to `target` (never over an existing file) with
// the connection closed, so that the copy holds everything committed, and
// connects again. Throws Error naming both files and the reason; no
// half-written copy is left behind.
void backUpDatabaseFile(Database &db, const QString &target);

// Has the server write a backup of its database to `target`, a path on the
// server, through its service manager (gbak). Throws Error with the tool's
// own words when it fails or is missing.
void backUpServerDatabase(const ConnectionSettings &settings, const QString &target);

} // namespace hvq
