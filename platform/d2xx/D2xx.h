#pragma once

#include <cstddef>
#include <cstdint>

// The FTDI driver functions the link class uses, declared from their calls,
// arguments and results. Every function returns a status; 0 (FT_OK) means
// success. The calls go to the backend chosen at program start (see
// Backend.h): real meters through libserialport, or the simulated meter.

namespace hvq::d2xx
{

class Event;

using DWORD = std::uint32_t;
using FT_HANDLE = std::uint32_t; // 0 is never a valid handle
using FT_STATUS = std::uint32_t;
using UCHAR = std::uint8_t;
using USHORT = std::uint16_t;
using FT_DEVICE = std::uint32_t;

inline constexpr FT_STATUS FT_OK = 0;
inline constexpr FT_STATUS FT_INVALID_HANDLE = 1;
inline constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
inline constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
inline constexpr FT_STATUS FT_IO_ERROR = 4;
inline constexpr FT_STATUS FT_INSUFFICIENT_RESOURCES = 5;
inline constexpr FT_STATUS FT_INVALID_PARAMETER = 6;
inline constexpr FT_STATUS FT_INVALID_BAUD_RATE = 7;
inline constexpr FT_STATUS FT_NOT_SUPPORTED = 17;
inline constexpr FT_STATUS FT_OTHER_ERROR = 18;

// How FT_OpenEx reads its first argument.
inline constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
inline constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;

inline constexpr DWORD FT_PURGE_RX = 1;
inline constexpr DWORD FT_PURGE_TX = 2;

// Event notification mask bits, also the event status of FT_GetStatus.
inline constexpr DWORD FT_EVENT_RXCHAR = 1;
inline constexpr DWORD FT_EVENT_MODEM_STATUS = 2;

// Modem status bits of FT_GetModemStatus.
inline constexpr DWORD FT_MODEM_CTS = 0x10;
inline constexpr DWORD FT_MODEM_DSR = 0x20;
inline constexpr DWORD FT_MODEM_RI = 0x40;
inline constexpr DWORD FT_MODEM_DCD = 0x80;

// Device type numbers.
inline constexpr FT_DEVICE FT_DEVICE_BM = 0;
inline constexpr FT_DEVICE FT_DEVICE_AM = 1;
inline constexpr FT_DEVICE FT_DEVICE_100AX = 2;
inline constexpr FT_DEVICE FT_DEVICE_UNKNOWN = 3;
inline constexpr FT_DEVICE FT_DEVICE_2232C = 4;
inline constexpr FT_DEVICE FT_DEVICE_232R = 5;
inline constexpr FT_DEVICE FT_DEVICE_2232H = 6;
inline constexpr FT_DEVICE FT_DEVICE_4232H = 7;
inline constexpr FT_DEVICE FT_DEVICE_232H = 8;
inline constexpr FT_DEVICE FT_DEVICE_X_SERIES = 9;

inline constexpr DWORD FT_FLAGS_OPENED = 1;

// One entry of the device list, 100 bytes, as the driver fills it.
struct FT_DEVICE_LIST_INFO_NODE {
    DWORD Flags;
    DWORD Type;
    DWORD ID;
    DWORD LocId;
    char SerialNumber[16];
    char Description[64];
    FT_HANDLE ftHandle;
};
static_assert(sizeof(FT_DEVICE_LIST_INFO_NODE) == 100);
static_assert(offsetof(FT_DEVICE_LIST_INFO_NODE, Type) == 4);
static_assert(offsetof(FT_DEVICE_LIST_INFO_NODE, ID) == 8);
static_assert(offsetof(FT_DEVICE_LIST_INFO_NODE, LocId) == 12);
static_assert(offsetof(FT_DEVICE_LIST_INFO_NODE, SerialNumber) == 16);
static_assert(offsetof(FT_DEVICE_LIST_INFO_NODE, Description) == 32);
static_assert(offsetof(FT_DEVICE_LIST_INFO_NODE, ftHandle) == 96);

FT_STATUS FT_OpenEx(const void *arg, DWORD flags, FT_HANDLE *handle);
FT_STATUS FT_Close(FT_HANDLE handle);
FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, DWORD bytesToRead, DWORD *bytesReturned);
FT_STATUS FT_Write(FT_HANDLE handle, const void *buffer, DWORD bytesToWrite, DWORD *bytesWritten);
FT_STATUS FT_ResetDevice(FT_HANDLE handle);
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, DWORD baudRate);
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, UCHAR wordLength, UCHAR stopBits,
                                    UCHAR parity);
FT_STATUS FT_SetFlowControl(FT_HANDLE handle, USHORT flowControl, UCHAR xon, UCHAR xoff);
FT_STATUS FT_SetDtr(FT_HANDLE handle);
FT_STATUS FT_ClrDtr(FT_HANDLE handle);
FT_STATUS FT_SetRts(FT_HANDLE handle);
FT_STATUS FT_ClrRts(FT_HANDLE handle);
FT_STATUS FT_GetModemStatus(FT_HANDLE handle, DWORD *modemStatus);
FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD writeTimeout);
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD *rxBytes);
FT_STATUS FT_GetStatus(FT_HANDLE handle, DWORD *rxBytes, DWORD *txBytes, DWORD *eventStatus);
// The event is signalled by the driver for the events of the mask; nullptr
// (or mask 0) ends the notification.
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, DWORD mask, Event *event);
// serialNumber takes 16 characters and a zero, description 64 and a zero.
FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FT_DEVICE *device, DWORD *id, char *serialNumber,
                           char *description, void *reserved);
FT_STATUS FT_CyclePort(FT_HANDLE handle);
FT_STATUS FT_CreateDeviceInfoList(DWORD *deviceCount);
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE *list, DWORD *deviceCount);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR latency);
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, DWORD inTransferSize, DWORD outTransferSize);

} // namespace hvq::d2xx
