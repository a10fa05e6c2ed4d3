/*
 * Picks the species name a sample shows. speciesNamer holds the table by reference and calls
 * languageNumber on each use, so a language change takes effect at the next name without a new
 * namer. speciesDisplayName falls back to the stored name whenever the table's cell is empty.
 */
#include "SpeciesNames.h"

#include "store/DataSet.h"
#include "store/SpeciesTable.h"

namespace hvq
{

QString speciesDisplayName(const SpeciesTable &species, int speciesCode, int languageNumber,
                           const QString &storedName)
{
    const QString name = species.lookup(speciesCode, languageNumber);
    return name.isEmpty() ? storedName : name;
}

SpeciesNamer speciesNamer(const SpeciesTable &species, std::function<int()> languageNumber)
{
    return [&species, languageNumber = std::move(languageNumber)](int code, const QString &stored) {
        return speciesDisplayName(species, code, languageNumber(), stored);
    };
}

QString sampleSpeciesName(const DataSet &samples, int row, const SpeciesNamer &namer)
{
    const QString stored =
        samples.valueAt(row, samples.fieldIndex(QStringLiteral("NAZWA_LONG"))).toString();
    // Without a namer the species code is not even read.
    if (!namer)
        return stored;
    return namer(samples.valueAt(row, samples.fieldIndex(QStringLiteral("IDO_INDEV"))).toInt(),
                 stored);
}

} // namespace hvq
