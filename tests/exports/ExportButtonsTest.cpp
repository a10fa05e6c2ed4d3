/*
 * Drives the main window's export commands end to end. Each test calls a button or action handler,
 * and the fixture's runSaveDialog hook answers the save dialog in place of a user. A
 * DialogAnswerer closes the information window and collects its texts. Outcomes are judged from
 * the files in a temporary folder, the collected messages and the window's error list. The hook
 * records what each dialog showed before it answers, so a test can check what a dialog kept from
 * the previous call.
 */
#include "ExportFixture.h"
#include "GridsFixture.h"
#include "WindowFixture.h"
#include "output/MeasurementReport.h"
#include "store/DataModule.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::test;

namespace
{

// The main window after start-up, with the save dialogs answered by the
// test and the information window's texts collected.
struct ExportButtons : public ::testing::Test {
    Window w;
    QTemporaryDir out;
    QStringList messages;
    // Its callback appends the information window's label text to messages. It is built after
    // create, because InfoForm belongs to the window's form.
    std::unique_ptr<DialogAnswerer> info;
    // What the next save dialog answers: a name and a type, or cancel.
    QString answerName;
    int answerType = 0;
    bool cancel = false;
    bool allResults = false;      // the results table's box for every result
    bool allMeters = false;       // and its box for every meter
    QList<bool> offeredAllMeters; // whether the dialog showed that box
    QStringList dialogSawFiles;
    QStringList dialogSawFilters;

    void SetUp() override
    {
        MainWindowOptions o = w.options();
        // Records the file and filter each dialog starts with, even for a cancelled dialog, so
        // entry i describes the i-th dialog opened. answerType is an index into that dialog's own
        // filter list, so the same number means different types for different commands.
        o.runSaveDialog = [this](QFileDialog &dialog) {
            dialogSawFiles << dialog.selectedFiles().value(0);
            dialogSawFilters << dialog.selectedNameFilter();
            if (cancel)
                return int(QDialog::Rejected);
            dialog.selectNameFilter(dialog.nameFilters().value(answerType));
            // The boxes are looked up by object name, so a dialog without them skips both steps.
            if (auto *box = dialog.findChild<QCheckBox *>(ResultsTableDialog::kAllResultsBox))
                box->setChecked(allResults);
            if (auto *box = dialog.findChild<QCheckBox *>(ResultsTableDialog::kAllMetersBox)) {
                // isVisibleTo tells whether the box shows as part of the dialog, whether or not
                // the dialog itself is on screen.
                offeredAllMeters << box->isVisibleTo(&dialog);
                box->setChecked(allMeters);
                // A picture for a person to look at, when asked for.
                if (const QString shots = qEnvironmentVariable("HVQ_SHOTS_DIR");
                    box->isVisibleTo(&dialog) && !shots.isEmpty() && QDir().mkpath(shots))
                    dialog.grab().save(shots + "/results-table-dialog.png");
            }
            dialog.selectFile(answerName);
            return int(QDialog::Accepted);
        };
        // create takes the options, so the hook has to be set before the window is built.
        w.create(std::move(o));
        w.show();
        info = std::make_unique<DialogAnswerer>(
            w.form->InfoForm(), 1, [this] { messages << w.form->InfoForm().Label2()->text(); });
    }

    // Adds a sample with one result and marks both: REZI2 = 1 on its OBIEKTY row and REZI1 = 1 on
    // its WYNIKI rows. Without these marks the exports report that there are no objects.
    void markedSample(int number, const QString &species)
    {
        DataModule &data = w.form->data();
        const int id =
            data.FDSP_AddObiekt.execute({22, 1, QString(), species, QString(), number}).toInt();
        data.FDConnection1.run(QStringLiteral("update OBIEKTY set REZI2 = 1 where IDOB = ?"), {id});
        data.FDSP_AddWynik.execute(
            {id, at(2024, 5, 1, 8, 5), 14.0, 20.5, 0, 0.0, 0, QString(), QVariant(), QVariant()});
        data.FDConnection1.run(QStringLiteral("update WYNIKI set REZI1 = 1 where IDOB = ?"), {id});
    }
};

} // namespace

