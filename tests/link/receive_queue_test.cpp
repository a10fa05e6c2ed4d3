#include "platform/d2xx/Event.h"
#include "platform/d2xx/ReceiveQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace hvq
{
namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal pair: what the test writes on the master side reaches
// the slave side through the same tty layer as a USB serial port's bytes.
// libserialport cannot open a pty, so the queue is driven over the slave's
// descriptor here.
struct Pty {
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios raw{};
        if (slave >= 0 && tcgetattr(slave, &raw) == 0) {
            cfmakeraw(&raw); // no echo, no line editing: bytes pass as they are
            tcsetattr(slave, TCSANOW, &raw);
        }
    }
    ~Pty()
    {
        closeMaster();
        if (slave >= 0)
            ::close(slave);
    }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool ok() const { return master >= 0 && slave >= 0; }
    void send(const unsigned char *bytes, std::size_t count) const
    {
        while (count > 0) {
            const ssize_t n = ::write(master, bytes, count);
            ASSERT_GT(n, 0);
            bytes += n;
            count -= static_cast<std::size_t>(n);
        }
    }
    void send(const std::vector<unsigned char> &bytes) const { send(bytes.data(), bytes.size()); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    int master = -1;
    int slave = -1;
};

// The kernel side of the slave, as the serial-port backend reaches a port.
struct PtyInput final : d2xx::KernelInput {
    explicit PtyInput(int fd) : fd(fd) {}

    long readNow(unsigned char *to, std::size_t capacity) override
    {
        const ssize_t n = ::read(fd, to, capacity);
        if (n > 0)
            return n;
        if (n < 0 && errno != EAGAIN)
            return -1;
        // Nothing read: a port that hung up reads as empty, but its queries
        // fail. The backend checks the same way.
        int waiting = 0;
        return ioctl(fd, FIONREAD, &waiting) == 0 ? 0 : -1;
    }
    long readWithin(unsigned char *to, std::size_t count, unsigned timeoutMs) override
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::size_t got = 0;
        while (got < count) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (timeoutMs != 0 && left <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs == 0 ? -1 : static_cast<int>(left)) < 0)
                return -1;
            const long n = readNow(to + got, count - got);
            if (n < 0)
                return -1;
            got += static_cast<std::size_t>(n);
        }
        return static_cast<long>(got);
    }
    bool waitReady(std::chrono::milliseconds timeout) override
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(timeout.count())) >= 0;
    }
    bool discard() override { return tcflush(fd, TCIFLUSH) == 0; }

    int fd;
};

std::vector<unsigned char> pattern(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + i / 251) & 0xFF);
    return bytes;
}

struct ReceiveQueueTest : ::testing::Test {
    void SetUp() override
    {
        if (!pty.ok())
            GTEST_SKIP() << "no pseudo-terminal here";
    }
    // Polls the count every 10 ms until it has not grown for 100 ms.
    std::size_t countWhenQuiet()
    {
        std::size_t n = 0;
        auto quietSince = Clock::now();
        while (Clock::now() - quietSince <= 100ms) {
            const std::size_t now = queue.count().value_or(0);
            if (now > n)
                quietSince = Clock::now();
            n = std::max(n, now);
            std::this_thread::sleep_for(10ms);
        }
        return n;
    }

    Pty pty;
    PtyInput input{pty.slave};
    d2xx::ReceiveQueue queue{input};
};

