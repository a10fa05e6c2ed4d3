// Time of an identification and of a 5,000-record history exchange against
// the simulated meter at 115200 baud on the real clock, as a ratio to the
// pure line time of the bytes that crossed the line (10 bits a byte).

#include "platform/Clock.h"
#include "meter/CommandExchange.h"
#include "meter/HistoryRecord.h"
#include "meter/MeterSession.h"
#include "platform/d2xx/Backend.h"
#include "platform/d2xx/SimulatedMeter.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

using namespace hvq;

// Records fall 40 to a day, 10 minutes apart from 06:00 to 12:30; the raw value wraps in unsigned
// arithmetic and keeps only its low 24 bits.
QByteArray historyOf(int records)
{
    QByteArray history;
    HistoryRecord r;
    for (int i = 0; i < records; ++i) {
        r.rawValue = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
        r.date = QDate(2024, 1, 1).addDays(i / 40);
        r.time = QTime(6, 0, 0).addSecs((i % 40) * 600);
        r.moisture = 10.0 + (i % 120) / 10.0;
        r.temperature = -5.0 + (i % 300) / 10.0;
        r.speciesCode = 1 + i % 35;
        r.sampleNumber = i % 128;
        history.append(encodeHistoryRecord(r).value());
    }
    return history + '*';
}

// 10 bits a byte at 115,200 baud: 19 bytes take 19 × 10 / 115,200 s ≈ 1.65 ms.
double lineMs(qsizetype bytes)
{
    return static_cast<double>(bytes) * 10.0 / 115200.0 * 1000.0;
}

struct Figures {
    // Starts far above any real time, so the first run always replaces it.
    double bestMs = 1e300;
    double meanMs = 0;
};

template <typename F> Figures measure(int runs, F &&run)
{
    Figures f;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        f.bestMs = std::min(f.bestMs, ms);
        // Each run adds its share of the mean, so no separate division is needed after the loop.
        f.meanMs += ms / runs;
    }
    return f;
}

void report(const char *what, qsizetype bytes, const Figures &f)
{
    const double line = lineMs(bytes);
    std::printf("%-28s %7lld bytes  line %9.2f ms  best %9.2f ms (x%.3f)  mean %9.2f ms (x%.3f)\n",
                what, static_cast<long long>(bytes), line, f.bestMs, f.bestMs / line, f.meanMs,
                f.meanMs / line);
}

} // namespace

int main()
{
    RealClock clock;
    d2xx::SimulatedMeterDescription description;
    description.serials = {"PP000123"};
    description.identityReply = "PPSGS123456 1.03\r";
    description.historyReply = historyOf(5000);
    description.bytesPerSecond = 11520; // 115200 baud, 8N1
    description.firstByteMs = 20;
    // Both counts add the 2 command bytes ("I\r" or "H\r") to the reply.
    const qsizetype identityBytes = 2 + description.identityReply.size();
    const qsizetype historyBytes = 2 + description.historyReply.size();
    d2xx::installBackend(std::make_unique<d2xx::SimulatedMeter>(description, clock));

    MeterSession session(clock);
    if (!session.OpenHVQDevice()) {
        std::fprintf(stderr, "the simulated meter did not answer\n");
        return 1;
    }
    std::printf("Simulated meter at 11520 bytes/s, first byte after %.0f ms\n",
                description.firstByteMs);
    // Combined over every run with &=, so a single reply that differs from the one described makes
    // the program end with 1.
    bool complete = true;
    const Figures identity = measure(
        20, [&] { complete &= session.SendAndGetRS("I\r", 17) == description.identityReply; });
    report("identification (I, 17)", identityBytes, identity);
    const Figures history =
        measure(3, [&] { complete &= session.SendAndGetRS("H\r", 0) == description.historyReply; });
    report("history, 5000 records (H, 0)", historyBytes, history);
    // Based on the mean time of the three history exchanges.
    std::printf("records per second: %.0f\n", 5000.0 / (history.meanMs / 1000.0));
    if (!complete) {
        std::fprintf(stderr, "a reply was incomplete\n");
        return 1;
    }
    d2xx::installBackend(nullptr);
    return 0;
}
