#pragma once

#include <QString>

class QSettings;

namespace hvq
{

// The program's settings file, shared by its programs: the main window's
// placement and dates, and the [Database] section naming the database. In
// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
QString settingsFilePath();

// The text of `section`/`key` in an INI settings file, read whole: a value
// with commas that is not quoted ("/srv/harvest, 2024.fb"), which the
// settings layer takes for a list, is the whole text after the "=". Empty
// when the file or the key is missing. Throws hvq::Error naming the file
// and the key when the file or the value cannot be read as one text.
QString readSettingsText(const QString &fileName, const QString &section, const QString &key);

// Sets the texts of `section` back whole before the settings layer writes
// the file, which then quotes those with commas: every value of the
// section survives a rewrite unchanged. Values that cannot be read are
// left as they are.
void keepSettingsTextsWhole(QSettings &settings, const QString &section);

} // namespace hvq
