// The download beside the window: progress, Cancel at each stage, the
// actions kept out of a running download, closing during it, the worker's
// errors and the summary above the progress window. The simulated meter and
// the window share a manual clock; the worker is held at known points
// (WorkerPause) so that nothing depends on the machine's speed.
#include "WindowFixture.h"
#include "app/BesideTheWindow.h"
#include "app/FormStorage.h"
#include "link/SimulatedLine.h"
#include "meter/HistoryRecord.h"
#include "store/DataModule.h"
#include "store/LongStep.h"
#include "store/SchemaVersion.h"
#include "support/SyntheticHistory.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;
using test::WorkerPause;

namespace
{

// Each call builds a fresh meter history of `count` records, so the test names the size its
// expected messages and counts are checked against.
QByteArray history(int count)
{
    return test::syntheticHistory(count);
}

// Holds one simulated meter and the window that downloads from it, so a test can drive the window
// and read back both the database and every message the info window showed.
struct DownloadWindow {
    // Kept after construction so start() can rebuild the line from the same description, as a new
    // run of the program would find the same meter.
    d2xx::SimulatedMeterDescription meter;
    std::unique_ptr<test::SimulatedLine> line;
    Window w;
    // The info window's label text, one entry for each time the answerer dealt with that window,
    // in order; the tests compare whole summaries against it.
    QStringList messages;
    std::unique_ptr<test::DialogAnswerer> info;

    // The database file is set before start() shows the window; an empty string is the default.
    explicit DownloadWindow(d2xx::SimulatedMeterDescription meter, const QString &databaseFile = {})
        : meter(std::move(meter))
    {
        w.databaseFile = databaseFile;
        start();
    }
    // A run of the program; the meter as a new process finds it, closed.
    void start()
    {
        // The answerer was built on the old form's info window, so it goes before the form; the
        // form goes before the session, and the old line before a new one is made.
        info.reset();
        w.form.reset();
        w.session.reset();
        line.reset(); // the old meter gives the driver layer back first
        line = std::make_unique<test::SimulatedLine>(meter);
        // The window and the simulated meter share the line's manual clock, so time passes for
        // both only as the test lets it.
        w.clock = &line->clock;
        w.show();
        // Each time the info window opens, the callback records its label text into messages
        // before the answerer closes it.
        info = std::make_unique<test::DialogAnswerer>(
            w.form->InfoForm(), 1, [this] { messages << w.form->InfoForm().Label2()->text(); });
    }
    // A meter with the single serial "PP000123", the given identification reply and `history` as
    // its stored records.
    explicit DownloadWindow(const QByteArray &history)
        : DownloadWindow(test::meterDescription({"PP000123"}, "PPSGS123456 1.03\r", history))
    {
    }
    TProgresForm &progress() { return w.form->ProgresForm(); }
    DownloadController &download() { return w.form->download(); }
    // Spins the event loop until the download controller is no longer busy, giving up after 300000
    // ms; a false return is what the tests ASSERT on.
    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return !download().isBusy(); }, 300000);
    }
    // Takes the first column of the first row, so `sql` must return at least one row, as a
    // count(*) does.
    int count(const QString &sql)
    {
        return w.form->data().FDConnection1.run(sql).rows[0][0].toInt();
    }
    // Counts (IDOB, DATACZAS) pairs stored more than once; zero shows that a repeated download did
    // not store a record a second time.
    int duplicates()
    {
        return count("select count(*) from (select IDOB, DATACZAS from WYNIKI "
                     "group by IDOB, DATACZAS having count(*) > 1)");
    }
};

