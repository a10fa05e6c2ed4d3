#pragma once

#include "link/LinkNotifier.h"
#include "platform/FilePlacement.h"
#include "store/Database.h"

#include <QString>
#include <optional>

namespace hvq
{

// The start-up the three programs share: where the program's files are,
// which database this run opens (the --database option, else the settings
// file's, else the program's own), the fonts the templates are designed in
// for the programs that lay out reports, and the meter link's notifier and
// driver for those that talk to the meter. main() makes it before its own
// work and keeps it for the whole run.
class ProgramSession
{
public:
    struct Uses {
        bool reportFonts = false; // lays out reports (needs a Gui application)
        bool meter = false;       // talks to the meter
    };

    // Throws hvq::Error: a simulated meter's description that cannot be
    // read, a database location that cannot be used.
    ProgramSession(const QString &givenDatabase, Uses uses);
    ProgramSession(const ProgramSession &) = delete;
    ProgramSession &operator=(const ProgramSession &) = delete;

    const FilePlacement &placement() const { return m_placement; }
    const QString &programPath() const { return m_placement.programPath; }
    const ConnectionSettings &database() const { return m_database; }

private:
    // Made before any link object, for the whole run.
    std::optional<LinkNotifierScope> m_notifier;
    FilePlacement m_placement;
    ConnectionSettings m_database;
};

} // namespace hvq
