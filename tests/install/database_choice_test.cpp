/*
 * Checks two things. First, how location text is split into host, port and path, and when it
 * counts as a local file. Second, how chooseDatabase picks the location and the connecting user:
 * the command line comes first, then the [Database] section of the settings file, then the placed
 * path. The user comes from that file, then the ISC_USER and ISC_PASSWORD variables, then the
 * ConnectionSettings defaults. Location values with commas or quotes must survive FormStorage
 * rewriting the same file, and values that are not text raise an Error.
 */
#include "app/FormStorage.h"
#include "platform/Error.h"
#include "store/DatabaseChoice.h"
#include "store/DatabaseLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hvq;

TEST(DatabaseLocation, FilesAndServersAreToldApart)
{
    // Host is empty and port 0 when the text names no server; port stays 0 when a server is given
    // without one.
    const struct {
        const char *text;
        const char *host;
        int port;
        const char *path; // empty: a local file (checked separately)
    } cases[] = {
        {"/home/anna/HVQBASE.fb", "", 0, "/home/anna/HVQBASE.fb"},
        {"/data/odd:name.fb", "", 0, "/data/odd:name.fb"},
        {"silo-office:/srv/firebird/hvq.fdb", "silo-office", 0, "/srv/firebird/hvq.fdb"},
        {"192.168.1.20/3051:/srv/hvq.fdb", "192.168.1.20", 3051, "/srv/hvq.fdb"},
        {"db.farm.example:hvq", "db.farm.example", 0, "hvq"}, // an alias the server knows
        {"[::1]/3050:/srv/hvq.fdb", "[::1]", 3050, "/srv/hvq.fdb"},
        {"  server:/x.fdb  ", "server", 0, "/x.fdb"},
    };
    // Each case checks all three parts. A colon inside a path that starts with a slash does not
    // make a server, a bracketed host keeps its brackets, and surrounding spaces are trimmed
    // before parsing.
    for (const auto &c : cases) {
        const DatabaseLocation l = parseDatabaseLocation(QString::fromUtf8(c.text));
        EXPECT_EQ(l.host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(l.port, c.port) << c.text;
        EXPECT_EQ(l.path, QString::fromUtf8(c.path)) << c.text;
    }
    // connectionString rebuilds the same text as was parsed, with the "/port" part only when a
    // port was given.
    EXPECT_EQ(parseDatabaseLocation("192.168.1.20/3051:/srv/hvq.fdb").connectionString(),
              "192.168.1.20/3051:/srv/hvq.fdb");
    EXPECT_EQ(parseDatabaseLocation("server:/x.fdb").connectionString(), "server:/x.fdb");

    // Relative files are taken from the current folder, "~" from home; a
    // port out of range is no server either.
    for (const char *local : {"HVQBASE.fb", "./data/HVQBASE.fb", "~/HVQBASE.fb", "C:/HVQBASE.fb",
                              "server/99999:/x.fdb"}) {
        // Each of these must come out local with an absolute path. A one-letter drive before the
        // colon is not a host, and 99999 is above 65535, the largest TCP port.
        const DatabaseLocation l = parseDatabaseLocation(QString::fromUtf8(local));
        EXPECT_FALSE(l.onServer()) << local;
        EXPECT_TRUE(QDir::isAbsolutePath(l.path)) << local;
    }
    EXPECT_EQ(parseDatabaseLocation("~/HVQBASE.fb").path, QDir::homePath() + "/HVQBASE.fb");
}

TEST(DatabaseChoice, CommandLineThenSettingsFileThenPlacement)
{
    QTemporaryDir config;
    const QString settings = config.filePath("KorviHVD.cfp");
    const QString placed = QStringLiteral("/home/anna/.local/share/hvq/HVQBASE.fb");
    // Opening WriteOnly truncates, so each call replaces the whole settings file. A failed ASSERT
    // ends only the lambda, not the test.
    const auto writeSettings = [&](const QByteArray &text) {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Cleared so that values from the calling shell cannot supply a user or password.
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");

    // No settings file, then one with only the window's section.
    DatabaseChoice c = chooseDatabase({}, settings, placed);
    // With no settings file at all, the placed path is used and flagged as placed.
    EXPECT_EQ(c.settings.location, placed);
    EXPECT_TRUE(c.placed);
    writeSettings("[MainUniHVQForm]\nShowCmd=1\n");
    // A file without a [Database] section falls back to the placed path as well.
    EXPECT_TRUE(chooseDatabase({}, settings, placed).placed);

    // The settings file names a server database and who connects.
    writeSettings(
        "[MainUniHVQForm]\nShowCmd=1\n[Database]\nLocation=silo-office/3051:/srv/hvq.fdb\n"
        "User=HVQ\nPassword=harvest\n");
    c = chooseDatabase({}, settings, placed);
    EXPECT_EQ(c.settings.location, "silo-office/3051:/srv/hvq.fdb");
    EXPECT_FALSE(c.placed);
    EXPECT_EQ(c.settings.userName, "HVQ");
    EXPECT_EQ(c.settings.password, "harvest");

    // The command line comes first, with the file's user kept.
    c = chooseDatabase("/tmp/other.fb", settings, placed);
    EXPECT_EQ(c.settings.location, "/tmp/other.fb");
    EXPECT_FALSE(c.placed);
    EXPECT_EQ(c.settings.userName, "HVQ");

    // Without a user in the file, the Firebird client's variables, then the
    // defaults.
    writeSettings("[Database]\nLocation=server:/x.fdb\n");
    // The file gives a location but no User, and the variables are unset, so the default user is
    // expected.
    EXPECT_EQ(chooseDatabase({}, settings, placed).settings.userName,
              ConnectionSettings{}.userName);
    // Now the Firebird client variables supply both user and password.
    qputenv("ISC_USER", "OPERATOR");
    qputenv("ISC_PASSWORD", "secret");
    c = chooseDatabase({}, settings, placed);
    EXPECT_EQ(c.settings.userName, "OPERATOR");
    EXPECT_EQ(c.settings.password, "secret");
    // Unset again so later tests in the same process do not inherit them.
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
}

// A location with commas is read whole and survives the window rewriting
// the settings file; a value that is no text is refused, naming file and key.
TEST(DatabaseChoice, ALocationWithCommasIsReadWholeAndKeptWhenTheFileIsRewritten)
{
    QTemporaryDir config;
    const QString settings = config.filePath("KorviHVD.cfp");
    const QString placed = QStringLiteral("/home/anna/.local/share/hvq/HVQBASE.fb");
    const auto writeSettings = [&](const QByteArray &text) {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const struct {
        const char *line;
        const char *location;
    } cases[] = {
        {"Location=/srv/harvest, 2024.fb", "/srv/harvest, 2024.fb"},
        {"Location=/srv/a,b,,c.fb", "/srv/a,b,,c.fb"},
        {"Location=\"/srv/harvest, 2024.fb\"", "/srv/harvest, 2024.fb"},
        {"Location=server:/srv/hvq,2024.fdb ; the office", "server:/srv/hvq,2024.fdb"},
        {"Location=/srv/plain.fb", "/srv/plain.fb"},
    };
    // For each case the location is read, the file is rewritten by FormStorage with only showCmd
    // set, and then the location, the user and showCmd must all still read back. Surrounding
    // quotes are dropped, and text after " ; " is not part of the value.
    for (const auto &c : cases) {
        writeSettings(QByteArray("[Database]\n") + c.line + "\nUser=HVQ\n");
        EXPECT_EQ(chooseDatabase({}, settings, placed).settings.location, c.location) << c.line;
        FormStorage::Values values;
        values.showCmd = 1;
        ASSERT_TRUE(FormStorage(settings).write(values));
        QFile written(settings);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        // On failure the rewritten file's text is printed, to show what FormStorage left.
        EXPECT_EQ(chooseDatabase({}, settings, placed).settings.location.toStdString(), c.location)
            << text.toStdString();
        EXPECT_EQ(chooseDatabase({}, settings, placed).settings.userName, "HVQ");
        EXPECT_EQ(FormStorage(settings).read().showCmd, 1);
    }

    // Three refused forms: a quoted part followed by more text, an @ByteArray value and an @Rect
    // value. Each must throw an Error whose text names both the settings path and the Location
    // key; returning normally is a failure.
    for (const char *line : {"Location=\"/srv/a\", b.fb", "Location=@ByteArray(/srv/a.fb)",
                             "Location=@Rect(1 2 3 4)"}) {
        writeSettings(QByteArray("[Database]\n") + line + "\n");
        try {
            chooseDatabase({}, settings, placed);
            ADD_FAILURE() << "read: " << line;
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains(settings)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("Location")) << e.text().toStdString();
        }
    }
}