// Pulls the number in front of " new results", e.g. "20000 records read.\n8000 new results." gives
// 8000; with no such text it gives -1, which a later EXPECT_GT(kept, 0) catches.
int newResultsIn(const QString &message)
{
    const auto m = QRegularExpression("(\\d+) new results").match(message);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST(Download, CancelWhileReceivingStoresNothingAndSaysSo)
{
    DownloadWindow m(history(2000));
    // Set before START so the worker stops while still receiving; waitUntilReached then confirms
    // it got there.
    WorkerPause pause(*m.w.form, WorkerPause::At::Receiving);
    m.w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    // The window runs meanwhile: the count of records received shows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m.progress().LabCount()->text().contains("records received"); }, 10000));
    EXPECT_TRUE(m.progress().isVisible());
    EXPECT_TRUE(m.progress().btnCancel()->isEnabled());
    QTest::keyClick(&m.progress(), Qt::Key_Escape); // Esc is Cancel
    ASSERT_TRUE(m.waitForEnd());
    EXPECT_EQ(m.messages, QStringList{"Download cancelled. The history was not received "
                                      "completely, so nothing was stored."});
    EXPECT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();
    // A cancelled reception leaves neither results nor samples behind.
    EXPECT_EQ(m.count("select count(*) from WYNIKI"), 0);
    EXPECT_EQ(m.count("select count(*) from OBIEKTY"), 0);
    EXPECT_FALSE(m.progress().isVisible());
    EXPECT_TRUE(m.w.form->form().ButtonConnect->isEnabled());
}

TEST(Download, CancelWhileStoringKeepsWhatTheMessageSaysAndStartCompletesIt)
{
    constexpr int kRecords = 20000;
    DownloadWindow m(history(kRecords));
    // The worker is held part-way through storing; the test then waits for the progress bar to
    // reach at least the same 60.
    WorkerPause pause(*m.w.form, WorkerPause::At::Storing, 60);
    m.w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.progress().ProgressBar1()->value() >= 60; }, 10000));
    EXPECT_TRUE(m.progress().LabCount()->text().contains(QString::number(kRecords)))
        << m.progress().LabCount()->text().toStdString();
    m.progress().btnCancel()->click();
    ASSERT_TRUE(m.waitForEnd());
    ASSERT_EQ(m.messages.size(), 1);
    // The message's own count is what the database must hold, so what it says and what was
    // committed can be compared directly.
    const int kept = newResultsIn(m.messages[0]);
    EXPECT_TRUE(m.messages[0].startsWith("Download cancelled while storing."))
        << m.messages[0].toStdString();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kRecords);
    EXPECT_EQ(m.count("select count(*) from WYNIKI"), kept);
    // The grids show what was kept.
    EXPECT_GT(m.w.form->data().FDQObiekty.rowCount(), 0);

    // A second download reads the whole history again but stores only what is missing, e.g. kept
    // 12000 gives "20000 records read.\n8000 new results.".
    ASSERT_TRUE(test::runDownload(*m.w.form));
    ASSERT_EQ(m.messages.size(), 2);
    EXPECT_EQ(
        m.messages[1],
        QStringLiteral("%1 records read.\n%2 new results.").arg(kRecords).arg(kRecords - kept));
    EXPECT_EQ(m.count("select count(*) from WYNIKI"), kRecords);
    EXPECT_EQ(m.duplicates(), 0);
    EXPECT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();
}

namespace
{

// A click as the window system delivers it: queued, to run when the event
// loop gets to it.
void postClick(QWidget *widget, QPoint at = {})
{
    // QPoint(0, 0) is also null, so an explicit top-left corner is replaced by the centre too.
    if (at.isNull())
        at = widget->rect().center();
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    // Press then release are posted in that order and run only when the event loop next runs; the
    // release carries NoButton because the button is up by then.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            widget,
            new QMouseEvent(type, local, global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

// Counts and closes every modal window that opens (a preview, a question,
// a file dialog, an error box).
struct ModalWatch {
    int opened = 0;
    QTimer timer;
    ModalWatch()
    {
        // Every 5 ms any modal widget that is active is counted once and closed, so a handler that
        // opens one cannot block the test.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++opened;
                modal->close();
            }
        });
        timer.start();
    }
};

} // namespace

