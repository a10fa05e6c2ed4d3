/*
 * Tests how a session finds and opens a meter over a simulated line. It covers which listed
 * serials count as candidates, how the first candidate is opened, configured and asked for its
 * identity, and the relisting after a 2000 ms wait when none is found. It also checks the
 * simulated time and event-callback runs each path costs.
 */
#include "meter/MeterSession.h"
#include "tests/link/SimulatedLine.h"

#include <gtest/gtest.h>

namespace hvq
{
namespace
{

using test::SimulatedLine;

// Identity reply of 17 bytes with its carriage return: bytes 3 to 10 give the serial GS123456 and
// bytes 12 to 15 the firmware 1.03, as the identification test reads them.
const QByteArray meterReply = "PPSGS123456 1.03\r";

// A session over a simulated meter that counts how often it let events run.
struct Discovery {
    // Members are built in declaration order, so line and its clock, and eventRuns, exist before
    // session takes the clock and the counting callback; moving session above them would hand it a
    // clock not yet constructed.
    explicit Discovery(d2xx::SimulatedMeterDescription description)
        : line(std::move(description)), session(line.clock, [this] { ++eventRuns; })
    {
    }
    QByteArray openedSerial()
    {
        // Only the serial is returned; the other outputs exist because getDeviceInfo writes them.
        fDevice device{};
        std::uint16_t pid = 0;
        std::uint16_t vid = 0;
        QByteArray serial;
        QByteArray description;
        session.FtdiRS->getDeviceInfo(device, pid, vid, serial, description);
        return serial;
    }

