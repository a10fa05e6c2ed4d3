// The chart window in the real program: opened from the main window over a
// fresh database, with real widgets on the offscreen platform.

#include "ChartSeed.h"
#include "dialogs/DialogTestSupport.h"
#include "output/ChartTickers.h"
#include "output/QCustomPlotInclude.h"
#include "output/TWykresForm.h"
#include "store/DataModule.h"
#include "tests/app/WindowFixture.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;

namespace
{

constexpr double kDay = kSecondsPerDay;

// Ninety days of marked results, one a day at 08:00 from 1 March 2025, with
// moistures 11 to 17, and five unmarked results in between; a second sample,
// without a name, with three unmarked results.
const QDateTime kFirst(QDate(2025, 3, 1), QTime(8, 0));
const QDateTime kLast = kFirst.addDays(89);

void seedProgram(Window &w)
{
    DataModule raw;
    raw.connect(w.dir.file(QStringLiteral("HVQBASE.fb")));
    const int sample = test::seedSample(raw.FDConnection1, 1, QStringLiteral("Field 4"),
                                        QStringLiteral("Wheat"), kFirst, 90, 24 * 60);
    test::seedResults(sample, kFirst.addSecs(3600), 5, 24 * 60, 0);
    test::seedSample(raw.FDConnection1, 2, QString(), QStringLiteral("Barley"), kFirst, 3, 60, 0);
}

struct ChartProgram {
    Window w;
    ChartProgram()
    {
        seedProgram(w);
        w.show();
    }
    TWykresForm &chart() { return w.form->WykresForm(); }
    Ui::MainUniHVQForm &ui() { return w.form->form(); }
};

QCPRange timeRange(TWykresForm &chart)
{
    return chart.Chart1()->xAxis->range();
}
QCPRange moistureRange(TWykresForm &chart)
{
    return chart.Chart1()->yAxis->range();
}

void sendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

int countPixels(const QImage &image, const std::function<bool(QColor)> &match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool isSeriesBlue(QColor c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

} // namespace

// The "Chart" button is offered and opens the window modally over the main
// window, filled for the current sample: the last 30 days of the 90 up to
// the latest marked result, moisture 2 beyond the extremes of the marked
// results only, title and legend.
TEST(ChartWindow, ChartButtonOpensTheCurrentSampleCentredOverTheMainWindow)
{
    ChartProgram p;
    ASSERT_TRUE(p.w.errors.isEmpty()) << p.w.errors.join('\n').toStdString();
    ASSERT_TRUE(p.ui().JvBitBtn1->isEnabled());
    ASSERT_TRUE(p.ui().actChart->isEnabled());
    TWykresForm &chart = p.chart();
    EXPECT_EQ(chart.parentWidget(), p.w.form.get());
    EXPECT_EQ(chart.size(), QSize(896, 543));

    bool checked = false;
    test::DialogAnswerer answer(chart, 1, [&] {
        checked = true;
        EXPECT_TRUE(chart.isModal() || chart.windowModality() != Qt::NonModal);
        EXPECT_EQ(chart.frameGeometry().center(), p.w.form->frameGeometry().center());
        EXPECT_EQ(chart.title()->text(), QStringLiteral("Field 4, Wheat"));
        EXPECT_EQ(chart.SeriesH()->name(), QStringLiteral("Moisture"));
        EXPECT_TRUE(chart.Chart1()->legend->visible());
        EXPECT_EQ(chart.SeriesH()->data()->size(), 90);
        const QCPRange time = timeRange(chart);
        EXPECT_NEAR(time.upper, chartKey(kLast), 1e-3);
        EXPECT_NEAR(time.upper - time.lower, 30 * kDay, 1e-3);
        const QCPRange moisture = moistureRange(chart);
        EXPECT_NEAR(moisture.lower, 9.0, 1e-4);
        EXPECT_NEAR(moisture.upper, 19.0, 1e-4);
        test::saveScreenshot(chart, QStringLiteral("chart_90_days"));
    });
    p.ui().JvBitBtn1->click();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(p.w.errors.isEmpty()) << p.w.errors.join('\n').toStdString();
}

TEST(ChartWindow, SampleGridMenuOpensTheChartOfTheSelectedSample)
{
    ChartProgram p;
    DbGrid &grid = *p.ui().jvdbGrHobjects;
    ASSERT_EQ(grid.contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_TRUE(grid.actions().contains(p.ui().actChart));
    p.w.form->data().FDQObiekty.setCurrentRow(1); // Barley: nothing marked

    TWykresForm &chart = p.chart();
    int opened = 0;
    {
        test::DialogAnswerer answer(chart, 1, [&] {
            ++opened;
            // Stored as "Barley" with species code 1: the window names the
            // species by its code, in the current language.
            EXPECT_EQ(chart.title()->text(), QStringLiteral(", Wheat"));
            EXPECT_EQ(chart.SeriesH()->data()->size(), 0);
            EXPECT_DOUBLE_EQ(moistureRange(chart).lower, -2.0);
            EXPECT_DOUBLE_EQ(moistureRange(chart).upper, 2.0);
            EXPECT_NEAR(timeRange(chart).size(), 30 * kDay, 1e-3);
        });
        p.ui().actChart->trigger();
        EXPECT_EQ(opened, 1);
    }

    // Marking a result and opening again shows it.
    p.w.form->data().FDConnection1.run(
        QStringLiteral("update WYNIKI set REZI1 = 1 where IDOB = %1")
            .arg(p.w.form->data().FDQObiekty.intValue(QStringLiteral("IDOB"))));
    p.w.form->RefreshWyniki(QString());
    test::DialogAnswerer again(chart, 1, [&] { EXPECT_EQ(chart.SeriesH()->data()->size(), 3); });
    p.ui().actChart->trigger();
    EXPECT_EQ(again.opened, 1);
}

// The buttons, as the user presses them, do what the examples say.
TEST(ChartWindow, ButtonsZoomResetAndMoveTheView)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    chart.show();
    const QCPRange time = timeRange(chart);
    const QCPRange moisture = moistureRange(chart);

    for (int press = 0; press < 3; ++press)
        chart.button("BitBtn7")->click(); // arrow right
    EXPECT_NEAR(timeRange(chart).upper, time.upper - 9 * kDay, 1e-3);
    EXPECT_NEAR(timeRange(chart).lower, time.lower - 9 * kDay, 1e-3);
    chart.button("BitBtn5")->click(); // arrow left: later again
    EXPECT_GT(timeRange(chart).upper, time.upper - 9 * kDay);

    chart.button("BitBtn4")->click(); // reset
    EXPECT_NEAR(timeRange(chart).upper, time.upper, 1e-3);
    chart.button("BitBtn2")->click(); // zoom in
    EXPECT_NEAR(moistureRange(chart).size(), 0.8 * moisture.size(), 1e-6);
    chart.button("BitBtn3")->click(); // zoom out
    EXPECT_NEAR(moistureRange(chart).size(), 0.96 * moisture.size(), 1e-6);
    EXPECT_NEAR(moistureRange(chart).center(), moisture.center(), 1e-6);
    EXPECT_NEAR(timeRange(chart).size(), 0.96 * time.size(), 1e-3);
    EXPECT_NEAR(timeRange(chart).center(), time.center(), 1e-3);

    chart.button("BitBtn4")->click();
    chart.button("BitBtn6")->click(); // arrow up: the curve goes up, the axis down
    EXPECT_NEAR(moistureRange(chart).upper, moisture.upper - 1.0, 1e-6);
    chart.button("BitBtn8")->click();
    chart.button("BitBtn8")->click(); // arrow down
    EXPECT_GT(moistureRange(chart).upper, moisture.upper);
    chart.hide();
}

TEST(ChartWindow, DraggingARectangleInsideThePlotZoomsIntoIt)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    chart.show();
    QCoreApplication::processEvents();
    QCustomPlot &plot = *chart.Chart1();
    const QRect area = plot.axisRect()->rect();
    const QPoint from = area.topLeft() + QPoint(area.width() / 4, area.height() / 4);
    const QPoint to = area.topLeft() + QPoint(area.width() * 3 / 4, area.height() * 3 / 4);
    const double expectedLower = plot.xAxis->pixelToCoord(from.x());
    const double expectedUpper = plot.xAxis->pixelToCoord(to.x());

    sendMouse(&plot, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(&plot, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(&plot, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(&plot, QEvent::MouseButtonRelease, to, Qt::NoButton);

    // To the pixel: the component takes the rectangle's last pixel inside.
    const double pixel = 30 * kDay / area.width();
    EXPECT_NEAR(timeRange(chart).lower, expectedLower, 1.5 * pixel);
    EXPECT_NEAR(timeRange(chart).upper, expectedUpper, 1.5 * pixel);
    EXPECT_LT(moistureRange(chart).size(), 0.6 * 10.0);
    chart.button("BitBtn3")->click(); // the buttons go on from the zoomed view
    chart.hide();
}

TEST(ChartWindow, ChartFollowsTheWindowSizeBelowTheButtonPanel)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.show();
    EXPECT_EQ(chart.Chart1()->geometry(), QRect(0, 104, 896, 439));
    chart.resize(1200, 800);
    EXPECT_EQ(chart.Chart1()->geometry(), QRect(0, 104, 1200, 696));
    EXPECT_EQ(chart.findChild<QWidget *>(QStringLiteral("Shape1"))->geometry(),
              QRect(0, 0, 1200, 104));
    chart.resize(896, 543);
    chart.hide();
}

// The left axis reads "0.#%" with a step of at least 1; only the bottom and
// left axes show.
TEST(ChartWindow, AxesShowPercentLabelsAndNoRightOrTopAxis)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    QCustomPlot &plot = *chart.Chart1();
    plot.replot();
    EXPECT_FALSE(plot.xAxis2->visible());
    EXPECT_FALSE(plot.yAxis2->visible());
    EXPECT_TRUE(plot.yAxis->label().isEmpty());
    const QVector<double> ticks = plot.yAxis->tickVector();
    ASSERT_GE(ticks.size(), 2);
    EXPECT_GE(ticks[1] - ticks[0], 1.0);
    for (const QString &label : plot.yAxis->tickVectorLabels())
        EXPECT_TRUE(label.endsWith(QLatin1Char('%'))) << label.toStdString();
    // Zoomed far in, the step stays 1.
    for (int i = 0; i < 12; ++i)
        chart.button("BitBtn2")->click();
    plot.replot();
    const QVector<double> close = plot.yAxis->tickVector();
    for (int i = 1; i < close.size(); ++i)
        EXPECT_GE(close[i] - close[i - 1], 1.0 - 1e-9);
}

TEST(ChartWindow, CaptionsAndLegendFollowTheLanguageAndFitTheirButtons)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    LangManEngine &engine = p.w.form->LangManEngine1();
    for (int i = 0; i < engine.count(); ++i) {
        ASSERT_TRUE(engine.switchLanguage(engine.isoCode(i)));
        for (const char *name : {"btnPrint", "BitBtn1"}) {
            QPushButton *b = chart.button(name);
            EXPECT_LE(b->sizeHint().width(), b->width())
                << engine.isoCode(i).toStdString() << " " << b->text().toStdString();
        }
        for (const char *name :
             {"BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8"}) {
            EXPECT_FALSE(chart.button(name)->toolTip().isEmpty());
            EXPECT_FALSE(chart.button(name)->icon().isNull());
        }
    }
    ASSERT_TRUE(engine.switchLanguage(QStringLiteral("pl")));
    EXPECT_EQ(chart.button("btnPrint")->text(), QStringLiteral("Drukuj wykres"));
    EXPECT_EQ(chart.button("BitBtn1")->text(), QStringLiteral("Eksport do obrazu"));
    test::DialogAnswerer answer(
        chart, 1, [&] { EXPECT_EQ(chart.SeriesH()->name(), QStringLiteral("Wilgotność")); });
    p.w.form->actChartExecute();
    EXPECT_EQ(answer.opened, 1);
    ASSERT_TRUE(engine.switchLanguage(QStringLiteral("en")));
    EXPECT_EQ(chart.button("btnPrint")->text(), QStringLiteral("Print chart"));
    EXPECT_EQ(chart.button("BitBtn1")->text(), QStringLiteral("Export to picture"));
}

// The picture the report engine will draw into the chart template: vectors
// with the requested bounds, showing what the window shows.
TEST(ChartPicture, DrawsTheChartAsShownWithTheRequestedBounds)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    const QCPRange before = timeRange(chart);
    const QSize widgetSize = chart.Chart1()->size();

