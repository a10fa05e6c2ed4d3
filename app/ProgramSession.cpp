/*
 * Sets up one program run and drives the start-up steps the programs share. The constructors
 * prepare the fonts and the meter notifier, then fix the file placement and the database settings.
 * The step methods open the database, link object, species and tables, and pass any non-error
 * notes to note(). runStartup runs a program's steps in order and turns the first exception into a
 * StartupOutcome that records the last finished step.
 */
#include "app/ProgramSession.h"

#include "platform/Error.h"
#include "platform/Fonts.h"
#include "platform/d2xx/Backend.h"
#include "platform/lang/LangManEngine.h"
#include "platform/lang/Messages.h"
#include "store/DatabaseChoice.h"
#include "store/LongStep.h"
#include "store/SampleStatistics.h"

#include <QLocale>
#include <cstdio>
#include <exception>

namespace hvq
{

namespace
{

void prepareUses(ProgramSession::Uses uses, std::optional<LinkNotifierScope> &notifier)
{
    // Reports measure their texts in these fonts.
    if (uses.reportFonts)
        registerTahoma();
    if (uses.meter) {
        // The notifier is made here, so it exists before openMeter can make any link object.
        notifier.emplace();
        d2xx::selectBackendFromEnvironment();
    }
}

} // namespace

ProgramSession::ProgramSession(const QString &givenDatabase, Uses uses)
{
    prepareUses(uses, m_notifier);
    m_placement = currentFilePlacement();
    // Uses the placement read on the line before, so these two lines must stay in this order.
    m_database = databaseOfThisRun(givenDatabase, m_placement);
}

ProgramSession::ProgramSession(FilePlacement placement, ConnectionSettings database, Uses uses)
    : m_placement(std::move(placement)), m_database(std::move(database))
{
    prepareUses(uses, m_notifier);
    // An empty location means the placement's own database file.
    if (m_database.location.isEmpty())
        m_database.location = m_placement.databaseFile;
}

// The link object goes before the notifier it registered with.
ProgramSession::~ProgramSession() = default;

void ProgramSession::note(const QString &text) const
{
    if (text.isEmpty())
        return;
    // Without a sink, each note goes to standard error on its own line; empty notes were dropped
    // above.
    if (m_note)
        m_note(text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void ProgramSession::openDatabase()
{
    m_data.connect(m_database);
    note(m_data.schemaUpgradeNote());
}

MeterSession &ProgramSession::openMeter(Clock &clock, std::function<void()> letEventsRun)
{
    // A second call builds a new link object, and the assignment destroys the previous one.
    m_meter = std::make_unique<MeterSession>(clock, std::move(letEventsRun));
    return *m_meter;
}

void ProgramSession::loadSpecies(const std::function<void()> &afterLine)
{
    m_species.load(m_placement.programPath, afterLine);
    note(m_species.loadNote());
}

void ProgramSession::openTables()
{
    m_data.openTables();
}

void ProgramSession::foldLeftResults()
{
    const qint64 waiting = resultsToFold(m_data.FDConnection1);
    // Up to kManyResultsToFold results are folded at once on the main connection. Above that, the
    // fold runs as a long step on its own connection, and the waiting count is shown in the user's
    // locale.
    if (waiting <= kManyResultsToFold) {
        foldSampleStatistics(m_data.FDConnection1);
        return;
    }
    // A second connection refused (a server's limit, say) only leaves the
    // results to the list, which computes their samples meanwhile.
    try {
        runLongStep([this] { foldOnOwnConnection(m_database); },
                    messageText(msg::kCountingNewResults).arg(QLocale().toString(waiting)));
    } catch (const Error &e) {
        // The error is only noted, so the start-up goes on.
        note(e.text());
    }
}

int ProgramSession::chosenLanguagePosition() const
{
    return m_data.FDTableKonfig.intValue(QStringLiteral("LANG"));
}

QString ProgramSession::chosenLanguage(const LangManEngine &languages, const QString &given) const
{
    // An empty given code means the language stored in the database.
    return given.isEmpty() ? languages.isoCode(chosenLanguagePosition()) : given;
}

StartupOutcome ProgramSession::runStartup(const StartupSteps &steps)
{
    StartupOutcome outcome;
    // Steps run in list order. An empty function counts as done, so lastCompleted still moves past
    // it.
    for (const auto &[step, run] : steps) {
        try {
            if (run)
                run();
        } catch (const DatabaseInUseError &e) {
            // databaseInUse lets the caller tell this case from other failures.
            outcome.error = e.text();
            outcome.databaseInUse = true;
            return outcome;
        } catch (const Error &e) {
            outcome.error = e.text();
            return outcome;
        } catch (const std::exception &e) {
            // what() is read in the local 8-bit encoding.
            outcome.error = QString::fromLocal8Bit(e.what());
            return outcome;
        }
        // This is set only after a step returns, so on failure lastCompleted names the step before
        // the one that threw. For example, if Species throws right after MeterFlag, it stays
        // MeterFlag.
        outcome.lastCompleted = step;
    }
    return outcome;
}

} // namespace hvq
