#pragma once

#include <QString>
#include <QVariant>

namespace hvq
{

// Columns the sample list carries beside those of OBIEKTY, computed over all
// results of each sample (marked or not). A sample without results has a
// count of 0 and nulls elsewhere.
namespace sample_statistics
{
inline const QString kResultCount = QStringLiteral("RESULT_COUNT");
inline const QString kLastMeasured = QStringLiteral("LAST_MEASURED");
inline const QString kLastMoisture = QStringLiteral("LAST_MOISTURE");
inline const QString kMeanMoisture = QStringLiteral("MEAN_MOISTURE");
inline const QString kMinMoisture = QStringLiteral("MIN_MOISTURE");
inline const QString kMaxMoisture = QStringLiteral("MAX_MOISTURE");
} // namespace sample_statistics

// The sample list of the device :IDdev with its statistics, as one
// statement: every column of OBIEKTY, then the columns above. An order
// clause ("OPIS desc , IDOB") may follow it and may name any of them.
QString samplesWithStatisticsSql();

class Database;
struct ConnectionSettings;

// Computes the kept statistics of `sample` afresh. Whatever deletes results
// or changes their sample, time or moisture calls it before committing:
// the engine then only marks the statistics stale, row by row.
void refreshSampleStatistics(Database &db, const QVariant &sample);

// Counts the results added since the last fold into their samples' kept
// statistics, in a transaction of its own; call it with none active, after
// adding results has been committed. False when it could not (another
// transaction held the rows each time, or the user may not): the results
// then wait for the next fold, and the list computes their samples from
// the results meanwhile, so nothing is ever wrong.
bool foldSampleStatistics(Database &db);

// How many added results wait for a fold.
qint64 resultsToFold(Database &db);

// Beyond this many results waiting for a fold (a load outside the program),
// folding them and the engine collecting the notes the fold removes take
// seconds: about 50 microseconds a result, most of it the collection, which
// the next statement that reads the notes does.
constexpr qint64 kManyResultsToFold = 20000;

// Folds on a connection of its own to `settings`, then reads past the notes
// the fold removed, so that the engine collects them on this connection and
// not in the next list read. For a thread beside the window; throws
// hvq::Error when the database cannot be opened or read.
void foldOnOwnConnection(const ConnectionSettings &settings);

} // namespace hvq
