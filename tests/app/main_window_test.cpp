/*
 * Starts the whole main window in a prepared program folder and checks start-up, layout, saved
 * settings, error reporting and the bulk statistics pass. Each test builds a Window fixture whose
 * show() runs the start-up steps. lastCompletedStep() and the errors list then tell how far
 * start-up got and what it reported. Damage to the folder or database is made before show(),
 * through the fixture's file helpers or a separate DataModule, so the window meets it on opening.
 * Settings pass through FormStorage in the fixture's config folder, and window placement is judged
 * with isVisibleOnScreens against availableScreenAreas().
 */
#include "WindowFixture.h"
#include "app/FormStorage.h"
#include "store/DataModule.h"
#include "store/SampleStatistics.h"
#include "support/DatabaseHolder.h"
#include "support/StatisticsCheck.h"
#include "ui/grids/ScreenPlacement.h"
#include <QAbstractButton>
#include <QAction>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;

namespace
{

// Opens the database through its own DataModule and drops one column, so a later start-up finds
// the table short of it.
void dropColumn(const QString &file, const char *table, const char *column)
{
    DataModule raw;
    raw.connect(file);
    raw.FDConnection1.run(
        QStringLiteral("alter table %1 drop %2").arg(QLatin1String(table), QLatin1String(column)));
}

} // namespace

TEST(MainWindowTest, StartsUpAndShowsLayoutAtDesignSize)
{
    Window w;
    w.show();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
    // Office is the last step, so a clean start completes every step.
    EXPECT_EQ(w.form->lastCompletedStep(), StartupStep::Office);
    EXPECT_EQ(w.form->windowTitle(), QStringLiteral("KORVIN S. A.   v.1.03"));
    // Window, panel and control sizes match their design values; the dates start on 1 June 2025
    // and device 22 is selected.
    EXPECT_EQ(w.form->size(), QSize(1411, 662));
    auto &ui = w.form->form();
    EXPECT_EQ(ui.Panel1->height(), 273);
    EXPECT_EQ(ui.Panel8->width(), 617);
    EXPECT_EQ(ui.ButtonConnect->size(), QSize(221, 58));
    EXPECT_EQ(ui.Shape1->geometry(), QRect(615, 181, 491, 79));
    EXPECT_EQ(ui.dtpDataOd->date(), QDate(2025, 6, 1));
    EXPECT_EQ(ui.dtpDataDo->date(), QDate(2025, 6, 1));
    // Either the connect button has focus or no widget does, since Qt gives focus only within an
    // active window.
    EXPECT_TRUE(ui.ButtonConnect->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(w.form->data().selectedDeviceId(), 22);
    EXPECT_FALSE(w.form->FlagaJest);
    EXPECT_EQ(w.form->species().lookup(1, 0), QStringLiteral("Wheat"));
}

namespace
{
// Filled by the handler below; it is a global because a Qt message handler is a plain function and
// cannot capture.
QStringList g_missingFiles;
void collectMissingFiles(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Only messages about files that cannot be opened are kept; every other message is dropped
    // rather than passed on.
    if (message.contains(QLatin1String("Cannot open file")))
        g_missingFiles << message;
}
} // namespace

TEST(MainWindowTest, EveryPictureItShowsIsThere)
{
    // Pictures load lazily; drawing every icon reaches them all.
    g_missingFiles.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMissingFiles);
    {
        Window w;
        w.show();
        // Asking each icon for a 16-pixel pixmap and grabbing the window forces every image to
        // load, so a missing file logs its warning now.
        for (const QAction *a : w.form->findChildren<QAction *>())
            a->icon().pixmap(16);
        for (const QAbstractButton *b : w.form->findChildren<QAbstractButton *>())
            b->icon().pixmap(16);
        w.form->grab();
    }
    // The earlier handler is restored only after the Window inside the braces is destroyed, so
    // messages from the teardown are collected too.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_missingFiles.isEmpty()) << g_missingFiles.join("\n").toStdString();
}

TEST(MainWindowTest, DecorativePictureShownOnlyAbove1100Pixels)
{
    Window w;
    w.show();
    // 1100 is the boundary: the picture shows at 1101, not at 1100, and hides again when the
    // window narrows to 900.
    for (const auto &[width, visible] : {std::pair{1100, false}, {1101, true}, {900, false}}) {
        w.form->resize(width, 662);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.form->form().Image1->isVisible(), visible) << width;
    }
}

TEST(MainWindowTest, SettingsSurviveARestartAndDesignValuesComeFirst)
{
    Window w;
    w.show();
    auto &ui = w.form->form();
    ui.dtpDataOd->setDate(QDate(2025, 3, 3));
    ui.dtpDataDo->setDate(QDate(2025, 3, 5));
    ui.Splitter1->setSizes({400, 1000});
    w.form->resize(1300, 700);
    // close() saves the settings. Resetting the form lets the next show() build a new window that
    // reads them back, with the splitter's first size, 400, becoming Panel8's width.
    EXPECT_TRUE(w.form->close());
    w.form.reset();

    w.show();
    auto &again = w.form->form();
    EXPECT_EQ(again.dtpDataOd->date(), QDate(2025, 3, 3));
    EXPECT_EQ(again.dtpDataDo->date(), QDate(2025, 3, 5));
    EXPECT_EQ(again.Panel8->width(), 400);
    EXPECT_EQ(w.form->size(), QSize(1300, 700));
}

