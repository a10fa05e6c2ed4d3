/*
 * Builds what the chart shows: points from the marked rows of the result list, the title of the
 * current sample, and the axis labels. Times become keys by reading the wall-clock date and time
 * as if they were UTC. wallClockOfKey turns a key back into the same date and time, so the labels
 * show the times the meter recorded.
 */
#include "output/ChartData.h"

#include "store/DataModule.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace hvq
{

double chartKey(const QDateTime &wallClock)
{
    // The input's zone is ignored and only its date and time fields are kept, so 1970-01-02 00:00
    // gives 86,400 whatever zone it carried.
    const QDateTime asUtc(wallClock.date(), wallClock.time(), QTimeZone::utc());
    return static_cast<double>(asUtc.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime wallClockOfKey(double key)
{
    // Rounds to whole milliseconds and reverses chartKey.
    const QDateTime asUtc =
        QDateTime::fromMSecsSinceEpoch(std::llround(key * 1000.0), QTimeZone::utc());
    return QDateTime(asUtc.date(), asUtc.time(),
                     Qt::UTC); // zone-free, as the data layer holds times
}

QString chartTitle(const QString &sampleName, const QString &speciesName)
{
    return sampleName + QStringLiteral(", ") + speciesName;
}

QVector<ChartPoint> markedPoints(const DataSet &results)
{
    QVector<ChartPoint> points;
    // A closed list gives no points, and its fields are not read.
    if (!results.isOpen())
        return points;
    const int mark = results.fieldIndex(QStringLiteral("REZI1"));
    const int time = results.fieldIndex(QStringLiteral("DATACZAS"));
    const int moisture = results.fieldIndex(QStringLiteral("DANE1"));
    const int temperature = results.fieldIndex(QStringLiteral("DANE2"));
    points.reserve(results.rowCount());
    for (int row = 0; row < results.rowCount(); ++row) {
        const QVariant m = results.valueAt(row, mark);
        // Null marks and any mark other than 1 are skipped.
        if (m.isNull() || m.toInt() != 1)
            continue;
        const QVariant t = results.valueAt(row, temperature);
        points.append({chartKey(results.valueAt(row, time).toDateTime()),
                       results.valueAt(row, moisture).toDouble(),
                       t.isNull() ? std::nullopt : std::optional<double>(t.toDouble())});
    }
    // Stable, so results with equal keys keep the list's order.
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint &a, const ChartPoint &b) { return a.key < b.key; });
    return points;
}

ChartContent currentSampleChart(DataModule &data, const SpeciesNamer &namer)
{
    ChartContent content;
    const DataSet &samples = data.FDQObiekty;
    content.title = chartTitle(samples.value(QStringLiteral("OPIS")).toString(),
                               sampleSpeciesName(samples, samples.currentRow(), namer));
    // Only a closed list is given the current sample's IDOB as IDobj and opened. An open list's
    // rows are read as they stand.
    if (!data.FDQWyniki.isOpen()) {
        data.FDQWyniki.setParam(QStringLiteral("IDobj"),
                                data.FDQObiekty.intValue(QStringLiteral("IDOB")));
        data.FDQWyniki.open();
    }
    content.points = markedPoints(data.FDQWyniki);
    return content;
}

QString moistureAxisLabel(double value, const QLocale &locale)
{
    // One decimal, then drop a trailing zero decimal: "0.#".
    const double rounded = std::round(value * 10.0) / 10.0;
    // The fraction is tested on the rounded value. 14.96 rounds to 15.0 and shows "15%"; 14.46
    // rounds to 14.5 and shows "14.5%".
    const bool whole = std::fabs(rounded - std::round(rounded)) < 1e-9;
    // Avoid "-0%" for values that round to zero.
    const double shown = rounded == 0.0 ? 0.0 : rounded;
    return locale.toString(shown, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

QString timeAxisLabel(double key, double step, const QLocale &locale)
{
    // Uses the one locale for both date texts.
    return timeAxisLabel(key, step, DateTexts(locale, locale));
}

QString timeAxisLabel(double key, double step, const DateTexts &dates)
{
    const QDateTime at = wallClockOfKey(key);
    const QString date = dates.date(at.date(), QLocale::ShortFormat);
    // Ticks a day or more apart show the date alone; closer ticks add the time of day on a second
    // line.
    if (step >= kSecondsPerDay)
        return date;
    return date + QLatin1Char('\n') + dates.time(at.time(), QLocale::ShortFormat);
}

} // namespace hvq
