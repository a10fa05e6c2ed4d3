#pragma once

#include "link/LinkNotifier.h"
#include "meter/MeterSession.h"
#include "platform/FilePlacement.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/SpeciesTable.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace hvq
{

class Clock;
class LangManEngine;

// The steps of the start-up sequence, in their order.
enum class StartupStep {
    None = 0,
    ProgramPath,
    Database,
    Link,
    MeterFlag,
    Species,
    Tables,
    Lists,
    Language,
    Office,
};

// How far a start-up sequence got, and why it stopped there.
struct StartupOutcome {
    StartupStep lastCompleted = StartupStep::None;
    QString error;              // empty: every step ran
    bool databaseInUse = false; // another program holds the database
    bool completed() const { return error.isEmpty(); }
};

// One run of a program: where its files are, which database it opens (the
// --database option, else the settings file's, else the program's own),
// the fonts the templates are designed in for the programs that lay out
// reports, the meter link's notifier and driver for those that talk to the
// meter, and the objects the three programs work with (the data module,
// the species table, the meter session) with the start-up steps that make
// them ready. main() makes it before its own work and keeps it for the whole
// run; windows and their children hold on to its objects, so it outlives
// them.
class ProgramSession
{
public:
    struct Uses {
        bool reportFonts = false; // lays out reports (needs a Gui application)
        bool meter = false;       // talks to the meter
    };
    // Notes of the start-up that are no errors: a schema upgrade, species
    // names cut to their column.
    using NoteSink = std::function<void(const QString &)>;

    // This process's placement and settings file. Throws hvq::Error: a
    // simulated meter's description that cannot be read, a database location
    // that cannot be used.
    ProgramSession(const QString &givenDatabase, Uses uses);
    // A placement and database the caller knows (a test's program folder);
    // an empty location: the placement's database.
    ProgramSession(FilePlacement placement, ConnectionSettings database, Uses uses);
    ProgramSession(FilePlacement placement, ConnectionSettings database)
        : ProgramSession(std::move(placement), std::move(database), Uses())
    {
    }
    ProgramSession(const ProgramSession &) = delete;
    ProgramSession &operator=(const ProgramSession &) = delete;
    ~ProgramSession();

    const FilePlacement &placement() const { return m_placement; }
    const QString &programPath() const { return m_placement.programPath; }
    const ConnectionSettings &database() const { return m_database; }
    // Default: standard error.
    void setNoteSink(NoteSink sink) { m_note = std::move(sink); }

    DataModule &data() { return m_data; }
    const DataModule &data() const { return m_data; }
    SpeciesTable &species() { return m_species; }
    const SpeciesTable &species() const { return m_species; }
    // Null before openMeter() and after closeMeter().
    MeterSession *meter() const { return m_meter.get(); }

    // The start-up steps the programs share, in this order; each throws
    // hvq::Error (DatabaseInUseError when another program holds the
    // database) and leaves the steps before it done.
    // Attaches to the database, upgrading its schema when it is older.
    void openDatabase();
    // Makes the link object of the meter session (letEventsRun: how the
    // link's waits let the caller's events run; empty on a worker thread).
    MeterSession &openMeter(Clock &clock, std::function<void()> letEventsRun = {});
    // Frees the link object; an open device stays as it is.
    void closeMeter() { m_meter.reset(); }
    // Reads the species file (afterLine runs after each of its lines).
    void loadSpecies(const std::function<void()> &afterLine = {});
    void openTables();
    // Folds the results a load outside the program left for the statistics
    // of their samples (needs openDatabase()). When there are many, on a
    // connection of its own as a long step (beside a window's event loop),
    // since the engine takes seconds to collect what the fold removes.
    void foldLeftResults();
    // The language chosen in the program: its position among the language
    // files, as stored in the database (needs openTables()).
    int chosenLanguagePosition() const;
    // The iso code of `given`, else of the language chosen in the program.
    QString chosenLanguage(const LangManEngine &languages, const QString &given = {}) const;

    // The steps of a program's start-up, in order; the ones a program has no
    // work for are left empty.
    using StartupSteps = std::vector<std::pair<StartupStep, std::function<void()>>>;
    // Runs the steps until one throws; its error ends the sequence.
    static StartupOutcome runStartup(const StartupSteps &steps);

private:
    void note(const QString &text) const;

    // Made before any link object, ended after the last.
    std::optional<LinkNotifierScope> m_notifier;
    FilePlacement m_placement;
    ConnectionSettings m_database;
    NoteSink m_note;
    DataModule m_data;
    SpeciesTable m_species;
    std::unique_ptr<MeterSession> m_meter;
};

} // namespace hvq
