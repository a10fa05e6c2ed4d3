#pragma once

#include <QString>

namespace hvq
{
class Database;
}

namespace hvq::test
{

// Every sample's statistics as the sample list reads them, against the same
// figures computed here from the rows of WYNIKI: one line per difference,
// empty when all agree.
QString statisticsDifferences(Database &db);

// How many samples' kept statistics wait for a refresh or a fold.
int staleStatistics(Database &db);

} // namespace hvq::test
