#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace hvq::d2xx
{

// The shared state of an event: a backend keeps it for as long as it may
// signal, so closing the event object never leaves the driver holding a
// dangling reference.
class EventState
{
public:
    void signal();
    // Waits until signalled or the timeout has run out; resets the event.
    bool wait(std::chrono::milliseconds timeout);
    // A backend whose driver has its own wait (a serial port's poll) puts it
    // here; wait() then runs it in place of the plain wait. It returns true
    // when the driver saw an event.
    void setDriverWait(std::function<bool(std::chrono::milliseconds)> driverWait);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
    std::function<bool(std::chrono::milliseconds)> m_driverWait;
};

// An unnamed event with automatic reset, created not signalled.
class Event
{
public:
    Event() : m_state(std::make_shared<EventState>()) {}
    void signal() { m_state->signal(); }
    bool wait(std::chrono::milliseconds timeout) { return m_state->wait(timeout); }
    const std::shared_ptr<EventState> &state() const { return m_state; }

private:
    std::shared_ptr<EventState> m_state;
};

} // namespace hvq::d2xx
