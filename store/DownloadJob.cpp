#include "store/DownloadJob.h"

#include "meter/MeterSession.h"
#include "meter/ReceiveRate.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "store/DataModule.h"
#include "store/SpeciesTable.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

namespace hvq
{

namespace
{
// The count and rate are sent at most this often: the exchange polls every
// 5 ms, and the window needs no more than a few updates a second.
constexpr double kReceivedEveryMs = 100.0;
// The failure holds are waited in steps this long, so that a cancel (a
// closing window) is not kept waiting.
constexpr double kHoldStepMs = 50.0;
} // namespace

DownloadJob::DownloadJob(DownloadSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup))
{
}

DownloadJob::~DownloadJob()
{
    cancel();
    if (m_thread)
        m_thread->wait();
}

void DownloadJob::start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("download"));
    // Queued to this object's thread: `finished` comes after the worker ended.
    connect(m_thread.get(), &QThread::finished, this, &DownloadJob::finished, Qt::QueuedConnection);
    m_thread->start();
}

void DownloadJob::cancel()
{
    m_cancel.store(true);
}

bool DownloadJob::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

bool DownloadJob::wait(int ms)
{
    return !m_thread || m_thread->wait(QDeadlineTimer(ms));
}

void DownloadJob::hold(int ms)
{
    Clock &clock = *m_setup.clock;
    const double end = clock.nowMs() + ms;
    for (double left = ms; left > 0 && !cancelRequested(); left = end - clock.nowMs())
        clock.sleepMs(std::min(left, kHoldStepMs));
}

void DownloadJob::run()
{
    MeterSession &meter = *m_setup.meter;
    Clock &clock = *m_setup.clock;
    try {
        // The connection belongs to this thread: opened, used and closed here.
        DataModule data;
        data.connect(m_setup.database);
        const int language = m_setup.languageNumber;
        HistoryStore store(
            data, *m_setup.species, [language] { return language; }, clock);

        ReceiveRate rate(clock);
        double lastSentMs = -kReceivedEveryMs;
        int reportedRecords = 0;
        ImportHooks hooks;
        hooks.stage = [this](ImportStage stage) { Q_EMIT stageChanged(static_cast<int>(stage)); };
        hooks.identified = [this](const MeterIdentity &identity) {
            Q_EMIT identified(identity.serialNumber, identity.firmware);
        };
        hooks.received = [&](std::int32_t bytes) {
            rate.queued(bytes);
            const double now = clock.nowMs();
            if (now - lastSentMs < kReceivedEveryMs || rate.records() == reportedRecords)
                return;
            lastSentMs = now;
            reportedRecords = rate.records();
            Q_EMIT received(rate.records(), rate.recordsPerSecond());
        };
        int records = 0;
        hooks.progress = [&](int percent) {
            if (percent < 40)
                return; // the exchange's 5 comes with the stage
            if (percent == 40)
                records = rate.records(); // the whole reply is in by now
            Q_EMIT storing(percent, records);
        };
        hooks.hold = [this](int ms) { hold(ms); };
        hooks.stopRequested = [this] { return cancelRequested(); };
        m_outcome.result = importHistory(meter, store, hooks);
    } catch (const Error &e) {
        m_outcome.error = e.text();
    } catch (const std::exception &e) {
        m_outcome.error = QString::fromLocal8Bit(e.what());
    }
    // Nothing of this job stays with the meter session.
    meter.setStopRequested({});
    meter.setReceiveProgress({});
    m_outcome.cancelled = cancelRequested();
}

} // namespace hvq
