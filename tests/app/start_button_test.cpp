/*
 * Drives the window's START button against a simulated meter line. record() encodes one history
 * record, and MeterWindow shows the window on the line's clock. MeterWindow also answers every
 * info dialog with 1 and keeps its text, so messages lists what the user would read. The tests
 * cover a first import and a repeated one, Polish texts, a missing meter and a malformed reply,
 * skipped records, a second START during a download, closing mid-download, and actions refused
 * after a failed start.
 */
#include "WindowFixture.h"
#include "link/SimulatedLine.h"
#include "meter/HistoryRecord.h"
#include "store/DataModule.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;

namespace
{

// Moisture grows with the day, so day 1 gives 14.3 and day 3 gives 14.5. The encoder's result is
// dereferenced, so these inputs must encode.
QByteArray record(int species, int sample, int day)
{
    HistoryRecord r;
    r.speciesCode = species;
    r.sampleNumber = sample;
    r.date = QDate(2024, 9, day);
    r.time = QTime(8, 30, 0);
    r.moisture = 14.2 + day / 10.0;
    r.temperature = -1.5;
    return *encodeHistoryRecord(r);
}

// The window on a simulated meter whose clock it shares.
struct MeterWindow {
    // It is declared before w, so it is built first and destroyed after the window that points at
    // its clock.
    test::SimulatedLine line;
    Window w;
    QStringList messages;
    std::unique_ptr<test::DialogAnswerer> info;

    // The default serial list holds one meter, and the reply gives that meter's name, serial and
    // version.
    explicit MeterWindow(const QByteArray &history, QList<QByteArray> serials = {"PP000123"})
        : line(test::meterDescription(serials, "PPSGS123456 1.03\r", history))
    {
        w.clock = &line.clock;
        w.show();
        // It is created after show(), and from then on each info dialog is answered with 1 after
        // its Label2 text is appended to messages.
        info = std::make_unique<test::DialogAnswerer>(
            w.form->InfoForm(), 1, [this] { messages << w.form->InfoForm().Label2()->text(); });
    }
    TProgresForm &progress() { return w.form->ProgresForm(); }
};

} // namespace

TEST(StartButton, ImportsTheHistoryShowsTheMeterAndTheCount)
{
    // Three records in two samples: 3/5 twice and 1/2 once. The trailing "*" ends a valid reply.
    MeterWindow m(record(3, 5, 1) + record(3, 5, 2) + record(1, 2, 3) + "*");
    auto &ui = m.w.form->form();
    ASSERT_TRUE(test::runDownload(*m.w.form));
    EXPECT_TRUE(m.w.errors.isEmpty()) << m.w.errors.join('\n').toStdString();
    EXPECT_EQ(m.messages, QStringList{"3 records read.\n3 new results."});
    EXPECT_TRUE(m.w.form->FlagaJest);
    EXPECT_EQ(ui.LabNazwa->text(), QStringLiteral("Moisture Meter CROP WARDEN"));
    EXPECT_EQ(ui.LabSN->text(), QStringLiteral("GS123456"));
    EXPECT_EQ(ui.LabFV->text(), QStringLiteral("1.03"));
    EXPECT_FALSE(m.progress().isVisible());
    EXPECT_EQ(m.progress().ProgressBar1()->value(), 100);
    EXPECT_TRUE(m.progress().LabImport()->isVisibleTo(&m.progress()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const DataModule &data = m.w.form->data();
    ASSERT_EQ(data.FDQObiekty.rowCount(), 2);
    EXPECT_EQ(ui.jvdbGrHobjects->model()->rowCount(), 2);
    QStringList species;
    for (int row = 0; row < 2; ++row)
        species
            << data.FDQObiekty.valueAt(row, data.FDQObiekty.fieldIndex("NAZWA_LONG")).toString();
    species.sort();
    EXPECT_EQ(species, (QStringList{"Rye", "Wheat"}));

    // Again: nothing is added.
    ASSERT_TRUE(test::runDownload(*m.w.form));
    // The same records a second time add no results and the table still holds 3 rows, so
    // duplicates are recognised.
    ASSERT_EQ(m.messages.size(), 2);
    EXPECT_EQ(m.messages[1], QStringLiteral("3 records read.\n0 new results."));
    EXPECT_EQ(m.w.form->data().FDConnection1.run("select count(*) from WYNIKI").rows[0][0].toInt(),
              3);
}

TEST(StartButton, PolishMessageWordOrderAndSpeciesNames)
{
    MeterWindow m(record(3, 5, 1) + "*");
    auto &combo = m.w.form->LangFlagsCombo1();
    // Position 1 is the Polish entry, picked the way the user's choice arrives.
    combo.setCurrentIndex(1);
    Q_EMIT combo.activated(1);
    ASSERT_TRUE(test::runDownload(*m.w.form));
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("Odczytano 1 rekordów.\nNowe wyniki: 1.")});
    EXPECT_EQ(m.w.form->data().FDQObiekty.value("NAZWA_LONG").toString(), QStringLiteral("Żyto"));
}

