#pragma once

#include "platform/lang/Messages.h"

#include <QString>
#include <functional>
#include <vector>

namespace hvq
{

class Database;

// One step of the schema: what brings a database of version toVersion - 1
// to toVersion. The engine applies definitions at commit, so a step cannot
// use in its own transaction a table or column it creates; such a change
// needs its data filled by a later program start (or a trigger).
struct SchemaMigration {
    int toVersion;
    MessageText what; // what it does, for the message when it fails
    std::function<void(Database &)> apply;
    // Asked in the same transaction just before `apply`: what the step will
    // change of the user's data, for the note telling the upgrade (empty
    // when nothing worth telling).
    std::function<QString(Database &)> note = {};
    // The rows of what `apply` created, written in a second transaction
    // once the definitions are committed; the version is recorded with it,
    // so a fill cut short is done again, whole, at the next start.
    std::function<void(Database &)> fill = {};
};

// The steps in ascending order; the last one's version is the current one.
const std::vector<SchemaMigration> &schemaMigrations();

// The statements of the stored procedures' and triggers' definitions and
// their grants, as the current version has them (CREATE OR ALTER, so
// running them again is harmless). Every upgrade runs them after its steps.
QStringList procedureDefinitions();

} // namespace hvq
