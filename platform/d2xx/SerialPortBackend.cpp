/*
 * Serves the FT_* handle calls for real meters from the system's serial ports through
 * libserialport. listFtdiPorts enumerates USB ports with the matching vendor id. openEx opens one
 * by serial number or description and files it under a fresh handle in m_ports, which m_mutex
 * guards. Each call looks its Port up with find, which hands back a shared owner, so the port
 * outlives a concurrent close until the call returns. Received bytes always pass through the
 * port's ReceiveQueue, which drains the kernel through the Port's KernelInput methods, while
 * writes, line settings and modem lines go straight to libserialport.
 */
#include "platform/d2xx/SerialPortBackend.h"

#include "platform/d2xx/Event.h"
#include "platform/d2xx/ReceiveQueue.h"
#include "platform/lang/Messages.h"

#include <libserialport.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace hvq::d2xx
{

namespace
{

constexpr int ftdiVendorId = 0x0403;

// Maps the USB product id to the device type reported by getDeviceInfo and the device list; any id
// not listed here becomes FT_DEVICE_UNKNOWN.
FT_DEVICE deviceTypeOf(int productId)
{
    switch (productId) {
    case 0x6001:
        return FT_DEVICE_232R;
    case 0x6010:
        return FT_DEVICE_2232H;
    case 0x6011:
        return FT_DEVICE_4232H;
    case 0x6014:
        return FT_DEVICE_232H;
    case 0x6015:
        return FT_DEVICE_X_SERIES;
    default:
        return FT_DEVICE_UNKNOWN;
    }
}

// Every non-negative result counts as success, including a byte count; only libserialport's
// negative error codes become FT_IO_ERROR.
FT_STATUS statusOf(sp_return result)
{
    return result >= 0 ? FT_OK : FT_IO_ERROR;
}

// libserialport gives null for a field the device lacks. That becomes an empty string, so the
// comparisons in openEx and the copies into fixed fields need no checks.
std::string text(const char *s)
{
    return s ? std::string(s) : std::string();
}

// Zero-fills the field, then copies at most size - 1 bytes, so the result always ends in a zero
// byte and longer values are cut: with size 17, a 20-character serial keeps its first 16
// characters.
void copyField(char *target, std::size_t size, const std::string &value)
{
    std::memset(target, 0, size);
    std::memcpy(target, value.data(), std::min(value.size(), size - 1));
}

// Frees a port list of libserialport when it goes out of scope.
struct PortList {
    sp_port **ports = nullptr;
    ~PortList()
    {
        if (ports)
            sp_free_port_list(ports);
    }
};

} // namespace

// One open port. Received bytes go through `received`, never straight from
// the kernel, so that the count and the reads agree with each other.
struct SerialPortBackend::Port final : KernelInput {
    // The listing this port was opened from. getDeviceInfo answers from it, and getDeviceInfoList
    // matches open ports by its port name.
    Listed listed;
    sp_port *port = nullptr;
    // Created only by setEventNotification; while it is null, waitReady returns at once.
    sp_event_set *events = nullptr;
    DWORD readTimeout = 0;
    DWORD writeTimeout = 0;
    // Modem lines as getStatus last saw them, so it reports FT_EVENT_MODEM_STATUS only on a
    // change; starts with every line off.
    sp_signal lastSignals{};
    // Declared last and holds a reference to this Port as its kernel side, so a copied Port would
    // read through the wrong port; copying and assigning are deleted.
    ReceiveQueue received{*this};

    Port() = default;
    Port(const Port &) = delete;
    Port &operator=(const Port &) = delete;
    // Frees the event set before closing the port it watches, then closes and frees the port
    // record taken in openEx.
    ~Port() override
    {
        if (events)
            sp_free_event_set(events);
        if (port) {
            sp_close(port);
            sp_free_port(port);
        }
    }

    // A negative result from the read itself is passed on as the failure; a zero is checked
    // further, as the comment below says.
    long readNow(unsigned char *to, std::size_t capacity) override
    {
        const sp_return got = sp_nonblocking_read(port, to, capacity);
        // A port that hung up reads as empty; its queries fail.
        if (got == 0 && sp_input_waiting(port) < 0)
            return -1;
        return got;
    }
    // libserialport's blocking read also takes a timeout of 0 as no limit and returns the count
    // read so far when time runs out.
    long readWithin(unsigned char *to, std::size_t count, unsigned timeoutMs) override
    {
        return sp_blocking_read(port, to, count, timeoutMs);
    }
    bool waitReady(std::chrono::milliseconds timeout) override
    {
        // Without an event set there is nothing to wait on, so readiness is reported at once.
        if (!events || timeout.count() <= 0) // sp_wait takes 0 as no limit
            return true;
        return sp_wait(events, static_cast<unsigned>(timeout.count())) == SP_OK;
    }
    // Only the input side is flushed; pending output stays.
    bool discard() override { return sp_flush(port, SP_BUF_INPUT) == SP_OK; }
};

SerialPortBackend::SerialPortBackend() = default;
SerialPortBackend::~SerialPortBackend() = default;

// Walks libserialport's list and keeps USB ports whose vendor id matches; a failed or empty
// enumeration yields an empty vector. PortList frees the list on every return.
std::vector<SerialPortBackend::Listed> SerialPortBackend::listFtdiPorts()
{
    std::vector<Listed> found;
    PortList list;
    if (sp_list_ports(&list.ports) != SP_OK || !list.ports)
        return found;
    for (sp_port **p = list.ports; *p; ++p) {
        if (sp_get_port_transport(*p) != SP_TRANSPORT_USB)
            continue;
        int vid = 0;
        int pid = 0;
        if (sp_get_port_usb_vid_pid(*p, &vid, &pid) != SP_OK || vid != ftdiVendorId)
            continue;
        int bus = 0;
        int address = 0;
        // The result is not checked: when bus and address cannot be read they stay 0, and so does
        // locId.
        sp_get_port_usb_bus_address(*p, &bus, &address);
        Listed l;
        l.portName = text(sp_get_port_name(*p));
        l.serial = text(sp_get_port_usb_serial(*p));
        l.description = text(sp_get_port_usb_product(*p));
        // Vendor id in the upper half, product id in the lower: vendor 0x0403 with product 0x6001
        // gives 0x04036001.
        l.id = (static_cast<DWORD>(vid) << 16) | static_cast<DWORD>(pid);
        // Bus in the second byte, address in the lowest: bus 1 with address 5 gives 0x105.
        l.locId = (static_cast<DWORD>(bus) << 8) | static_cast<DWORD>(address);
        l.type = deviceTypeOf(pid);
        found.push_back(std::move(l));
    }
    return found;
}

// Copies the shared owner under the lock, so the Port stays alive for the caller even if close
// removes it meanwhile; null for an unknown handle.
std::shared_ptr<SerialPortBackend::Port> SerialPortBackend::find(FT_HANDLE handle) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_ports.find(handle);
    return it == m_ports.end() ? nullptr : it->second;
}

