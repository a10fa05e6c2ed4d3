// hvq-export: writes the measurement report of the marked samples to a file
// without windows, with the checks and messages of the export buttons, for
// scheduled reports and tests; and the results table as CSV or XLSX.
#include "app/FormStorage.h"
#include "app/OfficeLookup.h"
#include "app/ProgramSession.h"
#include "output/ExportFormats.h"
#include "output/MeasurementReport.h"
#include "output/ReportExports.h"
#include "output/ResultsTableExport.h"
#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/ExportFile.h"
#include "platform/TerminationSignals.h"
#include "platform/lang/DesignedLexicon.h"
#include "platform/lang/LangManEngine.h"
#include "platform/lang/LanguageNumber.h"
#include "platform/lang/Messages.h"
#include "store/DataModule.h"
#include "store/MeterDevices.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>
#include <optional>

namespace
{

// The exit statuses that the help text lists. kUsage takes the shared usage status, so option
// errors found here end with the same code as those found by readCommandLine.
enum ExitCode {
    kWritten = 0,
    kNoObjects = 1,                 // no marked sample
    kNoSpreadsheet = 2,             // the type's spreadsheet program is missing
    kFailed = 3,                    // template, database or file error
    kUsage = hvq::kUsageExitStatus, // wrong options
};

// Item numbers passed to DesignedLexicon::item for the no-Excel, no-Calc and no-marked-sample
// messages, so these texts come out in the chosen language.
constexpr int kLexiconNoExcel = 0;
constexpr int kLexiconNoCalc = 1;
constexpr int kLexiconNoObjects = 9;

// Every message goes to standard error with a newline of its own, which keeps standard output free
// for "--output -".
void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// "a, b, c" (or "a, b or c" when `last` is " or ").
QString listed(const QStringList &ids, const QString &last)
{
    // No ids give an empty string, and one id gives that id alone, without `last`.
    if (ids.size() < 2)
        return ids.join(QString());
    // All ids but the last are joined by ", ", then `last` and the final id follow: {"a","b","c"}
    // with " or " gives "a, b or c".
    return ids.mid(0, ids.size() - 1).join(QStringLiteral(", ")) + last + ids.constLast();
}

// Separates the results-table formats from the report and report-data formats. The --all and
// --meter all options are accepted only when this holds.
bool isResultsTable(const hvq::ExportFormat &format)
{
    return format.content == hvq::ExportContent::ResultsTable;
}

// Writes the results table; the exit status.
int exportTable(hvq::ProgramSession &session, hvq::MeterScope meters,
                const hvq::LangManEngine &languages, int language, const hvq::ExportFormat &format,
                bool all, const QString &output, const QString &noObjects)
{
    // A species file that cannot be read is reported with the kSpeciesAsStored note, and the table
    // is still written.
    try {
        session.loadSpecies();
    } catch (const hvq::Error &e) {
        say(e.text() + QLatin1Char('\n') + hvq::messageText(hvq::msg::kSpeciesAsStored));
    }
    const hvq::SpeciesTable &species = session.species();
    hvq::ResultsTableRequest request;
    request.format = format.tableFormat;
    request.selection = all ? hvq::ResultsSelection::All : hvq::ResultsSelection::Marked;
    request.fileName = output;
    request.texts = hvq::ResultsTableTexts::of(languages);
    // The table is captured by reference; it belongs to the session, which outlives
    // exportResultsTable. The language number is captured by value.
    request.speciesNames = [&species, language](int code) {
        return species.lookup(code, language);
    };
    // A count of zero means no row was written. The run reports the no-objects message and exits
    // with 1, as the help text says ("nothing written"). Other failures leave as exceptions, which
    // reach main's handlers.
    if (hvq::exportResultsTable(session.data().FDConnection1, meters, request) == 0) {
        say(noObjects);
        return kNoObjects;
    }
    return kWritten;
}

} // namespace

