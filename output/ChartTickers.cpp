/*
 * Axis tickers that take the chart component's tick steps and supply the program's own labels.
 * TimeTicker keeps the last step so its labels can tell whether ticks are a day or more apart.
 */
#include "output/ChartTickers.h"

#include "output/ChartData.h"

#include <algorithm>

namespace hvq
{

double MoistureTicker::getTickStep(const QCPRange &range)
{
    // Never below 1, so the moisture axis gets no fractional steps such as 0.5.
    return std::max(1.0, QCPAxisTicker::getTickStep(range));
}

QString MoistureTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    // The user's locale, not the chart component's own (C) one.
    return moistureAxisLabel(tick, QLocale());
}

double TimeTicker::getTickStep(const QCPRange &range)
{
    // Stored for getTickLabel, which receives only the tick. The labels use the step from the
    // latest call here.
    m_step = QCPAxisTickerDateTime::getTickStep(range);
    return m_step;
}

QString TimeTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    return timeAxisLabel(tick, m_step, m_dates);
}

} // namespace hvq