TEST(Download, ActionsQueuedDuringADownloadDoNotRunInsideIt)
{
    DownloadWindow m(history(300));
    // A first complete download provides samples for the later clicks to mark, report and delete.
    ASSERT_TRUE(test::runDownload(*m.w.form)); // samples to mark, report and delete
    m.messages.clear();
    auto &ui = m.w.form->form();
    // Taken before the queued grid click so that, after the download, an unchanged count shows the
    // click marked nothing.
    const int marks = m.count("select count(*) from OBIEKTY where REZI2 = 1");

    QSignalSpy report(ui.btnRaport, &QPushButton::clicked);
    QSignalSpy pdf(ui.btnExportPDF, &QPushButton::clicked);
    QSignalSpy data(ui.btnExportXLS, &QPushButton::clicked);
    QSignalSpy chart(ui.JvBitBtn1, &QPushButton::clicked);
    QSignalSpy byDate(ui.btnSelectDate, &QPushButton::clicked);
    QSignalSpy deleteRecords(ui.actDelRekord, &QAction::triggered);
    QSignalSpy deleteObject(ui.actDelObject, &QAction::triggered);
    QSignalSpy name(ui.actSamplename, &QAction::triggered);

    WorkerPause pause(*m.w.form, WorkerPause::At::Storing, 40);
    // START, then at once Report, the exports, the chart, the date marking
    // and a mark in the sample grid: all queued before START has run.
    postClick(ui.ButtonConnect);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui.btnRaport, ui.btnExportPDF, ui.btnExportXLS, ui.JvBitBtn1, ui.btnSelectDate})
        postClick(w);
    postClick(ui.jvdbGrHobjects->viewport(), QPoint(8, 8));
    // Waiting here runs the event loop, so the queued clicks are handled while the download is
    // already busy.
    ASSERT_TRUE(pause.waitUntilReached());
    EXPECT_TRUE(m.download().isBusy());

    // And while it runs: the pop-up menus' actions and the handlers called
    // as a shortcut or a timer would.
    ModalWatch modals;
    ui.actDelRekord->trigger();
    ui.actDelObject->trigger();
    ui.actSamplename->trigger();
    ui.actChart->trigger();
    m.w.form->btnRaportClick();
    m.w.form->btnExportPDFClick();
    m.w.form->btnExportXLSClick();
    m.w.form->btnSelectDateClick();
    // The language change is refused while the download runs.
    EXPECT_FALSE(m.w.form->LangFlagsCombo1ChangeLanguage());
    // Gives the watch's 5 ms timer time to see any modal window the calls above opened.
    QTest::qWait(50);

    for (QSignalSpy *spy :
         {&report, &pdf, &data, &chart, &byDate, &deleteRecords, &deleteObject, &name})
        EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
    EXPECT_EQ(modals.opened, 0);
    // The summary at the end is the answerer's to read, not the watch's to close.
    modals.timer.stop();
    EXPECT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();
    // While busy, every one of these controls is disabled, which is why the queued clicks emitted
    // nothing.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui.ButtonConnect, ui.btnRaport, ui.btnExportPDF, ui.btnExportXLS, ui.JvBitBtn1,
             ui.btnSelectDate, ui.jvdbGrHobjects, ui.jvdbGrHresults, &m.w.form->LangFlagsCombo1()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    pause.release();
    ASSERT_TRUE(m.waitForEnd());
    EXPECT_EQ(m.count("select count(*) from OBIEKTY where REZI2 = 1"), marks);
    // The first download already stored all 300 records, so this one reads them all and adds none.
    EXPECT_EQ(m.messages, QStringList{"300 records read.\n0 new results."});
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui.ButtonConnect, ui.btnRaport, ui.btnExportPDF, ui.btnExportXLS, ui.JvBitBtn1,
             ui.btnSelectDate, ui.jvdbGrHobjects, ui.jvdbGrHresults, &m.w.form->LangFlagsCombo1()})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(ui.actDelRekord->isEnabled());
}