// The steps run in this order: every option check, then the session, the language, the meter and
// one export. Wrong options therefore end with status 4 before the database is touched.
int main(int argc, char **argv)
{
    // Fonts measure texts without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QT_QPA_PLATFORM must be set before this constructor, because the constructor chooses the
    // platform plugin.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hvq-export"));
    QCommandLineParser parser;
    // The exit statuses described here must stay in step with ExitCode above.
    parser.setApplicationDescription(QStringLiteral(
        "Writes the measurement report of the marked samples and their marked results to a "
        "file: the whole report as PDF or as JPEG pictures (one a page: NAME.jpg, NAME_2.jpg, "
        "...), or its data as semicolon text, ODS or XLS; or the results table, one row per "
        "result with numbers and times a spreadsheet or a script can compute with, as CSV or "
        "XLSX (the marked results of the marked samples, or every result with --all). A "
        "database may hold several meters: the report takes one of them, the results table one "
        "or all (--meter). The semicolon text is written in the "
        "Windows code page of the system locale (LC_ALL, else LC_CTYPE, else LANG).\n\n"
        "The file is written under a temporary name beside it and takes the old file's place "
        "only when all of it is on the disk; a symbolic link stays a link to the new file. "
        "\"--output -\" writes to standard output, and an existing target that is no "
        "regular file (a FIFO, a device) is written directly, without a temporary file; "
        "a JPEG export of several pages needs a file name.\n\n"
        "SIGTERM, SIGINT (Ctrl-C) and SIGHUP stop the export at its next page or step: the "
        "old file stays as it was, temporary files and the spreadsheet program's processes "
        "go.\n\nMessages go to standard error. Exit status: 0 written, 1 no marked sample, or "
        "no result for the results table (nothing written), 2 the spreadsheet program for ODS or "
        "XLS is missing, 3 the "
        "template, the database or the file failed (the file named is left as it was), 4 "
        "wrong options or an unknown meter, 128 plus the signal's number when stopped by a "
        "signal."));
    parser.addHelpOption();
    // Report and report-data ids make up one list. Results-table ids are kept apart for the --all
    // and --meter messages.
    QStringList reportIds = hvq::commandLineIds(hvq::ExportContent::Report);
    reportIds << hvq::commandLineIds(hvq::ExportContent::ReportData);
    const QStringList tableIds = hvq::commandLineIds(hvq::ExportContent::ResultsTable);
    const QString tableList = listed(tableIds, QStringLiteral(" or "));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("File type: %1, or %2 for the results table; it decides the format, not "
                       "the name.")
            .arg(reportIds.join(QStringLiteral(", ")), tableList),
        QStringLiteral("type"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"),
        QStringLiteral("Write to <file> (replaced if present; - for "
                       "standard output)."),
        QStringLiteral("file"));
    const QCommandLineOption languageOption(
        QStringLiteral("language"),
        QStringLiteral("Template and messages in the language <iso> (en, pl, de, fr, es, ru, "
                       "it); default: the language chosen in the program."),
        QStringLiteral("iso"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("Read <location> instead of the program's "
                       "own database: a file, or host:/path "
                       "or host/port:/path on a Firebird "
                       "server."),
        QStringLiteral("location"));
    const QCommandLineOption allOption(
        QStringLiteral("all"),
        QStringLiteral("Results table (%1): every result, marked or not, instead of the "
                       "marked results of the marked samples.")
            .arg(tableIds.join(QStringLiteral(", "))));
    const QCommandLineOption meterOption(
        QStringLiteral("meter"),
        QStringLiteral("The meter whose samples are reported, by its serial number, or \"all\" "
                       "for every meter's results in the results table (%1); default: "
                       "the meter selected in the program's window, else the database's "
                       "first.")
            .arg(tableIds.join(QStringLiteral(", "))),
        QStringLiteral("serial"));
    parser.addOptions(
        {formatOption, outputOption, languageOption, databaseOption, allOption, meterOption});
    // A value means the command line has already ended the run, and its status is returned as it
    // is. No value means the options were read.
    if (const std::optional<int> status = hvq::readCommandLine(parser, app.arguments()))
        return *status;

    // A missing or unknown --format gives null. The format comes only from this id, never from the
    // output file's extension.
    const hvq::ExportFormat *const format = hvq::exportFormatOf(parser.value(formatOption));
    if (!format) {
        say(QStringLiteral("Give --format %1.")
                .arg(listed(reportIds + tableIds, QStringLiteral(" or "))));
        return kUsage;
    }
    // Formats without toStandardOutput refuse "-" as the output.
    if (!format->toStandardOutput && parser.value(outputOption) == QLatin1String("-")) {
        say(QStringLiteral("An %1 workbook needs a file name (--output FILE).")
                .arg(format->idText().toUpper()));
        return kUsage;
    }
    if (parser.isSet(allOption) && !isResultsTable(*format)) {
        say(QStringLiteral("--all applies to the results table only (--format %1).")
                .arg(tableList));
        return kUsage;
    }
    // "all" is matched without regard to case. Any other value is treated as a serial number
    // further on.
    const bool allMeters =
        parser.value(meterOption).compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    if (allMeters && !isResultsTable(*format)) {
        say(QStringLiteral("--meter all applies to the results table only (--format %1); a "
                           "report takes one meter: give its serial number with --meter.")
                .arg(tableList));
        return kUsage;
    }
    // This check comes after the format checks, so a missing --format is reported before a missing
    // --output.
    if (parser.value(outputOption).isEmpty()) {
        say(QStringLiteral("Give the file to write with --output."));
        return kUsage;
    }
    const QString output = parser.value(outputOption);
    // A signal stops the export at its next page or step; a second one ends
    // the program at once.
    const hvq::TerminationSignals termination;
    // Held in an optional so that its constructor's error can be caught here with status 3, and so
    // that a stop can close the session early.
    std::optional<hvq::ProgramSession> session;
    try {
        session.emplace(parser.value(databaseOption),
                        hvq::ProgramSession::Uses{.reportFonts = true});
    } catch (const hvq::Error &e) {
        say(e.text());
        return kFailed;
    }
    // From here on the session's notes go to standard error through say.
    session->setNoteSink(say);
    const QString &programPath = session->programPath();
    hvq::LangManEngine languages;
    languages.loadFolder(programPath);
    const hvq::DesignedLexicon lexicon(languages);
    // Starts as the built-in text and is replaced below by the language file's msgFileNotWritten.
    // A write failure before the language is known still has a message.
    QString fileError = QString::fromLatin1(hvq::kFileWriteFailedText);
    try {
        session->openDatabase();
        session->openTables();
        hvq::DataModule &data = session->data();
        // With --meter all, no device is selected; the results table then takes every meter.
        if (!allMeters) {
            // The meter remembered in the window's settings is used only when --meter is empty. An
            // unknown serial raises UnknownMeterError, which ends with status 4.
            const std::optional<QString> remembered =
                hvq::FormStorage(hvq::FormStorage::defaultFile()).read().meter;
            const int device = hvq::deviceRowForExport(
                data.FDConnection1, parser.value(meterOption), remembered.value_or(QString()));
            // A row number that cannot be selected ends the run with status 3.
            if (!data.selectDevice(device)) {
                say(QStringLiteral("The database has no device row %1.").arg(device));
                return kFailed;
            }
        }
        // Takes --language when it is given, otherwise the language chosen in the program.
        const QString iso = session->chosenLanguage(languages, parser.value(languageOption));
        // A failed switch is an error only when the user named the language. If the program's own
        // choice fails, the run goes on in the engine's current language.
        if (!languages.switchLanguage(iso) && !parser.value(languageOption).isEmpty()) {
            say(QStringLiteral("Unknown language \"%1\".").arg(parser.value(languageOption)));
            return kUsage;
        }
        hvq::useMessagesOf(languages);
        fileError =
            languages
                .text(QStringLiteral("MainUniHVQForm"), QStringLiteral("msgFileNotWritten.text"))
                .value_or(fileError);
        // This number feeds the species names and the report. Both lambdas below return it
        // unchanged, so the whole export uses one language.
        const int language = hvq::GetActLangNbr(iso);
        // Results-table formats return here, so the report code below never runs for them.
        if (isResultsTable(*format))
            return exportTable(
                *session, allMeters ? hvq::kAllMeters : hvq::MeterScope(data.selectedDeviceId()),
                languages, language, *format, parser.isSet(allOption), output,
                lexicon.item(kLexiconNoObjects));
        hvq::MeasurementReport report(data, programPath, [language] { return language; });
        // Species in the export's language; the stored names when the
        // species file cannot be read.
        try {
            session->loadSpecies();
            report.setSpeciesNamer(
                hvq::speciesNamer(session->species(), [language] { return language; }));
        } catch (const hvq::Error &e) {
            say(e.text());
        }
        // Report formats write the prepared pages through a filter. Report-data formats go through
        // exportData.
        hvq::ReportExports exports(report, data);
        if (format->content == hvq::ExportContent::Report) {
            // As for the data: a missing template fails first, and without a
            // marked sample nothing is written.
            report.LoadLanguageReport();
            // Checked after LoadLanguageReport, so a missing template fails with status 3 before
            // the check for marked samples is made.
            if (data.FDQfrxObiekty.isEmpty()) {
                say(lexicon.item(kLexiconNoObjects));
                return kNoObjects;
            }
            // The pages are prepared once. filter(*format) picks the writer for PDF or JPEG
            // output.
            report.frxReport1.prepareReport();
            const hvq::report::PreparedReport &prepared = report.frxReport1.preparedReport();
            exports.filter(*format).write(prepared, output);
            return kWritten;
        }
        // The same spreadsheet-program check fills both fields of exportData's third argument.
        const bool calc = hvq::officeCalcAvailable();
        // Each outcome has its own lexicon message and exit status. The missing Excel and Calc
        // cases both give status 2.
        switch (exports.exportData(format->dataType, output, {calc, calc})) {
        case hvq::DataExportOutcome::Written:
            return kWritten;
        case hvq::DataExportOutcome::NoObjects:
            say(lexicon.item(kLexiconNoObjects));
            return kNoObjects;
        case hvq::DataExportOutcome::NoExcel:
            say(lexicon.item(kLexiconNoExcel));
            return kNoSpreadsheet;
        case hvq::DataExportOutcome::NoCalc:
            say(lexicon.item(kLexiconNoCalc));
            return kNoSpreadsheet;
        }
    } catch (const hvq::UnknownMeterError &e) {
        say(e.text());
        return kUsage;
    } catch (const hvq::WorkStopped &e) {
        // The stop reason and the output name fill the message. The target is untouched, because
        // the file takes its place only once all of it is written.
        say(hvq::messageText(hvq::msg::kFileLeftAsItWas).arg(e.text(), output));
        session.reset(); // leaves the database before the process ends
        hvq::TerminationSignals::exitAfterSignal(); // temporary files are gone: nothing to undo
    } catch (const hvq::FileWriteError &e) {
        // The message uses the translated msgFileNotWritten when the language was loaded,
        // otherwise the built-in text.
        say(e.message(fileError));
    } catch (const hvq::Error &e) {
        say(e.text());
    } catch (const std::exception &e) {
        // what() is decoded from the local 8-bit encoding.
        say(QString::fromLocal8Bit(e.what()));
    }
    // Reached after the FileWriteError, Error and std::exception handlers: status 3.
    return kFailed;
}
