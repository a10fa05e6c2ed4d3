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
// Columns of the result grid (over FDQWyniki): mark, measurement time,
// moisture, temperature.
QVector<GridColumn> resultGridColumns(const QLocale &locale = QLocale());

} // namespace hvq
