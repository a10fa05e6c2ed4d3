/*
 * Translates the link's enumerated line settings into the numeric codes the driver calls take, and
 * driver device-type numbers back into an enumeration. Every function is constexpr. Most return an
 * optional that is empty for a value cast outside its enumeration, and tftdichip throws on that
 * instead of calling the driver. Enumerator order matters: baudRateValue and parityValue index by
 * ordinal, and deviceOfType casts back by ordinal.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

// The line settings of the link and the driver values they stand for.

namespace hvq
{

// The ordinals must stay in step with the table in baudRateValue: fBaud300 is ordinal 0 and gives
// 300, fBaud921600 is ordinal 13 and gives 921600.
enum class fBaudRate {
    fBaud300,
    fBaud600,
    fBaud1200,
    fBaud2400,
    fBaud4800,
    fBaud9600,
    fBaud14400,
    fBaud19200,
    fBaud38400,
    fBaud57600,
    fBaud115200,
    fBaud230400,
    fBaud460800,
    fBaud921600,
};
enum class fWordLength { fBits8, fBits7 };
enum class fStopBits { fStopBits1, fStopBits2 };
enum class fParity { fParityNone, fParityOdd, fParityEven, fParityMark, fParitySpace };
enum class fFlowControl { fFlowNone, fFlowRTSCTS, fFlowDTRDSR, fFlowXONXOFF };
enum class fQueue { fSendQueue, fReceiveQueue, fAll };
// Ordinals 0, 1, 2, 4 and 5 equal the driver's type numbers. fDeviceUnknown sits at 3 and also
// stands for every other type.
enum class fDevice {
    fDevice232BM,
    fDevice232AM,
    fDevice100AX,
    fDeviceUnknown,
    fDevice2232C,
    fDevice232R,
};
enum class fEvent { fEventRXChar, fEventModemStatus, fEventAny, fEventTimedOut, fEventError };

// Each translation gives nullopt for a value outside its enumeration.

constexpr std::optional<std::uint32_t> baudRateValue(fBaudRate rate)
{
    constexpr std::uint32_t rates[] = {300,   600,   1200,  2400,   4800,   9600,   14400,
                                       19200, 38400, 57600, 115200, 230400, 460800, 921600};
    const auto i = static_cast<unsigned>(rate);
    // Any ordinal past the table gives nullopt. For example, static_cast<fBaudRate>(14) gives i =
    // 14, which is not below the extent 14. A negative cast turns into a huge unsigned value and
    // fails the same way.
    return i < std::extent_v<decltype(rates)> ? std::optional(rates[i]) : std::nullopt;
}

constexpr std::optional<std::uint8_t> wordLengthValue(fWordLength length)
{
    switch (length) {
    case fWordLength::fBits8:
        return 8;
    case fWordLength::fBits7:
        return 7;
    }
    return std::nullopt;
}

constexpr std::optional<std::uint8_t> stopBitsValue(fStopBits bits)
{
    switch (bits) {
    case fStopBits::fStopBits1:
        // The driver's code is returned, not the bit count, so one stop bit gives 0.
        return 0;
    case fStopBits::fStopBits2:
        return 2;
    }
    return std::nullopt;
}

constexpr std::optional<std::uint8_t> parityValue(fParity parity)
{
    const auto i = static_cast<unsigned>(parity);
    // The parity code is the ordinal itself: None 0 through Space 4. Anything from 5 up gives
    // nullopt.
    return i <= static_cast<unsigned>(fParity::fParitySpace)
               ? std::optional(static_cast<std::uint8_t>(i))
               : std::nullopt;
}

constexpr std::optional<std::uint16_t> flowControlValue(fFlowControl flow)
{
    switch (flow) {
    case fFlowControl::fFlowNone:
        // Each mode is a separate bit, so exactly one flag reaches the driver.
        return 0x0000;
    case fFlowControl::fFlowRTSCTS:
        return 0x0100;
    case fFlowControl::fFlowDTRDSR:
        return 0x0200;
    case fFlowControl::fFlowXONXOFF:
        return 0x0400;
    }
    return std::nullopt;
}

constexpr std::optional<std::uint32_t> purgeMask(fQueue queue)
{
    // fAll is the two queue bits together: send 2 | receive 1 = 3.
    switch (queue) {
    case fQueue::fSendQueue:
        return 2;
    case fQueue::fReceiveQueue:
        return 1;
    case fQueue::fAll:
        return 3;
    }
    return std::nullopt;
}

// Driver device types 0, 1, 2, 4, 5 name the enumerator of the same ordinal.
constexpr fDevice deviceOfType(std::uint32_t type)
{
    // Type 3 and anything from 6 up, for example 7, give fDeviceUnknown.
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
        return static_cast<fDevice>(type);
    default:
        return fDevice::fDeviceUnknown;
    }
}

// Event notification mask of an event object.
constexpr std::uint32_t eventMask(fEvent event)
{
    // The default covers fEventAny, fEventTimedOut and fEventError with 1 | 2 = 3, so this
    // translation never fails.
    switch (event) {
    case fEvent::fEventRXChar:
        return 1;
    case fEvent::fEventModemStatus:
        return 2;
    default:
        return 3;
    }
}

} // namespace hvq
