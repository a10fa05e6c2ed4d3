#pragma once

#include "link/tftdichip.h"
#include "meter/CommandExchange.h"
#include "meter/MeterIdentity.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace hvq
{

class Clock;

// The meter state the main window shares: the one link object, the
// candidates of the last scan and the identified meter's firmware, with the
// scan, the opener and the command exchange that work on them. Runs on the
// user-interface thread; `processEvents` lets pending window events run at
// the points where the search allows it. The link is used by one thread at
// a time: the window's download runs it on a worker thread of its own.
class MeterSession
{
public:
    static constexpr int candidateSlots = 100;

    explicit MeterSession(Clock &clock, std::function<void()> processEvents = {});

    // Lists the FTDI devices and keeps those whose serial number qualifies
    // in ListaPPDev; lists once more 2000 ms later when none did. Leaves the
    // link closed. Returns the number of candidates.
    int ScanPPDevices();
    // Opens the first candidate at 115200 8N1 and identifies it. The
    // identity on success (DevFirmWare is then set), nullopt otherwise.
    std::optional<MeterIdentity> OpenHVQDevice();
    // One command and its reply (see sendAndGetReply).
    QByteArray SendAndGetRS(const QByteArray &stt, std::int32_t lenn);
    // How the last exchange ended.
    ExchangeEnd lastExchangeEnd() const { return m_lastExchangeEnd; }
    // Asked while waiting for a reply; true ends the wait with an empty reply.
    void setStopRequested(std::function<bool()> stopRequested)
    {
        m_stopRequested = std::move(stopRequested);
    }
    // Hears the queued count of every exchange while it grows; empty: no one.
    void setReceiveProgress(std::function<void(std::int32_t queued)> receiveProgress)
    {
        m_receiveProgress = std::move(receiveProgress);
    }
    // Why the last OpenHVQDevice could not open its candidate's port (which
    // port and the system's reason); empty when it could, or found none.
    const QString &openFailure() const { return m_openFailure; }

    // Candidate slot 1 to 100.
    const QByteArray &candidate(int slot) const { return ListaPPDev.at(slot - 1); }

    std::unique_ptr<tftdichip> FtdiRS;
    QByteArray USBPortSerial;
    // Slot k is element k - 1; slots past the last scan's count keep older values.
    std::array<QByteArray, candidateSlots> ListaPPDev;
    QByteArray DevFirmWare;

private:
    tftdichip &link();
    void letEventsRun();
    // Waits, ending early when a stop is asked for.
    void pause(double ms);
    void scanList(std::uint32_t count, const pftdiDeviceList &list, bool eventsFirst,
                  int &candidates);

    Clock &m_clock;
    std::function<void()> m_processEvents;
    std::function<bool()> m_stopRequested;
    std::function<void(std::int32_t)> m_receiveProgress;
    ExchangeEnd m_lastExchangeEnd = ExchangeEnd::Reply;
    QString m_openFailure;
};

} // namespace hvq
