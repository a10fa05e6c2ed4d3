#pragma once

#include <QString>
#include <functional>

namespace hvq
{

class DataSet;
class SpeciesTable;

// The species name a sample shows, from its species code and the name
// stored with it at import: what shows follows the chosen language while
// the stored name stays as it was written.
using SpeciesNamer = std::function<QString(int speciesCode, const QString &storedName)>;

// The species table's name of the code in the language number; the stored
// name when the table has none for that code and language.
QString speciesDisplayName(const SpeciesTable &species, int speciesCode, int languageNumber,
                           const QString &storedName);

// A namer over the species table in the language number that languageNumber
// gives at each call. The table must outlive the namer.
SpeciesNamer speciesNamer(const SpeciesTable &species, std::function<int()> languageNumber);

// The name of the sample at row of a set with IDO_INDEV and NAZWA_LONG;
// the stored name when namer is unset.
QString sampleSpeciesName(const DataSet &samples, int row, const SpeciesNamer &namer);

} // namespace hvq
