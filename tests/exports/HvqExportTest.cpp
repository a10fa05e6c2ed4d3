/*
 * Runs the built hvq-export, and for bad command lines also hvq-import and hvq, as child processes
 * on the fixture's database. The tests check the exit status, the text on standard error and the
 * files left behind. The statuses seen here are 0 for written, 1 for nothing to report, 2 for a
 * missing spreadsheet program, 3 for a file that cannot be written, 4 for a refused command line,
 * and 128 plus the signal number when a signal stops an export. Tests that export real samples
 * first close the fixture's connection so the tool opens the database alone.
 */
#include "ExportFixture.h"
#include "output/CodePages.h"
#include "store/SpeciesTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>

using namespace hvq;
using namespace hvq::test;

namespace
{

// A status left at -1 marks a tool that never finished, so a hang fails every status check instead
// of passing as some real code.
struct Outcome {
    int status = -1;
    QString errors;
};

// Runs hvq-export of the build's program folder on the fixture's database.
Outcome hvqExport(const QString &database, const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-export"),
            QStringList{"--database", database} + arguments);
    // After two minutes still running, the default Outcome is returned: status -1 and no error
    // text.
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Only whether each option is accepted matters here, so the database path points into an empty
// program folder where no samples exist.
TEST_F(ExportFixture, HvqExportExitStatusesAndMessages)
{
    // With no database file in the folder, a valid txt export ends with status 1 and "No objects
    // to report", and the output file is never created.
    const TestProgramDir empty;
    const QString none = empty.file("HVQBASE.fb");
    const QString txt = outFile("out.txt");
    Outcome o = hvqExport(none, {"--format", "txt", "--output", txt});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.errors.contains("No objects to report")) << o.errors.toStdString();
    EXPECT_FALSE(QFile::exists(txt));
    // "jpeg" is not an accepted format name (the test below uses "jpg"), a missing --output and an
    // unknown language "xx" are all refused with status 4.
    o = hvqExport(none, {"--format", "jpeg", "--output", txt});
    EXPECT_EQ(o.status, 4);
    o = hvqExport(none, {"--format", "txt"});
    EXPECT_EQ(o.status, 4);
    o = hvqExport(none, {"--format", "txt", "--output", txt, "--language", "xx"});
    EXPECT_EQ(o.status, 4);

    // From here on the real fixture database gets one sample with a result, so exports have
    // something to write.
    const int s = sample(4, QStringLiteral("Пшеница"), "east");
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    // The tool opens the database itself, alone.
    db.data.FDConnection1.close();
    const QString database = db.dir.file("HVQBASE.fb");

    // Russian texts in the code page of a Russian system locale.
    QProcessEnvironment russian = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_CTYPE take precedence over LANG in POSIX locale lookup, so they are removed
    // for LANG to decide the system code page.
    russian.remove("LC_ALL");
    russian.remove("LC_CTYPE");
    russian.insert("LANG", "ru_RU.UTF-8");
    o = hvqExport(database, {"--format", "txt", "--output", txt, "--language", "ru"}, russian);
    EXPECT_EQ(o.status, 0) << o.errors.toStdString();
    const QByteArray bytes = readAll(txt);
    // The species by its code in Russian (in code page 1251), whatever name
    // was stored with the sample.
    SpeciesTable species;
    species.load(db.dir.path());
    // The code is built from the sample's arguments: 4 * 7 plus the seven letters of the name
    // gives 35. Language index 5 is the one that yields Russian names in the language tests.
    const QString russianName = species.lookup(4 * 7 + QStringLiteral("Пшеница").size(), 5);
    ASSERT_FALSE(russianName.isEmpty());
    // The hex dump in the failure message shows which bytes were written when the Windows-1251
    // form of the name is missing.
    EXPECT_TRUE(bytes.contains(encodeCodePage(russianName, CodePage::Windows1251)))
        << bytes.toHex().toStdString();

    o = hvqExport(database, {"--format", "pdf", "--output", outFile("r.pdf")});
    EXPECT_EQ(o.status, 0) << o.errors.toStdString();
    // The PDF must begin with the version 1.7 header.
    EXPECT_TRUE(readAll(outFile("r.pdf")).startsWith("%PDF-1.7"));

    // Pages as JPEG pictures: a one-page report is one file.
    o = hvqExport(database, {"--format", "jpg", "--output", outFile("r.jpg")});
    EXPECT_EQ(o.status, 0) << o.errors.toStdString();
    // FF D8 FF is the JPEG start marker. No r_2.jpg means a single page is not split into numbered
    // files.
    EXPECT_TRUE(readAll(outFile("r.jpg")).startsWith("\xFF\xD8\xFF"));
    EXPECT_FALSE(QFile::exists(outFile("r_2.jpg")));