TEST(StartButton, NoMeterAndBadReplyShowTheirStatusAndStoreNothing)
{
    {
        // With only this serial on the line the search finds no meter: no dialog, the no-device
        // label, and an untouched header.
        MeterWindow m(record(1, 1, 1) + "*", {"FT1X2Y3Z"});
        m.w.form->form().LabSN->setText("GS000001"); // from an earlier START
        ASSERT_TRUE(test::runDownload(*m.w.form));
        EXPECT_TRUE(m.messages.isEmpty());
        EXPECT_FALSE(m.w.form->FlagaJest);
        EXPECT_FALSE(m.progress().isVisible());
        EXPECT_TRUE(m.progress().LabNodevice()->isVisibleTo(&m.progress()));
        EXPECT_FALSE(m.progress().LabSearch()->isVisibleTo(&m.progress()));
        EXPECT_EQ(m.w.form->form().LabSN->text(), QStringLiteral("GS000001")) << "header untouched";
    }
    {
        // Without the closing marker the whole reply is refused, the error label shows, the cursor
        // is restored and no sample is stored.
        MeterWindow m(record(1, 1, 1) + "1234567"); // no "*" at the end
        ASSERT_TRUE(test::runDownload(*m.w.form));
        EXPECT_TRUE(m.messages.isEmpty());
        EXPECT_FALSE(m.w.form->FlagaJest);
        EXPECT_TRUE(m.progress().LabError()->isVisibleTo(&m.progress()));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(m.w.form->data().FDQObiekty.rowCount(), 0);
    }
}

TEST(StartButton, SkippedRecordsAreReportedOnASecondLine)
{
    QByteArray bad = record(1, 1, 2);
    bad[3] = static_cast<char>(bad[3] & 0x1F); // month 0
    bad[4] = static_cast<char>(bad[4] & 0xFE);
    // The broken record sits in the middle. The message counts it on a third line and names the
    // first refusal by its 1-based position.
    MeterWindow m(record(1, 1, 1) + bad + record(1, 1, 3) + "*");
    ASSERT_TRUE(test::runDownload(*m.w.form));
    EXPECT_EQ(m.messages, QStringList{"3 records read.\n2 new results.\n1 records skipped.\n"
                                      "First refusal: record 2: its date or time does not exist"});
}

TEST(StartButton, SecondStartWhileImportingIsIgnored)
{
    MeterWindow m(record(1, 1, 1) + "*");
    // The worker is held at the search, so the second click lands while the first download is
    // still busy.
    test::WorkerPause pause(*m.w.form, test::WorkerPause::At::Searching);
    m.w.form->ButtonConnectClick();
    ASSERT_TRUE(pause.waitUntilReached());
    m.w.form->ButtonConnectClick(); // while the first one runs
    EXPECT_FALSE(m.w.form->form().ButtonConnect->isEnabled());
    m.w.form->download().cancel();
    // Cancelling gives exactly one message. A later download then runs as usual, so the cancel
    // leaves the window usable.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.w.form->download().isBusy(); }, 60000));
    EXPECT_EQ(m.messages.size(), 1); // the one download's cancel
    EXPECT_TRUE(m.w.errors.isEmpty());
    ASSERT_TRUE(test::runDownload(*m.w.form));
    EXPECT_EQ(m.messages.size(), 2);
    EXPECT_EQ(m.messages.last(), QStringLiteral("1 records read.\n1 new results."));
}

TEST(StartButton, ClosingDuringAnImportStopsItAndClosesWhenItEnds)
{
    // Without a meter the search waits to list again; with one, the
    // download runs. A close then cancels it, waits for the worker, and only
    // then frees the link; nothing of the cut-short download is stored.
    for (const QList<QByteArray> &serials : {QList<QByteArray>{}, QList<QByteArray>{"PP000123"}}) {
        MeterWindow m(record(1, 1, 1) + "*", serials);
        test::WorkerPause pause(*m.w.form, test::WorkerPause::At::Searching);
        m.w.form->ButtonConnectClick();
        ASSERT_TRUE(pause.waitUntilReached());
        // Closing succeeds even mid-download, and afterwards the meter link is gone.
        EXPECT_TRUE(m.w.form->close());
        EXPECT_FALSE(m.w.form->isVisible()) << serials.size();
        EXPECT_EQ(m.w.form->meter(), nullptr) << "the link is freed once the worker ended";
        QCoreApplication::processEvents();
        EXPECT_FALSE(m.w.form->download().isBusy());
        EXPECT_TRUE(m.messages.isEmpty());
        EXPECT_TRUE(m.w.errors.isEmpty());
        // No result of the cut-short download reaches the database.
        EXPECT_EQ(
            m.w.form->data().FDConnection1.run("select count(*) from WYNIKI").rows[0][0].toInt(),
            0);
    }
}

TEST(StartButton, ActionsAreRefusedAfterAFailedStart)
{
    Window w;
    // Without the database file the start fails with exactly one error.
    w.dir.removeFile("HVQBASE.fb");
    w.show();
    ASSERT_EQ(w.errors.size(), 1);
    auto &ui = w.form->form();
    // The header shows the design language's banner, not whichever was laid last.
    const QObjectList stacking = ui.imgEN->parent()->children();
    for (const QLabel *other : {ui.imgPL, ui.imgDE, ui.imgFR, ui.imgES, ui.imgRU, ui.imgIT})
        EXPECT_GT(stacking.indexOf(ui.imgEN), stacking.indexOf(other))
            << other->objectName().toStdString();
    ui.ButtonConnect->click();
    ui.actDelObject->trigger();
    ui.btnSelectDate->click();
    // Each of the three actions adds its own error, and the first of them says the start was
    // incomplete.
    ASSERT_EQ(w.errors.size(), 4);
    EXPECT_TRUE(w.errors[1].contains("did not start completely"));
    EXPECT_FALSE(w.form->ProgresForm().isVisible());
    EXPECT_TRUE(w.form->close());
}
