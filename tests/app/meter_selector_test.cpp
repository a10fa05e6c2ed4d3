// The window with two meters in its database: the selector above the
// sample grid, what follows it (grids, report, chart), the meter just
// downloaded, and the choice kept in the settings file.
#include "WindowFixture.h"
#include "link/SimulatedLine.h"
#include "output/ChartData.h"
#include "output/MeasurementReport.h"
#include "output/ReportExports.h"
#include "output/TfrxPreviewForm.h"
#include "platform/Clock.h"
#include "store/DataModule.h"
#include "store/HistoryImport.h"
#include "store/MeterDevices.h"
#include "support/SyntheticHistory.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hvq;
using test::Measurement;

namespace
{

QDateTime at(int day)
{
    return QDateTime(QDate(2024, 5, day), QTime(8, 0), Qt::UTC);
}

// The first meter: samples 5 of species 3 and 1 of species 7; the second
// one the same two and a third, with a result of sample 5 at the same time.
const QList<Measurement> kFirst = {{3, 5, at(1), 14.1}, {3, 5, at(2), 14.2}, {7, 1, at(3), 16.0}};
const QList<Measurement> kSecond = {
    {3, 5, at(1), 18.9}, {3, 5, at(4), 18.4}, {7, 1, at(5), 17.0}, {9, 2, at(6), 12.0}};

// Stores the first meter's history as its download would, then marks all.
void downloadFirstMeter(const QString &databaseFile, const QString &programPath)
{
    DataModule data;
    data.connect(databaseFile);
    data.openTables();
    SpeciesTable species;
    species.load(programPath);
    ManualClock clock;
    HistoryStore store(
        data, species, [] { return 0; }, clock);
    ASSERT_EQ(store.useMeter({"GS111111", "1.03"}), 22);
    ASSERT_TRUE(store.store(test::historyReply(kFirst)).databaseError.isEmpty());
}

void markEverything(DataModule &data)
{
    data.FDConnection1.run("update OBIEKTY set REZI2 = 1");
    data.FDConnection1.run("update WYNIKI set REZI1 = 1");
}

QStringList reportedMoistures(TMainUniHVQForm &form)
{
    DataModule &data = form.data();
    form.measurementReport().LoadLanguageReport();
    QStringList values;
    for (int s = 0; s < data.FDQfrxObiekty.rowCount(); ++s) {
        data.FDQfrxObiekty.setCurrentRow(s);
        form.measurementReport().frxDBObiektyNext();
        for (int r = 0; r < data.FDQfrxWyniki.rowCount(); ++r)
            values << QString::number(
                data.FDQfrxWyniki.valueAt(r, data.FDQfrxWyniki.fieldIndex("DANE1")).toDouble(), 'f',
                1);
    }
    values.sort();
    return values;
}

// Screenshots for a person to look at, when asked for.
QString shotsFolder()
{
    const QString folder = qEnvironmentVariable("HVQ_SHOTS_DIR");
    return !folder.isEmpty() && QDir().mkpath(folder) ? folder + QLatin1Char('/') : QString();
}

void saveShot(QWidget &window, const char *name)
{
    if (const QString folder = shotsFolder(); !folder.isEmpty())
        window.grab().save(folder + QLatin1String(name));
}

// The report of the selected meter: its preview as a picture and its PDF.
void saveReportShots(TMainUniHVQForm &form, const char *name)
{
    const QString folder = shotsFolder();
    if (folder.isEmpty())
        return;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<TfrxPreviewForm *>(w);
                preview && preview->isVisible()) {
                QCoreApplication::processEvents();
                preview->grab().save(folder + QLatin1String(name) + QStringLiteral("-preview.png"));
                preview->accept();
            }
    });
    form.btnRaportClick();
    form.exports().exportPdf(folder + QLatin1String(name) + QStringLiteral(".pdf"));
}

} // namespace

