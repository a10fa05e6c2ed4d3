#include "support/TestProgramDir.h"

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

ToolRun importWith(const QString &meterDescription, const QString &database)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HVQ_SIMULATED_METER", meterDescription);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"), {"--database", database});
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
              QStringLiteral("records read: 320, new: 320, already stored: 0, skipped: 0\n"));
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
