#pragma once

#include "platform/FilePlacement.h"
#include "store/Database.h"

#include <QString>

namespace hvq
{

// The database a program run opens, and whether it is the one the file
// placement provides (copied from the delivered one at first start).
struct DatabaseChoice {
    ConnectionSettings settings;
    bool placed = false;
};

// The database of this run: the one given on the command line, else the
// Location of the settings file's [Database] section, else the placement's
// own. The user and password for a server come from that section (User,
// Password), else from the Firebird client's ISC_USER and ISC_PASSWORD,
// else the program's defaults. A settings file that is missing or holds no
// such section changes nothing; one whose values cannot be read throws
// hvq::Error naming the file and the key.
DatabaseChoice chooseDatabase(const QString &given, const QString &settingsFile,
                              const QString &placedDatabase);

// The database of this run of a program: chosen as above from the
// command line's value and the program's settings file; when it is the
// placement's own, the delivered one is copied there at first start.
// Throws Error when that copy fails.
ConnectionSettings databaseOfThisRun(const QString &given, const FilePlacement &placement);

} // namespace hvq
