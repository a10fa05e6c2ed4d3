/*
 * Reads results tables from the database and sums them up by sample. readResultsTable loads every
 * selected result into compact records, sorts them by sample and time and indexes each sample's
 * span, then walks the meters and each meter's samples in table order, handing one reused row per
 * result to the callback. SampleSummaries folds such consecutive rows into one summary per sample,
 * relying on rows of a sample arriving together. ResultsTableTexts gives the sheet names and
 * headings, in English or from the current language file.
 */
#include "output/ResultsTable.h"

#include "platform/lang/LangManEngine.h"
#include "store/Database.h"
#include "store/MeterDevices.h"

#include <QHash>
#include <algorithm>
#include <tuple>
#include <vector>

namespace hvq
{

namespace
{

// One result as read, compact: a table holds hundreds of thousands.
struct StoredResult {
    int sample = 0; // IDOB
    int key = 0;    // IDWYN
    bool hasTime = false;
    bool hasMoisture = false;
    bool hasTemperature = false;
    bool marked = false;
    // Comes from datediff against 1970-01-01 and is turned back with Qt::UTC, so the stored
    // wall-clock time comes out unshifted by any zone.
    qint64 seconds = 0; // of the wall-clock time since 1970, read as UTC
    double moisture = 0.0;
    double temperature = 0.0;
};

// The samples in the table's order; their results come from a second
// statement of narrow rows in storing order and are put in order here:
// sorting joined wide rows made the engine spill its sort to disk, and
// reading times as numbers spares the driver a local-time conversion per
// row. Results of other devices' samples are read and left out.
QString samplesStatement(ResultsSelection selection)
{
    // The Marked selection keeps only samples with REZI2 = 1; sample number, then IDO_INDEV, then
    // key gives the table's order within one device.
    return QStringLiteral("select IDOB, REZI1, IDO_INDEV, NAZWA_LONG, OPIS, REZI2 from OBIEKTY "
                          "where IDDEV = ?%1 order by REZI1, IDO_INDEV, IDOB")
        .arg(selection == ResultsSelection::Marked ? QStringLiteral(" and REZI2 = 1") : QString());
}

QString resultsStatement(ResultsSelection selection)
{
    // Results carry no device column, so all of them are read in one pass; results whose sample is
    // not listed for a device are skipped later.
    return QStringLiteral("select IDOB, IDWYN, datediff(second from timestamp '1970-01-01 "
                          "00:00:00' to DATACZAS), DANE1, DANE2, REZI1 from WYNIKI%1")
        .arg(selection == ResultsSelection::Marked ? QStringLiteral(" where REZI1 = 1")
                                                   : QString());
}

// Keeps a NULL column apart from a stored 0, which both read back as 0.0.
std::optional<double> number(bool present, double value)
{
    return present ? std::optional<double>(value) : std::nullopt;
}

// The device rows of a table with their meter column, in the table's order.
std::vector<std::pair<int, QString>> metersInOrder(Database &database, MeterScope meters)
{
    std::vector<std::pair<int, QString>> rows;
    // One device only: its row with its meter looked up, even when that meter is empty.
    if (meters) {
        rows.emplace_back(*meters, meterOfDevice(database, *meters));
        return rows;
    }
    for (const MeterDevice &device : meterDevices(database))
        rows.emplace_back(device.id, device.serialNumber);
    // Serial number, then id: rows with an empty serial come first by id, e.g. ("",7), ("",9),
    // ("A12",3).
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return std::tie(a.second, a.first) < std::tie(b.second, b.first);
    });
    return rows;
}

} // namespace

QString meterOfDevice(Database &database, int deviceId)
{
    const ResultSet found = database.run(
        QStringLiteral("select SERIAL_NUMBER from KRVDEVICES where IDDEV = ?"), {deviceId});
    // No row for the id gives an empty meter rather than an error.
    return found.rows.isEmpty() ? QString() : found.rows.front().front().toString().trimmed();
}

