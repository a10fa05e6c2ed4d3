/*
 * Checks SimulatedMeterDescription, the key = value text that describes a simulated meter, the
 * environment variable that installs it as backend, and how the simulated meter behaves on the
 * line. Description writes files into a temporary directory and reads them back, or returns the
 * error text a bad file throws. Meter opens a link to a meter that replies at a byte a
 * millisecond, the first byte 10 ms after the command, in 8-byte bursts with 30 ms pauses. Its
 * tests advance the simulated clock and read the receive queue count to see exactly when bytes
 * arrive.
 */
#include "platform/Error.h"
#include "platform/d2xx/Backend.h"
#include "platform/d2xx/SimulatedMeterDescription.h"
#include "tests/link/SimulatedLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hvq
{
namespace
{

using d2xx::SimulatedMeterDescription;

struct Description : ::testing::Test {
    // Writes bytes to name in the temporary directory and returns the full path; the file is
    // closed when f goes out of scope.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The message of the error that reading `text` as meter.ini throws.
    QString errorOf(const QByteArray &text)
    {
        try {
            SimulatedMeterDescription::fromFile(write("meter.ini", text));
        } catch (const Error &e) {
            return e.text();
        }
        // An empty string means the description was accepted.
        return {};
    }
    QTemporaryDir dir;
};

TEST_F(Description, ReadsEveryKey)
{
    // Written first: the history file is read while the description is parsed, and found next to
    // the description.
    write("history.bin", QByteArray("\x01\x02*", 3));
    // Trailing ';' comments are stripped, an empty second_listing gives a present but empty list,
    // and escapes become single bytes with hex digits in either case.
    const auto d = SimulatedMeterDescription::fromFile(
        write("meter.ini", "; a meter\n"
                           "[devices]\n"
                           "serials = PP000123, FT1X2Y3Z   ; in driver order\n"
                           "second_listing =\n"
                           "[identity]\n"
                           "reply = PPSGS123456 1.03\\r\\n\\\\\\x00\\xfF\n"
                           "[history]\n"
                           "file = history.bin\n"
                           "bytes_per_second = 9600\n"
                           "first_byte_ms = 7\n"
                           "burst_bytes = 64\n"
                           "pause_ms = 12.5\n"
                           "open_fails = true\n"));
    EXPECT_EQ(d.serials, (QList<QByteArray>{"PP000123", "FT1X2Y3Z"}));
    ASSERT_TRUE(d.secondListing);
    EXPECT_TRUE(d.secondListing->isEmpty());
    // 21 bytes: 16 characters of text, then carriage return, newline, backslash, a zero byte and
    // 0xff; the length is explicit because of the zero byte.
    EXPECT_EQ(d.identityReply, QByteArray("PPSGS123456 1.03\r\n\\\x00\xff", 21));
    EXPECT_EQ(d.historyReply, QByteArray("\x01\x02*", 3));
    EXPECT_EQ(d.bytesPerSecond, 9600);
    EXPECT_EQ(d.firstByteMs, 7);
    EXPECT_EQ(d.burstBytes, 64);
    // pause_ms accepts a fraction, not just whole milliseconds.
    EXPECT_EQ(d.pauseMs, 12.5);
    EXPECT_TRUE(d.openFails);
}

TEST_F(Description, QuotesKeepSpacesAndSemicolons)
{
    const auto d = SimulatedMeterDescription::fromFile(
        write("meter.ini", "[identity]\nreply = \" PP;SGS \"  ; comment\n"));
    // Quotes keep the leading and trailing spaces and the ';' inside; the ';' after the closing
    // quote still starts a comment.
    EXPECT_EQ(d.identityReply, " PP;SGS ");
    // Sections left out leave their fields empty: no serials and no second listing.
    EXPECT_TRUE(d.serials.isEmpty());
    EXPECT_FALSE(d.secondListing);
}

TEST_F(Description, AnUnreadableDescriptionNamesFileAndLine)
{
    const QString file = dir.filePath("meter.ini");
    const struct {
        QByteArray text;
        QString message;
    } cases[] = {
        {"[devices]\nserial = PP1\n", "line 2: unknown key serial in [devices]"},
        {"[device]\n", "line 1: unknown section [device]"},
        {"serials = PP1\n", "line 1: key serials outside a section"},
        {"[identity]\nreply = PP\\q\n", "line 2: malformed escape in the reply"},
        {"[identity]\nreply = PP\\x4\n", "line 2: malformed escape in the reply"},
        {"[history]\n\nbytes_per_second = 0\n", "line 3: 0 is not a positive number"},
        {"[history]\nfirst_byte_ms = soon\n", "line 2: soon is not a non-negative number"},
        {"[history]\nopen_fails = perhaps\n", "line 2: perhaps is not true or false"},
        {"[devices]\nserials = PP1,,PP2\n", "line 2: empty serial number in the list"},
        {"[devices]\nserials = PP0123456789ABCDEF\n",
         "line 2: serial number PP0123456789ABCDEF is longer than 15 characters"},
        {"[history]\nfile = missing.bin\n",
         "line 2: cannot read the history file " + dir.filePath("missing.bin")},
        {"[devices\n", "line 1: a section name must end with ']'"},
        {"[devices]\njunk\n", "line 2: expected key = value"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.text), "Simulated meter description " + file + ", " + c.message);
}

TEST_F(Description, TheEnvironmentChoosesTheBackendOnce)
{
    const QString missing = dir.filePath("none.ini");
    qputenv("HVQ_SIMULATED_METER", missing.toLocal8Bit());
    try {
        d2xx::selectBackendFromEnvironment();
        ADD_FAILURE() << "a missing description was accepted";
    } catch (const Error &e) {
        EXPECT_EQ(e.text(),
                  "Simulated meter description " + missing + ", line 0: cannot open the file");
    }

    qputenv("HVQ_SIMULATED_METER",
            write("meter.ini", "[devices]\nserials = PP777777\n").toLocal8Bit());
    EXPECT_TRUE(d2xx::selectBackendFromEnvironment());
    // Unsetting the variable leaves the backend installed above in place, as the link then shows.
    qunsetenv("HVQ_SIMULATED_METER");
    tftdichip link;
    EXPECT_TRUE(link.isPresentBySerial("PP777777"));
    // installBackend(nullptr) clears the backend, and with the variable unset selection returns
    // false.
    d2xx::installBackend(nullptr);
    EXPECT_FALSE(d2xx::selectBackendFromEnvironment());
}

// Exchanges on the bare driver functions, to see what the meter does.
struct Meter : ::testing::Test {
    Meter()
    {
        test::openForMeter(link, "PP000123");
        start = line.clock.nowMs();
    }
    std::int32_t queued()
    {
        std::int32_t n = -1;
        EXPECT_TRUE(link.getReceiveQueueStatus(n));
        return n;
    }
    void send(const QByteArray &command)
    {
        std::int32_t written = 0;
        ASSERT_TRUE(link.write(command.constData(), command.size(), written));
    }

    // The identity reply is 10 bytes and the history reply 21; with these timings byte n of a
    // burst comes n ms after the 10 ms delay, and each burst of 8 is followed by 30 ms of silence.
    test::SimulatedLine line{[] {
        auto d = test::meterDescription({"PP000123"}, "0123456789", "abcdefghijklmnopqrst*");
        d.bytesPerSecond = 1000; // a byte a millisecond
        d.firstByteMs = 10;
        d.burstBytes = 8;
        d.pauseMs = 30;
        return d;
    }()};
    tftdichip link;
    double start = 0;
};

TEST_F(Meter, RepliesArriveByTheClockInBurstsAndPauses)
{
    send("H");
    line.clock.advanceMs(100);
    EXPECT_EQ(queued(), 0); // no "\r" yet: no command
    send("\r");
    // Timing starts at the "\r": the first byte is due at 10 ms plus 1 ms for the byte, so 10.999
    // ms still shows none.
    line.clock.advanceMs(10.999);
    EXPECT_EQ(queued(), 0);
    line.clock.advanceMs(0.001); // first byte at 11 ms
    EXPECT_EQ(queued(), 1);
    line.clock.advanceMs(7); // 8th byte at 18 ms, then the pause
    EXPECT_EQ(queued(), 8);
    line.clock.advanceMs(30);
    EXPECT_EQ(queued(), 8);
    line.clock.advanceMs(1); // 9th byte at 49 ms
    EXPECT_EQ(queued(), 9);
    // By then all 21 bytes of the history reply have arrived.
    line.clock.advanceMs(1000);
    EXPECT_EQ(queued(), 21);
}

TEST_F(Meter, PurgeDropsWhatHasArrivedWhileTheRestKeepsComing)
{
    send("I\r");
    line.clock.advanceMs(14); // 4 bytes
    ASSERT_EQ(queued(), 4);
    // The purge drops only the 4 bytes "0123" that had arrived; the other 6 keep coming on
    // schedule, and the read later gets "456789".
    ASSERT_TRUE(link.purgeQueue(fQueue::fReceiveQueue));
    EXPECT_EQ(queued(), 0);
    line.clock.advanceMs(100);
    char buffer[16] = {};
    std::int32_t got = 0;
    ASSERT_TRUE(link.read(buffer, 16, got));
    EXPECT_EQ(QByteArray(buffer, got), "456789");
}

TEST_F(Meter, UnknownCommandsAndAWrongLineGetSilence)
{
    // The meter does not answer "V", so nothing is queued.
    send("V\r");
    line.clock.advanceMs(1000);
    EXPECT_EQ(queued(), 0);
    link.setBaudRate(fBaudRate::fBaud9600); // the meter hears noise
    send("I\r");
    line.clock.advanceMs(1000);
    EXPECT_EQ(queued(), 0);
}

TEST_F(Meter, ASecondReplyFollowsTheFirstOnTheLine)
{
    send("I\r");
    // The second reply queues behind the first: 10 + 10 = 20 bytes.
    send("I\r");
    line.clock.advanceMs(1000);
    EXPECT_EQ(queued(), 20);
}

TEST(SimulatedListing, SecondAndLaterListingsShowTheSecondList)
{
    auto d = test::meterDescription({"FT1"});
    d.secondListing = QList<QByteArray>{"PP000123", "FT1"};
    test::SimulatedLine line(d);
    tftdichip link;
    // The presence check sees only the first list and does not use up the first listing: the next
    // createDeviceInfoList still counts 1.
    EXPECT_FALSE(link.isPresentBySerial("PP000123"));
    const std::uint32_t expected[] = {1, 2, 2};
    for (const std::uint32_t e : expected) {
        std::uint32_t count = 0;
        pftdiDeviceList list;
        ASSERT_TRUE(link.createDeviceInfoList(count, list));
        EXPECT_EQ(count, e);
    }
    EXPECT_TRUE(link.isPresentBySerial("PP000123"));
}

} // namespace
} // namespace hvq