// The tty layer stops at about 4 KiB; the queue takes in the whole reply
// while its count is polled, and gives it back in one read, in order.
TEST_F(ReceiveQueueTest, LongReplyArrivesWholeAndInOrder)
{
    const std::vector<unsigned char> reply = pattern(20000);
    std::size_t peak = 0;
    {
        std::jthread meter([&] {
            for (std::size_t at = 0; at < reply.size(); at += 1000) {
                pty.send(reply.data() + at, 1000);
                std::this_thread::sleep_for(2ms);
            }
        });
        for (const auto end = Clock::now() + 10s; peak < reply.size() && Clock::now() < end;) {
            peak = std::max(peak, queue.count().value_or(0));
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_EQ(countWhenQuiet(), reply.size());

    std::vector<unsigned char> read(reply.size() + 5);
    EXPECT_EQ(queue.read(read.data(), read.size(), 5), reply.size());
    read.resize(reply.size());
    EXPECT_EQ(read, reply);
    EXPECT_EQ(queue.count(), 0u);
}

TEST_F(ReceiveQueueTest, PurgeDropsQueuedAndKernelBytes)
{
    pty.send(pattern(6000));
    EXPECT_EQ(countWhenQuiet(), 6000u);
    pty.send(pattern(100)); // still in the kernel
    EXPECT_TRUE(queue.purge());
    EXPECT_EQ(queue.count(), 0u);

    const std::vector<unsigned char> later = {'P', 'P', '\r'};
    pty.send(later);
    EXPECT_EQ(countWhenQuiet(), 3u);
    std::vector<unsigned char> read(3);
    EXPECT_EQ(queue.read(read.data(), 3, 5), 3u);
    EXPECT_EQ(read, later);
}

// A read that finds too few bytes waits through the kernel for the rest,
// at most its timeout; bytes the queue cannot hold wait in the kernel and
// still come in order.
TEST_F(ReceiveQueueTest, ShortReadWaitsForTheRestUpToItsTimeout)
{
    const std::vector<unsigned char> bytes = pattern(3000);
    pty.send(bytes.data(), 10);
    EXPECT_EQ(countWhenQuiet(), 10u);

    std::vector<unsigned char> read(20);
    std::jthread meter([&] {
        std::this_thread::sleep_for(20ms);
        pty.send(bytes.data() + 10, 10);
    });
    EXPECT_EQ(queue.read(read.data(), 20, 10000), 20u);
    EXPECT_EQ(read, std::vector(bytes.begin(), bytes.begin() + 20));
    meter.join();

    EXPECT_EQ(queue.read(read.data(), 20, 20), 0u); // nothing came: the timeout ends it

    d2xx::ReceiveQueue small(input, 1000);
    pty.send(bytes);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(small.count(), 1000u);
    read.assign(3000, 0);
    EXPECT_EQ(small.read(read.data(), 3000, 1000), 3000u);
    EXPECT_EQ(read, bytes);
}

// A watch waiting in a loop hears of each arrival once, not for as long as
// the bytes stay unread, and is woken by an arrival before its timeout.
TEST_F(ReceiveQueueTest, EventWaitSignalsEachArrivalOnce)
{
    d2xx::Event event;
    event.state()->setDriverWait(
        [this](std::chrono::milliseconds timeout) { return queue.waitForArrival(timeout); });
    const auto signalledWithin = [&](std::chrono::milliseconds window) {
        int signalled = 0;
        for (const auto end = Clock::now() + window; Clock::now() < end;)
            signalled += event.wait(5ms) ? 1 : 0;
        return signalled;
    };

    pty.send(pattern(10));
    const int first = signalledWithin(50ms);
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 2);
    EXPECT_EQ(signalledWithin(50ms), 0);
    EXPECT_EQ(queue.count(), 10u); // still unread

    std::jthread meter([&] {
        std::this_thread::sleep_for(20ms);
        pty.send(pattern(5));
    });
    const auto start = Clock::now();
    EXPECT_TRUE(event.wait(10s));
    EXPECT_LT(Clock::now() - start, 5s); // woken by the bytes, not by the timeout
    meter.join();
    EXPECT_EQ(queue.count(), 15u);
}

// When the other side hangs up, bytes already queued can still be read; the
// count reports the failure, and a waiting watch does not spin.
TEST_F(ReceiveQueueTest, HangUpKeepsQueuedBytesAndDoesNotSpin)
{
    pty.send(pattern(10));
    EXPECT_EQ(countWhenQuiet(), 10u);
    pty.closeMaster();

    EXPECT_EQ(queue.count(), std::nullopt);
    int waits = 0;
    for (const auto end = Clock::now() + 50ms; Clock::now() < end; ++waits)
        EXPECT_FALSE(queue.waitForArrival(5ms));
    EXPECT_LE(waits, 11);

    std::vector<unsigned char> read(10);
    EXPECT_EQ(queue.read(read.data(), 10, 5), 10u);
    EXPECT_EQ(read, pattern(10));
    EXPECT_EQ(queue.read(read.data(), 10, 5), std::nullopt);
}

} // namespace
} // namespace hvq