qint64 readResultsTable(Database &database, MeterScope meters, ResultsSelection selection,
                        const SpeciesNames &speciesNames,
                        const std::function<void(const ResultsTableRow &)> &row)
{
    const std::vector<std::pair<int, QString>> devices = metersInOrder(database, meters);
    std::vector<StoredResult> results;
    database.forEachRow(resultsStatement(selection), {}, [&](const QVector<QVariant> &v) {
        StoredResult r;
        r.sample = v[0].toInt();
        r.key = v[1].toInt();
        r.hasTime = !v[2].isNull();
        r.seconds = v[2].toLongLong();
        r.hasMoisture = !v[3].isNull();
        r.moisture = v[3].toDouble();
        r.hasTemperature = !v[4].isNull();
        r.temperature = v[4].toDouble();
        r.marked = v[5].toInt() == 1;
        results.push_back(r);
    });
    // By sample, then time (a result without one first), then storing order.
    std::sort(results.begin(), results.end(), [](const StoredResult &a, const StoredResult &b) {
        // A result without a time has seconds 0 and hasTime false, so such results sort first and
        // among themselves by key alone.
        return std::tuple(a.sample, a.hasTime, a.seconds, a.key) <
               std::tuple(b.sample, b.hasTime, b.seconds, b.key);
    });
    // Where each sample's results begin and end.
    QHash<int, std::pair<std::size_t, std::size_t>> ranges;
    // Sorting made each sample's results contiguous, so one pass records a half-open span [i, j);
    // e.g. samples 4, 4, 7 give 4 → [0,2) and 7 → [2,3).
    for (std::size_t i = 0; i < results.size();) {
        std::size_t j = i;
        while (j < results.size() && results[j].sample == results[i].sample)
            ++j;
        ranges.insert(results[i].sample, {i, j});
        i = j;
    }

    qint64 count = 0;
    // One row object is reused for every result; the callback gets a reference whose fields change
    // after it returns, so it must copy what it keeps.
    ResultsTableRow r;
    for (const auto &[deviceId, meter] : devices) {
        r.meter = meter;
        const ResultSet samples = database.run(samplesStatement(selection), {deviceId});
        for (const QVector<QVariant> &s : samples.rows) {
            const auto range = ranges.constFind(s[0].toInt());
            // A sample with no selected result produces no rows.
            if (range == ranges.cend())
                continue;
            r.sampleKey = s[0].toInt();
            r.sample = s[1].toInt();
            r.speciesCode = s[2].toInt();
            // A non-empty name from speciesNames wins; otherwise the name stored with the sample
            // stands.
            r.species = speciesNames ? speciesNames(r.speciesCode) : QString();
            if (r.species.isEmpty())
                r.species = s[3].toString();
            r.name = s[4].toString();
            r.sampleMarked = s[5].toInt() == 1;
            for (std::size_t i = range->first; i < range->second; ++i) {
                const StoredResult &stored = results[i];
                r.measuredAt = stored.hasTime
                                   ? QDateTime::fromSecsSinceEpoch(stored.seconds, Qt::UTC)
                                   : QDateTime();
                r.moisture = number(stored.hasMoisture, stored.moisture);
                r.temperature = number(stored.hasTemperature, stored.temperature);
                r.resultMarked = stored.marked;
                ++count;
                row(r);
            }
        }
    }
    return count;
}

