/*
 * Creates the meter session, replacing and destroying any link object made before.
 */
#include "ProgramObjects.h"

namespace hvq
{

MeterSession &ProgramObjects::openMeter(Clock &clock, std::function<void()> letEventsRun)
{
    m_meter = std::make_unique<MeterSession>(clock, std::move(letEventsRun));
    return *m_meter;
}

} // namespace hvq
