/*
 * Turns a prepared report into an XLS workbook by way of an external spreadsheet program. write
 * first puts the report as a one-sheet ODS file into a temporary folder. It then runs the program
 * headless to convert it there, polling every 100 ms for its end, for cancellation and for the
 * time limit, and finally checks the result and copies it over the chosen file. ProcessGroup ties
 * the program and any helpers it starts to one process group, which is signalled and waited for on
 * every way out of write. programOutputExcerpt turns the program's captured output into the short
 * quote used in error messages.
 */
#include "XlsExport.h"
#include "platform/lang/Messages.h"

#include "output/OdsExport.h"
#include "platform/Excerpt.h"
#include "platform/ExportFile.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <unistd.h>

namespace hvq
{

namespace
{

// The first bytes of every OLE2 compound file, the container of BIFF8.
const QByteArray kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// What is kept of the program's output: a message quotes a few lines.
constexpr qsizetype kOutputKept = 4096;
constexpr int kQuotedLines = 3;

// The spreadsheet program's process group: it starts helpers of its own,
// and all of them end with the group.
class ProcessGroup
{
public:
    explicit ProcessGroup(QProcess &process) : m_process(process) {}
    ProcessGroup(const ProcessGroup &) = delete;
    ProcessGroup &operator=(const ProcessGroup &) = delete;
    ~ProcessGroup() { end(); }

    // Called only after a successful start: setpgid(0, 0) in the child made it the leader of a
    // group whose id is its pid. Until then m_group is 0 and end() does nothing.
    void started() { m_group = static_cast<pid_t>(m_process.processId()); }

    // Asks the group to end, then forces it, and waits until none of it
    // is left (bounded: a process that cannot be killed is not waited for).
    void end()
    {
        if (m_group <= 0)
            return;
        // Signal 0 only probes whether any member is left; if none is, no signal is sent and only
        // the leader is reaped below. Otherwise SIGTERM gets 2 s, then SIGKILL gets 5 s.
        if (::kill(-m_group, 0) == 0) {
            ::kill(-m_group, SIGTERM);
            if (!waitForGroup(2000)) {
                ::kill(-m_group, SIGKILL);
                waitForGroup(5000);
            }
        }
        m_process.waitForFinished(1000);
        // Zeroed so that a second end(), such as the destructor's after an explicit call, returns
        // at once.
        m_group = 0;
    }

private:
    bool waitForGroup(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // The leader is our child: reap it, or the group never empties.
            if (m_process.state() != QProcess::NotRunning)
                m_process.waitForFinished(20);
            // ESRCH means no process of the group is left; any other outcome keeps polling every
            // 20 ms until the limit.
            if (::kill(-m_group, 0) != 0 && errno == ESRCH)
                return true;
            if (timer.elapsed() > timeoutMs)
                return false;
            QThread::msleep(20);
        }
    }

    QProcess &m_process;
    pid_t m_group = 0;
};

} // namespace

QString programOutputExcerpt(const QByteArray &output)
{
    // Lines that are empty or only blanks are dropped, and each kept line is trimmed and passed
    // through excerpt. At most kQuotedLines (3) are quoted; a fourth non-blank line adds an
    // ellipsis instead. Example: "a\n\n b\nc\nd\ne" gives "a / b / c / …", and an empty output
    // gives an empty string, which callers test for.
    const QStringList lines =
        QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList quoted;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (quoted.size() == kQuotedLines) {
            quoted << QStringLiteral("…");
            break;
        }
        quoted << excerpt(line.trimmed());
    }
    return quoted.join(QStringLiteral(" / "));
}

XlsExportFilter::XlsExportFilter(SpreadsheetConverter converter) : m_converter(std::move(converter))
{
}

QString XlsExportFilter::title() const
{
    return QStringLiteral("Excel workbook");
}

QString XlsExportFilter::fileFilter() const
{
    return QStringLiteral("Microsoft Excel (*.xls)");
}

QString XlsExportFilter::defaultSuffix() const
{
    return QStringLiteral("xls");
}