    // Without the spreadsheet program on the PATH, ODS and XLS are refused
    // with their messages, in the language asked for.
    QProcessEnvironment noOffice = QProcessEnvironment::systemEnvironment();
    // A PATH of one folder holding no programs hides the spreadsheet program, whatever is
    // installed.
    noOffice.insert("PATH", outFile("empty"));
    o = hvqExport(database, {"--format", "ods", "--output", outFile("r.ods")}, noOffice);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.errors.contains("Open Office Calc  not installed")) << o.errors.toStdString();
    o = hvqExport(database, {"--format", "xls", "--output", outFile("r.xls"), "--language", "en"},
                  noOffice);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.errors.contains("Microsoft Office Excel not installed"));
    // A refusal for a missing spreadsheet program leaves no output file behind.
    EXPECT_FALSE(QFile::exists(outFile("r.ods")));
    EXPECT_FALSE(QFile::exists(outFile("r.xls")));

    // A file that cannot be written: status 3, the file named in the message.
    const QString missing = outFile("no folder/out.txt");
    // The parent folder does not exist, so the write fails with status 3.
    o = hvqExport(database, {"--format", "txt", "--output", missing, "--language", "en"});
    EXPECT_EQ(o.status, 3);
    EXPECT_TRUE(o.errors.contains(missing)) << o.errors.toStdString();
    // In another language the whole message is in it, the file still named.
    o = hvqExport(database, {"--format", "txt", "--output", missing, "--language", "de"});
    EXPECT_EQ(o.status, 3);
    EXPECT_TRUE(o.errors.contains(missing)) << o.errors.toStdString();
    // The German text carries the absolute folder path, which QFileInfo derives from the relative
    // output path.
    EXPECT_TRUE(o.errors.contains(
        QStringLiteral("der Ordner „%1“ existiert nicht").arg(QFileInfo(missing).absolutePath())))
        << o.errors.toStdString();
}

// Pre-written targets show that a refused PDF or picture export leaves an existing file untouched.
TEST_F(ExportFixture, HvqExportWithoutMarkedSampleWritesNoPdfOrPicture)
{
    const TestProgramDir empty;
    for (const char *format : {"pdf", "jpg"}) {
        const QString target = outFile(QStringLiteral("r.") + format);
        writeFile(target, "old");
        const Outcome o = hvqExport(empty.file("HVQBASE.fb"),
                                    {"--format", format, "--output", target, "--language", "en"});
        EXPECT_EQ(o.status, 1) << format;
        EXPECT_TRUE(o.errors.contains("No objects to report")) << o.errors.toStdString();
        EXPECT_EQ(readAll(target), QByteArray("old")) << format;
    }
    // Nothing but the two pre-written files remains, so no partial or numbered file was created.
    EXPECT_EQ(namesIn(out.path()), QStringList({"r.jpg", "r.pdf"}));
}

// Each row names a program, its arguments and a fragment the error text must contain. Every row
// must end with status 4.
TEST_F(ExportFixture, WrongCommandLinesAreRefusedWithStatusFourByEveryProgram)
{
    const TestProgramDir empty;
    const QString database = empty.file("HVQBASE.fb");
    const QStringList exportOptions{"--format", "txt", "--output", outFile("x.txt")};
    const struct {
        const char *program;
        QStringList arguments;
        const char *message;
    } cases[] = {
        {"hvq-export", exportOptions + QStringList{"--bogus"}, "bogus"},
        {"hvq-export", {"--output", outFile("x.txt"), "--format"}, "format"},
        {"hvq-export", exportOptions + QStringList{"--database", ""}, "--database"},
        {"hvq-export", exportOptions + QStringList{"extra"}, "extra"},
        {"hvq-export", exportOptions + QStringList{"--format", "pdf"}, "more than once"},
        {"hvq-import", {"--bogus"}, "bogus"},
        {"hvq-import", {"--database"}, "database"},
        {"hvq-import", {"--database", ""}, "--database"},
        {"hvq-import", {"--database", database, "extra"}, "extra"},
        {"hvq", {"--bogus"}, "bogus"},
        {"hvq", {"--database", ""}, "--database"},
        {"hvq", {"--database", database, "extra"}, "extra"},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windowed hvq start without a display. The settings folder
    // keeps the user's configuration out of the test.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", outFile("config"));
    for (const auto &c : cases) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(HVQ_PROGRAM_DIR) + c.program, c.arguments);
        ASSERT_TRUE(p.waitForFinished(60000)) << c.program;
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 4) << c.program << " " << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(errors.contains(c.message)) << c.program << ": " << errors.toStdString();
    }
    // No refused command line created the export target.
    EXPECT_FALSE(QFile::exists(outFile("x.txt")));
}

