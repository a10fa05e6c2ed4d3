#pragma once

#include "link/FTDItypes.h"
#include "platform/d2xx/D2xx.h"

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace hvq
{

namespace d2xx
{
class Event;
}

class tftdichip;
class tftdithread;

using tftdievent_onReceiveData = std::function<void(tftdichip &ftdichip, std::int32_t datalength)>;
using tftdievent_onSendQueueEmpty = std::function<void(tftdichip &ftdichip)>;
using tftdievent_onError = std::function<void(tftdichip &ftdichip)>;

// One entry of the device list (100 bytes, filled by the driver).
using ftdiDeviceNode = d2xx::FT_DEVICE_LIST_INFO_NODE;
// The device list: one array owned by the caller of createDeviceInfoList
// until destroyDeviceInfoList.
using pftdiDeviceList = std::unique_ptr<ftdiDeviceNode[]>;

// What the event watch hands to the user-interface thread.
enum class LinkNotification { ReceiveData = 1, SendQueueEmpty = 2, Error = 3 };

// The link to one FTDI device. Every driver call's status becomes a Boolean
// result, true exactly for success; only misuse throws hvq::Error
// ("tftdichip.<operation>: <reason>"). Not copyable: the event watch knows it
// by address.
class tftdichip
{
public:
    tftdichip();
    // Stops a running event watch; leaves an open device open.
    ~tftdichip();
    tftdichip(const tftdichip &) = delete;
    tftdichip &operator=(const tftdichip &) = delete;

    d2xx::FT_HANDLE handle() const { return fhandle; }
    bool connected() const { return fconnected; }
    bool hasDataBeenSent() const { return dataHasBeenSent; }
    bool watchRunning() const { return thread != nullptr; }

    bool createDeviceInfoList(std::uint32_t &devicecount, pftdiDeviceList &devicelist);
    void destroyDeviceInfoList(pftdiDeviceList &devicelist);

    bool openDeviceBySerial(const QByteArray &deviceSerial);
    bool openDeviceByDescription(const QByteArray &deviceDescription);
    bool isPresentBySerial(const QByteArray &deviceSerial);
    bool isPresentByDescription(const QByteArray &deviceDescription);
    void closeDevice();
    bool resetDevice();
    bool cycleDevice();

    bool setBaudRate(fBaudRate baudrate);
    bool setBaudRateEx(std::uint32_t baudrate);
    bool setDataCharacteristics(fWordLength wordLength, fStopBits stopBits, fParity parity);
    bool setFlowControl(fFlowControl flowcontrol, std::uint8_t xonChar, std::uint8_t xoffChar);
    bool setLatencyTimer(std::uint8_t millisecs);
    bool setTimeouts(std::uint32_t readTimeout, std::uint32_t writeTimeout);
    bool purgeQueue(fQueue queue);

    bool write(const void *buffer, std::int32_t bytesToWrite, std::int32_t &bytesWritten);
    bool read(void *buffer, std::int32_t bytesToRead, std::int32_t &bytesRead);
    bool getReceiveQueueStatus(std::int32_t &bytesWaiting);
    bool getSendQueueStatus(std::int32_t &bytesWaiting);

    bool getDeviceInfo(fDevice &device, std::uint16_t &pid, std::uint16_t &vid,
                       QByteArray &serialnumber, QByteArray &description);

    bool getCTS();
    bool getDSR();
    bool getRI();
    bool getDCD();
    bool setDTR();
    bool clearDTR();
    bool setRTS();
    bool clearRTS();

    // Event watch.
    bool createEventObject(fEvent event, std::unique_ptr<d2xx::Event> &eventHandle);
    fEvent waitForEventObject(d2xx::Event *eventhandle, std::uint32_t timeout);
    void closeEventObject(std::unique_ptr<d2xx::Event> &eventhandle);
    bool setupCommEvents(tftdievent_onReceiveData onReceiveData,
                         tftdievent_onSendQueueEmpty onSendQueueEmpty, tftdievent_onError onError);
    bool startCommEvents();
    bool stopCommEvents();

    // Runs on the user-interface thread for a notification of the watch.
    void deliverNotification(LinkNotification notification);

private:
    friend class tftdithread;

    bool modemBit(std::uint32_t bit, const char *operation);
    // Stores a driver count into a signed 32-bit result.
    static std::int32_t signedCount(d2xx::DWORD count);

    d2xx::FT_HANDLE fhandle = 0;
    bool fconnected = false;
    tftdievent_onReceiveData e_onReceiveData;
    tftdievent_onSendQueueEmpty e_onSendQueueEmpty;
    tftdievent_onError e_onError;
    std::unique_ptr<tftdithread> thread;
    // Written by the user-interface thread and the watch's worker.
    std::atomic<bool> dataHasBeenSent = false;
};

} // namespace hvq
