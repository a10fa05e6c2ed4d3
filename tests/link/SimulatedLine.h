#pragma once

#include "link/tftdichip.h"
#include "platform/Clock.h"
#include "platform/d2xx/Backend.h"
#include "platform/d2xx/SimulatedMeter.h"

#include <QByteArray>
#include <memory>

namespace hvq::test
{

// A simulated meter on a manual clock, serving the driver functions for the
// lifetime of the object.
class SimulatedLine
{
public:
    explicit SimulatedLine(d2xx::SimulatedMeterDescription description)
    {
        auto meter = std::make_unique<d2xx::SimulatedMeter>(std::move(description), clock);
        m_meter = meter.get();
        m_previous = d2xx::installBackend(std::move(meter));
    }
    ~SimulatedLine() { d2xx::installBackend(std::move(m_previous)); }
    SimulatedLine(const SimulatedLine &) = delete;
    SimulatedLine &operator=(const SimulatedLine &) = delete;

    d2xx::SimulatedMeter &meter() { return *m_meter; }

    ManualClock clock;

private:
    d2xx::SimulatedMeter *m_meter = nullptr; // owned by the driver layer while installed
    std::unique_ptr<d2xx::Backend> m_previous;
};

// A meter description listing `serials` that answers "I\r" with `identity`
// and "H\r" with `history`.
inline d2xx::SimulatedMeterDescription
meterDescription(QList<QByteArray> serials, QByteArray identity = {}, QByteArray history = {})
{
    d2xx::SimulatedMeterDescription d;
    d.serials = std::move(serials);
    d.identityReply = std::move(identity);
    d.historyReply = std::move(history);
    return d;
}

// Opens `serial` and sets the line up as the meter expects it.
inline void openForMeter(tftdichip &link, const QByteArray &serial)
{
    link.openDeviceBySerial(serial);
    link.setBaudRate(fBaudRate::fBaud115200);
    link.setDataCharacteristics(fWordLength::fBits8, fStopBits::fStopBits1, fParity::fParityNone);
    link.setTimeouts(5, 5);
}

} // namespace hvq::test
