#pragma once

#include <QDateTime>
#include <QString>

namespace hvq
{
class Database;
}

namespace hvq::test
{

// A sample of the device row with a run of results written in one statement:
// result i (from 0) is taken at first + i × stepMinutes, with moisture
// 11 + (i mod 7) and the given mark. Returns the sample's key.
int seedSample(Database &db, int sampleNumber, const QString &name, const QString &species,
               const QDateTime &first, int count, int stepMinutes, int mark = 1);

// The same run of results for an existing sample.
void seedResults(int sample, const QDateTime &first, int count, int stepMinutes, int mark);

} // namespace hvq::test
