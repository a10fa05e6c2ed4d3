#pragma once

#include "platform/lang/DateTexts.h"
#include "store/SpeciesNames.h"
#include <QDateTime>

#include <QLocale>
#include <QString>
#include <QVector>
#include <optional>

namespace hvq
{

class DataModule;
class DataSet;

inline constexpr double kSecondsPerDay = 86400.0;

// Chart keys are seconds since 1970 of the wall-clock time read as UTC:
// meter times carry no zone, and a day is always 86,400 keys long, also
// across a change to or from daylight saving time.
double chartKey(const QDateTime &wallClock);
QDateTime wallClockOfKey(double key);

// One point of the moisture series, with the temperature of the same
// result for the temperature series.
struct ChartPoint {
    double key = 0.0;                       // measurement time (DATACZAS)
    double moisture = 0.0;                  // DANE1, percent
    std::optional<double> temperature = {}; // DANE2, °C; none when not stored
    bool operator==(const ChartPoint &) const = default;
};

// The chart title: the sample name, ", ", the species name.
QString chartTitle(const QString &sampleName, const QString &speciesName);

// One point per result whose mark (REZI1) is exactly 1, in ascending time
// whatever the order of the list; results of equal time keep list order.
// A missing moisture counts as 0. The list's current row is not moved.
QVector<ChartPoint> markedPoints(const DataSet &results);

// What the chart shows for the current sample of the sample list.
struct ChartContent {
    QString title;
    QVector<ChartPoint> points;
};

// Title and points of the current sample. The result list is opened for the
// current sample when it is closed; an open list is used as it stands.
// Throws Error when the list cannot be read.
// The species is named by namer (the stored name when unset).
ChartContent currentSampleChart(DataModule &data, const SpeciesNamer &namer = {});

// Value axis label "0.#%": at most one decimal, the locale's separator, then
// the percent sign (14.5 → "14.5%", 15 → "15%").
QString moistureAxisLabel(double value, const QLocale &locale);

// Time axis label for a tick at key when ticks are step keys apart: the
// short date, and below it the time of day when ticks are less than a day
// apart.
QString timeAxisLabel(double key, double step, const QLocale &locale);
QString timeAxisLabel(double key, double step, const DateTexts &dates);

} // namespace hvq
