#pragma once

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
// such section changes nothing.
DatabaseChoice chooseDatabase(const QString &given, const QString &settingsFile,
                              const QString &placedDatabase);

} // namespace hvq
