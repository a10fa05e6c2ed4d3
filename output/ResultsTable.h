#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hvq
{

class Database;
class LangManEngine;

// Which results a results table holds.
enum class ResultsSelection {
    Marked, // marked results of marked samples, as the report takes them
    All,    // every result
};

// One result with its sample, as the results table lists it.
struct ResultsTableRow {
    int sampleKey = 0; // IDOB
    QString meter;     // the meter's serial number; empty when not known
    int sample = 0;    // sample number (REZI1)
    int speciesCode = 0;
    QString species;      // in the chosen language
    QString name;         // the user's sample name (OPIS)
    QDateTime measuredAt; // zone-free; invalid when not stored
    std::optional<double> moisture;
    std::optional<double> temperature;
    bool sampleMarked = false;
    bool resultMarked = false;
};

// Species name of a code in the chosen language; empty when unknown (the
// name stored with the sample stands then).
using SpeciesNames = std::function<QString(int speciesCode)>;

// The meter column of a device row: the meter's serial number; empty for a
// row whose meter has not been downloaded since meters were told apart, or
// that does not exist.
QString meterOfDevice(Database &database, int deviceId);

// The meters a results table covers: one device row, or every one.
using MeterScope = std::optional<int>; // IDDEV; empty: every device row
inline constexpr MeterScope kAllMeters = std::nullopt;

// Reads the results of the meters in the table's order (meter, sample
// number, species code, time, then storing order; rows without a serial
// number first, by key) and hands each to `row`. The results are held
// compactly while the rows go out. Returns the number of rows. Throws
// Error.
qint64 readResultsTable(Database &database, MeterScope meters, ResultsSelection selection,
                        const SpeciesNames &speciesNames,
                        const std::function<void(const ResultsTableRow &)> &row);

// One sample of a results table, summed up over its rows in the table.
struct SampleSummary {
    QString meter;
    int sample = 0;
    int speciesCode = 0;
    QString species;
    QString name;
    qint64 results = 0;
    QDateTime firstMeasured;
    QDateTime lastMeasured;
    std::optional<double> lastMoisture;
    std::optional<double> meanMoisture;
    std::optional<double> minMoisture;
    std::optional<double> maxMoisture;
    std::optional<double> meanTemperature;
};

// Sums up the consecutive rows of one sample at a time: add() returns the
// summary of the sample before when a row of another sample arrives, and
// finish() the last one. Rows of a sample come in ascending time, so the
// last row with a time is the last measured.
class SampleSummaries
{
public:
    std::optional<SampleSummary> add(const ResultsTableRow &row);
    std::optional<SampleSummary> finish();

private:
    SampleSummary summary() const;

    std::optional<int> m_key;
    SampleSummary m_current;
    double m_moistureSum = 0;
    qint64 m_moistures = 0;
    double m_temperatureSum = 0;
    qint64 m_temperatures = 0;
};

// Sheet names and headings of the results table in one language.
struct ResultsTableTexts {
    QString resultsSheet;
    QString samplesSheet;
    QStringList resultHeadings; // one per column of the results sheet
    QStringList sampleHeadings; // one per column of the samples sheet

    static ResultsTableTexts english();
    // The current language's texts (section "ResultsTable" of its language
    // file); English where the file has none.
    static ResultsTableTexts of(const LangManEngine &languages);
    // Keys of the language files' section, for checks of the files.
    static QStringList keys();
    static inline const QString kSection = QStringLiteral("ResultsTable");
};

} // namespace hvq
