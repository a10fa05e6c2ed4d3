/*
 * Picks the connection settings of a run. The location comes from the command-line value, else the
 * settings file's [Database] Location, else the placement's file, and only the last case marks the
 * choice as placed. A user and password from the file take precedence over the client's
 * environment variables. databaseOfThisRun provides the placement's database only when the choice
 * fell to it.
 */
#include "DatabaseChoice.h"

#include "platform/SettingsFile.h"

#include <QFileInfo>

namespace hvq
{

DatabaseChoice chooseDatabase(const QString &given, const QString &settingsFile,
                              const QString &placedDatabase)
{
    DatabaseChoice choice;
    QString configured;
    if (!settingsFile.isEmpty() && QFileInfo::exists(settingsFile)) {
        const QString section = QStringLiteral("Database");
        configured = readSettingsText(settingsFile, section, QStringLiteral("Location")).trimmed();
        const QString user = readSettingsText(settingsFile, section, QStringLiteral("User"));
        const QString password =
            readSettingsText(settingsFile, section, QStringLiteral("Password"));
        if (!user.isEmpty())
            choice.settings.userName = user;
        if (!password.isEmpty())
            choice.settings.password = password;
    }
    // Values are compared with a default ConnectionSettings, so ISC_USER also replaces a User from
    // the file that equals the default.
    if (choice.settings.userName == ConnectionSettings{}.userName &&
        !qEnvironmentVariableIsEmpty("ISC_USER"))
        choice.settings.userName = qEnvironmentVariable("ISC_USER");
    if (choice.settings.password == ConnectionSettings{}.password &&
        !qEnvironmentVariableIsEmpty("ISC_PASSWORD"))
        choice.settings.password = qEnvironmentVariable("ISC_PASSWORD");

    if (!given.isEmpty())
        choice.settings.location = given;
    else if (!configured.isEmpty())
        choice.settings.location = configured;
    else {
        choice.settings.location = placedDatabase;
        choice.placed = true;
    }
    return choice;
}

ConnectionSettings databaseOfThisRun(const QString &given, const FilePlacement &placement)
{
    const DatabaseChoice choice = chooseDatabase(given, settingsFilePath(), placement.databaseFile);
    // Only the placement's own file is provided; a given or configured location is used as found.
    if (choice.placed)
        provideDatabase(placement);
    return choice.settings;
}

} // namespace hvq
