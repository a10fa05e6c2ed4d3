/*
 * Checks tftdichip against a simulated line with two devices, PP000123 and FT1X2Y3Z. The Link
 * fixture reads the simulated meter's line settings for the link's handle, so each test sees
 * exactly what a call passed to the driver. The tests cover argument checks that throw hvq::Error
 * before any driver call, the driver value each enumerator maps to, device listing, the handle
 * kept after close, read timing on the simulated clock, and device info.
 */
#include "link/tftdichip.h"
#include "platform/Error.h"
#include "tests/link/SimulatedLine.h"

#include <gtest/gtest.h>

namespace hvq
{
namespace
{

using test::SimulatedLine;

// The message of the hvq::Error that `action` throws, or "" when none.
template <typename F> QString thrown(F &&action)
{
    // Only hvq::Error is caught; any other exception escapes and fails the test.
    try {
        action();
    } catch (const Error &e) {
        return e.text();
    }
    return {};
}

struct Link : ::testing::Test {
    // PP000123 answers the identity command with a 17-byte reply.
    SimulatedLine line{test::meterDescription({"PP000123", "FT1X2Y3Z"}, "PPSGS123456 1.03\r")};
    tftdichip link;

    d2xx::SimulatedMeter::LineSettings settings()
    {
        // value() throws when the meter has no settings for the handle, so call this only after
        // the link has been opened.
        return line.meter().lineSettings(link.handle()).value();
    }
};

TEST_F(Link, MisuseThrowsNamedMessagesBeforeAnyDriverCall)
{
    // Closing a link that was never opened throws rather than returning false.
    EXPECT_EQ(thrown([&] { link.closeDevice(); }), "tftdichip.closeDevice: Not open");
    ASSERT_TRUE(link.openDeviceBySerial("PP000123"));
    const auto handle = link.handle();
    // Opening an open link throws and keeps the first handle and connection, by serial or by
    // description alike.
    EXPECT_EQ(thrown([&] { link.openDeviceBySerial("FT1X2Y3Z"); }),
              "tftdichip.openDeviceBySerial: Already open");
    EXPECT_EQ(thrown([&] { link.openDeviceByDescription("USB Serial Converter"); }),
              "tftdichip.openDeviceByDescription: Already open");
    EXPECT_EQ(link.handle(), handle);
    EXPECT_TRUE(link.connected());

    // Settings are read before the bad calls and compared after them, which shows the checks throw
    // before anything reaches the driver.
    const auto before = settings();
    const struct {
        std::function<void()> action;
        const char *message;
    } cases[] = {
        {[&] { link.setBaudRate(static_cast<fBaudRate>(14)); },
         "tftdichip.setBaudRate: Invalid baud rate"},
        {[&] { link.setBaudRate(static_cast<fBaudRate>(-1)); },
         "tftdichip.setBaudRate: Invalid baud rate"},
        // Checked in the order word length, stop bits, parity.
        {[&] {
             // Each following case makes one more argument valid, so each message shows the next
             // argument in the checking order.
             link.setDataCharacteristics(static_cast<fWordLength>(2), static_cast<fStopBits>(2),
                                         static_cast<fParity>(5));
         },
         "tftdichip.setDataCharacteristics: Invalid wordLength"},
        {[&] {
             link.setDataCharacteristics(fWordLength::fBits8, static_cast<fStopBits>(2),
                                         static_cast<fParity>(5));
         },
         "tftdichip.setDataCharacteristics: Invalid stopBits"},
        {[&] {
             link.setDataCharacteristics(fWordLength::fBits8, fStopBits::fStopBits1,
                                         static_cast<fParity>(5));
         },
         "tftdichip.setDataCharacteristics: Invalid parity"},
        {[&] { link.setFlowControl(static_cast<fFlowControl>(4), 0, 0); },
         "tftdichip.setFlowControl: Invalid flowcontrol"},
        {[&] { link.purgeQueue(static_cast<fQueue>(3)); }, "tftdichip.purgeQueue: Invalid queue"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(thrown(c.action), c.message);
    const auto after = settings();
    EXPECT_EQ(after.baudRate, before.baudRate);
    EXPECT_EQ(after.wordLength, before.wordLength);
    EXPECT_EQ(after.flowControl, before.flowControl);
    EXPECT_EQ(after.lastPurgeMask, before.lastPurgeMask);
}

TEST_F(Link, ModemLinesThrowWhenTheStatusCannotBeRead)
{
    const struct {
        bool (tftdichip::*get)();
        const char *message;
    } cases[] = {{&tftdichip::getCTS, "tftdichip.getCTS: Error"},
                 {&tftdichip::getDSR, "tftdichip.getDSR: Error"},
                 {&tftdichip::getRI, "tftdichip.getRI: Error"},
                 {&tftdichip::getDCD, "tftdichip.getDCD: Error"}};
    // With no device open the modem status cannot be read, so each getter throws instead of
    // returning false.
    for (const auto &c : cases)
        EXPECT_EQ(thrown([&] { (link.*c.get)(); }), c.message);

    ASSERT_TRUE(link.openDeviceBySerial("PP000123"));
    // CTS and DCD set, DSR and RI clear: each getter tests only its own bit.
    line.meter().setModemStatus(d2xx::FT_MODEM_CTS | d2xx::FT_MODEM_DCD);
    EXPECT_TRUE(link.getCTS());
    EXPECT_FALSE(link.getDSR());
    EXPECT_FALSE(link.getRI());
    EXPECT_TRUE(link.getDCD());
}

TEST_F(Link, EnumeratorsReachTheDriverAsTabled)
{
    ASSERT_TRUE(link.openDeviceBySerial("PP000123"));
    // Each fBaudRate reaches the driver as the plain number of bits per second.
    const std::pair<fBaudRate, std::uint32_t> rates[] = {
        {fBaudRate::fBaud300, 300},       {fBaudRate::fBaud600, 600},
        {fBaudRate::fBaud1200, 1200},     {fBaudRate::fBaud2400, 2400},
        {fBaudRate::fBaud4800, 4800},     {fBaudRate::fBaud9600, 9600},
        {fBaudRate::fBaud14400, 14400},   {fBaudRate::fBaud19200, 19200},
        {fBaudRate::fBaud38400, 38400},   {fBaudRate::fBaud57600, 57600},
        {fBaudRate::fBaud115200, 115200}, {fBaudRate::fBaud230400, 230400},
        {fBaudRate::fBaud460800, 460800}, {fBaudRate::fBaud921600, 921600}};
    for (const auto &[rate, value] : rates) {
        EXPECT_TRUE(link.setBaudRate(rate));
        EXPECT_EQ(settings().baudRate, value);
    }

    const struct {
        fWordLength length;
        fStopBits stops;
        fParity parity;
        // Expected driver values: word length in bits, one stop bit as 0 and two as 2, and parity
        // none, odd, even, mark and space as 0 to 4.
        int lengthValue, stopsValue, parityValue;
    } characteristics[] = {
        {fWordLength::fBits8, fStopBits::fStopBits1, fParity::fParityNone, 8, 0, 0},
        {fWordLength::fBits7, fStopBits::fStopBits2, fParity::fParityOdd, 7, 2, 1},
        {fWordLength::fBits8, fStopBits::fStopBits1, fParity::fParityEven, 8, 0, 2},
        {fWordLength::fBits8, fStopBits::fStopBits1, fParity::fParityMark, 8, 0, 3},
        {fWordLength::fBits8, fStopBits::fStopBits1, fParity::fParitySpace, 8, 0, 4}};
    for (const auto &c : characteristics) {
        EXPECT_TRUE(link.setDataCharacteristics(c.length, c.stops, c.parity));
        EXPECT_EQ(settings().wordLength, c.lengthValue);
        EXPECT_EQ(settings().stopBits, c.stopsValue);
        EXPECT_EQ(settings().parity, c.parityValue);
    }

    // Each flow mode reaches the driver as its own bit, and the xon and xoff characters pass
    // through unchanged.
    const std::pair<fFlowControl, int> flows[] = {{fFlowControl::fFlowNone, 0x0000},
                                                  {fFlowControl::fFlowRTSCTS, 0x0100},
                                                  {fFlowControl::fFlowDTRDSR, 0x0200},
                                                  {fFlowControl::fFlowXONXOFF, 0x0400}};
    for (const auto &[flow, value] : flows) {
        EXPECT_TRUE(link.setFlowControl(flow, 0x11, 0x13));
        EXPECT_EQ(settings().flowControl, value);
    }
    EXPECT_EQ(settings().xon, 0x11);
    EXPECT_EQ(settings().xoff, 0x13);

    // Purging both queues sends the two single masks together: 1 | 2 = 3.
    const std::pair<fQueue, std::uint32_t> queues[] = {
        {fQueue::fReceiveQueue, 1}, {fQueue::fSendQueue, 2}, {fQueue::fAll, 3}};
    for (const auto &[queue, mask] : queues) {
        EXPECT_TRUE(link.purgeQueue(queue));
        EXPECT_EQ(settings().lastPurgeMask, mask);
    }

    EXPECT_TRUE(link.setLatencyTimer(2));
    EXPECT_TRUE(link.setTimeouts(5, 7));
    // setBaudRateEx passes a rate that is not in the fBaudRate table.
    EXPECT_TRUE(link.setBaudRateEx(250000));
    EXPECT_EQ(settings().latency, 2);
    EXPECT_EQ(settings().readTimeout, 5u);
    EXPECT_EQ(settings().writeTimeout, 7u);
    EXPECT_EQ(settings().baudRate, 250000u);
    EXPECT_TRUE(link.setDTR());
    EXPECT_TRUE(link.setRTS());
    EXPECT_TRUE(settings().dtr && settings().rts);
    EXPECT_TRUE(link.clearDTR());
    EXPECT_TRUE(link.clearRTS());
    EXPECT_FALSE(settings().dtr || settings().rts);
}

TEST(FtdiTypes, DeviceTypeNumbersMapByOrdinal)
{
    // Type numbers 0 to 5 map to device kinds in order, except 3; 3 and anything above 5 map to
    // unknown.
    const std::pair<std::uint32_t, fDevice> cases[] = {
        {0, fDevice::fDevice232BM},           {1, fDevice::fDevice232AM},
        {2, fDevice::fDevice100AX},           {3, fDevice::fDeviceUnknown},
        {4, fDevice::fDevice2232C},           {5, fDevice::fDevice232R},
        {6, fDevice::fDeviceUnknown},         {9, fDevice::fDeviceUnknown},
        {0xFFFFFFFF, fDevice::fDeviceUnknown}};
    for (const auto &[type, device] : cases)
        EXPECT_EQ(deviceOfType(type), device) << type;
    EXPECT_EQ(eventMask(fEvent::fEventRXChar), 1u);
    EXPECT_EQ(eventMask(fEvent::fEventModemStatus), 2u);
    // fEventAny is both single events together: 1 | 2 = 3.
    EXPECT_EQ(eventMask(fEvent::fEventAny), 3u);
}

TEST_F(Link, DeviceListIsOneArrayInDriverOrder)
{
    // Starts at 99 to show that the call overwrites it.
    std::uint32_t count = 99;
    pftdiDeviceList list;
    ASSERT_TRUE(link.createDeviceInfoList(count, list));
    ASSERT_EQ(count, 2u);
    ASSERT_TRUE(list);
    // Entries come in the order the serials were given to the simulated line.
    EXPECT_STREQ(list[0].SerialNumber, "PP000123");
    EXPECT_STREQ(list[1].SerialNumber, "FT1X2Y3Z");
    EXPECT_STREQ(list[1].Description, "USB Serial Converter");
    // destroyDeviceInfoList leaves the pointer empty.
    link.destroyDeviceInfoList(list);
    EXPECT_FALSE(list);
}

TEST(DeviceList, NoDeviceGivesTrueCountZeroAndNoList)
{
    SimulatedLine line(test::meterDescription({}));
    tftdichip link;
    std::uint32_t count = 99;
    // A list passed in is released when no device is found.
    pftdiDeviceList list = std::make_unique<ftdiDeviceNode[]>(1);
    ASSERT_TRUE(link.createDeviceInfoList(count, list));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(list);
    link.destroyDeviceInfoList(list);
    EXPECT_FALSE(list);
}

TEST_F(Link, WriteSetsDataHasBeenSentOnlyWhenTheDriverTakesIt)
{
    std::int32_t written = -1;
    EXPECT_FALSE(link.write("I\r", 2, written)); // closed: handle 0 is refused
    EXPECT_FALSE(link.hasDataBeenSent());
    ASSERT_TRUE(link.openDeviceBySerial("PP000123"));
    // A negative length is refused, and a refused write does not set hasDataBeenSent.
    EXPECT_FALSE(link.write("I\r", -1, written));
    EXPECT_FALSE(link.hasDataBeenSent());
    EXPECT_TRUE(link.write("I\r", 2, written));
    EXPECT_EQ(written, 2);
    EXPECT_TRUE(link.hasDataBeenSent());
}

TEST_F(Link, ClosedLinkPassesItsLastHandleAndGetsFalse)
{
    std::int32_t n = 0;
    // A link never opened passes handle 0; each call returns false rather than throwing.
    EXPECT_FALSE(link.resetDevice());
    EXPECT_FALSE(link.setTimeouts(5, 5));
    EXPECT_FALSE(link.getReceiveQueueStatus(n));
    ASSERT_TRUE(link.openDeviceBySerial("PP000123"));
    link.closeDevice();
    EXPECT_FALSE(link.connected());
    EXPECT_NE(link.handle(), 0u); // kept, and refused by the driver
    EXPECT_FALSE(link.getReceiveQueueStatus(n));
    EXPECT_TRUE(link.openDeviceBySerial("PP000123")); // closed for real: opens again
}

TEST_F(Link, AFailedOpenLeavesTheLinkClosed)
{
    // A failed open leaves the handle at 0 and the link not connected.
    EXPECT_FALSE(link.openDeviceBySerial("PP999999"));
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(link.handle(), 0u);
}

TEST_F(Link, ReadReturnsAtTheCountOrTheTimeout)
{
    test::openForMeter(link, "PP000123");
    std::int32_t written = 0;
    ASSERT_TRUE(link.write("I\r", 2, written));
    char buffer[32] = {};
    std::int32_t got = 0;
    const double start = line.clock.nowMs();
    // The reply starts 20 ms after the command: the 5 ms timeout runs out.
    ASSERT_TRUE(link.read(buffer, 10, got));
    EXPECT_EQ(got, 0);
    // When nothing arrives, the read moves the simulated clock on by exactly its timeout.
    EXPECT_DOUBLE_EQ(line.clock.nowMs() - start, 5.0);
    line.clock.advanceMs(16); // 21 ms: 11 of 17 bytes have arrived
    // Ten of the 11 arrived bytes fill the read at once; the 11th stays queued.
    ASSERT_TRUE(link.read(buffer, 10, got));
    EXPECT_EQ(QByteArray(buffer, got), "PPSGS12345");
    // The queued byte plus the six still to come make 7, fewer than the 10 asked for, so this read
    // ends at its timeout.
    ASSERT_TRUE(link.read(buffer, 10, got)); // 7 more, the last at 21.5 ms
    EXPECT_EQ(QByteArray(buffer, got), "6 1.03\r");
}

TEST_F(Link, DeviceInfoAndPresence)
{
    // Presence can be checked without opening: the link stays unconnected with handle 0.
    EXPECT_TRUE(link.isPresentBySerial("PP000123"));
    EXPECT_TRUE(link.isPresentByDescription("USB Serial Converter"));
    EXPECT_FALSE(link.isPresentBySerial("PP999999"));
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(link.handle(), 0u);

    ASSERT_TRUE(link.openDeviceByDescription("USB Serial Converter"));
    fDevice device{};
    std::uint16_t pid = 0;
    std::uint16_t vid = 0;
    QByteArray serial;
    QByteArray description;
    // getDeviceInfo fills all five outputs; opening by description picked PP000123.
    ASSERT_TRUE(link.getDeviceInfo(device, pid, vid, serial, description));
    EXPECT_EQ(device, fDevice::fDevice232R);
    EXPECT_EQ(vid, 0x0403);
    EXPECT_EQ(pid, 0x6001);
    EXPECT_EQ(serial, "PP000123");
    EXPECT_EQ(description, "USB Serial Converter");
    std::int32_t waiting = -1;
    // Nothing has been written, so the send queue is empty.
    EXPECT_TRUE(link.getSendQueueStatus(waiting));
    EXPECT_EQ(waiting, 0);
    EXPECT_TRUE(link.cycleDevice());
}

} // namespace
} // namespace hvq
