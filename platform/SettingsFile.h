#pragma once

#include <QString>

namespace hvq
{

// The program's settings file, shared by its programs: the main window's
// placement and dates, and the [Database] section naming the database. In
// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
QString settingsFilePath();

} // namespace hvq
