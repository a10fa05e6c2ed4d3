/*
 * An auto-reset event. signal sets a flag under the mutex and wakes the waiters. wait consumes the
 * flag, either through a driver wait supplied by a backend or through the condition variable.
 */
#include "platform/d2xx/Event.h"

namespace hvq::d2xx
{

void EventState::signal()
{
    {
        const std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    // The waiters are notified after the lock is released, so a woken waiter does not block at
    // once on the mutex.
    m_changed.notify_all();
}

bool EventState::wait(std::chrono::milliseconds timeout)
{
    // The driver wait is copied under the lock and then run without it, so signal and
    // setDriverWait can still be called while it blocks.
    std::function<bool(std::chrono::milliseconds)> driverWait;
    {
        const std::lock_guard lock(m_mutex);
        driverWait = m_driverWait;
    }
    std::unique_lock lock(m_mutex);
    if (driverWait && !m_signalled) {
        lock.unlock();
        const bool seen = driverWait(timeout);
        lock.lock();
        // A signal that arrived during the driver wait also counts, and it is reset together with
        // the driver's result.
        const bool was = seen || m_signalled;
        m_signalled = false;
        return was;
    }
    const bool signalled = m_changed.wait_for(lock, timeout, [this] { return m_signalled; });
    m_signalled = false;
    return signalled;
}

void EventState::setDriverWait(std::function<bool(std::chrono::milliseconds)> driverWait)
{
    const std::lock_guard lock(m_mutex);
    m_driverWait = std::move(driverWait);
}

} // namespace hvq::d2xx