void XlsExportFilter::write(const report::PreparedReport &report, const QString &fileName) const
{
    // The work folder holds the ODS file, the converted workbook and the program's private
    // profile; it is removed when write returns or throws.
    const QTemporaryDir work(QDir::tempPath() + QStringLiteral("/hvq-xls-XXXXXX"));
    if (!work.isValid())
        throw FileWriteError(fileName,
                             messageText(msg::kNoTemporaryFolder).arg(work.errorString()));
    const QString ods = work.filePath(QStringLiteral("report.ods"));
    try {
        ExportFile file(ods);
        try {
            // On a failed write, checkDevice runs before the error goes on. Any FileWriteError
            // from this step, commit included, is reported under the chosen file name with the
            // workbook-not-written message.
            OdsExportFilter({.oneSheet = true, .backgrounds = false})
                .writeTo(report, file.device(), ods);
        } catch (const FileWriteError &) {
            file.checkDevice();
            throw;
        }
        file.commit();
    } catch (const FileWriteError &e) {
        throw FileWriteError(fileName, messageText(msg::kWorkbookNotWritten).arg(e.reason()));
    }

    // Called before the program starts, on every 100 ms poll, and before the chosen file is
    // opened. A termination signal (through stopPoint) or a true cancelRequested ends the
    // conversion there, and the chosen file is left as it was.
    const auto stopRequested = [this] {
        TerminationSignals::stopPoint();
        if (m_converter.cancelRequested && m_converter.cancelRequested())
            throw WorkStopped(messageText(msg::kConversionCancelled));
    };
    stopRequested();
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so that its helpers can be ended with it.
    office.setChildProcessModifier([] { ::setpgid(0, 0); });
    // Declared after office, so it is destroyed first, while the QProcess it refers to still
    // exists.
    ProcessGroup group(office); // ended before the temporary folder goes
    // The profile inside the work folder keeps this run apart from any other running instance; the
    // result goes into work.path() under the ODS file's base name.
    office.start(m_converter.program,
                 {QStringLiteral("-env:UserInstallation=") +
                      QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                  QStringLiteral("--outdir"), work.path(), ods});
    if (!office.waitForStarted())
        throw FileWriteError(fileName, messageText(msg::kSpreadsheetNotStarted)
                                           .arg(m_converter.program, office.errorString()));
    group.started();

    QByteArray output;
    // Output is drained on every poll, but only its first 4096 bytes are kept. With 4000 kept and
    // 500 arriving, 96 are added, and later reads add nothing.
    const auto keepOutput = [&] {
        const QByteArray more = office.readAll();
        output += more.left(std::max<qsizetype>(0, kOutputKept - output.size()));
    };
    QElapsedTimer timer;
    timer.start();
    while (!office.waitForFinished(100)) {
        keepOutput();
        stopRequested();
        // The limit is checked only between 100 ms waits, so it can be passed by up to one poll.
        // The message gives it in whole seconds: 120000 ms gives 120.
        if (timer.elapsed() > m_converter.timeoutMs) {
            group.end();
            keepOutput();
            const QString quoted = programOutputExcerpt(output);
            throw FileWriteError(
                fileName, messageText(msg::kSpreadsheetTimeout).arg(m_converter.timeoutMs / 1000) +
                              (quoted.isEmpty() ? QString() : QStringLiteral(": ") + quoted));
        }
    }
    keepOutput();
    group.end(); // helpers it may have left behind
    const QString xls = work.filePath(QStringLiteral("report.xls"));
    QFile converted(xls);
    // A crash, a non-zero exit or a missing report.xls all count as failure. The quoted output, or
    // "no workbook" when there is none, explains it.
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 ||
        !converted.open(QIODevice::ReadOnly)) {
        const QString quoted = programOutputExcerpt(output);
        throw FileWriteError(fileName,
                             messageText(msg::kSpreadsheetFailed)
                                 .arg(office.exitCode())
                                 .arg(quoted.isEmpty() ? QStringLiteral("no workbook") : quoted));
    }
    // peek leaves the read position at the start, so the whole file is copied below.
    if (converted.peek(kCompoundFileSignature.size()) != kCompoundFileSignature)
        throw FileWriteError(fileName, messageText(msg::kSpreadsheetNoWorkbook));
    stopRequested();
    // The chosen file is opened only once the conversion has succeeded and cancellation has been
    // checked a last time.
    ExportFile file(fileName);
    while (!converted.atEnd()) {
        const QByteArray chunk = converted.read(1 << 16);
        // An empty read before atEnd() is a read error, not the end of the file.
        if (chunk.isEmpty())
            throw FileWriteError(fileName,
                                 messageText(msg::kConvertedNotRead).arg(converted.errorString()));
        file.write(chunk);
    }
    file.commit();
}

} // namespace hvq
