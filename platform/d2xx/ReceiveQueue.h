#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace hvq::d2xx
{

// The kernel's side of a serial port, as the receive queue uses it.
class KernelInput
{
public:
    virtual ~KernelInput() = default;
    // Moves what the kernel holds now into `to`, without blocking: the count
    // moved, 0 when nothing waits, negative when the port failed.
    virtual long readNow(unsigned char *to, std::size_t capacity) = 0;
    // Reads `count` bytes, waiting at most `timeoutMs` (0: no limit) for
    // them: the count read or negative.
    virtual long readWithin(unsigned char *to, std::size_t count, unsigned timeoutMs) = 0;
    // Waits at most `timeout` for the kernel to have input; false when the
    // port failed.
    virtual bool waitReady(std::chrono::milliseconds timeout) = 0;
    // Drops what the kernel holds; false when the port failed.
    virtual bool discard() = 0;
};

// What a port has received and nobody has read yet, held on our side. The
// tty layer keeps only about 4 KiB; past that it throttles the port, and an
// adapter without flow control drops the rest. Every call here first moves
// what the kernel holds into this queue, so the kernel never fills up while
// its user keeps asking, and the count reported grows as far as the reply
// does, as the vendor driver's own queue would.
//
// Safe to use from several threads at once.
class ReceiveQueue
{
public:
    static constexpr std::size_t defaultCapacity = 16 * 1024 * 1024;

    // `kernel` must outlive the queue. Past `capacity` bytes the queue
    // takes no more and the rest waits in the kernel.
    explicit ReceiveQueue(KernelInput &kernel, std::size_t capacity = defaultCapacity);

    // The bytes waiting; empty when the port failed.
    std::optional<std::size_t> count();
    // Copies up to `count` bytes into `to`, oldest first. Waits through the
    // kernel, at most `timeoutMs` (0: no limit), only when the queue holds
    // fewer than `count`. Empty when the port failed before a byte came.
    std::optional<std::size_t> read(void *to, std::size_t count, unsigned timeoutMs);
    // Drops what the queue and the kernel hold; false when the port failed.
    bool purge();
    // Waits at most `timeout` for bytes that arrived since the last call
    // returned; true as soon as some did. Bytes that wait unread count once,
    // so a watch that calls this in a loop hears of each arrival once.
    bool waitForArrival(std::chrono::milliseconds timeout);

private:
    bool fillLocked();
    bool arrivedLocked();

    KernelInput &m_kernel;
    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::vector<unsigned char> m_bytes;
    std::size_t m_received = 0; // everything ever taken in, for waitForArrival
    std::size_t m_announced = 0;
};

} // namespace hvq::d2xx
