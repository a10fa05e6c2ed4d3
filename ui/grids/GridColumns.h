#pragma once

#include "ui/grids/GridColumn.h"

#include <QLocale>
#include <QVector>

namespace hvq
{

// Columns of the sample grid (over FDQObiekty): mark, sample number,
// sample name, species, then the statistics of the sample's results (count,
// last time, last, mean, lowest and highest moisture).
QVector<GridColumn> sampleGridColumns(const QLocale &locale = QLocale());
// How many of those are the sample's own (mark to species); the statistics
// follow them.
inline constexpr int kSampleOwnColumns = 4;
// Columns of the result grid (over FDQWyniki): mark, measurement time,
// moisture, temperature.
QVector<GridColumn> resultGridColumns(const QLocale &locale = QLocale());

} // namespace hvq
