// Start-up with a large history: fills a copy of the delivered database with
// 2,000 samples and 200,000 results, then times, in a fresh process, the
// main window from construction until it is shown with both lists read, and
// reports that process's peak memory; twice, since the first start after a
// load outside the program has the statistics to bring up to date.
#include "app/MainUniHVQForm.h"
#include "app/ProgramSession.h"
#include "platform/Fonts.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace
{

constexpr int kSamples = 2000;
constexpr int kResults = 200000;

void fill(const QString &databaseFile)
{
    hvq::DataModule data;
    data.connect(databaseFile);
    // Generated inside the engine in one block: this is set-up, not measured.
    data.FDConnection1.run(
        QStringLiteral(
            "execute block as declare s int = 0; declare r int; declare id int; begin "
            "while (s < %1) do begin "
            "  id = gen_id(GEN_IDOB, 1); "
            "  insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, NAZWA_LONG, OPIS, REZI1, "
            "REZI2) "
            "  values (:id, 22, mod(:s, 35) + 1, '', 'Wheat', 'Sample ' || :s, :s / 35, mod(:s, "
            "2)); "
            "  r = 0; "
            "  while (r < %2) do begin "
            "    insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, DANE5, REZI1, "
            "REZC) "
            "    values (gen_id(GEN_IDWYN, 1), :id, dateadd(:r * 3600 + :s second to timestamp "
            "'2024-06-01 08:00:00'), 12.0 + mod(:r, 80) / 10.0, 15.5 - mod(:r, 30) / 10.0, :r, 0, "
            "mod(:r, 2), ''); "
            "    r = r + 1; "
            "  end "
            "  s = s + 1; "
            "end end")
            .arg(kSamples)
            .arg(kResults / kSamples));
}

int start(const QString &programPath)
{
    QElapsedTimer clock;
    clock.start();
    hvq::MainWindowOptions options;
    options.settingsFile = programPath + QStringLiteral("KorviHVD.cfp");
    options.showError = [](const QString &text) {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    };
    hvq::ProgramSession session(hvq::portablePlacement(programPath), {});
    hvq::TMainUniHVQForm form(session, options);
    // The longest the event loop went without running from the window's
    // show to its lists being read: how long the window froze.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    tick.start();
    sinceTick.start();
    form.show();
    QCoreApplication::processEvents();
    const qint64 shownMs = clock.elapsed();
    longestStall = std::max(longestStall, sinceTick.elapsed());
    tick.stop();
    const int samples = form.data().FDQObiekty.rowCount();
    const int results = form.data().FDQWyniki.rowCount();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("start-up to shown main window: %lld ms (samples listed %d, results of the first "
                "sample %d); the window's longest stall: %lld ms\npeak memory (max RSS): %.1f "
                "MiB\n",
                static_cast<long long>(shownMs), samples, results,
                static_cast<long long>(longestStall), usage.ru_maxrss / 1024.0);
    return samples == kSamples ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hvq::registerTahoma();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--start"))
        return start(args[2]);

    QTemporaryDir dir;
    const QString program = dir.path() + QLatin1Char('/');
    for (const QString &name : QDir(QStringLiteral(HVQ_PROGRAM_DIR)).entryList({"*.txt", "*.lng"}))
        QFile::copy(QStringLiteral(HVQ_PROGRAM_DIR) + name, program + name);
    QFile::copy(QStringLiteral(HVQ_DELIVERED_DATABASE), program + QStringLiteral("HVQBASE.fb"));
    QElapsedTimer clock;
    clock.start();
    fill(program + QStringLiteral("HVQBASE.fb"));
    std::printf("filled %d samples and %d results in %lld ms\n", kSamples, kResults,
                static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    // The first start after a load outside the program counts the 200,000
    // new results into the samples' statistics, and the engine collects the
    // notes that folding removed; every later start finds them counted.
    int status = 0;
    for (const char *which : {"first start after the load", "next start"}) {
        std::printf("%s:\n", which);
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), program});
        child.waitForFinished(-1);
        status = std::max(status, child.exitCode());
    }
    return status;
}
