#pragma once

#include "meter/HistoryRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace hvq::test
{

// One measurement of a simulated meter's history.
struct Measurement {
    int species;
    int sample;
    QDateTime when;
    double moisture = 15.0;
};

// The 13-byte records of `measurements` and the end mark. Throws
// std::runtime_error for a measurement that cannot be encoded.
QByteArray historyReply(const QList<Measurement> &measurements);

// A simulated meter's description and history in a folder of its own, for
// HVQ_SIMULATED_METER: bridge PP000<serial's digits>, identification
// "PPSGS<digits> <firmware>", fast line.
class SimulatedMeterFiles
{
public:
    // `serialNumber` as the meter tells it ("GS111111").
    SimulatedMeterFiles(const QByteArray &serialNumber, const QByteArray &firmware,
                        const QByteArray &history);
    QString iniFile() const { return m_dir.filePath(QStringLiteral("meter.ini")); }

private:
    QTemporaryDir m_dir;
};

} // namespace hvq::test
