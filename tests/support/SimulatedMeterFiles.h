#pragma once

#include "support/SyntheticHistory.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace hvq::test
{

// A simulated meter's description and history in a folder of its own, for
// HVQ_SIMULATED_METER: bridge PP<serial's digits>, identification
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
