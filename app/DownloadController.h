#pragma once

#include <QObject>
#include <memory>

class QShortcut;

namespace hvq
{

class DownloadJob;
struct DownloadOutcome;
class TMainUniHVQForm;

// START's download, run beside the window: it starts the download job,
// keeps every action on the data or the link disabled while the job runs,
// shows the job's progress and offers Cancel, and when the job has ended
// shows how it ended, re-reads the grids and enables the actions again.
class DownloadController : public QObject
{
    Q_OBJECT

public:
    explicit DownloadController(TMainUniHVQForm &window);
    ~DownloadController() override;

    // Starts a download unless one is under way.
    void start();
    // The user's Cancel (the button, Esc): what was kept is told when the
    // download has ended.
    void cancel();
    // The window closes or the program is asked to end: cancels, tells
    // nothing, and waits up to `ms` for the worker. True when it has ended
    // (or none ran); the caller may then free the link.
    bool stopForClose(int ms);
    // From start() until the end has been shown and the actions are back.
    bool isBusy() const { return m_busy; }
    // The worker thread still runs.
    bool workerRunning() const;

Q_SIGNALS:
    // A job was made and is about to start (its signals can be heard).
    void started(hvq::DownloadJob *job);
    // The download's end has been shown, the grids re-read, the actions
    // enabled again.
    void ended();

private:
    void showStage(int stage);
    void jobFinished();
    void showOutcome(const DownloadOutcome &outcome);
    void refreshLists();
    void setBusyPointer(bool on);

    TMainUniHVQForm &m_window;
    std::unique_ptr<DownloadJob> m_job;
    QShortcut *m_escape = nullptr; // child of the window
    bool m_busy = false;
    bool m_closing = false;
    bool m_pointerSet = false;
};

} // namespace hvq
