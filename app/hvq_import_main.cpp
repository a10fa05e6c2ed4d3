// hvq-import: downloads the meter's history into the database without
// windows, for scripted downloads and tests.
#include "app/ImportProgressLine.h"
#include "app/ProgramSession.h"
#include "meter/MeterSession.h"
#include "meter/ReceiveRate.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/TerminationSignals.h"
#include "platform/lang/LangManEngine.h"
#include "platform/lang/LanguageNumber.h"
#include "platform/lang/Messages.h"
#include "store/DataModule.h"
#include "store/HistoryImport.h"
#include "store/MeterDevices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{

// The statuses given in the help text. Wrong options end through readCommandLine's status instead,
// and a signal ends through exitAfterSignal.
enum ExitCode { kStored = 0, kNoMeter = 1, kBadReply = 2, kFailed = 3 };

// The progress line on standard error, which every other message ends first.
hvq::ImportProgressLine &progressLine()
{
    // Built on first use and shared by say and printSummary. Whether standard error is a terminal
    // is decided once, here.
    static hvq::ImportProgressLine line(stderr, isatty(STDERR_FILENO) == 1, hvq::systemClock());
    return line;
}

// Finishing the progress line first keeps a message from landing in the middle of it.
void say(const QString &text)
{
    progressLine().finish();
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The one summary line on standard output, written out at once.
// "meter GS000001: records read: ..." once the meter is identified.
void printSummary(const QString &meter, const hvq::ImportSummary &s, const QStringList &notes)
{
    // The progress line on standard error is ended before the summary, so the two never share a
    // terminal line.
    progressLine().finish();
    QString line = meter.isEmpty() ? QString() : QStringLiteral("meter %1: ").arg(meter);
    // New and already-stored counts below zero print as 0; for example, newResults of -1 prints
    // "new: 0". recordsRead and skipped print as they are.
    line += QStringLiteral("records read: %1, new: %2, already stored: %3, skipped: %4")
                .arg(s.recordsRead)
                .arg(std::max(s.newResults, 0))
                .arg(std::max(s.alreadyStored(), 0))
                .arg(s.skipped);
    for (const QString &note : notes)
        line += QStringLiteral("; ") + note;
    // Flushed at once, so a reader on a pipe gets the line even if a signal exit follows.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// What the summary adds about the reply, the refusals and a stop.
QStringList summaryNotes(const hvq::ImportSummary &s)
{
    // Notes come in a fixed order: stray bytes, an unclean end, a damaged last record, the first
    // refusal, then a signal. No notes leave the bare counts.
    QStringList notes;
    if (s.shape.strayBytes > 0)
        notes << QStringLiteral("%1 stray bytes before the end mark were ignored")
                     .arg(s.shape.strayBytes);
    if (s.shape.endsInsideRecord)
        notes << QStringLiteral("the reply did not end cleanly: the download may be incomplete");
    if (s.lastRecordDamaged)
        notes << QStringLiteral(
            "the last record looked damaged (a byte was lost in it) and was not stored");
    if (!s.firstRefusal.isEmpty())
        notes << QStringLiteral("first refusal: ") + s.firstRefusal;
    // received() gives the number of the signal caught, or 0 when there was none.
    if (const int signal = hvq::TerminationSignals::received())
        notes << QStringLiteral("stopped by signal %1").arg(signal);
    return notes;
}

// The language whose species names are stored: the one given, else the one
// chosen in the program. Messages from then on are in that language (English
// until the database is open).
int languageNumber(const QString &iso, const hvq::ProgramSession &session)
{
    // A separate engine is used only to pick the language. It reads the language files from the
    // program's folder.
    hvq::LangManEngine engine;
    engine.loadFolder(session.programPath());
    const QString chosen = session.chosenLanguage(engine, iso);
    // If the switch fails, messages stay as they were. The species language number is still taken
    // from the chosen iso.
    if (engine.switchLanguage(chosen))
        hvq::useMessagesOf(engine);
    return hvq::GetActLangNbr(chosen);
}

} // namespace

// The order matters: database, tables and species first, then the language, then the meter. The
// database must be open before the language is known.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hvq-import"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds and identifies the meter, downloads its measurement history and stores it in the "
        "program's database (beside the program, or in $XDG_DATA_HOME/hvq when the program is "
        "installed, or the one the [Database] section of the settings file names). Progress goes "
        "to standard error, a one-line summary to "
        "standard output. Exit status: 0 stored, 1 no meter found or its port cannot be opened, "
        "2 the reply failed its check, 3 any other error (the database's among them), 4 wrong "
        "options, 128 plus "
        "the signal's number when stopped by SIGTERM, SIGINT or SIGHUP (what was stored stays)."));
    parser.addHelpOption();
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("Store into <location> instead: a file, or "
                       "host:/path or host/port:/path on a "
                       "Firebird server."),
        QStringLiteral("location"));
    const QCommandLineOption languageOption(
        QStringLiteral("language"),
        QStringLiteral("Species names in the language <iso> (en, pl, de, fr, es, ru, it); "
                       "default: the language chosen in the program."),
        QStringLiteral("iso"));
    parser.addOptions({databaseOption, languageOption});
    if (const std::optional<int> status = hvq::readCommandLine(parser, app.arguments()))
        return *status;

    // A stop request ends the download, or the storing at the next record,
    // with what was stored committed; a second one ends the process at once.
    const hvq::TerminationSignals termination;
    try {
        // Built inside the try block, so a database or placement error ends the run with status 3.
        // `.meter = true` lets openMeter be used.
        hvq::ProgramSession session(parser.value(databaseOption), {.meter = true});
        session.setNoteSink(say);
        session.openDatabase();
        session.openTables();
        // Unlike the export tool, a species file that cannot be read ends the import with status
        // 3, since the store needs the table.
        session.loadSpecies();
        const int language = languageNumber(parser.value(languageOption), session);
        hvq::MeterSession &meter = session.openMeter(hvq::systemClock());
        hvq::DataModule &data = session.data();
        // The store writes into the session's data with species names in the chosen language. The
        // lambda returns the fixed number.
        hvq::HistoryStore store(
            data, session.species(), [language] { return language; }, hvq::systemClock());
        hvq::ImportHooks hooks;
        // NoDevice and ReplyError print nothing here; the outcome switch below reports them,
        // together with their exit status.
        hooks.stage = [](hvq::ImportStage stage) {
            switch (stage) {
            case hvq::ImportStage::Searching:
                say(QStringLiteral("Searching for the meter..."));
                break;
            case hvq::ImportStage::Importing:
                say(QStringLiteral("Importing data..."));
                break;
            case hvq::ImportStage::NoDevice:
            case hvq::ImportStage::ReplyError:
                break;
            }
        };
        hooks.identified = [](const hvq::MeterIdentity &identity) {
            say(QStringLiteral("Meter %1, firmware %2")
                    .arg(QString::fromLatin1(identity.serialNumber),
                         QString::fromLatin1(identity.firmware)));
        };
        hvq::ReceiveRate rate(hvq::systemClock());
        // Each chunk is counted by rate, and the line shows the records so far and the records per
        // second.
        hooks.received = [&rate](std::int32_t bytes) {
            rate.queued(bytes);
            progressLine().received(rate.records(), rate.recordsPerSecond());
        };
        hooks.progress = [&rate](int percent) {
            // Below 40 percent the received hook draws the line; from 40 onwards it shows the
            // storing percentage.
            if (percent >= 40) // the whole reply is in by now
                progressLine().storing(percent, rate.records());
        };
        // Polled by importHistory, so any received signal stops the download or the storing at its
        // next step.
        hooks.stopRequested = [] { return hvq::TerminationSignals::received() != 0; };
        const hvq::ImportResult result = hvq::importHistory(meter, store, hooks);
        const hvq::ImportSummary &summary = result.summary;
        // The meter as the database knows it (with its name), once identified.
        QString meterName;
        // meterName stays empty when the meter was never identified, and printSummary then leaves
        // out the "meter ...:" prefix.
        if (result.identity) {
            meterName = QString::fromLatin1(result.identity->serialNumber);
            try {
                // The database label replaces the serial only when a device row matches and the
                // import has a device id.
                if (const auto device = hvq::meterDeviceBySerial(data.FDConnection1, meterName);
                    device && result.deviceId > 0)
                    meterName = hvq::meterLabel(*device);
            } catch (const hvq::Error &) {
                // a database that ended the import: the serial names the meter
            }
        }
        // Each outcome picks its message and exit status. The summary is printed only for Stopped,
        // DatabaseFailed and Stored.
        switch (result.outcome) {
        case hvq::ImportOutcome::NoMeter:
            say(hvq::messageText(hvq::msg::kNoMeterFound));
            return kNoMeter;
        case hvq::ImportOutcome::PortUnavailable:
            say(result.message);
            return kNoMeter;
        case hvq::ImportOutcome::ReplyFailed:
            say(hvq::messageText(hvq::msg::kReplyNotEnded));
            return kBadReply;
        case hvq::ImportOutcome::ReplyTooLarge:
            say(hvq::messageText(hvq::msg::kReplyTooLargeBytes).arg(hvq::maxReplyBytes));
            return kBadReply;
        case hvq::ImportOutcome::ReplyDamaged:
            say(hvq::messageText(hvq::msg::kReplyStrayBytes).arg(summary.shape.extraBytes()));
            return kBadReply;
        case hvq::ImportOutcome::Stopped:
            // The summary shows what was stored before the stop; exitAfterSignal then ends the
            // process with the signal's status.
            printSummary(meterName, summary, summaryNotes(summary));
            hvq::TerminationSignals::exitAfterSignal();
        case hvq::ImportOutcome::DatabaseFailed:
            say(hvq::messageText(hvq::msg::kImportEndedByDatabase).arg(result.message));
            printSummary(meterName, summary, summaryNotes(summary));
            return kFailed;
        case hvq::ImportOutcome::Stored:
            printSummary(meterName, summary, summaryNotes(summary));
            // A stop can still arrive as Stored, with summary.stopped set. It then ends through
            // the signal status, not 0.
            if (summary.stopped)
                hvq::TerminationSignals::exitAfterSignal(); // all stored is committed
            return kStored;
        }
    } catch (const hvq::Error &e) {
        say(e.text());
    } catch (const std::exception &e) {
        say(QString::fromLocal8Bit(e.what()));
    }
    // Errors from setting up the session, the species or the meter, caught above, end here with
    // status 3.
    return kFailed;
}
