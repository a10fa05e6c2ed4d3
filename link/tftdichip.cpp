/*
 * Wraps one driver handle for a serial link: opening by serial number or description, line
 * settings, reads and writes, modem lines and status, and an optional event watch on a worker
 * thread. Settings given as enumerations go through the FTDItypes translators, and an out-of-range
 * value throws hvq::Error through misuse before reaching the driver. startCommEvents registers the
 * object and starts a tftdithread holding copies of the callbacks from setupCommEvents.
 * Notifications come back on the user-interface thread through deliverNotification.
 * stopCommEvents, also run by closeDevice and the destructor, unregisters first and then waits for
 * the worker.
 */
#include "link/tftdichip.h"

#include "link/LinkNotifier.h"
#include "link/tftdithread.h"
#include "platform/Error.h"
#include "platform/d2xx/Event.h"
#include "platform/lang/Messages.h"

#include <cstring>
#include <limits>
#include <thread>

namespace hvq
{

using namespace d2xx;

namespace
{

// Fills kPortMisuse's two arguments with the operation and the reason. [[noreturn]] lets callers
// skip a return after it.
[[noreturn]] void misuse(const char *operation, const char *reason)
{
    throw Error(
        messageText(msg::kPortMisuse).arg(QLatin1StringView(operation), QLatin1StringView(reason)));
}

} // namespace

tftdichip::tftdichip() = default;

tftdichip::~tftdichip()
{
    // Stops a watch still running so the worker and the registry no longer refer to this object
    // once it is gone.
    if (thread)
        stopCommEvents();
}

std::int32_t tftdichip::signedCount(DWORD count)
{
    // Driver counts are unsigned, so large ones are clamped to keep the signed result
    // non-negative: 3,000,000,000 becomes 2,147,483,647.
    constexpr auto most = static_cast<DWORD>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(count > most ? most : count);
}

bool tftdichip::createDeviceInfoList(std::uint32_t &devicecount, pftdiDeviceList &devicelist)
{
    if (FT_CreateDeviceInfoList(&devicecount) != FT_OK)
        return false;
    // With no devices, no array is allocated: the list is null and the call still succeeds.
    if (devicecount == 0) {
        devicelist.reset();
        return true;
    }
    devicelist = std::make_unique<ftdiDeviceNode[]>(devicecount);
    // The driver may rewrite devicecount here. On failure, both the list and the count are cleared
    // so the caller never sees a half-filled list.
    if (FT_GetDeviceInfoList(devicelist.get(), &devicecount) != FT_OK) {
        devicelist.reset();
        devicecount = 0;
        return false;
    }
    return true;
}

void tftdichip::destroyDeviceInfoList(pftdiDeviceList &devicelist)
{
    devicelist.reset();
}

bool tftdichip::openDeviceBySerial(const QByteArray &deviceSerial)
{
    // An open object throws instead of replacing its handle.
    if (fconnected)
        misuse("openDeviceBySerial", "Already open");
    FT_HANDLE opened = 0;
    // On failure, fhandle and fconnected stay unchanged, so the object remains closed.
    if (FT_OpenEx(deviceSerial.constData(), FT_OPEN_BY_SERIAL_NUMBER, &opened) != FT_OK)
        return false;
    fhandle = opened;
    fconnected = true;
    return true;
}

bool tftdichip::openDeviceByDescription(const QByteArray &deviceDescription)
{
    if (fconnected)
        misuse("openDeviceByDescription", "Already open");
    FT_HANDLE opened = 0;
    if (FT_OpenEx(deviceDescription.constData(), FT_OPEN_BY_DESCRIPTION, &opened) != FT_OK)
        return false;
    fhandle = opened;
    fconnected = true;
    return true;
}

bool tftdichip::isPresentBySerial(const QByteArray &deviceSerial)
{
    // Probes with a temporary handle that is closed at once; the object's own handle and state are
    // untouched.
    FT_HANDLE local = 0;
    if (FT_OpenEx(deviceSerial.constData(), FT_OPEN_BY_SERIAL_NUMBER, &local) != FT_OK)
        return false;
    FT_Close(local);
    return true;
}

bool tftdichip::isPresentByDescription(const QByteArray &deviceDescription)
{
    FT_HANDLE local = 0;
    if (FT_OpenEx(deviceDescription.constData(), FT_OPEN_BY_DESCRIPTION, &local) != FT_OK)
        return false;
    FT_Close(local);
    return true;
}

void tftdichip::closeDevice()
{
    if (!fconnected)
        misuse("closeDevice", "Not open");
    // The watch is stopped, and its worker waited for, before the handle is closed.
    if (thread)
        stopCommEvents();
    FT_Close(fhandle);
    fconnected = false;
}

bool tftdichip::resetDevice()
{
    // Neither this nor the other plain setters check fconnected; they pass whatever handle the
    // object holds.
    return FT_ResetDevice(fhandle) == FT_OK;
}

bool tftdichip::cycleDevice()
{
    return FT_CyclePort(fhandle) == FT_OK;
}

bool tftdichip::setBaudRate(fBaudRate baudrate)
{
    // There are two failure modes: an enumerator outside the table throws, while a driver refusal
    // returns false.
    const auto rate = baudRateValue(baudrate);
    if (!rate)
        misuse("setBaudRate", "Invalid baud rate");
    return FT_SetBaudRate(fhandle, *rate) == FT_OK;
}

bool tftdichip::setBaudRateEx(std::uint32_t baudrate)
{
    // The raw rate goes to the driver without any check.
    return FT_SetBaudRate(fhandle, baudrate) == FT_OK;
}

bool tftdichip::setDataCharacteristics(fWordLength wordLength, fStopBits stopBits, fParity parity)
{
    // The three settings are checked in this order; the first invalid one throws and nothing is
    // sent to the driver.
    const auto length = wordLengthValue(wordLength);
    if (!length)
        misuse("setDataCharacteristics", "Invalid wordLength");
    const auto stops = stopBitsValue(stopBits);
    if (!stops)
        misuse("setDataCharacteristics", "Invalid stopBits");
    const auto parityCode = parityValue(parity);
    if (!parityCode)
        misuse("setDataCharacteristics", "Invalid parity");
    return FT_SetDataCharacteristics(fhandle, *length, *stops, *parityCode) == FT_OK;
}

bool tftdichip::setFlowControl(fFlowControl flowcontrol, std::uint8_t xonChar,
                               std::uint8_t xoffChar)
{
    const auto flow = flowControlValue(flowcontrol);
    if (!flow)
        misuse("setFlowControl", "Invalid flowcontrol");
    return FT_SetFlowControl(fhandle, *flow, xonChar, xoffChar) == FT_OK;
}

bool tftdichip::setLatencyTimer(std::uint8_t millisecs)
{
    return FT_SetLatencyTimer(fhandle, millisecs) == FT_OK;
}

bool tftdichip::setTimeouts(std::uint32_t readTimeout, std::uint32_t writeTimeout)
{
    return FT_SetTimeouts(fhandle, readTimeout, writeTimeout) == FT_OK;
}

bool tftdichip::purgeQueue(fQueue queue)
{
    const auto mask = purgeMask(queue);
    if (!mask)
        misuse("purgeQueue", "Invalid queue");
    return FT_Purge(fhandle, *mask) == FT_OK;
}

bool tftdichip::write(const void *buffer, std::int32_t bytesToWrite, std::int32_t &bytesWritten)
{
    // A negative count would reach the driver as a huge unsigned one.
    if (bytesToWrite < 0)
        return false;
    DWORD written = 0;
    if (FT_Write(fhandle, buffer, static_cast<DWORD>(bytesToWrite), &written) != FT_OK)
        return false;
    bytesWritten = signedCount(written);
    // Set only after a successful write, and never cleared in this file.
    dataHasBeenSent = true;
    return true;
}

bool tftdichip::read(void *buffer, std::int32_t bytesToRead, std::int32_t &bytesRead)
{
    if (bytesToRead < 0)
        return false;
    DWORD got = 0;
    const bool ok = FT_Read(fhandle, buffer, static_cast<DWORD>(bytesToRead), &got) == FT_OK;
    // Assigned even when the read fails, so the caller still learns how many bytes arrived.
    bytesRead = signedCount(got);
    return ok;
}

bool tftdichip::getReceiveQueueStatus(std::int32_t &bytesWaiting)
{
    DWORD waiting = 0;
    if (FT_GetQueueStatus(fhandle, &waiting) != FT_OK)
        return false;
    bytesWaiting = signedCount(waiting);
    return true;
}

bool tftdichip::getSendQueueStatus(std::int32_t &bytesWaiting)
{
    DWORD rx = 0;
    DWORD tx = 0;
    DWORD events = 0;
    // Only the send-queue count tx is used; rx and events are read and ignored.
    if (FT_GetStatus(fhandle, &rx, &tx, &events) != FT_OK)
        return false;
    bytesWaiting = signedCount(tx);
    return true;
}

bool tftdichip::getDeviceInfo(fDevice &device, std::uint16_t &pid, std::uint16_t &vid,
                              QByteArray &serialnumber, QByteArray &description)
{
    FT_DEVICE type = 0;
    DWORD id = 0;
    // Each buffer is one byte longer than the strnlen limit below, so a field that fills 16 or 64
    // bytes without a terminator is still bounded.
    char serial[17] = {};
    char text[65] = {};
    if (FT_GetDeviceInfo(fhandle, &type, &id, serial, text, nullptr) != FT_OK)
        return false;
    device = deviceOfType(type);
    // The vendor is in the high 16 bits and the product in the low 16: 0x12345678 gives vid 0x1234
    // and pid 0x5678.
    vid = static_cast<std::uint16_t>(id >> 16);
    pid = static_cast<std::uint16_t>(id & 0xFFFF);
    serialnumber = QByteArray(serial, static_cast<qsizetype>(strnlen(serial, 16)));
    description = QByteArray(text, static_cast<qsizetype>(strnlen(text, 64)));
    return true;
}

bool tftdichip::modemBit(std::uint32_t bit, const char *operation)
{
    DWORD status = 0;
    // Here a failed status read throws, because the bool result stands for the line's state and
    // cannot signal failure.
    if (FT_GetModemStatus(fhandle, &status) != FT_OK)
        misuse(operation, "Error");
    return (status & bit) != 0;
}

bool tftdichip::getCTS()
{
    return modemBit(FT_MODEM_CTS, "getCTS");
}
bool tftdichip::getDSR()
{
    return modemBit(FT_MODEM_DSR, "getDSR");
}
bool tftdichip::getRI()
{
    return modemBit(FT_MODEM_RI, "getRI");
}
bool tftdichip::getDCD()
{
    return modemBit(FT_MODEM_DCD, "getDCD");
}
bool tftdichip::setDTR()
{
    return FT_SetDtr(fhandle) == FT_OK;
}
bool tftdichip::clearDTR()
{
    return FT_ClrDtr(fhandle) == FT_OK;
}
bool tftdichip::setRTS()
{
    return FT_SetRts(fhandle) == FT_OK;
}
bool tftdichip::clearRTS()
{
    return FT_ClrRts(fhandle) == FT_OK;
}

bool tftdichip::createEventObject(fEvent event, std::unique_ptr<Event> &eventHandle)
{
    // Allocated first so its address can be handed to the driver. On failure it is reset, so the
    // caller holds null.
    eventHandle = std::make_unique<Event>();
    if (FT_SetEventNotification(fhandle, eventMask(event), eventHandle.get()) != FT_OK) {
        eventHandle.reset();
        return false;
    }
    return true;
}

fEvent tftdichip::waitForEventObject(Event *eventhandle, std::uint32_t timeout)
{
    const std::chrono::milliseconds wait(timeout);
    if (eventhandle)
        eventhandle->wait(wait);
    else
        std::this_thread::sleep_for(wait); // no event: still pace the caller
    // After the wait (or a plain sleep of the full timeout when there is no event), the status
    // decides the result. A failed read gives fEventError, then a modem-status event wins over
    // data, then waiting bytes: rx 5 with no modem event gives fEventRXChar.
    DWORD rx = 0;
    DWORD tx = 0;
    DWORD events = 0;
    if (FT_GetStatus(fhandle, &rx, &tx, &events) != FT_OK)
        return fEvent::fEventError;
    if (events & FT_EVENT_MODEM_STATUS)
        return fEvent::fEventModemStatus;
    // No bytes waiting reports a timeout.
    if (static_cast<std::int32_t>(rx) <= 0)
        return fEvent::fEventTimedOut;
    return fEvent::fEventRXChar;
}

void tftdichip::closeEventObject(std::unique_ptr<Event> &eventhandle)
{
    eventhandle.reset();
}

bool tftdichip::setupCommEvents(tftdievent_onReceiveData onReceiveData,
                                tftdievent_onSendQueueEmpty onSendQueueEmpty,
                                tftdievent_onError onError)
{
    // A running watch does not see later changes: startCommEvents copies these into the worker.
    // deliverNotification, however, reads these fields directly.
    e_onReceiveData = std::move(onReceiveData);
    e_onSendQueueEmpty = std::move(onSendQueueEmpty);
    e_onError = std::move(onError);
    return true;
}

bool tftdichip::startCommEvents()
{
    // A second start while a watch runs returns false and leaves the first watch as it is.
    if (thread)
        return false;
    thread = std::make_unique<tftdithread>(*this);
    thread->e_onReceiveData = e_onReceiveData;
    thread->e_onSendQueueEmpty = e_onSendQueueEmpty;
    thread->e_onError = e_onError;
    // Registered before the thread starts, so the first posted notification already finds this
    // link.
    registerWatchedLink(*this);
    thread->start();
    return true;
}

bool tftdichip::stopCommEvents()
{
    if (!thread)
        return false;
    // Unregistering first means notifications already queued for this link are dropped by
    // customEvent. The worker is then interrupted and waited for before its object is destroyed.
    unregisterWatchedLink(*this);
    thread->requestInterruption();
    thread->wait();
    thread.reset();
    return true;
}

void tftdichip::deliverNotification(LinkNotification notification)
{
    switch (notification) {
    case LinkNotification::ReceiveData: {
        std::int32_t count = 0;
        // The count is read at delivery time; if the queue was drained since the post, the
        // callback is skipped.
        if (e_onReceiveData && getReceiveQueueStatus(count) && count > 0)
            e_onReceiveData(*this, count);
        break;
    }
    case LinkNotification::SendQueueEmpty:
        if (e_onSendQueueEmpty)
            e_onSendQueueEmpty(*this);
        break;
    case LinkNotification::Error:
        if (e_onError)
            e_onError(*this);
        break;
    }
}

} // namespace hvq
