#pragma once

#include "meter/HistoryRecord.h"
#include "meter/MeterIdentity.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

namespace hvq
{

class Clock;
class DataModule;
class MeterSession;
class SpeciesTable;

// What a history reply holds: whole 13-byte records, and how it ends. A
// clean reply is 13 n bytes and the final "*".
struct ReplyShape {
    int records = 0;
    // Bytes between the last whole record and the final "*".
    int strayBytes = 0;
    // Exactly 13 n bytes: the "*" is the last byte of a record, so the
    // reply may have been cut short.
    bool endsInsideRecord = false;

    static ReplyShape of(const QByteArray &reply);
    bool isClean() const { return strayBytes == 0 && !endsInsideRecord; }
    // Bytes beyond a clean length: (size - 1) modulo 13.
    int extraBytes() const { return endsInsideRecord ? int(HistoryRecord::size) - 1 : strayBytes; }
};

// What one import did.
struct ImportSummary {
    int recordsRead = 0; // whole 13-byte records in the reply
    int stored = 0;      // records whose two calls succeeded, new or already present
    int skipped = 0;     // records refused (impossible date, or by the database)
    // Results the import added (the others were stored before); -1 until
    // the storing has run.
    int newResults = -1;
    QString firstRefusal; // why the first skipped record was refused
    // The reply did not end cleanly and its last record decoded to values
    // the meter cannot measure: a byte was lost in it. Not stored; counted
    // as skipped.
    bool lastRecordDamaged = false;
    ReplyShape shape;
    bool stopped = false; // a stop was asked for: records after it were not stored

    int alreadyStored() const { return newResults < 0 ? -1 : stored - newResults; }
};

// Stores history replies: every record becomes a sample (found or created
// by its device, species code and sample number) and a result. The records
// of one reply go in one transaction, committed at the end and whenever a
// second has passed since the last commit; each record's two calls sit in a
// savepoint, so a record the database refuses is undone alone, skipped and
// counted. A database error that is not about one record (a read-only or
// full disk, a lost connection, damaged pages) ends the storing: what was
// stored before it is committed and the error is reported.
//
// Another program may store into the same database at the same time. The
// database keeps one sample per device, species and number and one result
// per sample and time; a record that collides with what the other one is
// storing waits for it (the engine's lock wait), and is then stored again
// in a fresh transaction that sees the other's work: its sample is taken,
// its result counts as already stored. "New" counts the results this
// storing added, and no one else's.
class HistoryStore
{
public:
    HistoryStore(DataModule &data, const SpeciesTable &species, std::function<int()> languageNumber,
                 Clock &clock);

    // The device row the samples are stored under: row 22 until a meter is
    // given. useMeter finds or makes the meter's own row (MeterDevices.h)
    // and records the download there; throws DatabaseError.
    int deviceId() const { return m_deviceId; }
    void setDeviceId(int deviceId) { m_deviceId = deviceId; }
    int useMeter(const MeterIdentity &meter);

    // A reply is usable when it is not empty and its last byte is "*".
    static bool replyIsComplete(const QByteArray &reply);
    // A reply that is not clean and holds a record that does not decode is
    // out of step: a byte was lost or gained inside it. In a reply of 13 n
    // bytes the last record is left to the storing, which drops it alone
    // when it looks damaged (lastRecordDamaged).
    static bool replyIsDamaged(const QByteArray &reply);

    struct Outcome {
        ImportSummary summary;
        QString databaseError; // empty unless the database ended the storing
    };
    // Stores the records of a complete reply. `stopRequested` is asked
    // before each record; `progress` gets 40 to 100 as records are stored.
    Outcome store(const QByteArray &reply, const std::function<bool()> &stopRequested = {},
                  const std::function<void(int)> &progress = {});

private:
    void storeRecord(const HistoryRecord &record);
    int resultCount();

    DataModule &m_data;
    const SpeciesTable &m_species;
    std::function<int()> m_languageNumber;
    Clock &m_clock;
    int m_deviceId;
};

// The states an import passes through, for the window that shows them.
enum class ImportStage { Searching, NoDevice, Importing, ReplyError };

struct ImportHooks {
    std::function<void(ImportStage)> stage;
    // The meter answered its identification (before the history is asked).
    std::function<void(const MeterIdentity &)> identified;
    std::function<void(int percent)> progress;
    // The history reply's bytes queued so far, whenever their count grows
    // (called inside the exchange's poll: it must be quick).
    std::function<void(std::int32_t bytes)> received;
    std::function<void()> letEventsRun;
    // A hold that lets no events run (the 2 s on a failure message).
    std::function<void(int ms)> hold;
    // Asked while waiting for the meter and before each record; true stops
    // the import there, keeping what was stored.
    std::function<bool()> stopRequested;
};

enum class ImportOutcome {
    NoMeter,         // no candidate answered
    PortUnavailable, // the candidate's port could not be opened (see message)
    ReplyFailed,     // empty, or the last byte is not "*"
    ReplyTooLarge,   // more than the exchange takes
    ReplyDamaged,    // out of step: nothing stored
    Stopped,         // stopped before anything was stored
    Stored,          // stored (perhaps stopped part way: summary.stopped)
    DatabaseFailed,  // the database ended the storing (see message)
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::NoMeter;
    std::optional<MeterIdentity> identity;
    // The device row the meter's history went to; 0 before it was chosen.
    int deviceId = 0;
    ImportSummary summary;
    QString message; // the reason, for PortUnavailable and DatabaseFailed
};

// Finds and identifies the meter, asks for its whole history and stores it.
// Errors other than the outcomes above propagate as exceptions.
ImportResult importHistory(MeterSession &meter, HistoryStore &store, const ImportHooks &hooks);

// The translated texts the import message is made of; each %1 is a number
// or a reason.
struct ImportTexts {
    QString recordsRead;      // lexicon "records read."
    QString records;          // lexicon "records."
    QString recordsSkipped;   // "%1 records skipped."
    QString firstRefusal;     // "First refusal: %1"
    QString newResults;       // "%1 new results."
    QString strayBytes;       // "%1 stray bytes before the end mark were ignored."
    QString endsInsideRecord; // "The reply did not end cleanly: ..."
    // "The last record looked damaged ..."
    QString lastRecordDamaged = {};
};

// "N records read." in the word order of the language, then a line each for
// skipped records (with the first refusal), new results, a reply that did
// not end cleanly and a last record that looked damaged.
QString importMessage(const ImportSummary &summary, int languageNumber, const ImportTexts &texts);

} // namespace hvq
