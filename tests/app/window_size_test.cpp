// Runs on a screen of 1280 by 720 pixels, smaller than some the settings
// file may come from: a laptop's, or a full-HD one at scale factor 1.5.
#include "WindowFixture.h"
#include "app/FormStorage.h"
#include "ui/grids/GridColumns.h"
#include "ui/grids/ScreenPlacement.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;

namespace
{

void choose(LangFlagsCombo &combo, int position)
{
    combo.setCurrentIndex(position);
    Q_EMIT combo.activated(position);
    // New texts change the buttons' sizes; the layouts above them catch up
    // one level per round of events.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

void writeSettings(const QString &file, const QByteArray &text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text), text.size());
}

} // namespace

TEST(WindowSize, RunsOnTheSmallScreen)
{
    Window w; // the fixture's application is up
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 720));
}

// At the smallest size the window takes, in every language: every control
// of the header shows whole inside the window and none covers another, the
// grids and their buttons show, and the window fits the small screen.
TEST(WindowSize, AtTheMinimumSizeNothingOverlapsAndEveryButtonShows)
{
    Window w;
    w.show();
    auto &ui = w.form->form();
    w.form->resize(1, 1);
    QCoreApplication::processEvents();
    const QSize minimum = w.form->size();
    EXPECT_EQ(minimum, w.form->minimumSize());
    EXPECT_LE(minimum.width(), 1280);
    EXPECT_LE(minimum.height(), 720);
    EXPECT_LT(minimum.width(), 1411);

    auto &combo = w.form->LangFlagsCombo1();
    const QList<QWidget *> header{ui.Label1,    ui.LabNazwa,     ui.Label3,    ui.LabSN,
                                  ui.Label4,    ui.LabFV,        ui.btnRaport, ui.btnExportPDF,
                                  ui.JvBitBtn1, ui.btnExportXLS, ui.Shape1,    ui.ButtonConnect,
                                  ui.BitBtn1,   &combo};
    const QList<QWidget *> inFrame{ui.btnSelectDate, ui.Label5, ui.Label6, ui.dtpDataOd,
                                   ui.dtpDataDo};
    const QList<QWidget *> reachable{
        ui.ButtonConnect, ui.btnRaport,    ui.btnExportPDF, ui.JvBitBtn1,      ui.btnExportXLS,
        ui.btnSelectDate, ui.dtpDataOd,    ui.dtpDataDo,    ui.BitBtn1,        &combo,
        ui.btnSamplename, ui.btnDelObject, ui.btnDelRekord, ui.btnExportTable, ui.jvdbGrHobjects,
        ui.jvdbGrHresults};
    ui.LabNazwa->setText(QStringLiteral("HVQ-2000 moisture meter"));
    ui.LabSN->setText(QStringLiteral("GS123456"));
    ui.LabFV->setText(QStringLiteral("1.03"));
    const QString shots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR");
    for (int position = 0; position < combo.count(); ++position) {
        choose(combo, position);
        const std::string language = combo.isoCode(position).toStdString();
        if (!shots.isEmpty())
            w.form->grab().save(shots + "/window_minimum_" + combo.isoCode(position) + ".png");
        const QRect window = w.form->rect();
        for (QWidget *widget : reachable) {
            EXPECT_TRUE(widget->isVisible()) << language << widget->objectName().toStdString();
            EXPECT_TRUE(window.contains(inWindow(widget)))
                << language << " " << widget->objectName().toStdString();
        }
        for (int a = 0; a < header.size(); ++a)
            for (int b = a + 1; b < header.size(); ++b)
                EXPECT_FALSE(inWindow(header[a]).intersects(inWindow(header[b])))
                    << language << " " << header[a]->objectName().toStdString() << " and "
                    << header[b]->objectName().toStdString();
        for (QWidget *widget : inFrame)
            EXPECT_TRUE(ui.Shape1->geometry().contains(widget->geometry()))
                << language << " " << widget->objectName().toStdString();
        for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
                 ui.btnSamplename, ui.btnDelObject, ui.btnDelRekord, ui.btnExportTable})
            EXPECT_GE(button->width(), button->sizeHint().width())
                << language << " " << button->objectName().toStdString();
        // A few rows of each grid under their titles.
        for (const DbGrid *grid : {ui.jvdbGrHobjects, ui.jvdbGrHresults})
            EXPECT_GE(grid->viewport()->height(), 3 * DbGrid::kRowHeight) << language;
    }
}

