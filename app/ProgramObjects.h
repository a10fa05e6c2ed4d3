#pragma once

#include "meter/MeterSession.h"
#include "store/DataModule.h"
#include "store/SpeciesTable.h"

#include <functional>
#include <memory>

namespace hvq
{

class Clock;

// What the program's start-up makes and its windows work with: the data
// module, the species table and the meter session. main() creates them
// before the main window and they outlive it, so whatever a window or its
// children hold on to is still there while they are torn down.
class ProgramObjects
{
public:
    ProgramObjects() = default;
    ProgramObjects(const ProgramObjects &) = delete;
    ProgramObjects &operator=(const ProgramObjects &) = delete;

    DataModule data;
    SpeciesTable species;

    // Null before openMeter() and after closeMeter().
    MeterSession *meter() const { return m_meter.get(); }
    // Makes the link object of the meter session.
    MeterSession &openMeter(Clock &clock, std::function<void()> letEventsRun);
    // Frees the link object; an open device stays as it is.
    void closeMeter() { m_meter.reset(); }

private:
    std::unique_ptr<MeterSession> m_meter;
};

} // namespace hvq
