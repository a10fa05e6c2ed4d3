#include "platform/d2xx/ReceiveQueue.h"

#include <algorithm>
#include <thread>

namespace hvq::d2xx
{

ReceiveQueue::ReceiveQueue(KernelInput &kernel, std::size_t capacity)
    : m_kernel(kernel), m_capacity(capacity)
{
}

std::optional<std::size_t> ReceiveQueue::count()
{
    const std::lock_guard lock(m_mutex);
    if (!fillLocked())
        return std::nullopt;
    return m_bytes.size();
}

std::optional<std::size_t> ReceiveQueue::read(void *to, std::size_t count, unsigned timeoutMs)
{
    auto *out = static_cast<unsigned char *>(to);
    // Held while waiting in the kernel too: nobody else may take bytes in
    // meanwhile, or they would be queued behind the ones read past them.
    const std::lock_guard lock(m_mutex);
    const bool filled = fillLocked();
    const std::size_t taken = std::min(count, m_bytes.size());
    std::copy_n(m_bytes.begin(), taken, out);
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    if (taken == count)
        return taken;
    const long more = filled ? m_kernel.readWithin(out + taken, count - taken, timeoutMs) : -1;
    if (more < 0)
        return taken > 0 ? std::optional(taken) : std::nullopt; // the failure shows next time
    return taken + static_cast<std::size_t>(more);
}

bool ReceiveQueue::purge()
{
    const std::lock_guard lock(m_mutex);
    const bool discarded = m_kernel.discard();
    std::vector<unsigned char>().swap(m_bytes); // a long reply's memory goes too
    return discarded;
}

bool ReceiveQueue::waitForArrival(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    const auto arrived = [this](bool &failed) {
        const std::lock_guard lock(m_mutex);
        failed = !fillLocked();
        return !failed && arrivedLocked();
    };
    bool failed = false;
    if (arrived(failed))
        return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (!failed && left.count() > 0 && m_kernel.waitReady(left) && arrived(failed))
        return true;
    // The kernel woke us with nothing new (an error or a hang-up keeps it
    // ready) or the port failed: wait the rest out, so that a loop around
    // this call never spins.
    std::this_thread::sleep_until(deadline);
    return !failed && arrived(failed);
}

bool ReceiveQueue::fillLocked()
{
    constexpr std::size_t chunk = 4096;
    while (m_bytes.size() < m_capacity) {
        const std::size_t had = m_bytes.size();
        const std::size_t room = std::min(chunk, m_capacity - had);
        m_bytes.resize(had + room);
        const long got = m_kernel.readNow(m_bytes.data() + had, room);
        m_bytes.resize(had + static_cast<std::size_t>(std::max(got, 0L)));
        if (got <= 0)
            return got == 0;
        m_received += static_cast<std::size_t>(got);
    }
    return true;
}

bool ReceiveQueue::arrivedLocked()
{
    if (m_received == m_announced)
        return false;
    m_announced = m_received;
    return true;
}

} // namespace hvq::d2xx
