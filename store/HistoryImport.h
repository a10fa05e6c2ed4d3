#pragma once

#include "meter/MeterIdentity.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace hvq
{

class DataModule;
class MeterSession;
class SpeciesTable;

// What one import did: whole 13-byte records in the reply, and of them the
// ones stored and the ones skipped (impossible date or a refused call).
struct ImportSummary {
    int recordsRead = 0;
    int stored = 0;
    int skipped = 0;
};

// Stores history replies: every record becomes a sample (found or created
// by its device, species code and sample number) and a result, each call
// committed on its own; a record that fails is skipped and counted.
class HistoryStore
{
public:
    HistoryStore(DataModule &data, const SpeciesTable &species,
                 std::function<int()> languageNumber);

    // A reply is usable when it is not empty and its last byte is "*".
    static bool replyIsComplete(const QByteArray &reply);
    // Stores the records of a complete reply; the bytes after the last whole
    // record (the "*" and any rest) are ignored.
    ImportSummary store(const QByteArray &reply);

private:
    bool storeRecord(QByteArrayView bytes);

    DataModule &m_data;
    const SpeciesTable &m_species;
    std::function<int()> m_languageNumber;
};

// The states an import passes through, for the window that shows them.
enum class ImportStage { Searching, NoDevice, Importing, ReplyError };

struct ImportHooks {
    std::function<void(ImportStage)> stage;
    // The meter answered its identification (before the history is asked).
    std::function<void(const MeterIdentity &)> identified;
    std::function<void(int percent)> progress;
    std::function<void()> letEventsRun;
    // A hold that lets no events run (the 2 s on a failure message).
    std::function<void(int ms)> hold;
};

enum class ImportOutcome { NoMeter, ReplyFailed, Stored };

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::NoMeter;
    std::optional<MeterIdentity> identity;
    ImportSummary summary;
};

// Finds and identifies the meter, asks for its whole history and stores it.
// Errors other than a missing meter or a bad reply propagate as exceptions.
ImportResult importHistory(MeterSession &meter, HistoryStore &store, const ImportHooks &hooks);

// "N records read." in the word order of the language, with a second line
// when records were skipped.
// `recordsSkipped` holds %1 for the number.
QString importMessage(const ImportSummary &summary, int languageNumber, const QString &recordsRead,
                      const QString &records, const QString &recordsSkipped);

} // namespace hvq
