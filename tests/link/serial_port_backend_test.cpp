/*
 * Installs the real serial-port backend where no FTDI port is attached, and checks that listing
 * gives nothing and that opening, configuring and I/O through tftdichip and the bare d2xx
 * functions all fail. The backend found at the start is put back at the end so later tests keep
 * it.
 */
#include "link/tftdichip.h"
#include "platform/d2xx/Backend.h"
#include "platform/d2xx/SerialPortBackend.h"

#include <gtest/gtest.h>

namespace hvq
{
namespace
{

// The real backend can only be tried without a meter here: it must list
// nothing and fail cleanly.
TEST(SerialPortBackend, WithoutFtdiPortsListsNothingAndFailsCleanly)
{
    if (!d2xx::SerialPortBackend::listFtdiPorts().empty())
        GTEST_SKIP() << "an FTDI port is attached";
    // installBackend returns the backend it replaces, kept here to put back at the end.
    auto previous = d2xx::installBackend(std::make_unique<d2xx::SerialPortBackend>());

    tftdichip link;
    std::uint32_t count = 99;
    pftdiDeviceList list;
    // No ports is success with count 0 and no list; count starts at 99 to show it is overwritten.
    EXPECT_TRUE(link.createDeviceInfoList(count, list));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(list);

    d2xx::FT_HANDLE handle = 0;
    EXPECT_EQ(d2xx::FT_OpenEx("PP000123", d2xx::FT_OPEN_BY_SERIAL_NUMBER, &handle),
              d2xx::FT_DEVICE_NOT_FOUND);
    // Open type 7 is refused as an invalid parameter, not reported as not found.
    EXPECT_EQ(d2xx::FT_OpenEx("PP000123", 7, &handle), d2xx::FT_INVALID_PARAMETER);
    EXPECT_FALSE(link.openDeviceBySerial("PP000123"));
    EXPECT_FALSE(link.openDeviceByDescription("FT232R USB UART"));
    EXPECT_FALSE(link.connected());

    std::int32_t n = 0;
    char buffer[8];
    EXPECT_FALSE(link.setBaudRate(fBaudRate::fBaud115200));
    EXPECT_FALSE(link.purgeQueue(fQueue::fAll));
    EXPECT_FALSE(link.write("I\r", 2, n));
    EXPECT_FALSE(link.read(buffer, 8, n));
    EXPECT_FALSE(link.getReceiveQueueStatus(n));
    EXPECT_FALSE(link.setLatencyTimer(2));
    EXPECT_FALSE(link.getSendQueueStatus(n));
    // The closed link's handle is refused as invalid by the bare driver call too.
    EXPECT_EQ(d2xx::FT_SetUSBParameters(link.handle(), 16, 16), d2xx::FT_INVALID_HANDLE);

    d2xx::installBackend(std::move(previous));
}

} // namespace
} // namespace hvq
