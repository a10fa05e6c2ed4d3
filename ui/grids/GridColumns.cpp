/*
 * Builds the column lists of the two data grids, the sample grid and the result grid, as
 * GridColumn records that tie a data set field to a title, width, alignment and optional text
 * function. Every text function captures the shared GridTexts pointer, so a later change to its
 * locale, date texts or species namer shows at the next drawing without rebuilding the columns.
 * Column 0 of each list is the mark column: it has the tag kBooleanFieldTag and sits at the index
 * that GridsController checks for mark clicks.
 */
#include "GridColumns.h"

#include "store/DataSet.h"
#include "store/DisplayText.h"
#include "store/SampleStatistics.h"

namespace hvq
{

namespace
{
// Title of the mark column in both grids.
const QString kTick = QStringLiteral("\u221A");
constexpr Qt::Alignment kCentred = Qt::AlignCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
// Measured values line up on their decimals.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

QVector<GridColumn> sampleGridColumns(std::shared_ptr<const GridTexts> texts)
{
    namespace stats = sample_statistics;
    // The field index is ignored: the species text is taken from the row through
    // sampleSpeciesName, using the current namer from texts.
    auto species = [texts](const DataSet &set, int row, int) {
        return sampleSpeciesName(set, row, texts->speciesName);
    };
    auto dateText = [texts](const DataSet &set, int row, int field) {
        return dateTimeText(set.valueAt(row, field), texts->dates);
    };
    // Statistics are plain numbers: the flags of single results do not apply.
    auto moistureText = [texts](const DataSet &set, int row, int field) {
        const QVariant value = set.valueAt(row, field);
        return value.isNull()
                   ? QString()
                   : fixedOneDecimalText(value.toDouble(), texts->regional) + QLatin1Char('%');
    };
    // The order matters elsewhere: GridsController treats index 0 as the mark column and index 2
    // as the name cell, and kSampleOwnColumns counts the first four entries.
    return {
        {QStringLiteral("REZI2"), kTick, 31, kCentred, kBooleanFieldTag, {}},
        {QStringLiteral("REZI1"), QStringLiteral("Sample number"), 184, kCentred, 0, {}},
        {QStringLiteral("OPIS"), QStringLiteral("Sample name"), 289, kLeft, 0, {}},
        {QStringLiteral("NAZWA_LONG"), QStringLiteral("Species"), 289, kLeft, 0, species},
        {stats::kResultCount, QStringLiteral("Results"), 90, kRight, 0, {}},
        {stats::kLastMeasured, QStringLiteral("Last measured"), 182, kLeft, 0, dateText},
        {stats::kLastMoisture, QStringLiteral("Last moisture"), 130, kRight, 0, moistureText},
        {stats::kMeanMoisture, QStringLiteral("Mean moisture"), 130, kRight, 0, moistureText},
        {stats::kMinMoisture, QStringLiteral("Min"), 80, kRight, 0, moistureText},
        {stats::kMaxMoisture, QStringLiteral("Max"), 80, kRight, 0, moistureText},
    };
}

QVector<GridColumn> resultGridColumns(std::shared_ptr<const GridTexts> texts)
{
    auto dateText = [texts](const DataSet &set, int row, int field) {
        return dateTimeText(set.valueAt(row, field), texts->dates);
    };
    // Unlike the sample grid's moisture, a single result's text also depends on the same row's
    // FLAGI value, which is looked up by name on each call.
    auto moistureText = [texts](const DataSet &set, int row, int field) {
        return FDQWynikiDANE1GetText(QStringLiteral("DANE1"), set.valueAt(row, field),
                                     set.valueAt(row, set.fieldIndex(QStringLiteral("FLAGI"))),
                                     texts->regional);
    };
    auto temperature = [texts](const DataSet &set, int row, int field) {
        return temperatureText(set.valueAt(row, field), texts->regional);
    };
    // The mark column here uses REZI1, the field that markResultsUpTo reads for the anchor's mark.
    return {
        {QStringLiteral("REZI1"), kTick, 28, kCentred, kBooleanFieldTag, {}},
        {QStringLiteral("DATACZAS"), QStringLiteral("Measurement date"), 182, kLeft, 0, dateText},
        {QStringLiteral("DANE1"), QStringLiteral("Moisture"), 192, kRight, 0, moistureText},
        {QStringLiteral("DANE2"), QStringLiteral("Temperature"), 207, kRight, 0, temperature},
    };
}

} // namespace hvq
