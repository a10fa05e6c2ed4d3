#include "output/ChartAxes.h"

#include "platform/Error.h"

#include <algorithm>

namespace hvq
{

namespace
{

constexpr double kMoveFraction = 10.0;

[[noreturn]] void refuse(const char *what, double value, double other)
{
    throw Error(QStringLiteral("Chart axis: %1 %2 would pass %3")
                    .arg(QLatin1String(what))
                    .arg(value)
                    .arg(other));
}

} // namespace

ChartAxis::ChartAxis(double minimum, double maximum)
{
    setMinMax(minimum, maximum);
}

void ChartAxis::setMinimum(double value)
{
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
    if (minimum > maximum)
        refuse("minimum", minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
}

void rescaleAxes(ChartAxes &axes, const QVector<ChartPoint> &points, double nowKey)
{
    // Extremes of an empty series read as 0.
    double lowest = 0.0;
    double highest = 0.0;
    double firstKey = nowKey;
    double lastKey = nowKey;
    if (!points.isEmpty()) {
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(),
            [](const ChartPoint &a, const ChartPoint &b) { return a.moisture < b.moisture; });
        lowest = low->moisture;
        highest = high->moisture;
        firstKey = points.front().key;
        lastKey = points.back().key;
    }
    // The automatic range from the data first, then the ends one by one:
    // from there neither step can cross the other end.
    axes.left.setMinMax(lowest, highest);
    axes.left.setMaximum(highest + kMoistureMargin);
    axes.left.setMinimum(lowest - kMoistureMargin);
    axes.bottom.setMinMax(firstKey, lastKey);
    axes.bottom.setMinimum(axes.bottom.maximum() - kChartVisibleDays * kSecondsPerDay);
}

void zoomAxes(ChartAxes &axes, double percent)
{
    for (ChartAxis *axis : {&axes.bottom, &axes.left}) {
        const double shift = axis->size() * (percent - 100.0) / 100.0;
        axis->setMinMax(axis->minimum() + shift, axis->maximum() - shift);
    }
}

void moveCurveLeft(ChartAxes &axes)
{
    ChartAxis &a = axes.bottom;
    const double d = a.size() / kMoveFraction;
    a.setMinimum(a.minimum() + d);
    a.setMaximum(a.maximum() + d);
}

void moveCurveRight(ChartAxes &axes)
{
    ChartAxis &a = axes.bottom;
    const double d = a.size() / kMoveFraction;
    a.setMinimum(a.minimum() - d);
    a.setMaximum(a.maximum() - d);
}

void moveCurveUp(ChartAxes &axes)
{
    ChartAxis &a = axes.left;
    const double d = a.size() / kMoveFraction;
    a.setMaximum(a.maximum() - d);
    a.setMinimum(a.minimum() - d);
}

void moveCurveDown(ChartAxes &axes)
{
    ChartAxis &a = axes.left;
    const double d = a.size() / kMoveFraction;
    a.setMinimum(a.minimum() + d);
    a.setMaximum(a.maximum() + d);
}

} // namespace hvq