TEST(Download, ClosingWhileStoringEndsTheDownloadWritesTheSettingsAndKeepsWholeRecords)
{
    constexpr int kRecords = 20000;
    DownloadWindow m(history(kRecords));
    const QString settings = m.w.config.filePath("KorviHVD.cfp");
    WorkerPause pause(*m.w.form, WorkerPause::At::Storing, 50);
    m.w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    // Nothing is asked: the download is cancelled, its worker waited for,
    // the settings written, the link freed.
    EXPECT_TRUE(m.w.form->close());
    EXPECT_FALSE(m.w.form->isVisible());
    EXPECT_TRUE(QFile::exists(settings));
    // A null meter means the link to the meter has been freed.
    EXPECT_EQ(m.w.form->meter(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.download().isBusy());
    EXPECT_TRUE(m.messages.isEmpty());
    EXPECT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();

    // Whole records only, each result with its sample, committed.
    const int kept = m.count("select count(*) from WYNIKI");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kRecords);
    EXPECT_EQ(m.duplicates(), 0);
    // Counts results whose sample is missing; zero shows each stored result came with its sample.
    EXPECT_EQ(m.count("select count(*) from WYNIKI w where not exists "
                      "(select 1 from OBIEKTY o where o.IDOB = w.IDOB)"),
              0);

    // The next run of the program completes the download.
    m.start();
    ASSERT_TRUE(test::runDownload(*m.w.form));
    ASSERT_EQ(m.messages.size(), 1) << m.w.errors.join('\n').toStdString();
    EXPECT_EQ(
        m.messages[0],
        QStringLiteral("%1 records read.\n%2 new results.").arg(kRecords).arg(kRecords - kept));
    EXPECT_EQ(m.count("select count(*) from WYNIKI"), kRecords);
    EXPECT_EQ(m.duplicates(), 0);
}

TEST(Download, AWorkerSlowToEndHidesTheWindowAtOnceAndClosesItWhenItEnds)
{
    DownloadWindow m(history(3000));
    const QString settings = m.w.config.filePath("KorviHVD.cfp");
    // With pastCancel set the worker stays held even after Cancel, so the close cannot wait for it
    // to end.
    WorkerPause pause(*m.w.form, WorkerPause::At::Storing, 50, /*pastCancel=*/true);
    m.w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    // close() returns false because the worker is still running, yet the window and the progress
    // window are already hidden and the settings written.
    EXPECT_FALSE(m.w.form->close()); // the worker did not end within the wait
    EXPECT_FALSE(m.w.form->isVisible());
    EXPECT_FALSE(m.progress().isVisible());
    EXPECT_TRUE(QFile::exists(settings));
    ASSERT_NE(m.w.form->meter(), nullptr) << "the link stays while its worker runs";
    pause.release();
    // Once released, the worker ends and the link is freed on its own, within 60 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.w.form->meter() == nullptr; }, 60000));
    EXPECT_FALSE(m.download().isBusy());
    EXPECT_TRUE(m.messages.isEmpty());
    EXPECT_TRUE(m.w.errors.isEmpty());
    const int kept = m.count("select count(*) from WYNIKI");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 3000);
}