std::optional<SampleSummary> SampleSummaries::add(const ResultsTableRow &row)
{
    std::optional<SampleSummary> done;
    // A row of another sample closes the open summary; finish() also clears m_key, so the block
    // below starts a fresh one.
    if (m_key && *m_key != row.sampleKey)
        done = finish();
    if (!m_key) {
        m_key = row.sampleKey;
        m_current = SampleSummary();
        m_current.meter = row.meter;
        m_current.sample = row.sample;
        m_current.speciesCode = row.speciesCode;
        m_current.species = row.species;
        m_current.name = row.name;
        m_moistureSum = m_temperatureSum = 0;
        m_moistures = m_temperatures = 0;
    }
    SampleSummary &s = m_current;
    ++s.results;
    // Only timed rows move the first and last times; the last moisture follows the latest timed
    // row even when that row has no moisture, leaving it empty.
    if (row.measuredAt.isValid()) {
        if (!s.firstMeasured.isValid())
            s.firstMeasured = row.measuredAt;
        s.lastMeasured = row.measuredAt;
        s.lastMoisture = row.moisture;
    }
    if (row.moisture) {
        m_moistureSum += *row.moisture;
        ++m_moistures;
        // The first moisture sets both bounds and later ones widen them; e.g. 12.5, 9.0, 14.0 give
        // min 9.0, max 14.0 and mean 35.5 / 3 = 11.83.
        s.minMoisture = s.minMoisture ? std::min(*s.minMoisture, *row.moisture) : *row.moisture;
        s.maxMoisture = s.maxMoisture ? std::max(*s.maxMoisture, *row.moisture) : *row.moisture;
    }
    if (row.temperature) {
        m_temperatureSum += *row.temperature;
        ++m_temperatures;
    }
    return done;
}

std::optional<SampleSummary> SampleSummaries::finish()
{
    // Nothing open returns empty, so calling finish() twice yields the last summary only once.
    if (!m_key)
        return std::nullopt;
    m_key.reset();
    return summary();
}

SampleSummary SampleSummaries::summary() const
{
    SampleSummary s = m_current;
    // A mean stays empty when no row had that value, which also avoids dividing by zero.
    if (m_moistures > 0)
        s.meanMoisture = m_moistureSum / static_cast<double>(m_moistures);
    if (m_temperatures > 0)
        s.meanTemperature = m_temperatureSum / static_cast<double>(m_temperatures);
    return s;
}

ResultsTableTexts ResultsTableTexts::english()
{
    return {QStringLiteral("Results"),
            QStringLiteral("Samples"),
            {QStringLiteral("Meter"), QStringLiteral("Sample"), QStringLiteral("Species code"),
             QStringLiteral("Species"), QStringLiteral("Name"), QStringLiteral("Measured"),
             QStringLiteral("Moisture"), QStringLiteral("Temperature"),
             QStringLiteral("Sample marked"), QStringLiteral("Result marked")},
            {QStringLiteral("Meter"), QStringLiteral("Sample"), QStringLiteral("Species"),
             QStringLiteral("Name"), QStringLiteral("Results"), QStringLiteral("First measured"),
             QStringLiteral("Last measured"), QStringLiteral("Last moisture"),
             QStringLiteral("Mean moisture"), QStringLiteral("Min moisture"),
             QStringLiteral("Max moisture"), QStringLiteral("Mean temperature")}};
}

QStringList ResultsTableTexts::keys()
{
    // The column keys follow the English lists' lengths, so a heading added there gains its key
    // here and its lookup in of().
    QStringList keys{QStringLiteral("Results.SheetName"), QStringLiteral("Samples.SheetName")};
    const ResultsTableTexts design = english();
    for (int c = 0; c < design.resultHeadings.size(); ++c)
        keys << QStringLiteral("Results.Columns[%1].Title").arg(c);
    for (int c = 0; c < design.sampleHeadings.size(); ++c)
        keys << QStringLiteral("Samples.Columns[%1].Title").arg(c);
    return keys;
}

ResultsTableTexts ResultsTableTexts::of(const LangManEngine &languages)
{
    ResultsTableTexts texts = english();
    const auto text = [&](const QString &key, QString &target) {
        // A missing or blank text keeps the English one, each text on its own.
        if (const std::optional<QString> t = languages.text(kSection, key);
            t && !t->trimmed().isEmpty())
            target = *t;
    };
    text(QStringLiteral("Results.SheetName"), texts.resultsSheet);
    text(QStringLiteral("Samples.SheetName"), texts.samplesSheet);
    for (int c = 0; c < texts.resultHeadings.size(); ++c)
        text(QStringLiteral("Results.Columns[%1].Title").arg(c), texts.resultHeadings[c]);
    for (int c = 0; c < texts.sampleHeadings.size(); ++c)
        text(QStringLiteral("Samples.Columns[%1].Title").arg(c), texts.sampleHeadings[c]);
    return texts;
}

} // namespace hvq