// Enumerates afresh on each call rather than using m_listed, so opening works without a prior
// createDeviceInfoList. The first port whose serial or description equals the string exactly is
// taken.
FT_STATUS SerialPortBackend::openEx(const void *arg, DWORD flags, FT_HANDLE *handle)
{
    if (!arg || !handle || (flags != FT_OPEN_BY_SERIAL_NUMBER && flags != FT_OPEN_BY_DESCRIPTION))
        return FT_INVALID_PARAMETER;
    const std::string wanted(static_cast<const char *>(arg));
    const std::vector<Listed> ports = listFtdiPorts();
    const auto match = std::find_if(ports.begin(), ports.end(), [&](const Listed &l) {
        return (flags == FT_OPEN_BY_SERIAL_NUMBER ? l.serial : l.description) == wanted;
    });
    const auto failed = [this](std::string reason) {
        const std::lock_guard lock(m_mutex);
        m_lastOpenFailure = std::move(reason);
    };
    // Clears the previous reason, so an open that ends in FT_DEVICE_NOT_FOUND leaves
    // lastOpenFailure empty.
    failed({});
    if (match == ports.end())
        return FT_DEVICE_NOT_FOUND;
    auto port = std::make_shared<Port>();
    port->listed = *match;
    // If this fails, port->port stays null, and ~Port closes and frees only a non-null port.
    if (sp_get_port_by_name(match->portName.c_str(), &port->port) != SP_OK)
        return FT_DEVICE_NOT_FOUND;
    if (sp_open(port->port, SP_MODE_READ_WRITE) != SP_OK) {
        // The system's reason, before anything else can change errno.
        const int error = sp_last_error_code();
        failed(describePortOpenFailure(match->portName, error));
        // Freed and nulled by hand, because ~Port would otherwise call sp_close on a port that
        // never opened.
        sp_free_port(port->port);
        port->port = nullptr;
        return FT_DEVICE_NOT_OPENED;
    }
    const std::lock_guard lock(m_mutex);
    // Handles count up from 1 and are never reused by this backend, so a stale handle from a
    // closed port stays invalid.
    const FT_HANDLE h = m_nextHandle++;
    m_ports[h] = std::move(port);
    *handle = h;
    return FT_OK;
}

