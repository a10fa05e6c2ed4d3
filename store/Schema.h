#pragma once

#include "store/DataSet.h"

namespace hvq::schema
{

// The columns each table must have, with their types as the driver reports
// them. Opening a query or table over a file that lacks one fails, naming it.
QVector<ColumnRule> obiektyColumns();
QVector<ColumnRule> wynikiColumns();
QVector<ColumnRule> konfiguracjaColumns();
QVector<ColumnRule> krvdevicesColumns();

// The device row of a database's first meter (and of every sample stored
// before meters were told apart).
inline constexpr int deviceId = 22;

} // namespace hvq::schema