TEST(MainWindowTest, SettingsThatCannotBeWrittenAreReportedAndTheWindowCloses)
{
    Window w;
    w.show();
    // A file where the settings folder should be.
    ASSERT_TRUE(QDir(w.config.path()).removeRecursively());
    QFile blocker(w.config.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(w.form->close());
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors.front().contains(w.config.filePath("KorviHVD.cfp")))
        << w.errors.front().toStdString();
    blocker.remove();
}

// Each failing step shows its error, skips the later steps and leaves a
// window whose actions refuse politely.
TEST(MainWindowTest, StartupStopsAtTheFailingStep)
{
    // what names the case, damage spoils the program folder, lastDone is the step expected to be
    // completed, and message is a piece of the expected error text.
    struct Case {
        const char *what;
        std::function<void(test::TestProgramDir &)> damage;
        StartupStep lastDone;
        const char *message;
    };
    const Case cases[] = {
        {"no database", [](auto &d) { d.removeFile("HVQBASE.fb"); }, StartupStep::ProgramPath,
         "does not exist"},
        {"not a database", [](auto &d) { d.writeFile("HVQBASE.fb", "plain text"); },
         StartupStep::ProgramPath, "cannot be opened"},
        {"no species file", [](auto &d) { d.removeFile("GatunkiHVQ.txt"); }, StartupStep::MeterFlag,
         "GatunkiHVQ.txt"},
        {"bad species line", [](auto &d) { d.writeFile("GatunkiHVQ.txt", "1#Wheat#\nx#\n"); },
         StartupStep::MeterFlag, "line 2"},
        {"species file without a species",
         [](auto &d) { d.writeFile("GatunkiHVQ.txt", "0#Zero#\n"); }, StartupStep::MeterFlag,
         "GatunkiHVQ.txt holds no species"},
        {"configuration column missing",
         [](auto &d) { dropColumn(d.file("HVQBASE.fb"), "KONFIGURACJA", "LANG"); },
         StartupStep::Species, "LANG"},
        {"sample column missing",
         [](auto &d) { dropColumn(d.file("HVQBASE.fb"), "OBIEKTY", "REZC"); }, StartupStep::Tables,
         "REZC"},
    };
    for (const Case &c : cases) {
        Window w;
        c.damage(w.dir);
        w.show();
        EXPECT_EQ(w.form->lastCompletedStep(), c.lastDone) << c.what;
        ASSERT_EQ(w.errors.size(), 1) << c.what;
        EXPECT_TRUE(w.errors.front().contains(QLatin1String(c.message)))
            << c.what << ": " << w.errors.front().toStdString();
        EXPECT_FALSE(w.form->IsOpenOffExport) << c.what; // step 9 skipped
        // qWait(0) runs pending events, so any close that start-up queued happens before
        // visibility is checked.
        QTest::qWait(0);
        EXPECT_TRUE(w.form->isVisible()) << c.what;
        EXPECT_TRUE(w.form->close()) << c.what;
    }
}

TEST(MainWindowTest, TimerBlanksHeaderOnlyWhileNoMeterIsFlagged)
{
    Window w;
    w.show();
    auto &ui = w.form->form();
    const auto *timer = w.form->findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // Timer1 fires every 3000 ms; the test calls its handler directly rather than waiting.
    EXPECT_EQ(timer->interval(), 3000);
    ui.LabSN->setText("GS123456");
    w.form->FlagaJest = true;
    // With a meter flagged, the header is left alone; without one, the serial, FV and name labels
    // are each set to a single space.
    w.form->Timer1Timer();
    EXPECT_EQ(ui.LabSN->text(), QStringLiteral("GS123456"));
    w.form->FlagaJest = false;
    w.form->Timer1Timer();
    EXPECT_EQ(ui.LabSN->text(), QStringLiteral(" "));
    EXPECT_EQ(ui.LabFV->text(), QStringLiteral(" "));
    EXPECT_EQ(ui.LabNazwa->text(), QStringLiteral(" "));
}

// A second program on the same database says so, naming the file, and ends;
// it leaves the settings file to the program that is running.
TEST(MainWindowTest, SecondProgramOnTheDatabaseTellsAndEnds)
{
    Window w;
    // The holder keeps the database open, as another running program would, before the window
    // starts.
    const test::DatabaseHolder holder(w.dir.file("HVQBASE.fb"));
    ASSERT_TRUE(holder.isHolding()) << holder.error().toStdString();
    w.show();
    ASSERT_EQ(w.errors.size(), 1) << w.errors.join("\n").toStdString();
    EXPECT_EQ(w.errors.front(),
              QStringLiteral("The database %1 is in use by another HVQ program (hvq or "
                             "hvq-import). Close that program and try again.")
                  .arg(w.dir.file("HVQBASE.fb")));
    EXPECT_EQ(w.form->lastCompletedStep(), StartupStep::ProgramPath);
    // Once pending events run, the window is gone from view and no settings file has been written.
    QTest::qWait(0);
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_FALSE(QFile::exists(w.config.filePath("KorviHVD.cfp")));
}