std::string SerialPortBackend::lastOpenFailure() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastOpenFailure;
}

// EACCES and EPERM share the permission text, and EBUSY has its own. Any other errno is shown as
// the C library's text for it with a period added. The reason then fills the port-not-opened
// message after the port name.
std::string describePortOpenFailure(const std::string &portName, int error)
{
    QString reason;
    switch (error) {
    case EACCES:
    case EPERM:
        reason = messageText(msg::kPortPermission);
        break;
    case EBUSY:
        reason = messageText(msg::kPortBusy);
        break;
    default:
        reason = QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
    }
    return messageText(msg::kPortNotOpened)
        .arg(QString::fromStdString(portName), reason)
        .toStdString();
}

FT_STATUS SerialPortBackend::close(FT_HANDLE handle)
{
    // The handle leaves the map under the lock, but the reference moves into closing and is
    // released after the lock scope ends, so the port is never closed while m_mutex is held. A
    // call that already holds its own copy from find keeps the Port open until that call returns.
    std::shared_ptr<Port> closing;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_ports.find(handle);
        if (it == m_ports.end())
            return FT_INVALID_HANDLE;
        closing = std::move(it->second);
        m_ports.erase(it);
    }
    return FT_OK; // the port and its received bytes go when its last user lets go
}

FT_STATUS SerialPortBackend::read(FT_HANDLE handle, void *buffer, DWORD bytesToRead,
                                  DWORD *bytesReturned)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if (!buffer || !bytesReturned)
        return FT_INVALID_PARAMETER;
    *bytesReturned = 0;
    // readTimeout is passed as milliseconds, with 0 meaning no limit. When time runs out, the
    // bytes gathered so far come back with FT_OK; only a port failure before any byte gives
    // FT_IO_ERROR.
    const std::optional<std::size_t> got =
        port->received.read(buffer, bytesToRead, port->readTimeout);
    if (!got)
        return FT_IO_ERROR;
    *bytesReturned = static_cast<DWORD>(*got);
    return FT_OK;
}

FT_STATUS SerialPortBackend::write(FT_HANDLE handle, const void *buffer, DWORD bytesToWrite,
                                   DWORD *bytesWritten)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if ((!buffer && bytesToWrite > 0) || !bytesWritten)
        return FT_INVALID_PARAMETER;
    *bytesWritten = 0;
    // writeTimeout in milliseconds bounds the write; a write cut short by it still returns FT_OK
    // with the count actually sent.
    const sp_return result =
        sp_blocking_write(port->port, buffer, bytesToWrite, port->writeTimeout);
    if (result < 0)
        return FT_IO_ERROR;
    *bytesWritten = static_cast<DWORD>(result);
    return FT_OK;
}

FT_STATUS SerialPortBackend::resetDevice(FT_HANDLE handle)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    // The receive queue and the kernel's input are purged first. If that fails, the output side is
    // not flushed and FT_IO_ERROR is returned.
    const bool received = port->received.purge();
    return received ? statusOf(sp_flush(port->port, SP_BUF_OUTPUT)) : FT_IO_ERROR;
}

FT_STATUS SerialPortBackend::setBaudRate(FT_HANDLE handle, DWORD baudRate)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    // Any refusal by libserialport is reported as an invalid baud rate, whatever its cause.
    return sp_set_baudrate(port->port, static_cast<int>(baudRate)) == SP_OK ? FT_OK
                                                                            : FT_INVALID_BAUD_RATE;
}

FT_STATUS SerialPortBackend::setDataCharacteristics(FT_HANDLE handle, UCHAR wordLength,
                                                    UCHAR stopBits, UCHAR parity)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    static constexpr sp_parity parities[] = {SP_PARITY_NONE, SP_PARITY_ODD, SP_PARITY_EVEN,
                                             SP_PARITY_MARK, SP_PARITY_SPACE};
    // Checked before anything is set, so the parity index stays within parities: 0 none, 1 odd, 2
    // even, 3 mark, 4 space. A stopBits of 0 means one stop bit and 2 means two.
    if ((wordLength != 7 && wordLength != 8) || (stopBits != 0 && stopBits != 2) || parity > 4)
        return FT_INVALID_PARAMETER;
    // Settings are applied in order and stop at the first failure, which leaves any earlier ones
    // in effect.
    if (sp_set_bits(port->port, wordLength) != SP_OK ||
        sp_set_stopbits(port->port, stopBits == 2 ? 2 : 1) != SP_OK ||
        sp_set_parity(port->port, parities[parity]) != SP_OK)
        return FT_IO_ERROR;
    return FT_OK;
}