    const QSize size(680, 400);
    const QPicture picture = chart.chartPicture(size);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.size(), 0u);
    EXPECT_EQ(picture.boundingRect(), QRect(QPoint(0, 0), size));

    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
    }
    test::saveScreenshot(*chart.Chart1(), QStringLiteral("chart_widget"));
    image.save(QStringLiteral(HVQ_BINARY_DIR "screenshots/chart_picture.png"));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(237, 237, 237)) << "the chart's panel colour";
    EXPECT_EQ(image.pixelColor(size.width() - 3, size.height() - 3), QColor(237, 237, 237));
    EXPECT_GT(countPixels(image, isSeriesBlue), 500) << "the series is drawn";
    EXPECT_EQ(countPixels(image, [](QColor c) { return c == QColor(Qt::magenta); }), 0);

    // Drawing the picture changes neither the widget nor its view.
    EXPECT_EQ(chart.Chart1()->size(), widgetSize);
    EXPECT_EQ(timeRange(chart), before);
    EXPECT_TRUE(chart.chartPicture(QSize(0, 300)).isNull());
}

// A printer has many more dots per inch than the screen. Drawn on such a
// device, the picture scales itself from its 96 dots per inch to the
// device's: with the painter in device units it looks the same, text
// included, only sharper.
TEST(ChartPicture, ScalesItselfToThePrinterResolution)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    const QSize size(680, 400);
    const QPicture picture = chart.chartPicture(size);

    const auto play = [&](int dpi) {
        QImage image(size * (dpi / 96.0), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
        painter.end();
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // Dark (text and axis) pixels per row, compared row by row.
    const auto darkRows = [](const QImage &image) {
        QVector<int> rows(image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                rows[y] += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return rows;
    };
    const QVector<int> screen = darkRows(play(96));
    for (const int dpi : {300, 600}) {
        const QImage printed = play(dpi);
        printed.save(QStringLiteral(HVQ_BINARY_DIR "screenshots/chart_picture_%1dpi.png").arg(dpi));
        const QVector<int> rows = darkRows(printed);
        int total = 0;
        int differing = 0;
        for (int y = 0; y < rows.size(); ++y) {
            total += screen[y];
            differing += std::abs(screen[y] - rows[y]);
        }
        EXPECT_LT(differing, total / 3) << dpi << " dpi: text or lines of another size or place";
    }
}

// "Show all" brings the first and the last marked point into view (90 days,
// not the opening's 30); the reset goes back to the last 30 days.
TEST(ChartWindow, ShowAllSpansTheFirstAndLastMarkedPoints)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    chart.show();
    QPushButton *showAll = chart.button("btnShowAll");
    ASSERT_NE(showAll, nullptr);
    EXPECT_EQ(showAll->toolTip(), QStringLiteral("Show all"));
    EXPECT_FALSE(showAll->icon().isNull());
    const QCPRange moisture = moistureRange(chart);
    showAll->click();
    const QCPRange time = timeRange(chart);
    EXPECT_LT(time.lower, chartKey(kFirst));
    EXPECT_GT(time.upper, chartKey(kLast));
    EXPECT_NEAR(time.lower, chartKey(kFirst) - 89 * kDay / 30.0, 1e-3);
    EXPECT_NEAR(time.upper, chartKey(kLast) + 89 * kDay / 30.0, 1e-3);
    EXPECT_DOUBLE_EQ(moistureRange(chart).lower, moisture.lower);
    EXPECT_DOUBLE_EQ(moistureRange(chart).upper, moisture.upper);
    test::saveScreenshot(chart, QStringLiteral("chart_show_all"));
    chart.button("BitBtn4")->click();
    EXPECT_NEAR(timeRange(chart).size(), 30 * kDay, 1e-3);
    chart.hide();
}

// The "Temperature" box adds the temperature of the same results on a
// right axis in °C, in a second colour with its own legend entry, and takes
// it away again; the printed chart carries it while it is shown.
TEST(ChartWindow, TemperatureBoxShowsASecondSeriesOnTheRightAxis)
{
    ChartProgram p;
    DataModule &data = p.w.form->data();
    data.FDConnection1.run(
        QStringLiteral("update WYNIKI set DANE2 = -5 + mod(IDWYN, 20) where IDOB = ?"),
        {data.FDQObiekty.intValue(QStringLiteral("IDOB"))});
    p.w.form->RefreshWyniki(QString());
    TWykresForm &chart = p.chart();
    QCustomPlot &plot = *chart.Chart1();
    bool checked = false;
    test::DialogAnswerer answer(chart, 1, [&] {
        checked = true;
        EXPECT_FALSE(chart.cbTemperature()->isChecked());
        EXPECT_FALSE(chart.temperatureSeries()->visible());
        EXPECT_FALSE(plot.yAxis2->visible());
        EXPECT_EQ(plot.legend->itemCount(), 1);

        chart.cbTemperature()->click();
        QCPGraph &t = *chart.temperatureSeries();
        EXPECT_TRUE(t.visible());
        EXPECT_EQ(t.valueAxis(), plot.yAxis2);
        EXPECT_TRUE(plot.yAxis2->visible());
        EXPECT_EQ(plot.yAxis2->label(), QStringLiteral("°C"));
        EXPECT_NE(t.pen().color(), chart.SeriesH()->pen().color());
        EXPECT_EQ(plot.legend->itemCount(), 2);
        EXPECT_EQ(t.name(), QStringLiteral("Temperature"));
        ASSERT_EQ(t.data()->size(), 90);
        double low = 1e9;
        double high = -1e9;
        for (auto it = t.data()->constBegin(); it != t.data()->constEnd(); ++it) {
            low = std::min(low, it->value);
            high = std::max(high, it->value);
        }
        EXPECT_DOUBLE_EQ(plot.yAxis2->range().lower, low - 2.0);
        EXPECT_DOUBLE_EQ(plot.yAxis2->range().upper, high + 2.0);
        EXPECT_LT(low, 0.0);

        // The picture printed and saved carries the second colour.
        const QImage picture = [&] {
            QImage image(896, 439, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            chart.chartPicture(QSize(896, 439)).play(&painter);
            return image;
        }();
        const auto isRed = [](QColor c) {
            return c.red() > 180 && c.green() < 90 && c.blue() < 90;
        };
        EXPECT_GT(countPixels(picture, isRed), 100);
        test::saveScreenshot(chart, QStringLiteral("chart_temperature"));

        chart.cbTemperature()->click();
        EXPECT_FALSE(chart.temperatureSeries()->visible());
        EXPECT_FALSE(plot.yAxis2->visible());
        EXPECT_EQ(plot.legend->itemCount(), 1);
    });
    p.ui().JvBitBtn1->click();
    EXPECT_TRUE(checked);
}

// Resting the pointer on a point tells its date and time, moisture and
// temperature; elsewhere nothing.
TEST(ChartWindow, PointTipsTellTimeMoistureAndTemperature)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"),
                      QStringLiteral("Temperature"));
    chart.show();
    chart.Chart1()->replot();
    QCustomPlot &plot = *chart.Chart1();
    const QPointF last(plot.xAxis->coordToPixel(chartKey(kLast)),
                       plot.yAxis->coordToPixel(11 + 89 % 7));
    const QString tip = chart.pointTipAt(last + QPointF(3, -2));
    EXPECT_EQ(tip, QLocale().toString(kLast, QLocale::ShortFormat) +
                       QStringLiteral("\nMoisture: 16.0%\nTemperature: 20.5 °C"));
    EXPECT_TRUE(chart.pointTipAt(last + QPointF(40, 40)).isEmpty());
    chart.hide();
}

// Without a marked result the chart says so instead of showing an empty
// frame.
TEST(ChartWindow, WithoutMarkedResultsAHintShows)
{
    ChartProgram p;
    TWykresForm &chart = p.chart();
    chart.showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    EXPECT_FALSE(chart.noPointsHint()->visible());
    chart.showContent(ChartContent{chartTitle(QString(), QString()), {}},
                      QStringLiteral("Moisture"));
    EXPECT_TRUE(chart.noPointsHint()->visible());
    EXPECT_EQ(chart.noPointsHint()->text(), QStringLiteral("No marked results to show"));
    ASSERT_TRUE(p.w.form->LangManEngine1().switchLanguage(QStringLiteral("de")));
    EXPECT_EQ(chart.noPointsHint()->text(),
              QStringLiteral("Keine markierten Ergebnisse zum Anzeigen"));
    chart.show();
    test::saveScreenshot(chart, QStringLiteral("chart_no_marked_results"));
    chart.hide();
}
