/*
 * Runs a meter download on a DownloadJob worker while the main window stays live. start() disables
 * the data actions, shows the progress form with Cancel, and builds a DownloadSetup from the
 * window's connection settings, species, language, meter and clock. It then connects the job's
 * signals so that stage, identity, received and storing progress are shown by the window. Cancel,
 * from the button or Esc, only asks the job to stop. jobFinished takes the job over, restores the
 * controls and, unless a close is under way, re-reads the lists and shows the outcome. m_busy
 * stays set from start() until ended() is emitted.
 */
#include "app/DownloadController.h"

#include "app/MainUniHVQForm.h"
#include "store/DataModule.h"
#include "store/DownloadJob.h"
#include "ui/dialogs/TInfoForm.h"
#include "ui/dialogs/TProgresForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>

namespace hvq
{

// The progress form's Cancel and the Esc shortcut both lead to cancel(), which does nothing while
// no job runs; Esc stays disabled between downloads.
DownloadController::DownloadController(TMainUniHVQForm &window) : QObject(&window), m_window(window)
{
    // Esc cancels from the main window too, while a download runs.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, &DownloadController::cancel);
    connect(&window.ProgresForm(), &TProgresForm::cancelRequested, this,
            &DownloadController::cancel);
}

DownloadController::~DownloadController()
{
    // An override cursor left set by an unfinished download is restored here, so the application's
    // pointer does not stay busy.
    setBusyPointer(false);
}

bool DownloadController::workerRunning() const
{
    return m_job && m_job->isRunning();
}

void DownloadController::start()
{
    // m_busy, not workerRunning(), guards this, so a new download cannot begin until jobFinished
    // has shown the previous one's end; a call while meter() gives nothing is ignored too.
    if (m_busy || !m_window.meter())
        return;
    m_busy = true;
    m_closing = false;
    m_window.setDataActionsEnabled(false);
    m_escape->setEnabled(true);

    TProgresForm &p = m_window.ProgresForm();
    p.ProgressStart();
    p.setCancelEnabled(true);
    p.show();
    p.raise();
    p.activateWindow(); // Esc reaches it
    // FlagaJest is cleared here and set again only when the job reports identified; several failed
    // outcomes clear it once more in showOutcome.
    m_window.FlagaJest = false;

    DownloadSetup setup;
    setup.database = m_window.data().FDConnection1.settings();
    setup.species = &m_window.species();
    setup.languageNumber = m_window.GetActLangNbr();
    setup.meter = m_window.meter();
    setup.clock = &m_window.clock();
    m_job = std::make_unique<DownloadJob>(std::move(setup));
    connect(m_job.get(), &DownloadJob::stageChanged, this, &DownloadController::showStage);
    connect(m_job.get(), &DownloadJob::identified, this,
            [this](const QByteArray &serial, const QByteArray &firmware) {
                m_window.FlagaJest = true;
                m_window.showIdentity(serial, firmware);
            });
    connect(m_job.get(), &DownloadJob::received, this, [this](int records, double rate) {
        m_window.ProgresForm().showReceived(records, rate);
    });
    connect(m_job.get(), &DownloadJob::storing, this, [this](int percent, int records) {
        TProgresForm &progress = m_window.ProgresForm();
        progress.ProgressBar1()->setValue(percent);
        progress.showStoring(records);
    });
    connect(m_job.get(), &DownloadJob::finished, this, &DownloadController::jobFinished);
    // Emitted before m_job->start(), so listeners can connect to the job before it sends anything.
    Q_EMIT started(m_job.get());
    m_job->start();
}

void DownloadController::cancel()
{
    if (m_job && m_job->isRunning())
        m_job->cancel();
}

bool DownloadController::stopForClose(int ms)
{
    if (!m_job)
        return true;
    // m_closing is set before cancelling, so the later jobFinished skips the lists and messages
    // and calls downloadEndedWhileClosing instead. wait gives false when the worker has not ended
    // within ms.
    m_closing = true;
    m_job->cancel();
    return m_job->wait(ms);
}

void DownloadController::showStage(int stage)
{
    TProgresForm &p = m_window.ProgresForm();
    // The stage arrives as an int; a value matching none of the four cases changes nothing.
    switch (static_cast<ImportStage>(stage)) {
    case ImportStage::Searching:
        p.LabSearch()->show();
        break;
    case ImportStage::NoDevice:
        p.LabSearch()->hide();
        p.LabNodevice()->show();
        break;
    case ImportStage::Importing:
        // The busy pointer appears only once importing begins; the m_pointerSet guard in
        // setBusyPointer keeps a repeated stage from pushing a second override cursor that one
        // restore would not undo.
        setBusyPointer(true);
        p.LabSearch()->hide();
        p.LabImport()->show();
        p.ProgressBar1()->setValue(5);
        break;
    case ImportStage::ReplyError:
        p.LabImport()->hide();
        p.LabError()->show();
        break;
    }
}

void DownloadController::setBusyPointer(bool on)
{
    if (on == m_pointerSet)
        return;
    // The busy arrow rather than the hourglass: the window still answers,
    // and Cancel can be clicked.
    if (on)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    m_pointerSet = on;
}

void DownloadController::jobFinished()
{
    // The worker has ended: the link and the database are the window's again.
    const std::unique_ptr<DownloadJob> job = std::move(m_job);
    m_escape->setEnabled(false);
    TProgresForm &p = m_window.ProgresForm();
    p.setCancelEnabled(false);
    setBusyPointer(false);
    if (!m_closing) {
        // Whatever the end, the lists show what the database now holds, of
        // the meter just downloaded.
        m_window.showDownloadedMeter(job->outcome().result.deviceId);
        refreshLists();
        showOutcome(job->outcome());
    }
    p.hide();
    m_window.setDataActionsEnabled(true);
    // m_busy is cleared and ended() emitted before downloadEndedWhileClosing, so the window sees
    // no download in progress when it carries on closing.
    m_busy = false;
    Q_EMIT ended();
    if (m_closing)
        m_window.downloadEndedWhileClosing();
}

void DownloadController::refreshLists()
{
    try {
        m_window.RefreshObiekty(QString());
    } catch (const Error &e) {
        m_window.showError(e.text());
    }
}

void DownloadController::showOutcome(const DownloadOutcome &outcome)
{
    TMainUniHVQForm &w = m_window;
    TProgresForm &p = w.ProgresForm();
    const ImportResult &result = outcome.result;
    // A non-empty error overrides the result: the progress window is hidden and only the error box
    // is shown.
    if (!outcome.error.isEmpty()) {
        p.hide();
        w.showError(outcome.error);
        return;
    }
    // The summary comes above the progress window, which stays behind it
    // until the message is closed.
    const auto inform = [&](const QString &text) { w.InfoForm().DlgShow(text); };
    switch (result.outcome) {
    case ImportOutcome::NoMeter:
        break;
    case ImportOutcome::Stopped:
        // Cancelled before anything was stored: a history cut short by the
        // cancel was never checked, so none of it was stored.
        inform(w.message("msgCancelledReceiving.text"));
        break;
    case ImportOutcome::PortUnavailable:
        p.hide();
        w.showError(result.message);
        break;
    case ImportOutcome::ReplyFailed:
        w.FlagaJest = false;
        break;
    case ImportOutcome::ReplyTooLarge:
        w.FlagaJest = false;
        p.hide();
        w.InfoForm().DlgShow(w.message("msgReplyTooLarge.text"));
        break;
    case ImportOutcome::ReplyDamaged:
        w.FlagaJest = false;
        p.hide();
        w.InfoForm().DlgShow(
            w.message("msgReplyDamaged.text").arg(result.summary.shape.extraBytes()));
        break;
    case ImportOutcome::Stored:
        // summary.stopped means the cancel came while storing: the message gives how many new
        // results were kept; otherwise importMessage builds the full summary in the current
        // language.
        inform(result.summary.stopped
                   ? w.message("msgCancelledStoring.text").arg(result.summary.newResults)
                   : importMessage(result.summary, w.GetActLangNbr(), w.importTexts()));
        break;
    case ImportOutcome::DatabaseFailed:
        p.hide();
        // The database error and the import summary go into one error box, separated by a blank
        // line.
        w.showError(w.message("msgDatabaseEnded.text").arg(result.message) +
                    QStringLiteral("\n\n") +
                    importMessage(result.summary, w.GetActLangNbr(), w.importTexts()));
        break;
    }
}

} // namespace hvq
