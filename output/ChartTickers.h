#pragma once

#include "output/QCustomPlotInclude.h"

namespace hvq
{

// Value axis ticks: labels "0.#%" in the user's locale, at least 1 apart.
class MoistureTicker : public QCPAxisTicker
{
protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;
};

// Time axis ticks at the component's automatic date-time steps, labelled
// with the user's short date, and the time of day when ticks are closer than
// a day.
class TimeTicker : public QCPAxisTickerDateTime
{
protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

private:
    double m_step = 0.0;
};

} // namespace hvq
