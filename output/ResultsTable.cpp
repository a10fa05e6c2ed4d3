#include "output/ResultsTable.h"

#include "platform/lang/LangManEngine.h"
#include "store/Database.h"

namespace hvq
{

namespace
{

// Columns of the statement below, in order.
enum Column {
    kSampleKey,
    kDevice,
    kSampleNumber,
    kSpeciesCode,
    kStoredSpecies,
    kName,
    kSampleMark,
    kTime,
    kMoisture,
    kTemperature,
    kResultMark,
};

QString statement(ResultsSelection selection)
{
    QString sql = QStringLiteral(
        "select O.IDOB, O.IDDEV, O.REZI1, O.IDO_INDEV, O.NAZWA_LONG, O.OPIS, O.REZI2, "
        "W.DATACZAS, W.DANE1, W.DANE2, W.REZI1 "
        "from OBIEKTY O join WYNIKI W on W.IDOB = O.IDOB where O.IDDEV = ?");
    if (selection == ResultsSelection::Marked)
        sql += QStringLiteral(" and O.REZI2 = 1 and W.REZI1 = 1");
    return sql + QStringLiteral(" order by O.IDDEV, O.REZI1, O.IDO_INDEV, W.DATACZAS, W.IDWYN");
}

std::optional<double> number(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

QString meterOfDevice(Database &, int)
{
    return {};
}

qint64 readResultsTable(Database &database, int deviceId, ResultsSelection selection,
                        const SpeciesNames &speciesNames,
                        const std::function<void(const ResultsTableRow &)> &row)
{
    const QString meter = meterOfDevice(database, deviceId);
    qint64 count = 0;
    ResultsTableRow r;
    r.meter = meter;
    database.forEachRow(statement(selection), {deviceId}, [&](const QVector<QVariant> &v) {
        r.sampleKey = v[kSampleKey].toInt();
        r.sample = v[kSampleNumber].toInt();
        r.speciesCode = v[kSpeciesCode].toInt();
        r.species = speciesNames ? speciesNames(r.speciesCode) : QString();
        if (r.species.isEmpty())
            r.species = v[kStoredSpecies].toString();
        r.name = v[kName].toString();
        r.sampleMarked = v[kSampleMark].toInt() == 1;
        r.measuredAt = v[kTime].toDateTime();
        r.moisture = number(v[kMoisture]);
        r.temperature = number(v[kTemperature]);
        r.resultMarked = v[kResultMark].toInt() == 1;
        ++count;
        row(r);
    });
    return count;
}

std::optional<SampleSummary> SampleSummaries::add(const ResultsTableRow &row)
{
    std::optional<SampleSummary> done;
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
    if (row.measuredAt.isValid()) {
        if (!s.firstMeasured.isValid())
            s.firstMeasured = row.measuredAt;
        s.lastMeasured = row.measuredAt;
        s.lastMoisture = row.moisture;
    }
    if (row.moisture) {
        m_moistureSum += *row.moisture;
        ++m_moistures;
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
    if (!m_key)
        return std::nullopt;
    m_key.reset();
    return summary();
}

SampleSummary SampleSummaries::summary() const
{
    SampleSummary s = m_current;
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
