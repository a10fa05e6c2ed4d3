#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace hvq::test
{

// One measurement of a meter's history.
struct Measurement {
    int species;
    int sample;
    QDateTime when;
    double moisture = 15.0;
    double temperature = 12.5;
};

// The meter's history reply: the 13-byte records of `measurements` and the
// final "*". Throws std::runtime_error for a measurement that cannot be
// encoded.
QByteArray historyReply(const QList<Measurement> &measurements);

// A history reply of `count` records: distinct times two minutes apart from
// 1 Aug 2024 06:00, 100 sample numbers and 12 species in turn, moisture
// 10.0 to 19.9 %, 5.0 °C.
QByteArray syntheticHistory(int count);

} // namespace hvq::test
