#pragma once

#include "platform/Error.h"

#include <QObject>

class QSocketNotifier;

namespace hvq
{

// SIGTERM, SIGINT and SIGHUP (a logout, a service manager, Ctrl-C) ask the
// program to stop as a user would: the first one sets a flag that long work
// polls at safe points and is announced on the event loop through a
// self-pipe; a second one ends the process at once with 128 + its number.
//
// The embedded database engine installs handlers of its own for some of
// these signals when it first connects, which would shut the engine down
// under the program; `reassert` puts ours back and runs after every connect.
// Long work that ended early at a safe point because a signal or the user
// asked: what it was to replace is untouched and its temporary files are
// gone.
class WorkStopped : public Error
{
public:
    using Error::Error;
};

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; one object for the run, made in main().
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // The number of the first signal received, 0 while none was.
    static int received();
    // 128 + the signal's number: the exit status after a signal.
    static int exitStatus() { return 128 + received(); }
    // A safe point of long work: throws WorkStopped once a signal arrived.
    static void stopPoint();
    // Installs the handlers again where they are enabled; does nothing in a
    // process that made no TerminationSignals object.
    static void reassert();
    // Ends the process after a signal, once all is committed and written:
    // the engine, once a signal has reached the process, can spin for ever
    // in its detach, and a committed database needs no detach to be whole.
    [[noreturn]] static void exitAfterSignal();

Q_SIGNALS:
    // On the event loop, once, after the first signal.
    void stopRequested(int signalNumber);

private:
    void readPipe();
    QSocketNotifier *m_notifier = nullptr; // child of this object
};

} // namespace hvq
