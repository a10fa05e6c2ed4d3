/*
 * Keeps the installed driver backend in a function-local static and falls back to a static
 * serial-port backend while none is installed. At start, the environment can install the simulated
 * meter in its place.
 */
#include "platform/d2xx/Backend.h"

#include "platform/Clock.h"
#include "platform/d2xx/SerialPortBackend.h"
#include "platform/d2xx/SimulatedMeter.h"
#include "platform/d2xx/SimulatedMeterDescription.h"

#include <QString>

namespace hvq::d2xx
{

namespace
{

std::unique_ptr<Backend> &installed()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

} // namespace

std::unique_ptr<Backend> installBackend(std::unique_ptr<Backend> backend)
{
    // The swap hands back the previous backend, empty when none was installed, and the caller then
    // owns it.
    std::swap(installed(), backend);
    return backend;
}

Backend &currentBackend()
{
    if (installed())
        return *installed();
    static SerialPortBackend serialPorts;
    return serialPorts;
}

bool selectBackendFromEnvironment()
{
    const QString path = qEnvironmentVariable("HVQ_SIMULATED_METER");
    if (path.isEmpty())
        return false;
    installBackend(
        std::make_unique<SimulatedMeter>(SimulatedMeterDescription::fromFile(path), systemClock()));
    return true;
}

} // namespace hvq::d2xx