// At the design size the sample grid shows the sample's own columns,
// species included, without scrolling sideways; the statistics after them
// keep their widths.
TEST(WindowSize, AtTheDesignSizeEverySampleColumnShows)
{
    Window w;
    w.show();
    w.form->resize(1411, 662); // larger than this screen holds
    QCoreApplication::processEvents();
    const DbGrid &grid = *w.form->form().jvdbGrHobjects;
    ASSERT_GT(grid.columnCount(), kSampleOwnColumns);
    const QHeaderView &titles = *grid.horizontalHeader();
    const int species = kSampleOwnColumns - 1;
    EXPECT_EQ(grid.fieldName(species), "NAZWA_LONG");
    const int right = titles.sectionViewportPosition(species) + titles.sectionSize(species);
    const int scrollBar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    EXPECT_LE(right, grid.width() - 2 * grid.frameWidth() - scrollBar);
    EXPECT_GT(titles.sectionSize(species), 100); // still readable
    EXPECT_GT(titles.sectionSize(2), 100);
    const QVector<GridColumn> design = sampleGridColumns(std::make_shared<const GridTexts>());
    for (int c = kSampleOwnColumns; c < grid.columnCount(); ++c)
        EXPECT_EQ(titles.sectionSize(c), design[c].width) << c;
    const QString shots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        auto &combo = w.form->LangFlagsCombo1();
        for (const int position : {2, 5}) { // German, Russian
            choose(combo, position);
            w.form->grab().save(shots + "/window_design_" + combo.isoCode(position) + ".png");
        }
    }
}

// The design size, wider than this screen, is fitted onto it at the first
// start. A placement stored on a larger screen is fitted too; closed without
// a change of size, the stored size stays the user's. A size the user then
// chooses is stored.
TEST(WindowSize, PlacementFromALargerScreenIsFittedAndTheUsersSizeKept)
{
    Window w;
    const QRect screen(0, 0, 1280, 720);
    w.show();
    EXPECT_TRUE(screen.contains(w.form->frameGeometry()));
    EXPECT_EQ(w.form->frameGeometry().width(), 1280);
    EXPECT_EQ(w.form->height(), 662);
    w.form.reset();

    const QString file = w.config.filePath("KorviHVD.cfp");
    writeSettings(file, "[MainUniHVQForm]\nShowCmd=1\nNormPos=600,200,2520,1400\n");
    w.show();
    EXPECT_TRUE(screen.contains(w.form->frameGeometry()));
    EXPECT_GE(w.form->width(), w.form->minimumWidth());
    EXPECT_TRUE(w.form->close());
    FormStorage::Values saved = FormStorage(file).read();
    ASSERT_TRUE(saved.normPos);
    EXPECT_EQ(saved.normPos->size(), QSize(1920, 1200));

    // Fitted again, then made smaller by the user: that size is kept.
    w.form.reset();
    w.show();
    w.form->resize(1100, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.form->close());
    saved = FormStorage(file).read();
    ASSERT_TRUE(saved.normPos);
    EXPECT_EQ(saved.normPos->size(), QSize(1100, 600));

    // A placement that fits is restored as it was.
    w.form.reset();
    writeSettings(file, "[MainUniHVQForm]\nShowCmd=1\nNormPos=20,30,1220,690\n");
    w.show();
    EXPECT_EQ(w.form->geometry(), QRect(20, 30, 1200, 660));
}

TEST(ScreenPlacement, FitOntoArea)
{
    struct Case {
        const char *what;
        QRect placement;
        QRect area;
        QSize minimum;
        QRect expected;
    };
    const Case cases[] = {
        {"fits already", {10, 20, 800, 600}, {0, 0, 1280, 720}, {100, 100}, {10, 20, 800, 600}},
        {"too large", {600, 200, 1920, 1200}, {0, 0, 1280, 720}, {100, 100}, {0, 0, 1280, 720}},
        {"hangs off the right",
         {900, 10, 800, 600},
         {0, 0, 1280, 720},
         {0, 0},
         {480, 10, 800, 600}},
        {"second screen",
         {1500, 100, 2000, 900},
         {1280, 0, 1920, 1080},
         {0, 0},
         {1280, 100, 1920, 900}},
        {"never below the minimum",
         {0, 0, 2000, 900},
         {0, 0, 1024, 600},
         {1100, 500},
         {0, 0, 1100, 600}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitOntoArea(c.placement, c.area, c.minimum), c.expected) << c.what;

    const QList<QRect> two{{0, 0, 1280, 720}, {1280, 0, 1920, 1080}};
    EXPECT_EQ(areaShowing({1000, 0, 1000, 500}, two), two[1]);
    EXPECT_EQ(areaShowing({-5000, 0, 100, 100}, two), two[0]);
}