// A placement off every screen would keep the window out of sight for good:
// the design placement is used, and saved back at the close.
TEST(MainWindowTest, PlacementOffEveryScreenGivesTheDesignPlacement)
{
    Window w;
    QFile settings(w.config.filePath("KorviHVD.cfp"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // NormPos puts the window far off every screen; the start date in the same file must still
    // apply.
    settings.write("[MainUniHVQForm]\nShowCmd=1\nNormPos=-100000,-100000,-98700,-99300\n"
                   "dtpDataOd_Date=2025-03-03\n");
    settings.close();
    w.show();
    // Start-up falls back to the design size on a visible placement, and close() writes that
    // placement back.
    EXPECT_EQ(w.form->size(), QSize(1411, 662));
    EXPECT_TRUE(isVisibleOnScreens(w.form->geometry(), availableScreenAreas()));
    EXPECT_EQ(w.form->form().dtpDataOd->date(), QDate(2025, 3, 3)); // the rest still applies
    EXPECT_TRUE(w.form->close());
    const FormStorage::Values saved = FormStorage(settings.fileName()).read();
    ASSERT_TRUE(saved.normPos);
    EXPECT_TRUE(isVisibleOnScreens(*saved.normPos, availableScreenAreas()));
}

// Results a load outside the program left for the statistics: beyond a few
// thousand, folding them and the engine collecting the notes take seconds,
// which the start-up spends beside the window, its events running, saying
// what it does. The list then reads exact statistics by key.
TEST(MainWindowTest, ManyResultsLeftForTheStatisticsAreCountedBesideTheWindow)
{
    Window w;
    constexpr int kSamples = 30;
    // Results per sample chosen so that 30 samples together pass kManyResultsToFold by about 1000;
    // the assert after the insert checks that the total really passes it.
    constexpr int kResultsEach = (kManyResultsToFold + 1000) / kSamples;
    {
        DataModule raw;
        raw.connect(w.dir.file(QStringLiteral("HVQBASE.fb")));
        // One execute block inserts every sample and its results in a single statement; each
        // sample's results are a minute apart from 08:00 on 1 June 2024 and start unmarked.
        raw.FDConnection1.run(
            QStringLiteral(
                "execute block as declare s int = 0; declare r int; declare id int; begin "
                "while (s < %1) do begin "
                "  id = gen_id(GEN_IDOB, 1); "
                "  insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, NAZWA_LONG, OPIS, "
                "REZI1, REZI2) values (:id, 22, :s + 1, '', 'Wheat', '', 0, 0); "
                "  r = 0; "
                "  while (r < %2) do begin "
                "    insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, DANE5, REZI1, "
                "REZC) values (gen_id(GEN_IDWYN, 1), :id, dateadd(:r minute to timestamp "
                "'2024-06-01 08:00:00'), 10 + mod(:r, 90) / 10.0, 15, :r, 0, 0, ''); "
                "    r = r + 1; "
                "  end "
                "  s = s + 1; "
                "end end")
                .arg(kSamples)
                .arg(kResultsEach));
        ASSERT_GT(resultsToFold(raw.FDConnection1), kManyResultsToFold);
    }
    // create() builds the form without showing it, so the watch can reach its progress window
    // before show() starts the long start-up.
    w.create();
    // What the progress window says while the window's events run.
    QStringList captions;
    QTimer watch;
    // A zero-interval timer fires whenever start-up lets events run, recording each distinct
    // caption while the progress window is visible; any caption at all shows that events kept
    // running.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString caption = w.form->ProgresForm().LabCount()->text();
        if (w.form->ProgresForm().isVisible() && !captions.contains(caption))
            captions << caption;
    });
    watch.start(0);
    w.form->show();
    watch.stop();
    // Exactly one caption is seen, with the total count formatted by the current locale.
    EXPECT_EQ(captions.join(QLatin1Char('|')).toStdString(),
              QStringLiteral("Counting %1 new results into the statistics of their samples...")
                  .arg(QLocale().toString(kSamples * kResultsEach))
                  .toStdString());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
    EXPECT_EQ(w.form->lastCompletedStep(), StartupStep::Office);
    Database &db = w.form->data().FDConnection1;
    // Afterwards nothing is left to fold, no sample's statistics are stale, they match a fresh
    // computation, all 30 samples are listed and the progress window is hidden.
    EXPECT_EQ(resultsToFold(db), 0);
    EXPECT_EQ(test::staleStatistics(db), 0);
    EXPECT_EQ(test::statisticsDifferences(db), QString());
    EXPECT_EQ(w.form->data().FDQObiekty.rowCount(), kSamples);
    EXPECT_FALSE(w.form->ProgresForm().isVisible());
}
