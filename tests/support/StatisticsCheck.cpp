/*
 * Compares the statistics that the sample list query reports with figures recomputed straight from
 * the raw results, and counts samples whose kept statistics are pending. statisticsDifferences
 * first scans OBIEKTY so that every sample has an entry. It then folds each WYNIKI row into
 * per-sample running totals. Finally it runs the sample list SQL once per device and compares
 * column by column, collecting one line per mismatch. staleStatistics reads SAMPLE_STATS and
 * SAMPLE_STATS_NEW directly.
 */
#include "StatisticsCheck.h"

#include "store/Database.h"
#include "store/SampleStatistics.h"

#include <QDateTime>
#include <cmath>
#include <map>
#include <optional>

namespace hvq::test
{

namespace
{

// Running figures for one sample. The count covers all results, while the moisture count and sum
// feed the mean. The extremes stay empty until a moisture is seen. The latest result's time, key
// and possibly null moisture are also kept.
struct Expected {
    int count = 0;
    int moistures = 0;
    double sum = 0;
    std::optional<double> min, max;
    QDateTime lastTime;
    int lastKey = 0;
    QVariant lastMoisture;
};

QString shown(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("null") : v.toString();
}

// The tolerance is relative, scaled by 1 + expected, so for 15.0 a gap of up to 1.6e-8 passes. A
// null column matches only an empty expectation, and an empty expectation matches only null.
bool sameMoisture(const QVariant &actual, const std::optional<double> &expected)
{
    if (!expected)
        return actual.isNull();
    return !actual.isNull() && std::abs(actual.toDouble() - *expected) <= 1e-9 * (1 + *expected);
}

} // namespace

QString statisticsDifferences(Database &db)
{
    std::map<int, Expected> expected;
    // An entry is made for every sample first, so a sample with no results is expected to report a
    // count of 0 and null figures.
    for (const auto &row : db.run(QStringLiteral("select IDOB from OBIEKTY")).rows)
        expected[row.at(0).toInt()];
    const ResultSet results =
        db.run(QStringLiteral("select IDOB, IDWYN, DATACZAS, DANE1 from WYNIKI"));
    for (const auto &row : results.rows) {
        Expected &e = expected[row.at(0).toInt()];
        const int key = row.at(1).toInt();
        const QDateTime time = row.at(2).toDateTime();
        ++e.count;
        if (!row.at(3).isNull()) {
            const double moisture = row.at(3).toDouble();
            ++e.moistures;
            e.sum += moisture;
            // value_or seeds each extreme with the first moisture itself, so min and max become
            // set only once a sample has at least one moisture.
            e.min = std::min(e.min.value_or(moisture), moisture);
            e.max = std::max(e.max.value_or(moisture), moisture);
        }
        // The latest time; of equal times the later stored result.
        if (!row.at(2).isNull() &&
            (e.lastTime.isNull() || time > e.lastTime || (time == e.lastTime && key > e.lastKey))) {
            e.lastTime = time;
            e.lastKey = key;
            e.lastMoisture = row.at(3);
        }
    }

    namespace stats = sample_statistics;
    QStringList differences;
    const auto differ = [&](int sample, const QString &column, const QVariant &actual,
                            const QString &wanted) {
        differences << QStringLiteral("sample %1 %2: %3, expected %4")
                           .arg(sample)
                           .arg(column, shown(actual), wanted);
    };
    for (const auto &device : db.run(QStringLiteral("select distinct IDDEV from OBIEKTY")).rows) {
        // The list SQL is run once per device, with the device number written as text in place of
        // its :IDdev parameter.
        const ResultSet list = db.run(samplesWithStatisticsSql().replace(
            QStringLiteral(":IDdev"), QString::number(device.at(0).toInt())));
        const auto column = [&](const QVector<QVariant> &row, const QString &name) {
            return row.at(list.fieldIndex(name));
        };
        for (const auto &row : list.rows) {
            const int sample = column(row, QStringLiteral("IDOB")).toInt();
            // Every sample in the list must have been seen in OBIEKTY, because at() throws
            // std::out_of_range for an unknown key.
            const Expected &e = expected.at(sample);
            const QVariant count = column(row, stats::kResultCount);
            if (count.toInt() != e.count)
                differ(sample, stats::kResultCount, count, QString::number(e.count));
            const QVariant last = column(row, stats::kLastMeasured);
            // The values agree only when both are null, or both are set and equal.
            if (last.isNull() != e.lastTime.isNull() ||
                (!last.isNull() && last.toDateTime() != e.lastTime))
                differ(sample, stats::kLastMeasured, last, shown(e.lastTime));
            const QVariant lastMoisture = column(row, stats::kLastMoisture);
            if (!sameMoisture(lastMoisture, e.lastMoisture.isNull()
                                                ? std::nullopt
                                                : std::optional(e.lastMoisture.toDouble())))
                differ(sample, stats::kLastMoisture, lastMoisture, shown(e.lastMoisture));
            // The mean covers only results that have a moisture, and is null when there are none.
            // Moistures 12 and 14 plus one null result give 26 / 2 = 13, not 26 / 3.
            const std::optional<double> mean =
                e.moistures == 0 ? std::nullopt : std::optional(e.sum / e.moistures);
            for (const auto &[name, wanted] : {std::pair{stats::kMeanMoisture, mean},
                                               {stats::kMinMoisture, e.min},
                                               {stats::kMaxMoisture, e.max}}) {
                const QVariant actual = column(row, name);
                // Expected values are printed with 17 significant digits, so even a tiny mismatch
                // shows in the message.
                if (!sameMoisture(actual, wanted))
                    differ(sample, name, actual,
                           wanted ? QString::number(*wanted, 'g', 17) : QStringLiteral("null"));
            }
        }
    }
    return differences.join(QLatin1Char('\n'));
}

// Each sample is counted once even when it has both a stale SAMPLE_STATS row and a
// SAMPLE_STATS_NEW row, because the count runs over OBIEKTY with two exists tests.
int staleStatistics(Database &db)
{
    return db
        .run(QStringLiteral("select count(*) from OBIEKTY O where exists (select 1 from "
                            "SAMPLE_STATS S where S.IDOB = O.IDOB and S.STALE = 1) or "
                            "exists (select 1 from SAMPLE_STATS_NEW N where N.IDOB = O.IDOB)"))
        .rows.at(0)
        .at(0)
        .toInt();
}

} // namespace hvq::test
