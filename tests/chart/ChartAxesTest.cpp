// The chart's view arithmetic and labels, without windows.

#include "output/ChartAxes.h"
#include "output/ChartData.h"
#include "platform/Error.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace hvq;

namespace
{

constexpr double kDay = kSecondsPerDay;
constexpr double kTolerance = 1e-6;

// A point a day from 1 January 2025 at noon for each moisture given.
QVector<ChartPoint> daily(const QVector<double> &moistures)
{
    QVector<ChartPoint> points;
    const double first = chartKey(QDateTime(QDate(2025, 1, 1), QTime(12, 0)));
    for (int i = 0; i < moistures.size(); ++i)
        points.append({first + i * kDay, moistures[i]});
    return points;
}

ChartAxes resetFor(const QVector<ChartPoint> &points, double now = 0.0)
{
    ChartAxes axes;
    rescaleAxes(axes, points, now);
    return axes;
}

} // namespace

TEST(ChartAxes, ResetSpansTwoBeyondTheMoisturesAndTheLastThirtyDays)
{
    const QVector<ChartPoint> points = daily({14.0, 12.0, 18.5, 15.0});
    const ChartAxes axes = resetFor(points);
    EXPECT_DOUBLE_EQ(axes.left.minimum(), 10.0);
    EXPECT_DOUBLE_EQ(axes.left.maximum(), 20.5);
    EXPECT_DOUBLE_EQ(axes.bottom.maximum(), points.back().key);
    EXPECT_DOUBLE_EQ(axes.bottom.minimum(), points.back().key - 30 * kDay);
}

TEST(ChartAxes, ResetWithoutPointsSpansMinusTwoToTwoUpToNow)
{
    const double now = chartKey(QDateTime(QDate(2026, 12, 12), QTime(18, 0)));
    const ChartAxes axes = resetFor({}, now);
    EXPECT_DOUBLE_EQ(axes.left.minimum(), -2.0);
    EXPECT_DOUBLE_EQ(axes.left.maximum(), 2.0);
    EXPECT_DOUBLE_EQ(axes.bottom.maximum(), now);
    EXPECT_DOUBLE_EQ(axes.bottom.minimum(), now - 30 * kDay);
}

// The ends are set one at a time, and a view far away from the new data
// (another sample's) must not make one end pass the other on the way.
TEST(ChartAxes, ResetFromAnyEarlierViewNeverCrossesTheEnds)
{
    const QVector<ChartPoint> points = daily({12.0, 13.0});
    for (const auto &[low, high] :
         {std::pair{100.0, 110.0}, std::pair{-50.0, -40.0}, std::pair{12.5, 12.5}}) {
        ChartAxes axes{ChartAxis(low * 1e9, high * 1e9), ChartAxis(low, high)};
        ASSERT_NO_THROW(rescaleAxes(axes, points, 0.0));
        EXPECT_DOUBLE_EQ(axes.left.minimum(), 10.0);
        EXPECT_DOUBLE_EQ(axes.left.maximum(), 15.0);
        EXPECT_DOUBLE_EQ(axes.bottom.maximum(), points.back().key);
    }
}

TEST(ChartAxes, ThreePressesOfTheRightArrowGoBackNineDaysOverNinetyDaysOfResults)
{
    QVector<double> moistures(90);
    for (int i = 0; i < 90; ++i)
        moistures[i] = 11.0 + i % 7;
    const QVector<ChartPoint> points = daily(moistures);
    ChartAxes axes = resetFor(points);
    const double latest = points.back().key;
    EXPECT_NEAR(axes.bottom.minimum(), latest - 30 * kDay, kTolerance);

    for (int press = 0; press < 3; ++press)
        moveCurveRight(axes);
    EXPECT_NEAR(axes.bottom.maximum(), latest - 9 * kDay, kTolerance);
    EXPECT_NEAR(axes.bottom.minimum(), latest - 39 * kDay, kTolerance);
    EXPECT_DOUBLE_EQ(axes.left.minimum(), 9.0) << "the value axis stays";
    EXPECT_DOUBLE_EQ(axes.left.maximum(), 19.0);
}

