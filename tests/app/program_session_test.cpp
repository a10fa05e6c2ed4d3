/*
 * Tests ProgramSession, the start-up object the import and export tools share, over a fresh test
 * program folder. A session is built from a portable placement of that folder. It opens the
 * database, its tables and the species file in turn, and passes problems to a note sink instead of
 * throwing. The static runStartup runs a list of named steps in order and stops at the first one
 * that throws, recording the error text and the last step that finished. The last test replaces
 * the global long-step runner so that folding left results fails, and checks that start-up carries
 * on.
 */
#include "app/ProgramSession.h"
#include "platform/Error.h"
#include "platform/lang/LangManEngine.h"
#include "store/DataModule.h"
#include "store/LongStep.h"
#include "store/SampleStatistics.h"
#include "support/StatisticsCheck.h"
#include "support/TestProgramDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace hvq
{
namespace
{

// The steps the import and export tools run, over a fresh program folder.
TEST(ProgramSession, SharedStepsMakeTheProgramFolderReady)
{
    const test::TestProgramDir dir;
    // The placement alone decides the database path, HVQBASE.fb inside the folder, and no meter is
    // attached before a link is made.
    ProgramSession session(portablePlacement(dir.path()), {});
    QStringList notes;
    // Every note is collected here, so a fresh folder must leave the list empty after the three
    // opening steps.
    session.setNoteSink([&notes](const QString &text) { notes << text; });
    EXPECT_EQ(session.database().location, dir.file(QStringLiteral("HVQBASE.fb")));
    EXPECT_EQ(session.meter(), nullptr);

    // Connection first, then tables, then species: afterwards the connection and the KONFIG table
    // are open and species 1 has a name.
    session.openDatabase();
    session.openTables();
    session.loadSpecies();
    EXPECT_TRUE(session.data().FDConnection1.isOpen());
    EXPECT_TRUE(session.data().FDTableKonfig.isOpen());
    EXPECT_FALSE(session.species().lookup(1, 0).isEmpty());
    EXPECT_TRUE(notes.isEmpty()) << notes.join(QLatin1Char('\n')).toStdString();

    // The language chosen in the window, unless one is given.
    LangManEngine languages;
    languages.loadFolder(session.programPath());
    // chosenLanguagePosition reads the LANG value posted here. chosenLanguage turns that position
    // into an ISO code through the loaded folder, but a code passed in, such as "ru", wins over
    // the stored choice.
    session.data().FDTableKonfig.post({{QStringLiteral("LANG"), 2}});
    EXPECT_EQ(session.chosenLanguagePosition(), 2);
    EXPECT_EQ(session.chosenLanguage(languages), languages.isoCode(2));
    EXPECT_EQ(session.chosenLanguage(languages, QStringLiteral("ru")), QStringLiteral("ru"));
}

TEST(ProgramSession, StartupStopsAtTheFirstStepThatFails)
{
    // Each case throws a different type from the Link step. Only DatabaseInUseError sets
    // databaseInUse, and the message of a plain std::runtime_error still becomes the error text.
    struct Case {
        const char *name;
        std::function<void()> failing;
        QString error;
        bool databaseInUse;
    };
    const Case cases[] = {
        {"program error", [] { throw Error(QStringLiteral("no species file")); },
         QStringLiteral("no species file"), false},
        {"database held by another program",
         [] { throw DatabaseInUseError(QStringLiteral("held")); }, QStringLiteral("held"), true},
        {"other exception", [] { throw std::runtime_error("bad alloc"); },
         QStringLiteral("bad alloc"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool afterRan = false;
        // ProgramPath has an empty action, yet it counts as finished: the run below with the same
        // empty step completes.
        const StartupOutcome outcome = ProgramSession::runStartup({
            {StartupStep::ProgramPath, {}},
            {StartupStep::Database, [] {}},
            {StartupStep::Link, c.failing},
            {StartupStep::MeterFlag, [&afterRan] { afterRan = true; }},
        });
        EXPECT_FALSE(outcome.completed());
        // The step before the failing Link is the last one recorded, and MeterFlag after it never
        // runs.
        EXPECT_EQ(outcome.lastCompleted, StartupStep::Database);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.databaseInUse, c.databaseInUse);
        EXPECT_FALSE(afterRan);
    }
    // With no failure, completed() holds and lastCompleted is the final step given, Office.
    const StartupOutcome whole =
        ProgramSession::runStartup({{StartupStep::ProgramPath, {}}, {StartupStep::Office, [] {}}});
    EXPECT_TRUE(whole.completed());
    EXPECT_EQ(whole.lastCompleted, StartupStep::Office);
}

// Many results left by a load outside the program go to a step of their own;
// when that step cannot run (its connection refused), they are left to the
// list, with a note, and the start-up goes on.
TEST(ProgramSession, ManyLeftResultsWhoseFoldCannotRunAreLeftToTheList)
{
    const test::TestProgramDir dir;
    ProgramSession session(portablePlacement(dir.path()), {});
    QStringList notes;
    session.setNoteSink([&notes](const QString &text) { notes << text; });
    session.openDatabase();
    // The block adds one sample and results for r = 0 through kManyResultsToFold inclusive, so
    // there is one more than the threshold and the separate fold step is chosen.
    session.data().FDConnection1.run(
        QStringLiteral("execute block as declare r int = 0; declare id int; begin "
                       "id = gen_id(GEN_IDOB, 1); "
                       "insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, NAZWA_LONG, OPIS, "
                       "REZI1, REZI2) values (:id, 22, 1, '', 'Wheat', '', 0, 0); "
                       "while (r <= %1) do begin "
                       "  insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, DANE5, "
                       "REZI1, REZC) values (gen_id(GEN_IDWYN, 1), :id, dateadd(:r minute to "
                       "timestamp '2024-06-01 08:00:00'), 12.5, 15, :r, 0, 0, ''); "
                       "  r = r + 1; "
                       "end end")
            .arg(kManyResultsToFold));
    // Every long step now throws, standing for a refused connection. foldLeftResults must catch
    // the throw and hand its text to the note sink.
    setLongStepRunner([](const std::function<void()> &, const QString &) {
        throw Error(QStringLiteral("connection refused"));
    });
    EXPECT_NO_THROW(session.foldLeftResults());
    // The default runner is restored, so later tests run long steps normally.
    setLongStepRunner({});
    EXPECT_EQ(notes, QStringList{QStringLiteral("connection refused")});
    EXPECT_GT(resultsToFold(session.data().FDConnection1), kManyResultsToFold);
    // An empty string means the stored statistics still match the results that were left unfolded.
    EXPECT_EQ(test::statisticsDifferences(session.data().FDConnection1), QString());
}

} // namespace
} // namespace hvq