    SimulatedLine line;
    int eventRuns = 0;
    MeterSession session;
};

// A candidate starts with upper-case PP and has more than four characters: PP123 (five) passes,
// while PP12 (four), pp123 and XPP12345 do not.
TEST(CandidateRule, SerialLongerThanFourBeginningWithPP)
{
    const struct {
        const char *serial;
        bool candidate;
    } cases[] = {{"PP123", true},  {"PPABCDEFG", true}, {"PP12", false},
                 {"pp123", false}, {"XPP12345", false}, {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(isCandidateSerial(c.serial), c.candidate) << c.serial;

    // The scan applies it to the listed devices, keeping driver order.
    QList<QByteArray> serials;
    // The empty serial is left out of the listing, leaving five devices, which is why the callback
    // runs five times.
    for (const auto &c : cases)
        if (*c.serial)
            serials.append(c.serial);
    Discovery d(test::meterDescription(serials));
    EXPECT_EQ(d.session.ScanPPDevices(), 2);
    EXPECT_EQ(d.session.candidate(1), "PP123");
    EXPECT_EQ(d.session.candidate(2), "PPABCDEFG");
    EXPECT_EQ(d.session.USBPortSerial, "XPP12345"); // the last device looked at
    EXPECT_EQ(d.line.meter().listingCount(), 1);
    EXPECT_EQ(d.eventRuns, 5); // once per listed device
}

TEST(Discovery, OpensTheFirstOfTwoCandidatesAndIdentifiesIt)
{
    // FT1X2Y3Z is not a candidate, so both PP serials are recorded but only the first is opened.
    Discovery d(test::meterDescription({"FT1X2Y3Z", "PP000123", "PP000456"}, meterReply));
    const auto identity = d.session.OpenHVQDevice();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->serialNumber, "GS123456");
    EXPECT_EQ(identity->firmware, "1.03");
    EXPECT_EQ(d.session.DevFirmWare, "1.03");
    EXPECT_EQ(d.session.candidate(1), "PP000123");
    EXPECT_EQ(d.session.candidate(2), "PP000456");
    EXPECT_EQ(d.session.USBPortSerial, "PP000123");
    ASSERT_TRUE(d.session.FtdiRS->connected());
    EXPECT_EQ(d.openedSerial(), "PP000123");
    EXPECT_EQ(d.eventRuns, 3 + 2); // per listed device, before the open, after the reply

    // Settings the simulated meter recorded for the opened handle: one reset, 115200 baud, word
    // length 8, stop bits, parity and flow control 0, latency 2, USB transfer sizes 16 and read
    // and write timeouts of 5.
    const auto line = d.line.meter().lineSettings(d.session.FtdiRS->handle());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->resets, 1);
    EXPECT_EQ(line->baudRate, 115200u);
    EXPECT_EQ(line->wordLength, 8);
    EXPECT_EQ(line->stopBits, 0);
    EXPECT_EQ(line->parity, 0);
    EXPECT_EQ(line->latency, 2);
    EXPECT_EQ(line->usbIn, 16u);
    EXPECT_EQ(line->usbOut, 16u);
    EXPECT_EQ(line->flowControl, 0);
    EXPECT_EQ(line->readTimeout, 5u);
    EXPECT_EQ(line->writeTimeout, 5u);
    // One listing, 100 ms after configuring, then the 45 ms exchange.
    EXPECT_EQ(d.line.meter().listingCount(), 1);
    // 145 ms is the 100 ms pause after configuring plus the 45 ms that a 17-byte identity exchange
    // takes in the exchange tests.
    EXPECT_DOUBLE_EQ(d.line.clock.nowMs(), 145.0);
}

TEST(Discovery, FindsAMeterThatAppearsOnTheSecondListing)
{
    auto description = test::meterDescription({"FT1X2Y3Z"}, meterReply);
    // The first listing holds no candidate; the second, taken after a 2000 ms wait, adds PP000123.
    description.secondListing = QList<QByteArray>{"FT1X2Y3Z", "PP000123"};
    Discovery d(description);
    ASSERT_TRUE(d.session.OpenHVQDevice());
    EXPECT_EQ(d.openedSerial(), "PP000123");
    EXPECT_EQ(d.line.meter().listingCount(), 2);
    EXPECT_DOUBLE_EQ(d.line.clock.nowMs(), 2000.0 + 145.0);
    // One run for the single device of the first listing, two for the second listing, and two
    // around the identity exchange.
    EXPECT_EQ(d.eventRuns, 1 + 2 + 2);
}

TEST(Discovery, NoCandidateListsTwiceAndLeavesEverythingClosed)
{
    Discovery d(test::meterDescription({"FT1X2Y3Z"}, meterReply));
    // A known firmware value shows that a failed search leaves DevFirmWare untouched.
    d.session.DevFirmWare = "0.99";
    EXPECT_FALSE(d.session.OpenHVQDevice());
    EXPECT_EQ(d.line.meter().listingCount(), 2);
    // Only the 2000 ms between the two listings passes; no exchange happens without a candidate.
    EXPECT_DOUBLE_EQ(d.line.clock.nowMs(), 2000.0);
    EXPECT_FALSE(d.session.FtdiRS->connected());
    EXPECT_EQ(d.session.DevFirmWare, "0.99");
}

TEST(Discovery, ScanClosesAnOpenLink)
{
    Discovery d(test::meterDescription({"PP000123"}, meterReply));
    ASSERT_TRUE(d.session.OpenHVQDevice());
    // Scanning again closes the link opened just before, while still finding the one candidate.
    EXPECT_EQ(d.session.ScanPPDevices(), 1);
    EXPECT_FALSE(d.session.FtdiRS->connected());
}

TEST(Discovery, IdentificationReplies)
{
    // Identification needs the PPSGS prefix and at least 17 bytes; longer replies are accepted,
    // with the fields still read at bytes 3 and 12.
    const struct {
        QByteArray reply;
        bool identified;
    } cases[] = {
        {"PPSGSABCDEFG WXYZ", true},    // 17 bytes
        {"PPSGSABCDEFG WXY", false},    // 16 bytes
        {"PPSGXABCDEFG WXYZ\r", false}, // wrong prefix
        {"", false},                    // silence
        {"PPSGS123456 1.03\r\n", true}, // longer than 17
    };
    for (const auto &c : cases) {
        Discovery d(test::meterDescription({"PP000123"}, c.reply));
        // A marker value reveals whether DevFirmWare was overwritten: only a good reply replaces
        // it with bytes 12 to 15.
        d.session.DevFirmWare = "old!";
        const auto identity = d.session.OpenHVQDevice();
        EXPECT_EQ(identity.has_value(), c.identified) << c.reply.constData();
        EXPECT_EQ(d.session.DevFirmWare, c.identified ? c.reply.mid(12, 4) : "old!");
        if (identity) {
            EXPECT_EQ(identity->serialNumber, c.reply.mid(3, 8));
            EXPECT_EQ(identity->firmware, c.reply.mid(12, 4));
        }
        // Open whether or not the meter answered well.
        EXPECT_TRUE(d.session.FtdiRS->connected());
    }
}

TEST(Discovery, AFailedOpenEndsInAnEmptyReplyAndFalse)
{
    auto description = test::meterDescription({"PP000123"}, meterReply);
    // The open fails, yet the session still waits 100 ms and then spends 1015 ms on an exchange
    // over the closed link, the time a closed link takes in the exchange tests.
    description.openFails = true;
    Discovery d(description);
    EXPECT_FALSE(d.session.OpenHVQDevice());
    EXPECT_FALSE(d.session.FtdiRS->connected());
    EXPECT_DOUBLE_EQ(d.line.clock.nowMs(), 100.0 + 1015.0);
}

TEST(Discovery, CandidatesPastTheHundredthSlotAreIgnored)
{
    QList<QByteArray> serials;
    // 101 candidates, PP100001 to PP100101: only 100 slots are filled, yet the scan still walks on
    // to the last device.
    for (int i = 1; i <= 101; ++i)
        serials.append("PP" + QByteArray::number(100000 + i));
    Discovery d(test::meterDescription(serials, meterReply));
    EXPECT_EQ(d.session.ScanPPDevices(), 100);
    EXPECT_EQ(d.session.candidate(1), "PP100001");
    EXPECT_EQ(d.session.candidate(100), "PP100100");
    EXPECT_EQ(d.session.USBPortSerial, "PP100101");
}

} // namespace
} // namespace hvq