TEST(Download, TheWorkersErrorsReachTheWindowWithTheirReasons)
{
    {
        // The meter's port cannot be opened.
        auto meter = test::meterDescription({"PP000123"}, "PPSGS123456 1.03\r", history(5));
        // The simulated port refuses to open, and the reported error names the meter's serial.
        meter.openFails = true;
        DownloadWindow m(meter);
        ASSERT_TRUE(test::runDownload(*m.w.form));
        ASSERT_EQ(m.w.errors.size(), 1);
        EXPECT_TRUE(m.w.errors[0].contains("PP000123")) << m.w.errors[0].toStdString();
        EXPECT_TRUE(m.messages.isEmpty());
    }
    {
        // A byte lost inside the reply: nothing is stored.
        QByteArray damaged = history(60);
        // The last byte is replaced by "*" and two bytes are cut from inside the reply, which the
        // worker must reject before storing anything.
        damaged.chop(1);
        damaged.remove(13 * 30 + 5, 2);
        DownloadWindow m(damaged + "*");
        ASSERT_TRUE(test::runDownload(*m.w.form));
        ASSERT_EQ(m.messages.size(), 1);
        EXPECT_TRUE(m.messages[0].startsWith("The reply is damaged: 11 stray bytes"))
            << m.messages[0].toStdString();
        EXPECT_EQ(m.count("select count(*) from WYNIKI"), 0);
        EXPECT_FALSE(m.w.form->FlagaJest);
    }
    {
        // A database that refuses writes: the engine's reason.
        test::TestProgramDir dir;
        QProcess gfix;
        // Firebird's gfix tool turns the database read-only; it must exit with 0 for the case to
        // mean anything.
        gfix.start("gfix", {"-user", "SYSDBA", "-mode", "read_only", dir.file("HVQBASE.fb")});
        ASSERT_TRUE(gfix.waitForFinished(60000));
        ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
        DownloadWindow m(test::meterDescription({"PP000123"}, "PPSGS123456 1.03\r", history(5)),
                         dir.file("HVQBASE.fb"));
        // A read-only database still opens without errors; only the import's writes fail.
        ASSERT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();
        ASSERT_TRUE(test::runDownload(*m.w.form));
        ASSERT_EQ(m.w.errors.size(), 1);
        EXPECT_TRUE(m.w.errors[0].startsWith("The database ended the import:"));
        EXPECT_TRUE(m.w.errors[0].contains("read-only")) << m.w.errors[0].toStdString();
    }
    {
        // The download's own connection cannot be made: the file has gone.
        DownloadWindow m(history(5));
        // The file is removed after the window has opened it, so only the download's own
        // connection fails.
        ASSERT_TRUE(QFile::remove(m.w.dir.file("HVQBASE.fb")));
        ASSERT_TRUE(test::runDownload(*m.w.form));
        ASSERT_EQ(m.w.errors.size(), 1);
        EXPECT_TRUE(m.w.errors[0].contains("HVQBASE.fb")) << m.w.errors[0].toStdString();
        EXPECT_TRUE(m.w.errors[0].contains("does not exist")) << m.w.errors[0].toStdString();
        EXPECT_TRUE(m.w.form->form().ButtonConnect->isEnabled());
    }
}

TEST(Download, TheSummaryIsAboveTheProgressWindowFocusedAndClosedWithEnter)
{
    DownloadWindow m(history(12));
    // This test answers the summary itself, after recording what it saw.
    m.info.reset();
    TInfoForm &info = m.w.form->InfoForm();
    bool progressBehind = false, onTop = false, active = false, focused = false;
    int ticks = 0;
    QString text;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Its activation may come a moment after it shows.
        if (!info.isVisible() || (!info.isActiveWindow() && ++ticks < 200))
            return;
        watch.stop();
        text = info.Label2()->text();
        progressBehind = m.progress().isVisible();
        onTop = info.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        active = QApplication::activeWindow() == &info;
        focused = info.focusWidget() == info.BitBtn1();
        // Return goes to whatever has focus, else to the summary itself, so that closing with
        // Enter is what gets tested.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &info,
                        Qt::Key_Return);
    });
    watch.start();
    ASSERT_TRUE(test::runDownload(*m.w.form));
    EXPECT_EQ(text, QStringLiteral("12 records read.\n12 new results."));
    EXPECT_TRUE(progressBehind);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(active);
    EXPECT_TRUE(focused);
    EXPECT_FALSE(info.isVisible());
    EXPECT_FALSE(m.progress().isVisible());
}

