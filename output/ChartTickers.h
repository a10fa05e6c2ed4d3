#pragma once

#include "output/QCustomPlotInclude.h"
#include "platform/lang/DateTexts.h"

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
// a day; month names in the chosen language.
class TimeTicker : public QCPAxisTickerDateTime
{
public:
    void setDateTexts(DateTexts dates) { m_dates = std::move(dates); }

protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

private:
    double m_step = 0.0;
    DateTexts m_dates;
};

} // namespace hvq
