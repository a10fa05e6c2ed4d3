#include "meter/MeterSession.h"

#include "meter/CommandExchange.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/d2xx/Backend.h"
#include "platform/lang/Messages.h"

#include <algorithm>
#include <cstring>

namespace hvq
{

MeterSession::MeterSession(Clock &clock, std::function<void()> processEvents)
    : FtdiRS(std::make_unique<tftdichip>()), m_clock(clock),
      m_processEvents(std::move(processEvents))
{
}

tftdichip &MeterSession::link()
{
    if (!FtdiRS)
        throw Error(messageText(msg::kLinkFreed));
    return *FtdiRS;
}

void MeterSession::letEventsRun()
{
    if (m_processEvents)
        m_processEvents();
}

void MeterSession::pause(double ms)
{
    // In short steps, so that a stop asked for (a closing window) is not
    // kept waiting; without one the wait is the same.
    constexpr double kStepMs = 50.0;
    const double end = m_clock.nowMs() + ms;
    for (double left = ms; left > 0; left = end - m_clock.nowMs()) {
        if (m_stopRequested && m_stopRequested())
            return;
        m_clock.sleepMs(std::min(left, kStepMs));
    }
}

void MeterSession::scanList(std::uint32_t count, const pftdiDeviceList &list, bool eventsFirst,
                            int &candidates)
{
    if (!list)
        return; // a failed listing counts as no devices
    for (std::uint32_t i = 0; i < count; ++i) {
        if (eventsFirst)
            letEventsRun();
        const char *serial = list[i].SerialNumber;
        // The field need not hold its terminating zero.
        USBPortSerial = QByteArray(
            serial, static_cast<qsizetype>(strnlen(serial, sizeof list[i].SerialNumber)));
        if (!eventsFirst)
            letEventsRun();
        // Only slot 1 is ever used: candidates past the last slot are ignored.
        if (isCandidateSerial(USBPortSerial) && candidates < candidateSlots)
            ListaPPDev[static_cast<std::size_t>(candidates++)] = USBPortSerial;
    }
}

int MeterSession::ScanPPDevices()
{
    tftdichip &ftdi = link();
    std::uint32_t count = 0;
    pftdiDeviceList list;
    if (!ftdi.createDeviceInfoList(count, list))
        count = 0;
    int candidates = 0;
    scanList(count, list, false, candidates);
    if (candidates == 0) {
        ftdi.destroyDeviceInfoList(list);
        pause(2000);
        if (m_stopRequested && m_stopRequested())
            count = 0; // stopped: no second listing
        else if (!ftdi.createDeviceInfoList(count, list))
            count = 0;
        scanList(count, list, true, candidates);
    }
    ftdi.destroyDeviceInfoList(list);
    if (ftdi.connected())
        ftdi.closeDevice();
    return candidates;
}

std::optional<MeterIdentity> MeterSession::OpenHVQDevice()
{
    m_openFailure.clear();
    if (ScanPPDevices() == 0)
        return std::nullopt;
    tftdichip &ftdi = link();
    USBPortSerial = ListaPPDev[0];
    if (ftdi.connected())
        ftdi.closeDevice();
    letEventsRun();

    // A failure here shows later as an empty reply; the system's reason is
    // kept for the user, who would otherwise only hear of no meter.
    if (!ftdi.openDeviceBySerial(USBPortSerial))
        m_openFailure = QString::fromStdString(d2xx::currentBackend().lastOpenFailure());
    ftdi.resetDevice();
    ftdi.setBaudRate(fBaudRate::fBaud115200);
    ftdi.setDataCharacteristics(fWordLength::fBits8, fStopBits::fStopBits1, fParity::fParityNone);
    ftdi.setLatencyTimer(2);
    d2xx::FT_SetUSBParameters(ftdi.handle(), 16, 16);
    ftdi.setFlowControl(fFlowControl::fFlowNone, 0, 0);
    ftdi.setTimeouts(5, 5);
    m_clock.sleepMs(100);

    const QByteArray reply = SendAndGetRS(QByteArrayLiteral("I\r"), 17);
    letEventsRun();
    std::optional<MeterIdentity> identity = parseIdentificationReply(reply);
    if (identity)
        DevFirmWare = identity->firmware;
    return identity;
}

QByteArray MeterSession::SendAndGetRS(const QByteArray &stt, std::int32_t lenn)
{
    return sendAndGetReply(link(), m_clock, stt, lenn, m_stopRequested, &m_lastExchangeEnd,
                           m_receiveProgress);
}

} // namespace hvq
