/*
 * Computes and changes the ranges of the chart's three axes: rescaling to the points, showing all,
 * zooming and moving. Every change goes through ChartAxis, whose setters throw Error when one end
 * would cross the other. Each operation therefore orders its steps so the minimum stays at or
 * below the maximum after every call. Rescaling and show-all first set both ends from the data's
 * own extremes with setMinMax, then widen or move each end.
 */
#include "output/ChartAxes.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <algorithm>
#include <optional>

namespace hvq
{

namespace
{

// Moves shift an axis by its size divided by this, so by a tenth: a 0 to 50 range moves by 5.
constexpr double kMoveFraction = 10.0;

// Throws Error with the chart-axis message filled in with the name of the end being set, the
// refused value and the other end's value.
[[noreturn]] void refuse(const char *what, double value, double other)
{
    throw Error(messageText(msg::kChartAxis).arg(QLatin1String(what)).arg(value).arg(other));
}

} // namespace

ChartAxis::ChartAxis(double minimum, double maximum)
{
    setMinMax(minimum, maximum);
}

void ChartAxis::setMinimum(double value)
{
    // Equal ends are allowed. Only a minimum strictly above the maximum is refused, and the axis
    // is then left unchanged.
    if (value > m_maximum)
        refuse("minimum", value, m_maximum);
    m_minimum = value;
}

void ChartAxis::setMaximum(double value)
{
    if (value < m_minimum)
        refuse("maximum", value, m_minimum);
    m_maximum = value;
}

void ChartAxis::setMinMax(double minimum, double maximum)
{
    // The two new ends are checked against each other, not against the stored ones, so one call
    // can move a range anywhere.
    if (minimum > maximum)
        refuse("minimum", minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
}

// Sets a value axis from the extremes of the values (0 for none), the
// margin beyond either end.
void setValueAxis(ChartAxis &axis, double lowest, double highest)
{
    // The automatic range from the data first, then the ends one by one:
    // from there neither step can cross the other end.
    axis.setMinMax(lowest, highest);
    axis.setMaximum(highest + kMoistureMargin);
    axis.setMinimum(lowest - kMoistureMargin);
}

void rescaleTemperatureAxis(ChartAxis &axis, const QVector<ChartPoint> &points)
{
    // Stays unset until the first point with a temperature, so points without one neither count
    // nor pull the range toward 0.
    std::optional<double> lowest;
    std::optional<double> highest;
    for (const ChartPoint &p : points) {
        if (!p.temperature)
            continue;
        lowest = lowest ? std::min(*lowest, *p.temperature) : *p.temperature;
        highest = highest ? std::max(*highest, *p.temperature) : *p.temperature;
    }
    // With no temperature at all, the axis becomes -2 to 2 through the margin of setValueAxis.
    setValueAxis(axis, lowest.value_or(0.0), highest.value_or(0.0));
}

void rescaleAxes(ChartAxes &axes, const QVector<ChartPoint> &points, double nowKey)
{
    // Extremes of an empty series read as 0.
    double lowest = 0.0;
    double highest = 0.0;
    double firstKey = nowKey;
    double lastKey = nowKey;
    if (!points.isEmpty()) {
        // Finds the moisture extremes in one pass. Taking the first and last keys from the ends
        // relies on the points being in ascending key order, as markedPoints gives them.
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(),
            [](const ChartPoint &a, const ChartPoint &b) { return a.moisture < b.moisture; });
        lowest = low->moisture;
        highest = high->moisture;
        firstKey = points.front().key;
        lastKey = points.back().key;
    }
    setValueAxis(axes.left, lowest, highest);
    rescaleTemperatureAxis(axes.right, points);
    // This throws when the last key is below the first, so the points must be ascending. The
    // minimum then goes back 30 days from the latest point: a last key of 2,592,000 gives a
    // minimum of 0, whatever the first key is.
    axes.bottom.setMinMax(firstKey, lastKey);
    axes.bottom.setMinimum(axes.bottom.maximum() - kChartVisibleDays * kSecondsPerDay);
}

void showAllAxes(ChartAxes &axes, const QVector<ChartPoint> &points, double nowKey)
{
    rescaleAxes(axes, points, nowKey);
    if (points.isEmpty())
        return;
    const double first = points.front().key;
    const double last = points.back().key;
    // Example: points spanning 30 days (2,592,000 keys) get 86,400 on each side, one day. A
    // one-day span would get only 2,880, so the hour of 3,600 applies instead.
    const double margin = std::max((last - first) * kShowAllMarginFraction, kShowAllMinimumMargin);
    axes.bottom.setMinMax(first - margin, last + margin);
}

void zoomAxes(ChartAxes &axes, double percent)
{
    for (ChartAxis *axis : {&axes.bottom, &axes.left, &axes.right}) {
        // At 110, a 0 to 100 range gives a shift of 10 and becomes 10 to 90. At 90 the shift is
        // -10 and the range becomes -10 to 110. At 200 or above the ends swap, and setMinMax
        // throws for a non-empty range.
        const double shift = axis->size() * (percent - 100.0) / 100.0;
        axis->setMinMax(axis->minimum() + shift, axis->maximum() - shift);
    }
}

void moveCurveLeft(ChartAxes &axes)
{
    ChartAxis &a = axes.bottom;
    const double d = a.size() / kMoveFraction;
    // Moving up, the minimum rises first. Since d is a tenth of the range, the new minimum stays
    // below the old maximum.
    a.setMinimum(a.minimum() + d);
    a.setMaximum(a.maximum() + d);
}

void moveCurveRight(ChartAxes &axes)
{
    ChartAxis &a = axes.bottom;
    const double d = a.size() / kMoveFraction;
    // Moving down, the minimum goes first, so the maximum never drops below it.
    a.setMinimum(a.minimum() - d);
    a.setMaximum(a.maximum() - d);
}

void moveCurveUp(ChartAxes &axes)
{
    // Each value axis moves by a tenth of its own range: a moisture range of 20 moves 2, and a
    // temperature range of 40 moves 4.
    for (ChartAxis *a : {&axes.left, &axes.right}) {
        const double d = a->size() / kMoveFraction;
        // Moving down, the maximum goes first. Since max − d is still 0.9 of the range above the
        // old minimum, the ends stay in order.
        a->setMaximum(a->maximum() - d);
        a->setMinimum(a->minimum() - d);
    }
}

void moveCurveDown(ChartAxes &axes)
{
    for (ChartAxis *a : {&axes.left, &axes.right}) {
        const double d = a->size() / kMoveFraction;
        a->setMinimum(a->minimum() + d);
        a->setMaximum(a->maximum() + d);
    }
}

} // namespace hvq