TEST_F(ExportButtons, CancelLeavesEverythingUntouched)
{
    markedSample(1, "Wheat");
    cancel = true;
    // Both buttons open a save dialog, so two filters are recorded. A cancelled dialog leaves no
    // prepared report, no open FDQfrxObiekty, no file and no message.
    w.form->btnExportPDFClick();
    w.form->btnExportXLSClick();
    EXPECT_EQ(dialogSawFilters.size(), 2);
    EXPECT_TRUE(w.form->measurementReport().frxReport1.preparedReport().isEmpty());
    EXPECT_FALSE(w.form->data().FDQfrxObiekty.isOpen());
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(ExportButtons, TheChosenTypeAddsItsExtensionAndTheDialogRemembersNameAndType)
{
    markedSample(1, "Wheat");
    // The export dialog starts with its first type, the spreadsheet.
    answerName = out.filePath("data");
    // Index 2 of the export dialog is the text file, so the name data becomes data.txt. The second
    // dialog then starts at data.txt with the text filter.
    answerType = 2;
    w.form->btnExportXLSClick();
    ASSERT_TRUE(QFile::exists(out.filePath("data.txt"))) << w.errors.join("\n").toStdString();
    EXPECT_TRUE(dialogSawFilters.value(0).startsWith("Microsoft Excel"));
    w.form->btnExportXLSClick();
    EXPECT_EQ(dialogSawFiles.value(1), out.filePath("data.txt"));
    EXPECT_TRUE(dialogSawFilters.value(1).startsWith("Text file"));

    answerName = out.filePath("report");
    answerType = 0;
    // The PDF button's dialog has its own filter list, in which index 0 is PDF, so report becomes
    // report.pdf.
    w.form->btnExportPDFClick();
    EXPECT_TRUE(QFile::exists(out.filePath("report.pdf")));
    EXPECT_EQ(dialogSawFilters.value(2), "Acrobat Reader (*.pdf)");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
}

TEST_F(ExportButtons, MessagesForNoMarkedSampleAndMissingSpreadsheetPrograms)
{
    answerName = out.filePath("x.xls");
    answerType = 0;
    w.form->IsExcelExport = false;
    w.form->IsOpenOffExport = false;
    // Expected order: the no-objects message first, then the Excel one for type 0, then the Calc
    // one for type 1, and none of the three calls writes a file.
    w.form->btnExportXLSClick(); // no marked sample: that message, whatever the type
    markedSample(1, "Wheat");
    w.form->btnExportXLSClick();
    answerType = 1;
    w.form->btnExportXLSClick();
    EXPECT_EQ(messages, (QStringList{"No objects to report", "Microsoft Office Excel not installed",
                                     "Open Office Calc  not installed"}));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(ExportButtons, AnUnwritableFileIsReportedWithItsNameAndTheOldFileStays)
{
    markedSample(1, "Wheat");
    answerName = out.filePath("missing folder/data.txt");
    answerType = 2;
    w.form->btnExportXLSClick();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains(QDir::toNativeSeparators(answerName)))
        << w.errors[0].toStdString();
    EXPECT_TRUE(w.errors[0].contains("does not exist"));

    // A folder of the chosen name stays as it was.
    QDir(out.path()).mkdir("report.pdf");
    // A folder already holds the chosen name, so the PDF export adds a second error and the folder
    // is left in place.
    answerName = out.filePath("report.pdf");
    answerType = 0;
    w.form->btnExportPDFClick();
    EXPECT_EQ(w.errors.size(), 2);
    EXPECT_TRUE(QFileInfo(answerName).isDir());
}

// The spreadsheet program's conversion runs beside the window: the window
// answers meanwhile (the Cancel below is clicked by a timer on the window's
// thread), and a cancelled conversion ends the program with its children
// and leaves the chosen file as it was, without a message.
TEST_F(ExportButtons, TheXlsConversionRunsBesideTheWindowAndCancelKeepsTheOldFile)
{
    markedSample(1, "Wheat");
    const QString office = out.filePath("office");
    QDir().mkpath(office);
    writeHangingOffice(office, false);
    const QByteArray oldPath = qgetenv("PATH");
    // The fake soffice goes first on PATH, so the conversion finds it before any installed one.
    // PATH is restored once the click returns.
    qputenv("PATH", QFile::encodeName(office) + ":" + oldPath);
    answerName = out.filePath("data.xls");
    answerType = 0;
    // A file with known content shows whether a cancelled conversion replaced it.
    writeFile(answerName, "old");
    w.form->IsExcelExport = true;

    TProgresForm &progress = w.form->ProgresForm();
    bool busyAndModal = false;
    QTimer cancelWhenRunning;
    cancelWhenRunning.setInterval(10);
    // Fires every 10 ms until the fake program has written its pids and Cancel is enabled. It then
    // records whether the bar is in the busy state (maximum 0) and the progress window is the
    // active modal widget, and it clicks Cancel. It stops itself before clicking so that Cancel is
    // clicked once.
    QObject::connect(&cancelWhenRunning, &QTimer::timeout, [&] {
        if (QFile(office + "/pids").size() == 0 || !progress.btnCancel()->isEnabled())
            return;
        cancelWhenRunning.stop();
        busyAndModal = progress.ProgressBar1()->maximum() == 0 &&
                       QApplication::activeModalWidget() == &progress;
        progress.btnCancel()->click();
    });
    cancelWhenRunning.start();
    w.form->btnExportXLSClick();
    qputenv("PATH", oldPath);

    EXPECT_TRUE(busyAndModal);
    EXPECT_EQ(readAll(answerName), QByteArray("old"));
    // The shell and its sleep child must both be gone or zombies.
    EXPECT_TRUE(allEnded(waitForHangingOffice(office, 1000)));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
    EXPECT_FALSE(progress.isVisible());

    // Not cancelled, the real spreadsheet program's workbook takes the
    // old file's place.
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // An uncancelled run with the real program replaces the old file, and afterwards the bar's
    // maximum is back at 100.
    w.form->btnExportXLSClick();
    EXPECT_TRUE(readAll(answerName).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
    EXPECT_EQ(progress.ProgressBar1()->maximum(), 100);
}

TEST_F(ExportButtons, ResultsTableActionWritesTheChosenTypeMarkedOrAllResults)
{
    Ui::MainUniHVQForm &ui = w.form->form();
    // The toolbar button and the grid's context menu both use actExportTable.
    EXPECT_EQ(ui.btnExportTable->defaultAction(), ui.actExportTable);
    EXPECT_TRUE(ui.jvdbGrHobjects->actions().contains(ui.actExportTable));
    EXPECT_EQ(ui.actExportTable->text(), QString::fromUtf8("Export results table…"));

    answerName = out.filePath("nothing.csv");
    w.form->actExportTableExecute(); // nothing marked yet
    EXPECT_EQ(messages, QStringList{"No objects to report"});
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    markedSample(1, "Wheat");
    markedSample(2, "Rye");
    w.form->data().FDConnection1.run(
        QStringLiteral("update OBIEKTY set REZI2 = 0 where REZI1 = 2"));
    answerName = out.filePath("table"); // the type adds its extension
    answerType = 0;
    w.form->actExportTableExecute();
    const QByteArray csv = readAll(out.filePath("table.csv"));
    // With marked results only, the file has two line ends; with allResults, all.csv has one line
    // end more.
    EXPECT_EQ(csv.count("\r\n"), 2) << csv.toStdString();
    EXPECT_TRUE(csv.contains(",Wheat,")) << csv.toStdString();

    answerType = 1;
    allResults = true;
    w.form->actExportTableExecute();
    EXPECT_TRUE(readAll(out.filePath("table.xlsx")).startsWith("PK"));
    // This third dialog belongs to the xlsx export and still started with the CSV filter and
    // table.csv from the export before.
    EXPECT_TRUE(dialogSawFilters.value(2).startsWith("CSV")); // remembered
    EXPECT_EQ(dialogSawFiles.value(2), out.filePath("table.csv"));

    answerType = 0;
    answerName = out.filePath("all.csv");
    w.form->actExportTableExecute();
    EXPECT_EQ(readAll(out.filePath("all.csv")).count("\r\n"), 3);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();

    // A file that cannot be written is named with the reason.
    answerName = out.filePath("missing folder/t.csv");
    w.form->actExportTableExecute();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains(QDir::toNativeSeparators(answerName)))
        << w.errors[0].toStdString();
}

// With one meter the dialog offers no choice of meters; with two, the
// selected meter's results or every meter's, with the serials.
TEST_F(ExportButtons, ResultsTableActionTakesTheSelectedMeterOrAll)
{
    markedSample(1, "Wheat");
    answerName = out.filePath("one.csv");
    // With a single meter the box is hidden, so allMeters is ignored and the file holds the header
    // and one row.
    allMeters = true; // not offered: the selected meter's
    w.form->actExportTableExecute();
    EXPECT_EQ(readAll(answerName).count("\r\n"), 2);

    DataModule &data = w.form->data();
    // Gives meter 22 a serial and adds meter 23 with a marked sample and result, so there are two
    // meters to choose from; selectMeter makes 23 the selected one.
    data.FDConnection1.run("update KRVDEVICES set SERIAL_NUMBER = 'GS111111' where IDDEV = 22");
    data.FDConnection1.run("insert into KRVDEVICES (IDDEV, DEV_TYPE, NUMER_SER, SERIAL_NUMBER) "
                           "values (23, 'HVQ', 0, 'GS222222')");
    const int other = data.FDSP_AddObiekt.execute({23, 1, QString(), "Rye", QString(), 1}).toInt();
    data.FDConnection1.run("update OBIEKTY set REZI2 = 1 where IDOB = ?", {other});
    data.FDSP_AddWynik.execute(
        {other, at(2024, 5, 1, 8, 5), 17.0, 20.5, 0, 0.0, 1, QString(), QVariant(), QVariant()});
    ASSERT_TRUE(w.form->selectMeter(23));

    struct Case {
        bool all;
        QStringList meters; // of the rows written
    };
    for (const Case &c : {Case{false, {"GS222222"}}, Case{true, {"GS111111", "GS222222"}}}) {
        allMeters = c.all;
        answerName = out.filePath(c.all ? "all.csv" : "selected.csv");
        w.form->actExportTableExecute();
        QStringList meters;
        // Skips the header and takes each row's text up to the first comma, the meter serial,
        // compared in order with the expected list.
        for (const QByteArray &line : readAll(answerName).split('\n').mid(1))
            if (!line.isEmpty())
                meters << QString::fromUtf8(line.left(line.indexOf(',')));
        EXPECT_EQ(meters, c.meters);
    }
    // The box was hidden for the single-meter export and shown for both two-meter exports.
    EXPECT_EQ(offeredAllMeters, (QList<bool>{false, true, true}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
}
