// History import: 5,000 records from the simulated meter into a fresh copy
// of the delivered database. At line rate (115200 baud) with the database's
// forced writes on (as delivered) and off, and on a line fast enough that
// its time is near zero, so that the storing alone is measured. Prints total
// time, the line time of the bytes, their ratio, and the storing rate.
// Then the same download through the main window's START at line rate with
// forced writes on, with a 1-ms timer on the window's thread: the longest
// stall of the window's event loop while it runs.
#include "app/DownloadController.h"
#include "app/MainUniHVQForm.h"
#include "app/ProgramSession.h"
#include "meter/HistoryRecord.h"
#include "meter/MeterSession.h"
#include "platform/Clock.h"
#include "platform/d2xx/Backend.h"
#include "platform/d2xx/SimulatedMeter.h"
#include "store/DataModule.h"
#include "store/DownloadJob.h"
#include "store/HistoryImport.h"
#include "store/SpeciesTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace
{

constexpr int kRecords = 5000;
// 115,200 baud with 10 bits a byte (start, 8 data, stop) gives 11,520 bytes a second.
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
    // A single '*' byte follows the last record.
    return bytes + '*';
}

// Switches the copy's forced writes with gfix, waiting up to 60 s; a failure is only printed, and
// the run then goes on with whatever mode the file has.
void setForcedWrites(const QString &file, bool on)
{
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"),
               {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                on ? QStringLiteral("sync") : QStringLiteral("async"), file});
    if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
        std::fprintf(stderr, "gfix failed: %s\n", gfix.readAllStandardError().constData());
}

// Each run works on its own fresh temporary copy of the delivered database and species file, so
// one run's stored records do not affect the next.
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
    // On the fast line the first-byte delay is dropped too, so that only the storing is left to
    // measure; at line rate the description's default stays.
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
    // The progress percentages are turned into timestamps: 5 marks the start of the exchange, 40
    // the start of storing and 100 its end.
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
    // The 19 extra bytes are the identification: "I\r" (2 bytes) sent and the 17-byte identity
    // reply.
    const double lineMs = 1000.0 * (reply.size() + 19) / bytesPerSecond; // history + identity
    const double storeMs = static_cast<double>(storeEnd - storeStart);
    std::printf("%-9s line, forced writes %-3s: %d records (%d stored), total %lld ms, line "
                "time %.0f ms, ratio %.2f; exchange %lld ms; storing %.0f ms = %.0f records/s\n",
                bytesPerSecond > kLineRate ? "fast" : "115200 Bd", forcedWrites ? "on" : "off",
                result.summary.recordsRead, result.summary.stored, static_cast<long long>(total),
                lineMs, total / lineMs, static_cast<long long>(storeStart - exchangeStart), storeMs,
                storeMs > 0 ? 1000.0 * result.summary.stored / storeMs : 0.0);
    // Removes the simulated backend so the next run installs its own.
    hvq::d2xx::installBackend(nullptr);
}

// The program folder as built, with the delivered database.
void copyProgramFolder(const QString &target)
{
    const QDir program(QStringLiteral(HVQ_PROGRAM_DIR));
    for (const QFileInfo &info : program.entryInfoList(QDir::Files)) {
        // Skips executables without a suffix and copies everything else; HVQBASE.fb is taken from
        // the delivered database instead of the build folder.
        if (info.isExecutable() && info.suffix().isEmpty())
            continue;
        QFile::copy(info.fileName() == QLatin1String("HVQBASE.fb")
                        ? QStringLiteral(HVQ_DELIVERED_DATABASE)
                        : info.absoluteFilePath(),
                    target + info.fileName());
    }
}

void runInWindow(const QByteArray &reply)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QLatin1Char('/');
    copyProgramFolder(program);
    // Unlike run, this copies the whole program folder, because the main window loads its files
    // from there.
    setForcedWrites(program + QStringLiteral("HVQBASE.fb"), true);

    hvq::d2xx::SimulatedMeterDescription meter;
    meter.serials = {"PP000123"};
    meter.identityReply = "PPSGS123456 1.03\r";
    meter.historyReply = reply;
    meter.bytesPerSecond = kLineRate;
    hvq::d2xx::installBackend(
        std::make_unique<hvq::d2xx::SimulatedMeter>(std::move(meter), hvq::systemClock()));

    hvq::MainWindowOptions options;
    options.settingsFile = program + QStringLiteral("KorviHVD.cfp");
    options.showError = [](const QString &text) {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    };
    hvq::ProgramSession session(hvq::portablePlacement(program), {});
    hvq::TMainUniHVQForm window(session, options);
    window.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    qint64 ended = -1;
    QTimer tick;
    // With a precise 1-ms timer, the largest gap between two ticks is the longest time the
    // window's event loop was blocked.
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (ended < 0)
            longest = std::max(longest, sinceTick.restart());
        // The summary is up: the download has ended.
        if (ended < 0 && window.InfoForm().isVisible()) {
            ended = clock.elapsed();
            window.InfoForm().done(1);
        }
    });
    // Where the time goes: the download's own connection, the exchange,
    // the storing, and the window's re-reading of its lists.
    qint64 searching = -1, storing = -1, stored = -1;
    // A job exists only once a download starts, so its signals are connected on started: Searching
    // marks the end of the connection, and 40 and 100 % the start and end of storing.
    QObject::connect(&window.download(), &hvq::DownloadController::started,
                     [&](hvq::DownloadJob *job) {
                         QObject::connect(job, &hvq::DownloadJob::stageChanged, [&](int stage) {
                             if (stage == static_cast<int>(hvq::ImportStage::Searching))
                                 searching = clock.elapsed();
                         });
                         QObject::connect(job, &hvq::DownloadJob::storing, [&](int percent, int) {
                             if (percent == 40)
                                 storing = clock.elapsed();
                             if (percent == 100)
                                 stored = clock.elapsed();
                         });
                     });
    // Queued with a zero delay, so START is pressed inside the loop below, after the clocks have
    // started.
    QTimer::singleShot(0, &window, [&] { window.ButtonConnectClick(); });
    clock.start();
    sinceTick.start();
    tick.start();
    // Runs until the summary has been seen and the controller is no longer busy.
    while (ended < 0 || window.download().isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    const double lineMs = 1000.0 * (reply.size() + 19) / kLineRate;
    std::printf("window, 115200 Bd, forced writes on: total %lld ms, line time %.0f ms, ratio "
                "%.2f (connection %lld ms, exchange %lld ms, storing %lld ms, lists %lld ms); "
                "window event loop stall: longest %lld ms\n",
                static_cast<long long>(ended), lineMs, ended / lineMs,
                static_cast<long long>(searching), static_cast<long long>(storing - searching),
                static_cast<long long>(stored - storing), static_cast<long long>(ended - stored),
                static_cast<long long>(longest));
    hvq::d2xx::installBackend(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // The window needs a screen; without one the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Points Firebird's lock files at a temporary folder of their own unless one is already set.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = QDir::tempPath() + QStringLiteral("/hvq-firebird-bench");
        QDir().mkpath(lock);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    }
    const QByteArray reply = history();
    // Forced writes on and then off at line rate, then on with a line fast enough that storing
    // alone counts, and finally the same download through the window.
    run(reply, true, kLineRate);
    run(reply, false, kLineRate);
    run(reply, true, kFastLine);
    runInWindow(reply);
    return 0;
}