TEST_F(ExportFixture, HvqExportWritesToStandardOutput)
{
    result(sample(1, "Wheat", "north"), at(2024, 5, 1, 8, 5), 14.0, 20.5);
    db.data.FDConnection1.close();
    const QString database = db.dir.file("HVQBASE.fb");
    // The file written normally is the reference the bytes on standard output must match.
    ASSERT_EQ(hvqExport(database, {"--format", "txt", "--output", outFile("a.txt")}).status, 0);
    const struct {
        const char *format;
        const char *target;
    } cases[] = {{"txt", "-"}, {"txt", "/dev/stdout"}, {"pdf", "-"}};
    for (const auto [format, target] : cases) {
        QProcess p;
        p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-export"),
                {"--database", database, "--format", format, "--output", target});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray bytes = p.readAllStandardOutput();
        if (QByteArray(format) == "txt")
            EXPECT_EQ(bytes, readAll(outFile("a.txt")));
        else
            EXPECT_TRUE(bytes.startsWith("%PDF-1.7") && bytes.trimmed().endsWith("%%EOF"));
    }
    // Writing to standard output leaves no file, partial or whole, in the output folder.
    EXPECT_EQ(namesIn(out.path()), QStringList{"a.txt"});
}

// A signal during a long export: the export stops at its next page or step,
// the old file stays whole, temporary files and the spreadsheet program go,
// and the status tells the signal.
TEST_F(ExportFixture, SignalsStopLongExportsAndKeepTheOldFile)
{
    results(sample(5, "Barley", "long"), 6000); // about 130 pages
    db.data.FDConnection1.close();
    const QString database = db.dir.file("HVQBASE.fb");
    QDir(out.path()).mkdir("office");
    QDir(out.path()).mkdir("tmp");
    QDir(out.path()).mkdir("files");
    // Whatever writeHangingOffice puts in the office folder comes first on PATH, ahead of the
    // system's programs.
    writeHangingOffice(outFile("office"), false);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", outFile("office") + ":" + environment.value("PATH"));
    // Temporary, lock and runtime folders are moved into the test folder, so leftovers can be
    // checked and no other process shares them.
    environment.insert("TMPDIR", outFile("tmp"));
    environment.insert("FIREBIRD_LOCK", outFile("lock"));
    environment.insert("XDG_RUNTIME_DIR", outFile("runtime"));
    QDir(out.path()).mkdir("runtime");
    // Owner-only permissions (0700) are what the XDG base directory rules require of a runtime
    // folder.
    QFile::setPermissions(outFile("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const struct {
        const char *format;
        int signal;
    } cases[] = {{"pdf", SIGINT}, {"jpg", SIGTERM}, {"xls", SIGHUP}, {"pdf", SIGTERM}};
    for (const auto &c : cases) {
        const QString target = outFile(QStringLiteral("files/old.") + c.format);
        writeFile(target, "old");
        // Clearing the previous case's pids file keeps one run's office processes from counting as
        // started in the next.
        QFile::remove(outFile("office/pids"));
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-export"),
                {"--database", database, "--format", c.format, "--output", target});
        ASSERT_TRUE(p.waitForStarted());
        // Under way: the spreadsheet program started, or the first page's
        // temporary file is there.
        QList<int> office;
        QElapsedTimer timer;
        timer.start();
        bool underWay = false;
        // The loop polls every 5 ms for up to a minute, and it stops early if the tool exits
        // before any work is seen.
        while (!underWay && timer.elapsed() < 60000 && p.state() == QProcess::Running) {
            if (QByteArray(c.format) == "xls")
                underWay = !(office = waitForHangingOffice(outFile("office"), 50)).isEmpty();
            else
                underWay = !namesIn(outFile("files")).filter(".part").isEmpty();
            if (!underWay)
                QThread::msleep(5);
        }
        ASSERT_TRUE(underWay) << c.format << ": " << p.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // A normal exit with 128 plus the signal number shows the tool caught the signal and ended
        // itself. For example, SIGINT 2 gives 130, SIGTERM 15 gives 143 and SIGHUP 1 gives 129.
        EXPECT_EQ(p.exitCode(), 128 + c.signal) << c.format;
        EXPECT_TRUE(p.readAllStandardError().contains("left as it was")) << c.format;
        EXPECT_EQ(readAll(target), QByteArray("old")) << c.format;
        // Only the old target remains in the files folder: no .part file survives.
        EXPECT_EQ(namesIn(outFile("files")), QStringList{QFileInfo(target).fileName()}) << c.format;
        EXPECT_EQ(namesIn(outFile("tmp")), QStringList()) << c.format;
        // For pdf and jpg the list of office processes is empty. For xls every process that was
        // started must have ended.
        EXPECT_TRUE(allEnded(office)) << c.format;
        QFile::remove(target);
    }
}
