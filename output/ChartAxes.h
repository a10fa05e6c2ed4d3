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

// The axes: time at the bottom (chart keys, seconds), moisture at the left
// (percent), and temperature at the right (°C), shown with the temperature
// series.
struct ChartAxes {
    ChartAxis bottom;
    ChartAxis left;
    ChartAxis right = {};
};

// The view for the points (ascending keys): moisture from 2 below the lowest
// to 2 above the highest (−2 to 2 without points), temperature likewise,
// time the last 30 days up to the latest point (up to nowKey without points).
void rescaleAxes(ChartAxes &axes, const QVector<ChartPoint> &points, double nowKey);

// "Show all": the value axes as rescaleAxes sets them, the time axis from
// the first to the last point with a small margin either side (a thirtieth
// of the span, at least an hour). Without points, as rescaleAxes.
void showAllAxes(ChartAxes &axes, const QVector<ChartPoint> &points, double nowKey);
inline constexpr double kShowAllMarginFraction = 1.0 / 30.0;
inline constexpr double kShowAllMinimumMargin = 3600.0;

// The chart's percentage zoom on both axes: each end moves inward by
// (range × (percent − 100) / 100); 110 zooms in, 90 zooms out.
void zoomAxes(ChartAxes &axes, double percent);
inline constexpr double kZoomInPercent = 110.0;
inline constexpr double kZoomOutPercent = 90.0;

// The move buttons, named by the direction the curve moves on the screen.
// Each moves both ends of one axis by a tenth of its range, in the order that
// keeps the minimum at or below the maximum at every step; up and down move
// the temperature axis with the moisture axis, so both curves move.
void moveCurveLeft(ChartAxes &axes);  // later times
void moveCurveRight(ChartAxes &axes); // earlier times
void moveCurveUp(ChartAxes &axes);    // lower moisture
void moveCurveDown(ChartAxes &axes);  // higher moisture

} // namespace hvq