TEST(BesideTheWindow, TheWindowRunsWhileAStepDoesAndTheStepsEndComesBack)
{
    Window w;
    w.show();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    TProgresForm &p = w.form->ProgresForm();
    // Atomic because the step reads it from another thread while the window's timer increments it.
    std::atomic<int> ticks{0};
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();

    // The step waits for the window's timer: it can only end if the
    // window's event loop runs meanwhile.
    bool busyAndModal = false;
    // Runs inside runLongStep's event loop: the progress window must show as busy (maximum 0), be
    // the modal widget and have Cancel disabled.
    QTimer::singleShot(0, [&] {
        busyAndModal = p.isVisible() && p.ProgressBar1()->maximum() == 0 &&
                       QApplication::activeModalWidget() == &p && !p.btnCancel()->isEnabled();
    });
    QThread *stepThread = nullptr;
    runLongStep([&] {
        stepThread = QThread::currentThread();
        // This loop can end only if the window's event loop keeps firing the 1 ms timer while the
        // step runs.
        while (ticks.load() < 20)
            QThread::msleep(1);
    });
    EXPECT_NE(stepThread, QThread::currentThread());
    EXPECT_TRUE(busyAndModal);
    EXPECT_FALSE(p.isVisible());
    // The bar's maximum is put back to 100 after a busy step.
    EXPECT_EQ(p.ProgressBar1()->maximum(), 100);

    // Its error comes back as it was thrown.
    try {
        // The exception thrown on the step's thread is rethrown on the caller's thread with its
        // text intact.
        runLongStep([] { throw Error("No space left on device"); });
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.text(), "No space left on device");
    }

    // Cancel asks the step to end.
    std::atomic<bool> cancelled{false};
    QTimer::singleShot(10, [&] { p.btnCancel()->click(); });
    // Cancel calls the second function, which sets the flag the step is waiting on, so the step
    // can end.
    runBesideTheWindow(
        p,
        [&] {
            while (!cancelled.load())
                QThread::msleep(1);
        },
        [&] { cancelled.store(true); });
    EXPECT_TRUE(cancelled.load());
    EXPECT_FALSE(p.isVisible());
}

TEST(BesideTheWindow, TheBackupBeforeASchemaUpgradeRunsBesideTheStartingWindow)
{
    Window w;
    {
        // A database as programs made it before versions were recorded.
        Database db;
        db.open({w.dir.file("HVQBASE.fb")});
        // Dropping this procedure makes the stored schema version read as 0, which forces an
        // upgrade and its backup.
        db.runDefinition(QStringLiteral("DROP PROCEDURE HVQ_SCHEMA_VERSION"));
        ASSERT_EQ(storedSchemaVersion(db), 0);
    }
    bool sawBusy = false;
    QTimer watch;
    watch.setInterval(1);
    // The form is created first so the watch can reach its progress window before show() runs the
    // startup.
    w.create();
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const TProgresForm &p = w.form->ProgresForm();
        // A latch: once the busy bar is seen it stays true, even though the progress window is
        // hidden again by the end.
        sawBusy = sawBusy || (p.isVisible() && p.ProgressBar1()->maximum() == 0);
    });
    watch.start();
    w.show();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    EXPECT_EQ(w.form->lastCompletedStep(), StartupStep::Office);
    EXPECT_TRUE(w.form->data().schemaUpgrade().upgraded());
    EXPECT_TRUE(QFile::exists(w.form->data().schemaUpgrade().backup));
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(w.form->ProgresForm().isVisible());
}

TEST(Download, ATerminationSignalDuringADownloadClosesAsTheUserWould)
{
    DownloadWindow m(history(3000));
    const QString settings = m.w.config.filePath("KorviHVD.cfp");
    WorkerPause pause(*m.w.form, WorkerPause::At::Storing, 50);
    m.w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    // Must give the same result as a user's close: hidden window, settings written, link freed, no
    // summary.
    m.w.form->requestStop(); // what the signal's handler on the event loop calls
    EXPECT_FALSE(m.w.form->isVisible());
    EXPECT_TRUE(QFile::exists(settings));
    EXPECT_EQ(m.w.form->meter(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m.messages.isEmpty());
    EXPECT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();
    const int kept = m.count("select count(*) from WYNIKI");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 3000);
}
