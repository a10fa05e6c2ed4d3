// History import: 5,000 records from the simulated meter into a fresh copy
// of the delivered database. At line rate (115200 baud) with the database's
// forced writes on (as delivered) and off, and on a line fast enough that
// its time is near zero, so that the storing alone is measured. Prints total
// time, the line time of the bytes, their ratio, and the storing rate.
#include "platform/Clock.h"
#include "meter/HistoryRecord.h"
#include "meter/MeterSession.h"
#include "platform/d2xx/Backend.h"
#include "platform/d2xx/SimulatedMeter.h"
#include "store/DataModule.h"
#include "store/HistoryImport.h"
#include "store/SpeciesTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

constexpr int kRecords = 5000;
constexpr double kLineRate = 11520;         // bytes a second at 115200 baud, 8N1
constexpr double kFastLine = 100'000'000.0; // bytes a second: line time near zero

QByteArray history()
{
    QByteArray bytes;
    const QDateTime start(QDate(2024, 8, 1), QTime(6, 0, 0));
    for (int i = 0; i < kRecords; ++i) {
        hvq::HistoryRecord r;
        const QDateTime when = start.addSecs(i * 1234L);
        r.date = when.date();
        r.time = QTime(when.time().hour(), when.time().minute(), when.time().second() / 2 * 2);
        r.moisture = 10.0 + (i % 120) / 10.0;
        r.temperature = -5.0 + (i % 300) / 10.0;
        r.speciesCode = 1 + i % 12;
        r.sampleNumber = i % 40;
        r.rawValue = static_cast<std::uint32_t>(i * 37);
        bytes += *hvq::encodeHistoryRecord(r);
    }
    return bytes + '*';
}

void setForcedWrites(const QString &file, bool on)
{
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"),
               {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                on ? QStringLiteral("sync") : QStringLiteral("async"), file});
    if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
        std::fprintf(stderr, "gfix failed: %s\n", gfix.readAllStandardError().constData());
}

void run(const QByteArray &reply, bool forcedWrites, double bytesPerSecond)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QLatin1Char('/');
    QFile::copy(QStringLiteral(HVQ_DELIVERED_DATABASE), program + QStringLiteral("HVQBASE.fb"));
    QFile::copy(QStringLiteral(HVQ_PROGRAM_DIR "GatunkiHVQ.txt"),
                program + QStringLiteral("GatunkiHVQ.txt"));
    setForcedWrites(program + QStringLiteral("HVQBASE.fb"), forcedWrites);

    hvq::d2xx::SimulatedMeterDescription meter;
    meter.serials = {"PP000123"};
    meter.identityReply = "PPSGS123456 1.03\r";
    meter.historyReply = reply;
    meter.bytesPerSecond = bytesPerSecond;
    meter.firstByteMs = bytesPerSecond > kLineRate ? 0 : meter.firstByteMs;
    hvq::d2xx::installBackend(
        std::make_unique<hvq::d2xx::SimulatedMeter>(std::move(meter), hvq::systemClock()));

    hvq::DataModule data;
    data.connect(program + QStringLiteral("HVQBASE.fb"));
    data.openTables();
    hvq::SpeciesTable species;
    species.load(program);
    hvq::MeterSession session(hvq::systemClock());
    hvq::HistoryStore store(
        data, species, [] { return 0; }, hvq::systemClock());

    QElapsedTimer clock;
    qint64 exchangeStart = 0, storeStart = 0, storeEnd = 0;
    hvq::ImportHooks hooks;
    hooks.progress = [&](int percent) {
        if (percent == 5)
            exchangeStart = clock.elapsed();
        else if (percent == 40)
            storeStart = clock.elapsed();
        else if (percent == 100)
            storeEnd = clock.elapsed();
    };
    clock.start();
    const hvq::ImportResult result = hvq::importHistory(session, store, hooks);
    const qint64 total = clock.elapsed();
    const double lineMs = 1000.0 * (reply.size() + 19) / bytesPerSecond; // history + identity
    const double storeMs = static_cast<double>(storeEnd - storeStart);
    std::printf("%-9s line, forced writes %-3s: %d records (%d stored), total %lld ms, line "
                "time %.0f ms, ratio %.2f; exchange %lld ms; storing %.0f ms = %.0f records/s\n",
                bytesPerSecond > kLineRate ? "fast" : "115200 Bd", forcedWrites ? "on" : "off",
                result.summary.recordsRead, result.summary.stored, static_cast<long long>(total),
                lineMs, total / lineMs, static_cast<long long>(storeStart - exchangeStart), storeMs,
                storeMs > 0 ? 1000.0 * result.summary.stored / storeMs : 0.0);
    hvq::d2xx::installBackend(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = QDir::tempPath() + QStringLiteral("/hvq-firebird-bench");
        QDir().mkpath(lock);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    }
    const QByteArray reply = history();
    run(reply, true, kLineRate);
    run(reply, false, kLineRate);
    run(reply, true, kFastLine);
    return 0;
}
