#pragma once

#include "output/ChartData.h"

#include <QVector>

namespace hvq
{

// The span of time the chart shows after opening or a reset, up to the
// latest point.
inline constexpr double kChartVisibleDays = 30.0;
// Margin of the value axis above the highest and below the lowest moisture.
inline constexpr double kMoistureMargin = 2.0;

// One axis of the chart with a fixed range. Like the chart component it
// stands for, it refuses a minimum above its maximum and a maximum below its
// minimum, so the order in which an operation moves the two ends matters.
class ChartAxis
{
public:
    ChartAxis() = default;
    ChartAxis(double minimum, double maximum);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double size() const { return m_maximum - m_minimum; }

    // Throw Error when the new end would cross the other one.
    void setMinimum(double value);
    void setMaximum(double value);
    // Both ends at once; throws Error when minimum > maximum.
    void setMinMax(double minimum, double maximum);

private:
    double m_minimum = 0.0;
    double m_maximum = 0.0;
};

// The two visible axes: time at the bottom (chart keys, seconds), moisture
// at the left (percent).
struct ChartAxes {
    ChartAxis bottom;
    ChartAxis left;
};

// The view for the points (ascending keys): moisture from 2 below the lowest
// to 2 above the highest (−2 to 2 without points), time the last 30 days up
// to the latest point (up to nowKey without points).
void rescaleAxes(ChartAxes &axes, const QVector<ChartPoint> &points, double nowKey);

// The chart's percentage zoom on both axes: each end moves inward by
// (range × (percent − 100) / 100); 110 zooms in, 90 zooms out.
void zoomAxes(ChartAxes &axes, double percent);
inline constexpr double kZoomInPercent = 110.0;
inline constexpr double kZoomOutPercent = 90.0;

// The move buttons, named by the direction the curve moves on the screen.
// Each moves both ends of one axis by a tenth of its range, in the order that
// keeps the minimum at or below the maximum at every step.
void moveCurveLeft(ChartAxes &axes);  // later times
void moveCurveRight(ChartAxes &axes); // earlier times
void moveCurveUp(ChartAxes &axes);    // lower moisture
void moveCurveDown(ChartAxes &axes);  // higher moisture

} // namespace hvq
