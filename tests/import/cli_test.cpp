#include "meter/HistoryRecord.h"
#include "support/TestProgramDir.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun importWith(const QString &meterDescription, const QString &database,
                   const QString &program = QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"),
                   const QStringList &moreArguments = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HVQ_SIMULATED_METER", meterDescription);
    p.setProcessEnvironment(env);
    p.start(program, QStringList{"--database", database} + moreArguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(HvqImportTool, DownloadsTheDemonstrationMeterAndFailsClearlyOnASilentOne)
{
    hvq::test::TestProgramDir dir;
    const QString database = dir.file("HVQBASE.fb");
    const ToolRun first =
        importWith(QStringLiteral(HVQ_BINARY_DIR "demo-meter/meter.ini"), database);
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out,
              QStringLiteral(
                  "meter GS123456: records read: 320, new: 320, already stored: 0, skipped: 0\n"));
    EXPECT_TRUE(first.err.contains("GS123456")) << first.err.toStdString();

    QTemporaryDir meter;
    QFile ini(meter.filePath("silent.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[devices]\nserials = PP000123\n[identity]\nreply =\n");
    ini.close();
    const ToolRun silent = importWith(ini.fileName(), database);
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_TRUE(silent.out.isEmpty());
    EXPECT_TRUE(silent.err.contains("No meter found")) << silent.err.toStdString();

    const ToolRun broken = importWith(meter.filePath("missing.ini"), database);
    EXPECT_EQ(broken.exitCode, 3);
    EXPECT_TRUE(broken.err.contains("missing.ini")) << broken.err.toStdString();
}

// Once the language is known (given, or chosen in the program), the tool's
// errors are in it; without one, in English.
TEST(HvqImportTool, TellsAMissingMeterInItsLanguage)
{
    hvq::test::TestProgramDir dir;
    QTemporaryDir meter;
    QFile ini(meter.filePath("silent.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[devices]\nserials = PP000123\n[identity]\nreply =\n");
    ini.close();
    const struct {
        QStringList arguments;
        QString expected;
    } cases[] = {
        {{}, QStringLiteral("No meter found: no FTDI device")},
        {{"--language", "de"}, QStringLiteral("Kein Messgerät gefunden: Kein FTDI-Gerät")},
        {{"--language", "ru"}, QStringLiteral("Влагомер не найден: ни одно устройство FTDI")},
    };
    for (const auto &c : cases) {
        const ToolRun run = importWith(ini.fileName(), dir.file("HVQBASE.fb"),
                                       QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"), c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.expected)) << run.err.toStdString();
    }
}

// Progress on a terminal is one line rewritten in place; to a log or a pipe
// it is a few plain lines, never one per percent.
TEST(HvqImportTool, ProgressIsOneLineOnATerminalAndAFewLinesElsewhere)
{
    hvq::test::TestProgramDir dir;
    const QString meter = QStringLiteral(HVQ_BINARY_DIR "demo-meter/meter.ini");
    const ToolRun plain = importWith(meter, dir.file("HVQBASE.fb"));
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_FALSE(plain.err.contains('\r'));
    EXPECT_TRUE(plain.err.contains("Received 320 records; storing them...\n"))
        << plain.err.toStdString();
    EXPECT_LE(plain.err.count('\n'), 8) << plain.err.toStdString();

    // A terminal of its own through script(1): standard error is a tty.
    hvq::test::TestProgramDir again;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HVQ_SIMULATED_METER", meter);
    p.setProcessEnvironment(env);
    p.start("script",
            {"-qec",
             QStringLiteral(HVQ_PROGRAM_DIR "hvq-import --database ") + again.file("HVQBASE.fb"),
             "/dev/null"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString tty = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(tty.contains("\rReceived ")) << tty.toStdString();
    EXPECT_TRUE(tty.contains("\rStored 320 of 320 records")) << tty.toStdString();
    EXPECT_TRUE(tty.contains("records read: 320, new: 320")) << tty.toStdString();
    // Searching, the meter, importing, the progress line, the summary.
    EXPECT_LE(tty.count('\n'), 6) << tty.toStdString();
}

// What the download tells beyond its counts: species names cut to the
// database's column (once, on standard error, before the download) and a
// last record dropped because it looked damaged (in the summary line).
TEST(HvqImportTool, TellsOfCutSpeciesNamesAndADamagedLastRecord)
{
    // A portable copy of the program, whose species file can be changed.
    hvq::test::TestProgramDir dir;
    const QString program = dir.file("hvq-import");
    ASSERT_TRUE(QFile::copy(QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"), program));
    dir.writeFile("GatunkiHVQ.txt", "1#" + QByteArray(60, 'w') + "#Pszenica#\n2#Rye#Żyto#\n");

    const auto encoded = [](int sample, double moisture) {
        hvq::HistoryRecord r;
        r.speciesCode = 1;
        r.sampleNumber = sample;
        r.date = QDate(2024, 5, 1);
        r.time = QTime(8, 0, 2 * sample);
        r.moisture = moisture;
        r.temperature = 20.0;
        return *hvq::encodeHistoryRecord(r);
    };
    QByteArray history = encoded(1, 14.0) + encoded(2, 5504.0);
    history.back() = '*'; // 13 n bytes: the end mark stands in the last record
    dir.writeFile("history.bin", history);
    dir.writeFile("meter.ini", "[devices]\nserials = PP000123\n[identity]\n"
                               "reply = PPSGS123456 1.03\\r\n[history]\nfile = history.bin\n");

    const ToolRun run = importWith(dir.file("meter.ini"), dir.file("HVQBASE.fb"), program);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              QStringLiteral(
                  "meter GS123456: records read: 2, new: 1, already stored: 0, skipped: 1; the "
                  "reply did not end cleanly: the download may be incomplete; "
                  "the last record looked damaged (a byte was lost in it) and "
                  "was not stored\n"));
    const QString note = QStringLiteral("%1: 1 species names are longer than the 50 characters the "
                                        "database keeps and were cut to 50: line 1 (English).")
                             .arg(dir.file("GatunkiHVQ.txt"));
    EXPECT_EQ(run.err.count(note), 1) << run.err.toStdString();
}