// The xon and xoff characters are ignored. Only the four flow-control codes below are accepted;
// anything else gives FT_INVALID_PARAMETER.
FT_STATUS SerialPortBackend::setFlowControl(FT_HANDLE handle, USHORT flowControl, UCHAR, UCHAR)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    sp_flowcontrol flow = SP_FLOWCONTROL_NONE;
    switch (flowControl) {
    case 0x0000:
        flow = SP_FLOWCONTROL_NONE;
        break;
    case 0x0100:
        flow = SP_FLOWCONTROL_RTSCTS;
        break;
    case 0x0200:
        flow = SP_FLOWCONTROL_DTRDSR;
        break;
    case 0x0400:
        flow = SP_FLOWCONTROL_XONXOFF; // the kernel's start and stop characters
        break;
    default:
        return FT_INVALID_PARAMETER;
    }
    return statusOf(sp_set_flowcontrol(port->port, flow));
}

FT_STATUS SerialPortBackend::setDtr(FT_HANDLE handle, bool on)
{
    const auto port = find(handle);
    return port ? statusOf(sp_set_dtr(port->port, on ? SP_DTR_ON : SP_DTR_OFF)) : FT_INVALID_HANDLE;
}

FT_STATUS SerialPortBackend::setRts(FT_HANDLE handle, bool on)
{
    const auto port = find(handle);
    return port ? statusOf(sp_set_rts(port->port, on ? SP_RTS_ON : SP_RTS_OFF)) : FT_INVALID_HANDLE;
}

FT_STATUS SerialPortBackend::getModemStatus(FT_HANDLE handle, DWORD *modemStatus)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if (!modemStatus)
        return FT_INVALID_PARAMETER;
    // Only CTS, DSR, RI and DCD are translated; other lines libserialport reports are left out of
    // the result.
    sp_signal signals{};
    if (sp_get_signals(port->port, &signals) != SP_OK)
        return FT_IO_ERROR;
    *modemStatus =
        ((signals & SP_SIG_CTS) ? FT_MODEM_CTS : 0) | ((signals & SP_SIG_DSR) ? FT_MODEM_DSR : 0) |
        ((signals & SP_SIG_RI) ? FT_MODEM_RI : 0) | ((signals & SP_SIG_DCD) ? FT_MODEM_DCD : 0);
    return FT_OK;
}

FT_STATUS SerialPortBackend::purge(FT_HANDLE handle, DWORD mask)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    // Receive is handled before transmit, and a failed receive purge skips the transmit flush. A
    // mask with neither bit does nothing and succeeds.
    const bool rx = mask & FT_PURGE_RX;
    const bool tx = mask & FT_PURGE_TX;
    if (rx && !port->received.purge())
        return FT_IO_ERROR;
    return tx ? statusOf(sp_flush(port->port, SP_BUF_OUTPUT)) : FT_OK;
}

FT_STATUS SerialPortBackend::setTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD writeTimeout)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    // Only stored: read and write pass them on as millisecond limits from their next call.
    port->readTimeout = readTimeout;
    port->writeTimeout = writeTimeout;
    return FT_OK;
}

FT_STATUS SerialPortBackend::getQueueStatus(FT_HANDLE handle, DWORD *rxBytes)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if (!rxBytes)
        return FT_INVALID_PARAMETER;
    // The queue drains the kernel first, so the count includes every byte that has reached the
    // kernel by now.
    const std::optional<std::size_t> waiting = port->received.count();
    if (!waiting)
        return FT_IO_ERROR;
    *rxBytes = static_cast<DWORD>(*waiting);
    return FT_OK;
}

FT_STATUS SerialPortBackend::getStatus(FT_HANDLE handle, DWORD *rxBytes, DWORD *txBytes,
                                       DWORD *eventStatus)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if (!rxBytes || !txBytes || !eventStatus)
        return FT_INVALID_PARAMETER;
    // All three queries run before any output is written. If one fails, nothing is set and
    // lastSignals keeps its old value.
    const std::optional<std::size_t> in = port->received.count();
    const sp_return out = sp_output_waiting(port->port);
    sp_signal signals{};
    if (!in || out < 0 || sp_get_signals(port->port, &signals) != SP_OK)
        return FT_IO_ERROR;
    *rxBytes = static_cast<DWORD>(*in);
    *txBytes = static_cast<DWORD>(out);
    *eventStatus = (*in > 0 ? FT_EVENT_RXCHAR : 0) |
                   (signals != port->lastSignals ? FT_EVENT_MODEM_STATUS : 0);
    // Updated only after a successful report, so each change of the modem lines is reported once:
    // lines going from CTS to CTS and DSR raise the event on that call and not on a later one with
    // no change.
    port->lastSignals = signals;
    return FT_OK;
}

