#pragma once

#include "platform/d2xx/Backend.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hvq::d2xx
{

// Real meters: the kernel's ftdi_sio serial ports reached through
// libserialport. Lists only USB ports with FTDI's vendor id 0x0403. The
// latency timer goes to the port's sysfs latency_timer where writable; USB
// transfer sizes and cycling the port have no equivalent and succeed.
// The text a user sees when the port of a found meter cannot be opened:
// the port, the system's reason (`error` is an errno value), and for a
// refused permission how to get access.
std::string describePortOpenFailure(const std::string &portName, int error);

class SerialPortBackend final : public Backend
{
public:
    SerialPortBackend();
    ~SerialPortBackend() override;

    FT_STATUS openEx(const void *arg, DWORD flags, FT_HANDLE *handle) override;
    std::string lastOpenFailure() const override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS read(FT_HANDLE handle, void *buffer, DWORD bytesToRead,
                   DWORD *bytesReturned) override;
    FT_STATUS write(FT_HANDLE handle, const void *buffer, DWORD bytesToWrite,
                    DWORD *bytesWritten) override;
    FT_STATUS resetDevice(FT_HANDLE handle) override;
    FT_STATUS setBaudRate(FT_HANDLE handle, DWORD baudRate) override;
    FT_STATUS setDataCharacteristics(FT_HANDLE handle, UCHAR wordLength, UCHAR stopBits,
                                     UCHAR parity) override;
    FT_STATUS setFlowControl(FT_HANDLE handle, USHORT flowControl, UCHAR xon, UCHAR xoff) override;
    FT_STATUS setDtr(FT_HANDLE handle, bool on) override;
    FT_STATUS setRts(FT_HANDLE handle, bool on) override;
    FT_STATUS getModemStatus(FT_HANDLE handle, DWORD *modemStatus) override;
    FT_STATUS purge(FT_HANDLE handle, DWORD mask) override;
    FT_STATUS setTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD writeTimeout) override;
    FT_STATUS getQueueStatus(FT_HANDLE handle, DWORD *rxBytes) override;
    FT_STATUS getStatus(FT_HANDLE handle, DWORD *rxBytes, DWORD *txBytes,
                        DWORD *eventStatus) override;
    FT_STATUS setEventNotification(FT_HANDLE handle, DWORD mask, Event *event) override;
    FT_STATUS getDeviceInfo(FT_HANDLE handle, FT_DEVICE *device, DWORD *id, char *serialNumber,
                            char *description) override;
    FT_STATUS cyclePort(FT_HANDLE handle) override;
    FT_STATUS createDeviceInfoList(DWORD *deviceCount) override;
    FT_STATUS getDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *list, DWORD *deviceCount) override;
    FT_STATUS setLatencyTimer(FT_HANDLE handle, UCHAR latency) override;
    FT_STATUS setUsbParameters(FT_HANDLE handle, DWORD inTransferSize,
                               DWORD outTransferSize) override;

    // One FTDI port as listed.
    struct Listed {
        std::string portName; // /dev/ttyUSB0
        std::string serial;
        std::string description;
        DWORD id = 0;
        DWORD locId = 0;
        FT_DEVICE type = FT_DEVICE_UNKNOWN;
    };
    // The FTDI ports attached now.
    static std::vector<Listed> listFtdiPorts();

private:
    struct Port;
    std::shared_ptr<Port> find(FT_HANDLE handle) const;

    mutable std::mutex m_mutex;
    std::map<FT_HANDLE, std::shared_ptr<Port>> m_ports;
    FT_HANDLE m_nextHandle = 1;
    std::string m_lastOpenFailure;
    std::vector<Listed> m_listed;
};

} // namespace hvq::d2xx
