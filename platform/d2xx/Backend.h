#pragma once

#include "platform/d2xx/D2xx.h"

#include <memory>
#include <string>

namespace hvq::d2xx
{

// What serves the driver functions: one object for the whole run, chosen at
// program start. Each method has the meaning of the driver function of the
// same name.
class Backend
{
public:
    virtual ~Backend() = default;

    virtual FT_STATUS openEx(const void *arg, DWORD flags, FT_HANDLE *handle) = 0;
    virtual FT_STATUS close(FT_HANDLE handle) = 0;
    virtual FT_STATUS read(FT_HANDLE handle, void *buffer, DWORD bytesToRead,
                           DWORD *bytesReturned) = 0;
    virtual FT_STATUS write(FT_HANDLE handle, const void *buffer, DWORD bytesToWrite,
                            DWORD *bytesWritten) = 0;
    virtual FT_STATUS resetDevice(FT_HANDLE handle) = 0;
    virtual FT_STATUS setBaudRate(FT_HANDLE handle, DWORD baudRate) = 0;
    virtual FT_STATUS setDataCharacteristics(FT_HANDLE handle, UCHAR wordLength, UCHAR stopBits,
                                             UCHAR parity) = 0;
    virtual FT_STATUS setFlowControl(FT_HANDLE handle, USHORT flowControl, UCHAR xon,
                                     UCHAR xoff) = 0;
    virtual FT_STATUS setDtr(FT_HANDLE handle, bool on) = 0;
    virtual FT_STATUS setRts(FT_HANDLE handle, bool on) = 0;
    virtual FT_STATUS getModemStatus(FT_HANDLE handle, DWORD *modemStatus) = 0;
    virtual FT_STATUS purge(FT_HANDLE handle, DWORD mask) = 0;
    virtual FT_STATUS setTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD writeTimeout) = 0;
    virtual FT_STATUS getQueueStatus(FT_HANDLE handle, DWORD *rxBytes) = 0;
    virtual FT_STATUS getStatus(FT_HANDLE handle, DWORD *rxBytes, DWORD *txBytes,
                                DWORD *eventStatus) = 0;
    virtual FT_STATUS setEventNotification(FT_HANDLE handle, DWORD mask, Event *event) = 0;
    virtual FT_STATUS getDeviceInfo(FT_HANDLE handle, FT_DEVICE *device, DWORD *id,
                                    char *serialNumber, char *description) = 0;
    virtual FT_STATUS cyclePort(FT_HANDLE handle) = 0;
    virtual FT_STATUS createDeviceInfoList(DWORD *deviceCount) = 0;
    virtual FT_STATUS getDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *list, DWORD *deviceCount) = 0;
    virtual FT_STATUS setLatencyTimer(FT_HANDLE handle, UCHAR latency) = 0;
    virtual FT_STATUS setUsbParameters(FT_HANDLE handle, DWORD inTransferSize,
                                       DWORD outTransferSize) = 0;

    // Why the last openEx that found its device could not open it: the port
    // and the system's reason, for the user. Empty after a successful open
    // or when the device was not found.
    virtual std::string lastOpenFailure() const = 0;
};

// Makes `backend` serve the driver functions and returns the one it
// replaces (empty when the default was in use). Not to be called while a
// driver call or an event watch is running.
std::unique_ptr<Backend> installBackend(std::unique_ptr<Backend> backend);

// The backend in use; the real serial-port one unless another was installed.
Backend &currentBackend();

// Called once by main(): installs the simulated meter when the environment
// variable HVQ_SIMULATED_METER names a description file, else leaves the
// real backend. Throws hvq::Error naming the file and line when the
// description cannot be read. Returns true when the simulated meter is used.
bool selectBackendFromEnvironment();

} // namespace hvq::d2xx
