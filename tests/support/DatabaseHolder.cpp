/*
 * Runs the test program a second time with HVQ_TEST_HOLD_DATABASE set to a database file, so that
 * another process holds that file open. In that child, holdDatabaseIfAsked opens the file, writes
 * "holding" and blocks reading stdin. The parent's constructor waits for that line, and its
 * destructor closes the child's stdin so the child returns 0.
 */
#include "support/DatabaseHolder.h"

#include "platform/Error.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <cstdio>

namespace hvq::test
{

namespace
{
const char *const kHoldVariable = "HVQ_TEST_HOLD_DATABASE";
const QByteArray kHoldingLine = "holding\n";
} // namespace

DatabaseHolder::DatabaseHolder(const QString &databaseFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHoldVariable), databaseFile);
    m_process.setProcessEnvironment(env);
    m_process.start(QCoreApplication::applicationFilePath(), {});
    // If there is no line within 30 s, or the line differs, the child's stderr becomes the error;
    // a failed open prints the Error text there.
    if (m_process.waitForReadyRead(30000) && m_process.readLine() == kHoldingLine)
        m_holding = true;
    else
        m_error = QString::fromLocal8Bit(m_process.readAllStandardError());
}

DatabaseHolder::~DatabaseHolder()
{
    // Closing stdin ends the child's fgetc loop; it is killed only if it does not exit within 30
    // s.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000))
        m_process.kill();
}

int holdDatabaseIfAsked()
{
    const QString file = qEnvironmentVariable(kHoldVariable);
    // An unset or empty variable returns -1 so that main runs the tests.
    if (file.isEmpty())
        return -1;
    try {
        Database db;
        db.open({file});
        std::fwrite(kHoldingLine.constData(), 1, static_cast<std::size_t>(kHoldingLine.size()),
                    stdout);
        std::fflush(stdout);
        // db stays open for the whole wait and closes when the function returns.
        while (std::fgetc(stdin) != EOF) {
        }
        return 0;
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}

} // namespace hvq::test
