/*
 * Catches SIGTERM, SIGINT and SIGHUP with one handler that records the first signal's number in a
 * flag and writes one byte to a non-blocking self-pipe. A socket notifier on the pipe's read end
 * turns that byte into stopRequested on the event loop. The flag, the pipe and the enabled mark
 * are process globals shared by the handler and the static helpers, so the constructor refuses a
 * second object while one exists. The destructor restores default handling and closes both pipe
 * ends.
 */
#include "TerminationSignals.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hvq
{

namespace
{

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_received = 0;
int g_pipe[2] = {-1, -1};
bool g_enabled = false;

extern "C" void onTerminationSignal(int signalNumber)
{
    // The flag is already set, so this is a second signal: the process ends at once, without
    // unwinding.
    if (g_received != 0)
        _exit(128 + signalNumber); // the second one: no more waiting
    g_received = signalNumber;
    // write can change errno, so it is saved and restored for the code the signal interrupted.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void install()
{
    struct sigaction action {
    };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (g_enabled)
        throw Error(messageText(msg::kSignalsTwice));
    // Non-blocking ends keep the handler's write from ever blocking and let readPipe's loop stop
    // once the pipe is empty.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Error(
            messageText(msg::kSignalPipe).arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    g_enabled = true;
    install();
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals)
        sigaction(signalNumber, &action, nullptr);
    g_enabled = false;
    m_notifier->setEnabled(false);
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int TerminationSignals::received()
{
    return g_received;
}

void TerminationSignals::stopPoint()
{
    if (const int signalNumber = received())
        throw WorkStopped(messageText(msg::kStoppedBySignal).arg(signalNumber));
}

void TerminationSignals::reassert()
{
    if (g_enabled)
        install();
}

void TerminationSignals::exitAfterSignal()
{
    std::fflush(nullptr);
    // _exit skips destructors and atexit handlers, so all open C streams are flushed first.
    _exit(exitStatus());
}

void TerminationSignals::readPipe()
{
    char byte = 0;
    // Drains every queued byte, so the notifier is not left with old bytes to report.
    while (read(g_pipe[0], &byte, 1) == 1) {
    }
    m_notifier->setEnabled(false); // only the first signal is announced
    Q_EMIT stopRequested(received());
}

} // namespace hvq
