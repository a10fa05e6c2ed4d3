#pragma once

#include "app/DownloadController.h"
#include "app/MainUniHVQForm.h"
#include "app/ProgramSession.h"
#include "store/DownloadJob.h"
#include "support/TestProgramDir.h"
#include "ui_MainUniHVQForm.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

namespace hvq::test
{

// A main window over a fresh program folder, with errors collected instead
// of shown in a message box.
struct Window {
    TestProgramDir dir;
    QTemporaryDir config;
    QStringList errors;
    Clock *clock = nullptr;
    QString databaseFile; // empty: the program folder's
    // A run of the program: its session, then the window that uses it.
    std::unique_ptr<ProgramSession> session;
    std::unique_ptr<TMainUniHVQForm> form;

    // The window's options as the tests give them.
    MainWindowOptions options()
    {
        MainWindowOptions o;
        o.settingsFile = config.filePath("KorviHVD.cfp");
        o.showError = [this](const QString &text) { errors << text; };
        o.clock = clock;
        return o;
    }
    void create(MainWindowOptions o)
    {
        form.reset();
        session.reset();
        session = std::make_unique<ProgramSession>(portablePlacement(dir.path()),
                                                   ConnectionSettings{.location = databaseFile});
        form = std::make_unique<TMainUniHVQForm>(*session, std::move(o));
    }
    void create() { create(options()); }
    void show()
    {
        if (!form)
            create();
        form->show();
        QCoreApplication::processEvents();
    }
    void restart()
    {
        form->close();
        form.reset();
        show();
    }
};

// Presses START and waits until the download has ended and its end has been
// shown (messages are answered meanwhile by DialogAnswerers).
inline bool runDownload(TMainUniHVQForm &form)
{
    form.form().ButtonConnect->click();
    return QTest::qWaitFor([&] { return !form.download().isBusy(); }, 300000);
}

// Holds the download's worker thread at a known point until the job is
// cancelled, so that a test acts there whatever the speed of the machine:
// while it searches, when the first records have come in, or once storing
// has reached a percentage of the bar. With `pastCancel` the hold lasts
// until release(), even after a cancel: a worker slower to end than a close
// waits for.
class WorkerPause
{
public:
    enum class At { Searching, Receiving, Storing };

    WorkerPause(TMainUniHVQForm &form, At at, int storingPercent = 0, bool pastCancel = false)
        : m_at(at), m_storingPercent(storingPercent), m_pastCancel(pastCancel)
    {
        QObject::connect(&form.download(), &DownloadController::started, &m_context,
                         [this](DownloadJob *job) { attach(job); });
    }
    // Waits on the window's thread until the worker is held.
    bool waitUntilReached()
    {
        return QTest::qWaitFor([this] { return m_reached.load(); }, 120000);
    }
    void release() { m_released.store(true); }

private:
    // On the worker thread.
    void hold(DownloadJob *job)
    {
        if (m_reached.exchange(true))
            return;
        for (int waited = 0;
             waited < 60000 && !m_released.load() && (m_pastCancel || !job->cancelRequested());
             ++waited)
            QThread::msleep(1);
    }

    void attach(DownloadJob *job)
    {
        const auto direct = Qt::DirectConnection;
        switch (m_at) {
        case At::Searching:
            QObject::connect(
                job, &DownloadJob::stageChanged, job,
                [this, job](int stage) {
                    if (stage == static_cast<int>(ImportStage::Searching))
                        hold(job);
                },
                direct);
            break;
        case At::Receiving:
            QObject::connect(
                job, &DownloadJob::received, job,
                [this, job](int records, double) {
                    if (records > 0)
                        hold(job);
                },
                direct);
            break;
        case At::Storing:
            QObject::connect(
                job, &DownloadJob::storing, job,
                [this, job](int percent, int) {
                    if (percent >= m_storingPercent)
                        hold(job);
                },
                direct);
            break;
        }
    }

    At m_at;
    int m_storingPercent;
    bool m_pastCancel;
    QObject m_context;
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_released{false};
};

// Answers a modal dialog with `result` whenever it opens, noting each time.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer(QDialog &dialog, int result, std::function<void()> onOpen = {})
        : m_dialog(dialog), m_result(result), m_onOpen(std::move(onOpen))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_dialog.isVisible()) {
                ++opened;
                if (m_onOpen)
                    m_onOpen();
                m_dialog.done(m_result);
            }
        });
        m_timer.start();
    }
    int opened = 0;

private:
    QDialog &m_dialog;
    int m_result;
    std::function<void()> m_onOpen;
    QTimer m_timer;
};

} // namespace hvq::test
