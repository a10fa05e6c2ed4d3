/*
 * Builds meter history replies for tests. historyReply encodes each measurement with the program's
 * own record encoder and appends the terminator. syntheticHistory generates a regular series of
 * measurements and passes it through historyReply.
 */
#include "SyntheticHistory.h"

#include "meter/HistoryRecord.h"

#include <stdexcept>

namespace hvq::test
{

QByteArray historyReply(const QList<Measurement> &measurements)
{
    QByteArray reply;
    for (const Measurement &m : measurements) {
        HistoryRecord r;
        r.speciesCode = m.species;
        r.sampleNumber = m.sample;
        r.date = m.when.date();
        r.time = m.when.time();
        r.moisture = m.moisture;
        r.temperature = m.temperature;
        QString error;
        const auto bytes = encodeHistoryRecord(r, &error);
        if (!bytes)
            throw std::runtime_error(error.toStdString());
        reply += *bytes;
    }
    // The '*' is appended even when there are no measurements, so an empty list gives a one-byte
    // reply.
    return reply + '*';
}

QByteArray syntheticHistory(int count)
{
    QList<Measurement> measurements;
    measurements.reserve(count);
    const QDateTime start(QDate(2024, 8, 1), QTime(6, 0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i)
        measurements.append(
            {1 + i % 12, i % 100, start.addSecs(i * 120L), 10.0 + (i % 100) / 10.0, 5.0});
    return historyReply(measurements);
}

} // namespace hvq::test
