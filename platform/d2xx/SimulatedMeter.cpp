/*
 * Stands in for a meter behind the FT_* handle calls, and takes all of its timing from an injected
 * Clock. A write ending in a carriage return completes a command. The replies to the identity and
 * history commands are queued as Transmissions, and each of their bytes gets an arrival time from
 * the description's byte rate, bursts and pauses. advance moves bytes whose time has passed into
 * the port's received buffer. Each withPort call and each pass of read runs it first under
 * m_mutex, so the buffer fills only as clock time goes on. unplug, setModemStatus, lineSettings
 * and listingCount let a test steer the meter and inspect what was set.
 */
#include "platform/d2xx/SimulatedMeter.h"

#include "platform/Clock.h"
#include "platform/d2xx/Event.h"
#include "platform/lang/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace hvq::d2xx
{

namespace
{

// The same zero-filled, always-terminated copy as for real ports: at most size - 1 bytes of text
// are kept.
void copyField(char *target, std::size_t size, const QByteArray &text)
{
    std::memset(target, 0, size);
    std::memcpy(target, text.constData(), std::min<std::size_t>(text.size(), size - 1));
}

} // namespace

SimulatedMeter::SimulatedMeter(SimulatedMeterDescription description, Clock &clock)
    : m_description(std::move(description)), m_clock(clock)
{
}

SimulatedMeter::~SimulatedMeter() = default;

// Called with m_mutex held. An unplugged meter lists nothing. Once createDeviceInfoList has run
// twice, a secondListing in the description replaces the serials, for opens as well as for
// listings.
QList<QByteArray> SimulatedMeter::currentDevices() const
{
    if (m_unplugged)
        return {};
    if (m_listings >= 2 && m_description.secondListing)
        return *m_description.secondListing;
    return m_description.serials;
}

SimulatedMeter::Port *SimulatedMeter::find(FT_HANDLE handle)
{
    const auto it = m_ports.find(handle);
    return it == m_ports.end() ? nullptr : &it->second;
}

const SimulatedMeter::Port *SimulatedMeter::find(FT_HANDLE handle) const
{
    const auto it = m_ports.find(handle);
    return it == m_ports.end() ? nullptr : &it->second;
}

// Checks the handle first, so a wrong handle gives FT_INVALID_HANDLE even after unplug. Then it
// checks unplug, and then advance runs so that f sees every byte due by now. f runs with m_mutex
// held.
template <typename F> FT_STATUS SimulatedMeter::withPort(FT_HANDLE handle, F &&f)
{
    const std::lock_guard lock(m_mutex);
    Port *port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if (m_unplugged)
        return FT_IO_ERROR;
    advance(*port);
    return f(*port);
}

// A byte counts as arrived when its last bit is done, hence index + 1 byte times, plus one pause
// for each full burst before it. With 1000 bytes per second, burstBytes 4, pauseMs 10 and startMs
// 100: byte 0 arrives at 101 ms, byte 3 at 104, and byte 4 at 100 + 5 + 10 = 115.
double SimulatedMeter::arrivalMs(const Transmission &t, qsizetype index) const
{
    const double lineMs = static_cast<double>(index + 1) * 1000.0 / m_description.bytesPerSecond;
    const double pauses =
        m_description.burstBytes > 0
            ? static_cast<double>(index / m_description.burstBytes) * m_description.pauseMs
            : 0.0;
    return t.startMs + lineMs + pauses;
}

// Binary search over the undelivered bytes that returns how many have arrived by nowMs. With the
// times above and nowMs 103, bytes 0 to 2 are due, so it returns 3.
qsizetype SimulatedMeter::arrivedBy(const Transmission &t, double nowMs) const
{
    // Arrival times grow with the index: find the first byte still to come.
    qsizetype low = t.delivered;
    qsizetype high = t.bytes.size();
    while (low < high) {
        const qsizetype mid = low + (high - low) / 2;
        if (arrivalMs(t, mid) <= nowMs)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Delivers transmissions in queue order and stops at the first one that is not complete, so a
// later reply never overtakes an earlier one. The event is signalled each time bytes are added
// while RXCHAR is in the mask.
void SimulatedMeter::advance(Port &port)
{
    const double now = m_clock.nowMs();
    while (!port.pending.empty()) {
        Transmission &t = port.pending.front();
        const qsizetype arrived = arrivedBy(t, now);
        if (arrived > t.delivered) {
            port.received.append(t.bytes.constData() + t.delivered, arrived - t.delivered);
            t.delivered = arrived;
            if (port.event && (port.eventMask & FT_EVENT_RXCHAR))
                port.event->signal();
        }
        if (t.delivered < t.bytes.size())
            break;
        port.pending.pop_front();
    }
}

// Gives the clock time at which received will hold count bytes: now if it already does, otherwise
// the arrival of the byte that fills the shortfall, found by walking pending. With 2 received,
// count 5 and pending replies with 2 and then 10 bytes left, missing goes 3, then 1, and the
// answer is the first undelivered byte of the second reply. Empty when all pending bytes together
// fall short.
std::optional<double> SimulatedMeter::timeQueueHolds(const Port &port, qsizetype count) const
{
    qsizetype missing = count - port.received.size();
    if (missing <= 0)
        return m_clock.nowMs();
    for (const Transmission &t : port.pending) {
        const qsizetype left = t.bytes.size() - t.delivered;
        if (missing <= left)
            return arrivalMs(t, t.delivered + missing - 1);
        missing -= left;
    }
    return std::nullopt;
}

void SimulatedMeter::startReply(Port &port, const QByteArray &reply)
{
    // One line: a reply starts after the one before it has been sent.
    double start = m_clock.nowMs();
    if (!port.pending.empty()) {
        const Transmission &last = port.pending.back();
        start = std::max(start, arrivalMs(last, last.bytes.size() - 1));
    }
    // firstByteMs is added before the reply starts, and its first byte lands one byte time after
    // that.
    port.pending.push_back({reply, start + m_description.firstByteMs, 0});
}

// Empty for an unknown handle; otherwise a copy of the settings the calls below recorded, which a
// test can compare with what was requested.
std::optional<SimulatedMeter::LineSettings> SimulatedMeter::lineSettings(FT_HANDLE handle) const
{
    const std::lock_guard lock(m_mutex);
    const Port *port = find(handle);
    if (!port)
        return std::nullopt;
    return port->line;
}

int SimulatedMeter::listingCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_listings;
}

void SimulatedMeter::unplug()
{
    const std::lock_guard lock(m_mutex);
    // From then on every handle call fails with FT_IO_ERROR, and listings come back empty.
    m_unplugged = true;
}

// Sets the one status that all ports share and marks a modem event on each port, which getStatus
// reports once. A port whose mask includes FT_EVENT_MODEM_STATUS is signalled at once.
void SimulatedMeter::setModemStatus(DWORD status)
{
    const std::lock_guard lock(m_mutex);
    m_modemStatus = status;
    for (auto &[handle, port] : m_ports) {
        port.modemEvent = true;
        if (port.event && (port.eventMask & FT_EVENT_MODEM_STATUS))
            port.event->signal();
    }
}

std::string SimulatedMeter::lastOpenFailure() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastOpenFailure;
}

FT_STATUS SimulatedMeter::openEx(const void *arg, DWORD flags, FT_HANDLE *handle)
{
    if (!arg || !handle)
        return FT_INVALID_PARAMETER;
    const std::lock_guard lock(m_mutex);
    const QByteArray wanted(static_cast<const char *>(arg));
    const QList<QByteArray> devices = currentDevices();
    // Opening by serial needs that exact serial to be listed now; opening by the fixed description
    // takes the first listed device. Other flags are rejected before lastOpenFailure is cleared. A
    // valid request with no match falls through with an empty serial and becomes
    // FT_DEVICE_NOT_FOUND.
    QByteArray serial;
    if (flags == FT_OPEN_BY_SERIAL_NUMBER && devices.contains(wanted))
        serial = wanted;
    else if (flags == FT_OPEN_BY_DESCRIPTION && wanted == deviceDescription && !devices.isEmpty())
        serial = devices.front();
    else if (flags != FT_OPEN_BY_SERIAL_NUMBER && flags != FT_OPEN_BY_DESCRIPTION)
        return FT_INVALID_PARAMETER;
    m_lastOpenFailure.clear();
    if (serial.isEmpty())
        return FT_DEVICE_NOT_FOUND;
    // openFails makes every found device fail to open, with a reason shaped like a real port's.
    if (m_description.openFails) {
        m_lastOpenFailure =
            messageText(msg::kPortNotOpened)
                .arg(QStringLiteral("(simulated meter %1)").arg(QString::fromLatin1(serial)),
                     messageText(msg::kPortSimulatedFails))
                .toStdString();
        return FT_DEVICE_NOT_OPENED;
    }
    for (const auto &[h, port] : m_ports)
        if (port.serial == serial)
            return FT_DEVICE_NOT_OPENED; // one handle per device
    const FT_HANDLE h = m_nextHandle++;
    Port &port = m_ports[h];
    port.serial = serial;
    *handle = h;
    return FT_OK;
}

FT_STATUS SimulatedMeter::close(FT_HANDLE handle)
{
    const std::lock_guard lock(m_mutex);
    // The port's pending replies and unread bytes go with it.
    return m_ports.erase(handle) ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS SimulatedMeter::read(FT_HANDLE handle, void *buffer, DWORD bytesToRead,
                               DWORD *bytesReturned)
{
    if (!buffer || !bytesReturned)
        return FT_INVALID_PARAMETER;
    *bytesReturned = 0;
    std::unique_lock lock(m_mutex);
    const Port *first = find(handle);
    if (!first)
        return FT_INVALID_HANDLE;
    // The deadline is fixed once, from readTimeout at the start; 0 means no deadline.
    const DWORD timeout = first->line.readTimeout;
    const double deadline =
        timeout == 0 ? std::numeric_limits<double>::infinity() : m_clock.nowMs() + timeout;
    for (;;) {
        // Looked up again on each pass, because the lock is released during the sleep and the port
        // may have been closed meanwhile.
        Port *port = find(handle);
        if (!port)
            return FT_INVALID_HANDLE;
        if (m_unplugged)
            return FT_IO_ERROR;
        advance(*port);
        const double now = m_clock.nowMs();
        const std::optional<double> ready = timeQueueHolds(*port, bytesToRead);
        const double wake =
            std::min(ready.value_or(std::numeric_limits<double>::infinity()), deadline);
        // Returns once enough bytes are due or the deadline has passed, with whatever is there. An
        // infinite wake means no timeout and too few bytes on their way, so it returns at once
        // instead of waiting forever: with timeout 0, 10 wanted, 3 received and nothing pending,
        // it returns the 3 straight away.
        if (now >= wake || std::isinf(wake)) {
            const qsizetype n = std::min<qsizetype>(bytesToRead, port->received.size());
            std::memcpy(buffer, port->received.constData(), static_cast<std::size_t>(n));
            port->received.remove(0, n);
            *bytesReturned = static_cast<DWORD>(n);
            return FT_OK;
        }
        // The lock is released during the sleep so other calls and test hooks can run; the sleep
        // lasts until the earlier of the two times.
        lock.unlock();
        m_clock.sleepMs(wake - now);
        lock.lock();
    }
}

FT_STATUS SimulatedMeter::write(FT_HANDLE handle, const void *buffer, DWORD bytesToWrite,
                                DWORD *bytesWritten)
{
    if ((!buffer && bytesToWrite > 0) || !bytesWritten)
        return FT_INVALID_PARAMETER;
    return withPort(handle, [&](Port &port) {
        const QByteArray bytes(static_cast<const char *>(buffer),
                               static_cast<qsizetype>(bytesToWrite));
        port.command.append(bytes);
        *bytesWritten = bytesToWrite;
        // Bytes gather in port.command across writes. A write whose own last byte is a carriage
        // return ends the command, and all the gathered bytes are compared as one.
        if (!bytes.endsWith('\r'))
            return FT_OK;
        // The command is used up here, so with the wrong line settings it is dropped without a
        // reply.
        const QByteArray command = std::exchange(port.command, {});
        const LineSettings &line = port.line;
        // Replies come only at 115200 baud with word length 8, stopBits 0 and parity 0.
        const bool understood = line.baudRate == 115200 && line.wordLength == 8 &&
                                line.stopBits == 0 && line.parity == 0;
        if (!understood)
            return FT_OK;
        // Any other command, or one whose reply in the description is empty, gets no answer.
        if (command == "I\r" && !m_description.identityReply.isEmpty())
            startReply(port, m_description.identityReply);
        else if (command == "H\r" && !m_description.historyReply.isEmpty())
            startReply(port, m_description.historyReply);
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::resetDevice(FT_HANDLE handle)
{
    return withPort(handle, [](Port &port) {
        // Only counted for lineSettings; the buffers and pending replies are left as they are.
        ++port.line.resets;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::setBaudRate(FT_HANDLE handle, DWORD baudRate)
{
    // Checked before the handle, so a bad rate with a bad handle gives FT_INVALID_BAUD_RATE.
    if (baudRate < 183 || baudRate > 3000000)
        return FT_INVALID_BAUD_RATE;
    return withPort(handle, [&](Port &port) {
        port.line.baudRate = baudRate;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::setDataCharacteristics(FT_HANDLE handle, UCHAR wordLength, UCHAR stopBits,
                                                 UCHAR parity)
{
    // The same checks as for real ports, also made before the handle lookup.
    if ((wordLength != 7 && wordLength != 8) || (stopBits != 0 && stopBits != 2) || parity > 4)
        return FT_INVALID_PARAMETER;
    return withPort(handle, [&](Port &port) {
        port.line.wordLength = wordLength;
        port.line.stopBits = stopBits;
        port.line.parity = parity;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::setFlowControl(FT_HANDLE handle, USHORT flowControl, UCHAR xon,
                                         UCHAR xoff)
{
    return withPort(handle, [&](Port &port) {
        // Stored without checking the code.
        port.line.flowControl = flowControl;
        port.line.xon = xon;
        port.line.xoff = xoff;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::setDtr(FT_HANDLE handle, bool on)
{
    return withPort(handle, [&](Port &port) {
        port.line.dtr = on;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::setRts(FT_HANDLE handle, bool on)
{
    return withPort(handle, [&](Port &port) {
        port.line.rts = on;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::getModemStatus(FT_HANDLE handle, DWORD *modemStatus)
{
    if (!modemStatus)
        return FT_INVALID_PARAMETER;
    return withPort(handle, [&](Port &) {
        *modemStatus = m_modemStatus;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::purge(FT_HANDLE handle, DWORD mask)
{
    return withPort(handle, [&](Port &port) {
        // The mask is recorded whatever its bits; the transmit bit has nothing to clear, since
        // writes leave at once.
        port.line.lastPurgeMask = mask;
        if (mask & FT_PURGE_RX)
            port.received.clear(); // bytes still on their way keep coming
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::setTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD writeTimeout)
{
    return withPort(handle, [&](Port &port) {
        port.line.readTimeout = readTimeout;
        port.line.writeTimeout = writeTimeout;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::getQueueStatus(FT_HANDLE handle, DWORD *rxBytes)
{
    if (!rxBytes)
        return FT_INVALID_PARAMETER;
    return withPort(handle, [&](Port &port) {
        *rxBytes = static_cast<DWORD>(port.received.size());
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::getStatus(FT_HANDLE handle, DWORD *rxBytes, DWORD *txBytes,
                                    DWORD *eventStatus)
{
    if (!rxBytes || !txBytes || !eventStatus)
        return FT_INVALID_PARAMETER;
    return withPort(handle, [&](Port &port) {
        *rxBytes = static_cast<DWORD>(port.received.size());
        *txBytes = 0; // written bytes leave at once
        *eventStatus = (port.received.isEmpty() ? 0 : FT_EVENT_RXCHAR) |
                       (port.modemEvent ? FT_EVENT_MODEM_STATUS : 0);
        // Cleared on each report, so one setModemStatus shows up in one getStatus per port.
        port.modemEvent = false;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::setEventNotification(FT_HANDLE handle, DWORD mask, Event *event)
{
    return withPort(handle, [&](Port &port) {
        // A null event clears both the mask and the stored state, so advance and setModemStatus
        // stop signalling this port.
        port.eventMask = event ? mask : 0;
        port.event = event ? event->state() : nullptr;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::getDeviceInfo(FT_HANDLE handle, FT_DEVICE *device, DWORD *id,
                                        char *serialNumber, char *description)
{
    return withPort(handle, [&](Port &port) {
        if (device)
            *device = FT_DEVICE_232R;
        if (id)
            *id = deviceId;
        // Sizes 16 and 64 keep at most 15 serial and 63 description characters, plus the ending
        // zero.
        if (serialNumber)
            copyField(serialNumber, 16, port.serial);
        if (description)
            copyField(description, 64, deviceDescription);
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::cyclePort(FT_HANDLE handle)
{
    return withPort(handle, [](Port &) { return FT_OK; });
}

FT_STATUS SimulatedMeter::createDeviceInfoList(DWORD *deviceCount)
{
    if (!deviceCount)
        return FT_INVALID_PARAMETER;
    const std::lock_guard lock(m_mutex);
    // Counts listings for currentDevices: from the second call on, a secondListing replaces the
    // serials.
    ++m_listings;
    m_listed = currentDevices();
    *deviceCount = static_cast<DWORD>(m_listed.size());
    return FT_OK;
}

FT_STATUS SimulatedMeter::getDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *list, DWORD *deviceCount)
{
    if (!list || !deviceCount)
        return FT_INVALID_PARAMETER;
    const std::lock_guard lock(m_mutex);
    // Works from the snapshot of the last createDeviceInfoList, and list needs room for that many
    // nodes. An open port is matched by its serial.
    for (qsizetype i = 0; i < m_listed.size(); ++i) {
        FT_DEVICE_LIST_INFO_NODE &node = list[i];
        node = {};
        node.Type = FT_DEVICE_232R;
        node.ID = deviceId;
        // Locations come from the position in the list: 0x11 for the first device, 0x12 for the
        // second.
        node.LocId = 0x11 + static_cast<DWORD>(i);
        copyField(node.SerialNumber, sizeof node.SerialNumber, m_listed[i]);
        copyField(node.Description, sizeof node.Description, deviceDescription);
        for (const auto &[h, port] : m_ports) {
            if (port.serial == m_listed[i]) {
                node.Flags = FT_FLAGS_OPENED;
                node.ftHandle = h;
            }
        }
    }
    *deviceCount = static_cast<DWORD>(m_listed.size());
    return FT_OK;
}

FT_STATUS SimulatedMeter::setLatencyTimer(FT_HANDLE handle, UCHAR latency)
{
    return withPort(handle, [&](Port &port) {
        // Only stored; arrival times depend on the description alone, so the latency has no effect
        // on them.
        port.line.latency = latency;
        return FT_OK;
    });
}

FT_STATUS SimulatedMeter::setUsbParameters(FT_HANDLE handle, DWORD inTransferSize,
                                           DWORD outTransferSize)
{
    return withPort(handle, [&](Port &port) {
        port.line.usbIn = inTransferSize;
        port.line.usbOut = outTransferSize;
        return FT_OK;
    });
}

} // namespace hvq::d2xx
