#pragma once

#include "platform/d2xx/Backend.h"
#include "platform/d2xx/SimulatedMeterDescription.h"

#include <QByteArray>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace hvq
{
class Clock;
}

namespace hvq::d2xx
{

class EventState;

// A meter behind an FTDI bridge, served from a description. Every listed
// device answers as the meter once its line is set to 115200 baud 8N1 (on
// other settings it hears noise and stays silent): a write that ends in "\r"
// completes a command, "I\r" starts the identity reply and "H\r" the history.
// Reply bytes arrive by the clock; bytes not yet arrived are neither counted
// nor read. Thread-safe.
class SimulatedMeter final : public Backend
{
public:
    // What the driver was last asked to set on an open device.
    struct LineSettings {
        DWORD baudRate = 9600;
        UCHAR wordLength = 8;
        UCHAR stopBits = 0;
        UCHAR parity = 0;
        USHORT flowControl = 0;
        UCHAR xon = 0x11;
        UCHAR xoff = 0x13;
        UCHAR latency = 16;
        DWORD readTimeout = 0; // 0: wait until the count arrives or no more will
        DWORD writeTimeout = 0;
        DWORD usbIn = 4096;
        DWORD usbOut = 4096;
        bool dtr = false;
        bool rts = false;
        DWORD lastPurgeMask = 0;
        int resets = 0;
    };

    static constexpr const char *deviceDescription = "USB Serial Converter";
    static constexpr DWORD deviceId = 0x04036001; // FTDI vendor, FT232R product

    SimulatedMeter(SimulatedMeterDescription description, Clock &clock);
    ~SimulatedMeter() override;

    std::optional<LineSettings> lineSettings(FT_HANDLE handle) const;
    int listingCount() const;
    // The cable is pulled: listings are empty and every open handle fails.
    void unplug();
    // Sets the modem lines (FT_MODEM_* bits) and flags a modem-status event.
    void setModemStatus(DWORD status);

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

private:
    // One reply on its way: byte i arrives at arrivalMs(i).
    struct Transmission {
        QByteArray bytes;
        double startMs = 0;
        qsizetype delivered = 0;
    };
    struct Port {
        QByteArray serial;
        LineSettings line;
        QByteArray received; // arrived, not yet read
        std::deque<Transmission> pending;
        QByteArray command; // bytes written since the last "\r"
        std::shared_ptr<EventState> event;
        DWORD eventMask = 0;
        bool modemEvent = false;
    };

    QList<QByteArray> currentDevices() const;
    Port *find(FT_HANDLE handle);
    const Port *find(FT_HANDLE handle) const;
    double arrivalMs(const Transmission &t, qsizetype index) const;
    qsizetype arrivedBy(const Transmission &t, double nowMs) const;
    void advance(Port &port);
    // Time at which the queue of `port` holds `count` bytes; nullopt: never.
    std::optional<double> timeQueueHolds(const Port &port, qsizetype count) const;
    void startReply(Port &port, const QByteArray &reply);
    template <typename F> FT_STATUS withPort(FT_HANDLE handle, F &&f);

    const SimulatedMeterDescription m_description;
    Clock &m_clock;
    mutable std::mutex m_mutex;
    std::string m_lastOpenFailure;
    std::map<FT_HANDLE, Port> m_ports;
    FT_HANDLE m_nextHandle = 1;
    int m_listings = 0;
    QList<QByteArray> m_listed; // the devices of the last listing
    bool m_unplugged = false;
    DWORD m_modemStatus = FT_MODEM_CTS | FT_MODEM_DSR;
};

} // namespace hvq::d2xx
