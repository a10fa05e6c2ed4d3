#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace hvq
{

// The time source of the meter exchange, the discovery waits and the
// simulated meter: elapsed milliseconds and sleeping. Tests use ManualClock
// so that timing is exact and takes no real time.
class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual double nowMs() const = 0;
    virtual void sleepMs(double ms) = 0;
};

// The monotonic clock of the system, with real sleeps.
class RealClock final : public Clock
{
public:
    double nowMs() const override;
    void sleepMs(double ms) override;

private:
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The program's one real clock, shared by the exchange, the discovery waits
// and the simulated meter.
Clock &systemClock();

// A clock that stands still until someone sleeps on it or advances it; the
// sleep returns at once with the time moved on. Safe to read from any thread.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(double startMs = 0) : m_microseconds(toMicro(startMs)) {}
    double nowMs() const override { return static_cast<double>(m_microseconds.load()) / 1000.0; }
    void sleepMs(double ms) override { advanceMs(ms); }
    void advanceMs(double ms)
    {
        if (ms > 0)
            m_microseconds += toMicro(ms);
    }

private:
    static std::int64_t toMicro(double ms) { return static_cast<std::int64_t>(ms * 1000.0 + 0.5); }
    std::atomic<std::int64_t> m_microseconds;
};

} // namespace hvq
