/*
 * Each FTDI driver function here forwards its arguments to currentBackend(), which is looked up
 * again on every call, so a backend installed later serves all calls from then on. The status a
 * call returns is the backend's own; nothing is checked or translated on the way. The set and
 * clear variants of DTR and RTS share one backend method each, told apart by a flag.
 */
#include "platform/d2xx/D2xx.h"

#include "platform/d2xx/Backend.h"

namespace hvq::d2xx
{

// flags tells how arg is read, either as a serial number (FT_OPEN_BY_SERIAL_NUMBER) or as a
// description (FT_OPEN_BY_DESCRIPTION).
FT_STATUS FT_OpenEx(const void *arg, DWORD flags, FT_HANDLE *handle)
{
    return currentBackend().openEx(arg, flags, handle);
}
FT_STATUS FT_Close(FT_HANDLE handle)
{
    return currentBackend().close(handle);
}
// In the FTDI API, bytesReturned can be less than bytesToRead when the read timeout set through
// FT_SetTimeouts runs out.
FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, DWORD bytesToRead, DWORD *bytesReturned)
{
    return currentBackend().read(handle, buffer, bytesToRead, bytesReturned);
}
FT_STATUS FT_Write(FT_HANDLE handle, const void *buffer, DWORD bytesToWrite, DWORD *bytesWritten)
{
    return currentBackend().write(handle, buffer, bytesToWrite, bytesWritten);
}
FT_STATUS FT_ResetDevice(FT_HANDLE handle)
{
    return currentBackend().resetDevice(handle);
}
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, DWORD baudRate)
{
    return currentBackend().setBaudRate(handle, baudRate);
}
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, UCHAR wordLength, UCHAR stopBits,
                                    UCHAR parity)
{
    return currentBackend().setDataCharacteristics(handle, wordLength, stopBits, parity);
}
FT_STATUS FT_SetFlowControl(FT_HANDLE handle, USHORT flowControl, UCHAR xon, UCHAR xoff)
{
    return currentBackend().setFlowControl(handle, flowControl, xon, xoff);
}
// FT_SetDtr passes true and FT_ClrDtr passes false to the same backend method.
FT_STATUS FT_SetDtr(FT_HANDLE handle)
{
    return currentBackend().setDtr(handle, true);
}
FT_STATUS FT_ClrDtr(FT_HANDLE handle)
{
    return currentBackend().setDtr(handle, false);
}
// FT_SetRts passes true and FT_ClrRts passes false to the same backend method.
FT_STATUS FT_SetRts(FT_HANDLE handle)
{
    return currentBackend().setRts(handle, true);
}
FT_STATUS FT_ClrRts(FT_HANDLE handle)
{
    return currentBackend().setRts(handle, false);
}
FT_STATUS FT_GetModemStatus(FT_HANDLE handle, DWORD *modemStatus)
{
    return currentBackend().getModemStatus(handle, modemStatus);
}
FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask)
{
    return currentBackend().purge(handle, mask);
}
// In the FTDI API both timeouts are in milliseconds.
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD writeTimeout)
{
    return currentBackend().setTimeouts(handle, readTimeout, writeTimeout);
}
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD *rxBytes)
{
    return currentBackend().getQueueStatus(handle, rxBytes);
}
FT_STATUS FT_GetStatus(FT_HANDLE handle, DWORD *rxBytes, DWORD *txBytes, DWORD *eventStatus)
{
    return currentBackend().getStatus(handle, rxBytes, txBytes, eventStatus);
}
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, DWORD mask, Event *event)
{
    return currentBackend().setEventNotification(handle, mask, event);
}
// The reserved pointer is accepted for the driver's signature and never passed on.
FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FT_DEVICE *device, DWORD *id, char *serialNumber,
                           char *description, void * /*reserved*/)
{
    return currentBackend().getDeviceInfo(handle, device, id, serialNumber, description);
}
FT_STATUS FT_CyclePort(FT_HANDLE handle)
{
    return currentBackend().cyclePort(handle);
}
// In the FTDI API this builds the device list and reports its count, by which the caller sizes the
// array handed to FT_GetDeviceInfoList.
FT_STATUS FT_CreateDeviceInfoList(DWORD *deviceCount)
{
    return currentBackend().createDeviceInfoList(deviceCount);
}
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *list, DWORD *deviceCount)
{
    return currentBackend().getDeviceInfoList(list, deviceCount);
}
// In the FTDI API the latency is in milliseconds.
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR latency)
{
    return currentBackend().setLatencyTimer(handle, latency);
}
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, DWORD inTransferSize, DWORD outTransferSize)
{
    return currentBackend().setUsbParameters(handle, inTransferSize, outTransferSize);
}

} // namespace hvq::d2xx