TEST(ChartAxes, ZoomInThenOutLeavesPointNinetySixOfTheRangeCentred)
{
    ChartAxes axes = resetFor(daily({12.0, 18.5}));
    const ChartAxes before = axes;

    zoomAxes(axes, kZoomInPercent);
    EXPECT_NEAR(axes.left.size(), 0.8 * before.left.size(), kTolerance);
    EXPECT_NEAR(axes.bottom.size(), 0.8 * before.bottom.size(), kTolerance);
    EXPECT_NEAR(axes.left.minimum(), before.left.minimum() + 0.1 * before.left.size(), kTolerance);

    zoomAxes(axes, kZoomOutPercent);
    for (const auto &[now, then] :
         {std::pair{axes.left, before.left}, std::pair{axes.bottom, before.bottom}}) {
        EXPECT_NEAR(now.size(), 0.96 * then.size(), kTolerance);
        EXPECT_NEAR(now.minimum() + now.maximum(), then.minimum() + then.maximum(), 1e-3);
    }
}

// Each arrow moves one axis by a tenth of its range; the arrow names the
// direction in which the curve moves on the screen.
TEST(ChartAxes, EachArrowMovesItsAxisByATenthOfTheRange)
{
    struct Case {
        const char *name;
        void (*move)(ChartAxes &);
        bool timeAxis;
        double shift; // in tenths of the range
    };
    const Case cases[] = {
        {"left: later times", moveCurveLeft, true, +1},
        {"right: earlier times", moveCurveRight, true, -1},
        {"up: lower moisture", moveCurveUp, false, -1},
        {"down: higher moisture", moveCurveDown, false, +1},
    };
    for (const Case &c : cases) {
        ChartAxes axes{ChartAxis(1000.0, 1000.0 + 30 * kDay), ChartAxis(10.0, 20.0)};
        const ChartAxes before = axes;
        c.move(axes);
        const ChartAxis &moved = c.timeAxis ? axes.bottom : axes.left;
        const ChartAxis &was = c.timeAxis ? before.bottom : before.left;
        const ChartAxis &other = c.timeAxis ? axes.left : axes.bottom;
        const ChartAxis &otherWas = c.timeAxis ? before.left : before.bottom;
        EXPECT_NEAR(moved.minimum(), was.minimum() + c.shift * was.size() / 10, kTolerance)
            << c.name;
        EXPECT_NEAR(moved.maximum(), was.maximum() + c.shift * was.size() / 10, kTolerance)
            << c.name;
        EXPECT_EQ(other.minimum(), otherWas.minimum()) << c.name;
        EXPECT_EQ(other.maximum(), otherWas.maximum()) << c.name;
    }
}

TEST(ChartAxes, AnAxisRefusesEndsThatPassEachOther)
{
    ChartAxis axis(10.0, 20.0);
    EXPECT_THROW(axis.setMinimum(20.5), Error);
    EXPECT_THROW(axis.setMaximum(9.5), Error);
    EXPECT_THROW(axis.setMinMax(5.0, 4.0), Error);
    EXPECT_EQ(axis.minimum(), 10.0) << "a refused change leaves the axis as it was";
    EXPECT_EQ(axis.maximum(), 20.0);
    axis.setMinimum(20.0); // meeting is allowed
    EXPECT_EQ(axis.size(), 0.0);

    // Moves and zooms of a collapsed view (one point, equal moistures after
    // zooming far in) stay legal.
    ChartAxes collapsed{ChartAxis(5.0, 5.0), ChartAxis(12.0, 12.0)};
    for (auto move : {moveCurveLeft, moveCurveRight, moveCurveUp, moveCurveDown})
        EXPECT_NO_THROW(move(collapsed));
    EXPECT_NO_THROW(zoomAxes(collapsed, kZoomInPercent));
}

