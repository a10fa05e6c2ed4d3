#pragma once

#include "platform/lang/DateTexts.h"
#include "store/SpeciesNames.h"
#include "ui/grids/GridColumn.h"

#include <QLocale>
#include <QVector>
#include <memory>

namespace hvq
{

// What the grids' texts follow: the regional number formats, the chosen
// language's month names and species names. Shared with the columns, so a
// change of language shows at the next drawing.
struct GridTexts {
    QLocale regional;
    DateTexts dates;
    SpeciesNamer speciesName; // unset: the stored names
};

// Columns of the sample grid (over FDQObiekty): mark, sample number,
// sample name, species, then the statistics of the sample's results (count,
// last time, last, mean, lowest and highest moisture).
QVector<GridColumn> sampleGridColumns(std::shared_ptr<const GridTexts> texts);
// How many of those are the sample's own (mark to species); the statistics
// follow them.
inline constexpr int kSampleOwnColumns = 4;
// Columns of the result grid (over FDQWyniki): mark, measurement time,
// moisture, temperature.
QVector<GridColumn> resultGridColumns(std::shared_ptr<const GridTexts> texts);

} // namespace hvq
