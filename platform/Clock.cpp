/*
 * Measures milliseconds on steady_clock from the clock's construction, and sleeps only for
 * positive durations.
 */
#include "platform/Clock.h"

#include <thread>

namespace hvq
{

double RealClock::nowMs() const
{
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

void RealClock::sleepMs(double ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

Clock &systemClock()
{
    static RealClock clock;
    return clock;
}

} // namespace hvq
