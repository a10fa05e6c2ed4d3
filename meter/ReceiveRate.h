#pragma once

#include <cstdint>

namespace hvq
{

class Clock;

// Whole history records received so far and their rate, from the queued
// byte counts of the history exchange. The meter sends no total, so the
// count and the rate are all a download can show while it receives.
class ReceiveRate
{
public:
    explicit ReceiveRate(Clock &clock) : m_clock(clock) {}

    // The queued count has grown to `bytes`.
    void queued(std::int32_t bytes);
    int records() const;
    // Records a second since the first bytes came; 0 until that can be told.
    double recordsPerSecond() const;

private:
    Clock &m_clock;
    std::int32_t m_bytes = 0;
    std::int32_t m_firstBytes = -1;
    double m_firstMs = 0;
    double m_lastMs = 0;
};

} // namespace hvq