FT_STATUS SerialPortBackend::setEventNotification(FT_HANDLE handle, DWORD mask, Event *event)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    // A null event or a zero mask succeeds without changing anything; any nonzero mask installs
    // the same wait, whatever its bits.
    if (!event || mask == 0)
        return FT_OK;
    // Made once per port and kept until the Port is destroyed; later calls reuse it.
    if (!port->events) {
        if (sp_new_event_set(&port->events) != SP_OK)
            return FT_INSUFFICIENT_RESOURCES;
        // The kernel reports arriving bytes; modem lines are read by status.
        if (sp_add_port_events(port->events, port->port,
                               static_cast<sp_event>(SP_EVENT_RX_READY | SP_EVENT_ERROR)) != SP_OK)
            return FT_IO_ERROR;
    }
    // The kernel stays ready for as long as a byte is unread, but a watch
    // wants to hear of each arrival once: it waits for the queue to grow.
    const std::weak_ptr<Port> weak = port;
    // The wait holds only a weak reference, so an Event never keeps a closed port alive; once the
    // port is gone, the wait reports no arrival.
    event->state()->setDriverWait([weak](std::chrono::milliseconds timeout) {
        const auto p = weak.lock();
        return p && p->received.waitForArrival(timeout);
    });
    return FT_OK;
}

FT_STATUS SerialPortBackend::getDeviceInfo(FT_HANDLE handle, FT_DEVICE *device, DWORD *id,
                                           char *serialNumber, char *description)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if (device)
        *device = port->listed.type;
    if (id)
        *id = port->listed.id;
    // copyField keeps at most 16 serial and 64 description characters, plus the ending zero.
    if (serialNumber)
        copyField(serialNumber, 17, port->listed.serial);
    if (description)
        copyField(description, 65, port->listed.description);
    return FT_OK;
}

FT_STATUS SerialPortBackend::cyclePort(FT_HANDLE handle)
{
    return find(handle) ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS SerialPortBackend::createDeviceInfoList(DWORD *deviceCount)
{
    if (!deviceCount)
        return FT_INVALID_PARAMETER;
    // Enumeration runs outside the lock, and only the swap into m_listed is guarded, so other
    // handle calls are not held up by it.
    std::vector<Listed> listed = listFtdiPorts();
    const std::lock_guard lock(m_mutex);
    m_listed = std::move(listed);
    *deviceCount = static_cast<DWORD>(m_listed.size());
    return FT_OK;
}

FT_STATUS SerialPortBackend::getDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *list, DWORD *deviceCount)
{
    if (!list || !deviceCount)
        return FT_INVALID_PARAMETER;
    // Works from the snapshot of the last createDeviceInfoList, not from the ports attached now,
    // and list must have room for that many nodes. An open port is recognised by its port name,
    // and its node gets the opened flag and its handle.
    const std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_listed.size(); ++i) {
        const Listed &l = m_listed[i];
        FT_DEVICE_LIST_INFO_NODE &node = list[i];
        node = {};
        node.Type = l.type;
        node.ID = l.id;
        node.LocId = l.locId;
        copyField(node.SerialNumber, sizeof node.SerialNumber, l.serial);
        copyField(node.Description, sizeof node.Description, l.description);
        for (const auto &[h, port] : m_ports) {
            if (port->listed.portName == l.portName) {
                node.Flags = FT_FLAGS_OPENED;
                node.ftHandle = h;
            }
        }
    }
    *deviceCount = static_cast<DWORD>(m_listed.size());
    return FT_OK;
}

FT_STATUS SerialPortBackend::setLatencyTimer(FT_HANDLE handle, UCHAR latency)
{
    const auto port = find(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    // /dev/ttyUSB0 -> /sys/class/tty/ttyUSB0/device/latency_timer
    const std::string &name = port->listed.portName;
    // Takes what follows the last slash. A name without a slash is used whole, since npos + 1
    // wraps to 0.
    const std::string tty = name.substr(name.find_last_of('/') + 1);
    std::ofstream sysfs("/sys/class/tty/" + tty + "/device/latency_timer");
    // The cast writes latency as a decimal number rather than as a raw character. Write errors are
    // not checked.
    if (sysfs)
        sysfs << static_cast<int>(latency) << '\n';
    return FT_OK; // not writable: the timer stays as it is
}

FT_STATUS SerialPortBackend::setUsbParameters(FT_HANDLE handle, DWORD, DWORD)
{
    return find(handle) ? FT_OK : FT_INVALID_HANDLE;
}

} // namespace hvq::d2xx