TEST(MeterSelector, ListsTheMetersFollowsTheChoiceAndShowsTheMeterJustDownloaded)
{
    test::SimulatedLine line(
        test::meterDescription({"PP222222"}, "PPSGS222222 2.01\r", test::historyReply(kSecond)));
    test::Window w;
    downloadFirstMeter(w.dir.file("HVQBASE.fb"), w.dir.path());
    w.clock = &line.clock;
    w.show();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    auto info = std::make_unique<test::DialogAnswerer>(w.form->InfoForm(), 1);
    auto &ui = w.form->form();
    QComboBox &combo = *w.form->meterSelector().combo();
    QLabel *label = w.form->findChild<QLabel *>("LabMeter");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Meter");
    // One meter: it is shown, and the grid holds its samples.
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), "GS111111");
    EXPECT_EQ(ui.jvdbGrHobjects->model()->rowCount(), 2);

    // The second meter's download: its row is listed and shown.
    ASSERT_TRUE(test::runDownload(*w.form));
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    EXPECT_EQ(ui.LabSN->text(), "GS222222");
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "GS222222");
    EXPECT_EQ(ui.jvdbGrHobjects->model()->rowCount(), 3);
    DataModule &data = w.form->data();
    markEverything(data);
    w.form->RefreshObiekty(QString());
    EXPECT_EQ(reportedMoistures(*w.form), (QStringList{"12.0", "17.0", "18.4", "18.9"}));
    saveShot(*w.form, "second-meter.png");

    // Chosen by the user: the first meter's samples, report and chart.
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.currentText(), "GS111111");
    EXPECT_EQ(data.selectedDeviceId(), 22);
    EXPECT_EQ(ui.jvdbGrHobjects->model()->rowCount(), 2);
    EXPECT_EQ(reportedMoistures(*w.form), (QStringList{"14.1", "14.2", "16.0"}));
    ASSERT_TRUE(data.FDQObiekty.locate("IDO_INDEV", 3));
    QStringList chart;
    for (const ChartPoint &p : currentSampleChart(data).points)
        chart << QString::number(p.moisture, 'f', 1);
    EXPECT_EQ(chart, (QStringList{"14.1", "14.2"}));
    saveShot(*w.form, "first-meter.png");
    saveReportShots(*w.form, "first-meter-report");

    // A name of the user's shows beside the serial.
    nameMeterDevice(data.FDConnection1, 22, "north field");
    w.form->RefreshObiekty(QString());
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.currentText(), "GS111111 (north field)");

    // The choice outlives the window.
    info.reset(); // it watches the window's dialog
    w.restart();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    EXPECT_EQ(QSettings(w.config.filePath("KorviHVD.cfp"), QSettings::IniFormat)
                  .value("MainUniHVQForm/Meter")
                  .toString(),
              "GS111111");
    EXPECT_EQ(w.form->meterSelector().combo()->currentText(), "GS111111 (north field)");
    EXPECT_EQ(w.form->data().selectedDeviceId(), 22);
    EXPECT_EQ(w.form->form().jvdbGrHobjects->model()->rowCount(), 2);
}

TEST(MeterSelector, NamesARowWithoutSerialInTheChosenLanguage)
{
    test::Window w;
    w.show();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    QComboBox &meters = *w.form->meterSelector().combo();
    auto &languages = w.form->LangFlagsCombo1();
    const auto choose = [&languages](int position) {
        languages.setCurrentIndex(position); // as the user's pick in the list
        Q_EMIT languages.activated(position);
    };
    ASSERT_EQ(meters.count(), 1);
    EXPECT_EQ(meters.currentText(), "Device 22");
    choose(2); // Deutsch
    EXPECT_EQ(meters.currentText(), QString::fromUtf8("Gerät 22"));
    choose(5); // Русский
    EXPECT_EQ(meters.currentText(), QString::fromUtf8("Устройство 22"));
    EXPECT_EQ(w.form->data().selectedDeviceId(), 22);
}
