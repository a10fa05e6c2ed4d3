#include "SyntheticHistory.h"

#include "meter/HistoryRecord.h"

#include <QDateTime>

namespace hvq::test
{

QByteArray syntheticHistory(int count)
{
    QByteArray bytes;
    const QDateTime start(QDate(2024, 8, 1), QTime(6, 0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        HistoryRecord r;
        const QDateTime when = start.addSecs(i * 120L);
        r.date = when.date();
        r.time = when.time();
        r.moisture = 10.0 + (i % 100) / 10.0;
        r.temperature = 5.0;
        r.speciesCode = 1 + i % 12;
        r.sampleNumber = i % 100;
        bytes += *encodeHistoryRecord(r);
    }
    return bytes + '*';
}

} // namespace hvq::test