TEST(ChartLabels, MoistureAxisShowsAtMostOneDecimalAndAPercentSign)
{
    const QLocale c(QLocale::C);
    const struct {
        double value;
        const char *text;
    } cases[] = {{14.5, "14.5%"}, {15.0, "15%"}, {14.26, "14.3%"}, {10.04, "10%"},
                 {-2.0, "-2%"},   {-0.04, "0%"}, {0.0, "0%"},      {99.95, "100%"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(moistureAxisLabel(value, c), QString::fromLatin1(text)) << value;
    EXPECT_EQ(moistureAxisLabel(14.5, QLocale(QLocale::German)), QStringLiteral("14,5%"));
    EXPECT_EQ(moistureAxisLabel(16.0, QLocale(QLocale::German)), QStringLiteral("16%"));
}

TEST(ChartLabels, TimeAxisShowsTheTimeOnlyWhenTicksAreCloserThanADay)
{
    const QLocale c(QLocale::C);
    const double key = chartKey(QDateTime(QDate(2025, 3, 30), QTime(14, 45)));
    EXPECT_EQ(timeAxisLabel(key, 2 * kDay, c),
              c.toString(QDate(2025, 3, 30), QLocale::ShortFormat));
    const QString close = timeAxisLabel(key, 6 * 3600.0, c);
    EXPECT_TRUE(close.startsWith(c.toString(QDate(2025, 3, 30), QLocale::ShortFormat)))
        << close.toStdString();
    EXPECT_TRUE(
        close.endsWith(QStringLiteral("\n") + c.toString(QTime(14, 45), QLocale::ShortFormat)))
        << close.toStdString();
}

// Meter times are wall-clock times: a day on the time axis is always one day
// long, also across the change to daylight saving time, and a time inside
// the spring gap keeps its place (the tests run in Europe/Warsaw).
TEST(ChartKeys, ADayIsADayAcrossDaylightSavingTime)
{
    const QDateTime before(QDate(2025, 3, 29), QTime(2, 30));
    const QDateTime inGap(QDate(2025, 3, 30), QTime(2, 30));
    const QDateTime after(QDate(2025, 3, 31), QTime(2, 30));
    EXPECT_DOUBLE_EQ(chartKey(inGap) - chartKey(before), kDay);
    EXPECT_DOUBLE_EQ(chartKey(after) - chartKey(inGap), kDay);
    EXPECT_EQ(wallClockOfKey(chartKey(inGap)).date(), inGap.date());
    EXPECT_EQ(wallClockOfKey(chartKey(inGap)).time(), inGap.time());
}

// "Show all" spans the first to the last point with a thirtieth of the span
// (at least an hour) either side; the value axes as the reset sets them,
// the temperature axis 2 beyond its extremes.
TEST(ChartAxes, ShowAllSpansEveryPointAndTheTemperatureAxisFollowsItsValues)
{
    QVector<ChartPoint> points = daily({14.0, 12.0, 18.5, 15.0});
    for (int i = 0; i < points.size(); ++i)
        points[i].temperature = QVector<double>{-3.5, 4.0, 12.0, 0.0}[i];
    points[3].temperature.reset(); // not stored: no temperature point
    points.prepend({points.front().key - 89 * kDay, 13.0, std::nullopt});
    ChartAxes axes;
    showAllAxes(axes, points, 0.0);
    const double span = points.back().key - points.front().key;
    EXPECT_NEAR(axes.bottom.minimum(), points.front().key - span / 30.0, kTolerance);
    EXPECT_NEAR(axes.bottom.maximum(), points.back().key + span / 30.0, kTolerance);
    EXPECT_DOUBLE_EQ(axes.left.minimum(), 10.0);
    EXPECT_DOUBLE_EQ(axes.left.maximum(), 20.5);
    EXPECT_DOUBLE_EQ(axes.right.minimum(), -5.5);
    EXPECT_DOUBLE_EQ(axes.right.maximum(), 14.0);

    // One point: an hour either side. None: as the reset.
    showAllAxes(axes, points.mid(0, 1), 0.0);
    EXPECT_NEAR(axes.bottom.size(), 2 * kShowAllMinimumMargin, kTolerance);
    const double now = chartKey(QDateTime(QDate(2026, 12, 12), QTime(18, 0)));
    showAllAxes(axes, {}, now);
    EXPECT_DOUBLE_EQ(axes.bottom.maximum(), now);
    EXPECT_DOUBLE_EQ(axes.bottom.minimum(), now - 30 * kDay);
    EXPECT_DOUBLE_EQ(axes.right.minimum(), -2.0);
    EXPECT_DOUBLE_EQ(axes.right.maximum(), 2.0);
}

// Zoom acts on every axis; up and down move the temperature axis with the
// moisture axis by a tenth of its own range.
TEST(ChartAxes, TemperatureAxisZoomsAndMovesWithTheMoistureAxis)
{
    ChartAxes axes{ChartAxis(0.0, 30 * kDay), ChartAxis(10.0, 20.0), ChartAxis(-10.0, 30.0)};
    zoomAxes(axes, kZoomInPercent);
    EXPECT_DOUBLE_EQ(axes.right.minimum(), -6.0);
    EXPECT_DOUBLE_EQ(axes.right.maximum(), 26.0);
    moveCurveUp(axes); // range 32: a tenth is 3.2
    EXPECT_NEAR(axes.right.minimum(), -9.2, kTolerance);
    EXPECT_NEAR(axes.right.maximum(), 22.8, kTolerance);
    moveCurveDown(axes);
    EXPECT_NEAR(axes.right.minimum(), -6.0, kTolerance);
    moveCurveLeft(axes); // time only
    EXPECT_NEAR(axes.right.minimum(), -6.0, kTolerance);
}
