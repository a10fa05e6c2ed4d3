// The programs asked to end by a signal, as a logout, a service manager or
// Ctrl-C would: they stop where it is safe, keep what they stored, and exit
// with 128 + the signal's number.
#include "meter/HistoryRecord.h"
#include "support/SyntheticHistory.h"
#include "support/TestProgramDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace hvq;

namespace
{

// A simulated meter with `records` records, at `bytesPerSecond`.
class MeterFiles
{
public:
    MeterFiles(int records, int bytesPerSecond)
    {
        const QByteArray history = hvq::test::syntheticHistory(records);
        QFile bin(m_dir.filePath("history.bin"));
        bin.open(QIODevice::WriteOnly);
        bin.write(history);
        QFile ini(description());
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[devices]\nserials = PP000123\n[identity]\n"
                                 "reply = PPSGS123456 1.03\\r\n[history]\nfile = history.bin\n"
                                 "bytes_per_second = %1\n")
                      .arg(bytesPerSecond)
                      .toLatin1());
    }
    QString description() const { return m_dir.filePath("meter.ini"); }

private:
    QTemporaryDir m_dir;
};

QProcessEnvironment environmentFor(const QString &meter)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HVQ_SIMULATED_METER", meter);
    return env;
}

// Reads standard error until `pattern` shows; false when the process ends first.
bool waitForError(QProcess &p, const QRegularExpression &pattern, QByteArray &seen)
{
    p.setReadChannel(QProcess::StandardError);
    while (!pattern.match(QString::fromUtf8(seen)).hasMatch()) {
        if (!p.waitForReadyRead(30000))
            return false;
        seen += p.readAllStandardError();
    }
    return true;
}

int countResults(const QString &database)
{
    // The database through the engine's own tool, as a second process would see it.
    QProcess isql;
    isql.start("isql-fb", {"-user", "SYSDBA", "-q", database});
    isql.waitForStarted();
    isql.write("set heading off; select count(*) from WYNIKI; quit;\n");
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    return QString::fromUtf8(isql.readAllStandardOutput()).trimmed().toInt();
}

QString summaryNew(const QString &summary)
{
    const auto m = QRegularExpression("new: (\\d+)").match(summary);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TEST(Termination, HvqImportStopsADownloadAndStoresNothingOfIt)
{
    test::TestProgramDir dir;
    const MeterFiles meter(20000, 11520); // about 23 s on the line
    QProcess p;
    p.setProcessEnvironment(environmentFor(meter.description()));
    p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"), {"--database", dir.file("HVQBASE.fb")});
    QByteArray err;
    ASSERT_TRUE(waitForError(p, QRegularExpression("Importing data"), err)) << err.toStdString();
    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("records read: 0")) << out.toStdString();
    EXPECT_TRUE(out.contains("stopped by signal 15")) << out.toStdString();
    EXPECT_EQ(countResults(dir.file("HVQBASE.fb")), 0);
}

TEST(Termination, HvqImportStopsStoringKeepsWhatItStoredAndTheNextRunCompletesIt)
{
    test::TestProgramDir dir;
    const QString database = dir.file("HVQBASE.fb");
    const MeterFiles meter(20000, 100'000'000); // the line takes no time: storing does
    QProcess p;
    p.setProcessEnvironment(environmentFor(meter.description()));
    p.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"), {"--database", database});
    QByteArray err;
    ASSERT_TRUE(waitForError(p, QRegularExpression("Stored \\d+ of 20000"), err))
        << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT); // Ctrl-C
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + SIGINT) << err.toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("stopped by signal 2")) << out.toStdString();
    const int stored = summaryNew(out).toInt();
    EXPECT_GT(stored, 0) << out.toStdString();
    EXPECT_LT(stored, 20000) << out.toStdString();
    EXPECT_EQ(countResults(database), stored);

    QProcess again;
    again.setProcessEnvironment(environmentFor(meter.description()));
    again.start(QStringLiteral(HVQ_PROGRAM_DIR "hvq-import"), {"--database", database});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(again.readAllStandardOutput()),
              QStringLiteral(
                  "meter GS123456: records read: 20000, new: %1, already stored: %2, skipped: 0\n")
                  .arg(20000 - stored)
                  .arg(stored));
    EXPECT_EQ(countResults(database), 20000);
}

TEST(Termination, HvqClosesAsTheUserWouldAndWritesItsSettings)
{
    test::TestProgramDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(HVQ_PROGRAM_DIR "hvq"), dir.file("hvq")));
    QFile(dir.file("hvq")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("HVQ_SIMULATED_METER");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(dir.file("hvq"));
    ASSERT_TRUE(p.waitForStarted());
    // The window is up and started well within this; nothing is printed to wait on.
    EXPECT_FALSE(p.waitForFinished(3000)) << p.readAllStandardError().toStdString();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(config.filePath("KorviHVD.cfp")));
}
