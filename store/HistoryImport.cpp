#include "HistoryImport.h"

#include "meter/MeterSession.h"
#include "platform/Clock.h"
#include "store/DataModule.h"
#include "store/MeterDevices.h"
#include "store/SampleStatistics.h"
#include "store/Schema.h"
#include "store/SpeciesTable.h"
#include "store/Transaction.h"

namespace hvq
{

namespace
{
const QByteArray kHistoryCommand("H\r");
constexpr int kFailureHoldMs = 2000;
// A crash loses at most this much storing; the meter still holds it.
constexpr double kCommitIntervalMs = 1000.0;
constexpr int kStoringStartPercent = 40;
// How often a record that collides with another program's storing is
// tried again; each try first waits for that program's transaction.
constexpr int kConflictAttempts = 5;

QString impossibleDate(int index)
{
    return QStringLiteral("record %1: its date or time does not exist").arg(index + 1);
}

QByteArrayView recordAt(const QByteArray &reply, int index)
{
    return QByteArrayView(reply.constData() + qsizetype(index) * HistoryRecord::size,
                          HistoryRecord::size);
}

// A collision with another transaction's work on the same sample or
// result: a unique key another one stored, an update conflict, a deadlock.
// Seen afresh after that transaction has ended, the record may well store.
bool isConcurrentConflict(const DatabaseError &error)
{
    return error.sqlCode() == -803 || error.sqlCode() == -913;
}

// In a reply that did not end cleanly the last group is doubtful: the end
// mark may stand in it for a byte that was lost.
bool isDoubtful(const ReplyShape &shape, int index)
{
    return shape.endsInsideRecord && index == shape.records - 1;
}

} // namespace

ReplyShape ReplyShape::of(const QByteArray &reply)
{
    ReplyShape shape;
    shape.records = static_cast<int>(reply.size() / HistoryRecord::size);
    const int rest = static_cast<int>(reply.size() % HistoryRecord::size);
    shape.endsInsideRecord = rest == 0 && shape.records > 0;
    shape.strayBytes = rest > 1 ? rest - 1 : 0;
    return shape;
}

HistoryStore::HistoryStore(DataModule &data, const SpeciesTable &species,
                           std::function<int()> languageNumber, Clock &clock)
    : m_data(data), m_species(species), m_languageNumber(std::move(languageNumber)), m_clock(clock),
      m_deviceId(schema::deviceId)
{
}

int HistoryStore::useMeter(const MeterIdentity &meter)
{
    m_deviceId = deviceRowForMeter(m_data.FDConnection1, meter);
    return m_deviceId;
}

bool HistoryStore::replyIsComplete(const QByteArray &reply)
{
    return !reply.isEmpty() && reply.back() == '*';
}

bool HistoryStore::replyIsDamaged(const QByteArray &reply)
{
    const ReplyShape shape = ReplyShape::of(reply);
    if (shape.isClean())
        return false;
    for (int i = 0; i < shape.records; ++i)
        if (!isDoubtful(shape, i) && !decodeHistoryRecord(recordAt(reply, i)))
            return true;
    return false;
}

int HistoryStore::resultCount()
{
    return m_data.FDConnection1.run(QStringLiteral("select count(*) from WYNIKI"))
        .rows.at(0)
        .at(0)
        .toInt();
}

void HistoryStore::storeRecord(const HistoryRecord &record)
{
    const int language = m_languageNumber ? m_languageNumber() : 0;
    const QVariant sample = m_data.FDSP_AddObiekt.execute(
        {m_deviceId, record.speciesCode, QString(), m_species.lookup(record.speciesCode, language),
         QString(), record.sampleNumber});
    m_data.FDSP_AddWynik.execute({sample.toInt(), record.dateTime(), record.moisture,
                                  record.temperature, static_cast<int>(record.rawValue), 0.0, 0,
                                  QString(), QVariant(QMetaType::fromType<int>()),
                                  QVariant(QMetaType::fromType<int>())});
}

HistoryStore::Outcome HistoryStore::store(const QByteArray &reply,
                                          const std::function<bool()> &stopRequested,
                                          const std::function<void(int)> &progress)
{
    Outcome outcome;
    ImportSummary &summary = outcome.summary;
    summary.shape = ReplyShape::of(reply);
    summary.recordsRead = summary.shape.records;

    // Results are counted inside each transaction, whose snapshot shows the
    // rows committed before it began and this storing's own: the growth
    // within one transaction is what this storing added.
    std::optional<Transaction> transaction(std::in_place, m_data.FDConnection1);
    int resultsAtBegin = resultCount();
    int newCommitted = 0;
    int storedWhenCommitted = 0;
    double lastCommitMs = m_clock.nowMs();
    int percentShown = kStoringStartPercent;

    const auto refused = [&summary](const QString &reason) {
        ++summary.skipped;
        if (summary.firstRefusal.isEmpty())
            summary.firstRefusal = reason;
    };
    // The new results count in their samples' statistics once committed: a
    // fold of its own then holds those rows for a moment only, where adding
    // each result into them would hold them until the commit, against
    // another program storing into the same samples.
    const auto commit = [&] {
        const int added = resultCount() - resultsAtBegin;
        transaction->commit();
        newCommitted += added;
        storedWhenCommitted = summary.stored;
        foldSampleStatistics(m_data.FDConnection1);
    };
    const auto commitAndContinue = [&] {
        commit();
        transaction.emplace(m_data.FDConnection1);
        resultsAtBegin = resultCount();
        lastCommitMs = m_clock.nowMs();
    };
    // Stores one record; false when the database ended the storing.
    const auto storeOne = [&](int index, const HistoryRecord &record) {
        for (int attempt = 1;; ++attempt) {
            try {
                Savepoint unit(*transaction);
                storeRecord(record);
                unit.release();
                ++summary.stored;
                return true;
            } catch (const DatabaseError &e) {
                if (isConcurrentConflict(e) && attempt < kConflictAttempts) {
                    commitAndContinue();
                    continue;
                }
                if (!e.concernsOneStatement()) {
                    outcome.databaseError = e.text();
                    return false;
                }
                refused(QStringLiteral("record %1: %2").arg(index + 1).arg(e.text()));
                return true;
            }
        }
    };

    try {
        for (int i = 0; i < summary.recordsRead; ++i) {
            if (stopRequested && stopRequested()) {
                summary.stopped = true;
                break;
            }
            const auto record = decodeHistoryRecord(recordAt(reply, i));
            if (isDoubtful(summary.shape, i) && (!record || !isWithinMeterRange(*record))) {
                ++summary.skipped;
                summary.lastRecordDamaged = true;
            } else if (!record) {
                refused(impossibleDate(i));
            } else if (!storeOne(i, *record)) {
                break;
            }
            if (m_clock.nowMs() - lastCommitMs >= kCommitIntervalMs)
                commitAndContinue();
            const int percent =
                kStoringStartPercent + (100 - kStoringStartPercent) * (i + 1) / summary.recordsRead;
            if (progress && percent != percentShown)
                progress(percentShown = percent);
        }
        commit();
        summary.newResults = newCommitted;
    } catch (const Error &e) {
        // A commit failed, or the connection did: only what was committed
        // before is stored, and the summary says no more than that.
        summary.stored = storedWhenCommitted;
        summary.newResults = newCommitted;
        if (outcome.databaseError.isEmpty())
            outcome.databaseError = e.text();
    }
    return outcome;
}

ImportResult importHistory(MeterSession &meter, HistoryStore &store, const ImportHooks &hooks)
{
    const auto stage = [&](ImportStage s) {
        if (hooks.stage)
            hooks.stage(s);
    };
    const auto letEventsRun = [&] {
        if (hooks.letEventsRun)
            hooks.letEventsRun();
    };
    const auto progress = [&](int percent) {
        if (hooks.progress)
            hooks.progress(percent);
    };
    const auto hold = [&] {
        if (hooks.hold)
            hooks.hold(kFailureHoldMs);
    };
    const auto stopRequested = [&] { return hooks.stopRequested && hooks.stopRequested(); };
    const auto replyError = [&](ImportResult &result, ImportOutcome outcome) {
        stage(ImportStage::ReplyError);
        letEventsRun();
        hold();
        result.outcome = outcome;
        return result;
    };

    ImportResult result;
    meter.setStopRequested(hooks.stopRequested);
    stage(ImportStage::Searching);
    letEventsRun();
    result.identity = meter.OpenHVQDevice();
    if (!result.identity && stopRequested()) {
        result.outcome = ImportOutcome::Stopped; // the identification was cut short
        return result;
    }
    if (!result.identity && !meter.openFailure().isEmpty()) {
        // A meter is there but its port refused us: the reason, not "no device".
        result.outcome = ImportOutcome::PortUnavailable;
        result.message = meter.openFailure();
        return result;
    }
    if (!result.identity) {
        stage(ImportStage::NoDevice);
        letEventsRun();
        hold();
        result.outcome = ImportOutcome::NoMeter;
        return result;
    }
    if (hooks.identified)
        hooks.identified(*result.identity);
    if (stopRequested()) {
        result.outcome = ImportOutcome::Stopped;
        return result;
    }
    stage(ImportStage::Importing);
    letEventsRun();
    progress(5);
    meter.setReceiveProgress(hooks.received);
    const QByteArray reply = meter.SendAndGetRS(kHistoryCommand, 0);
    meter.setReceiveProgress({});
    letEventsRun();
    switch (meter.lastExchangeEnd()) {
    case ExchangeEnd::Stopped:
        result.outcome = ImportOutcome::Stopped;
        return result;
    case ExchangeEnd::TooLarge:
        return replyError(result, ImportOutcome::ReplyTooLarge);
    case ExchangeEnd::Reply:
        break;
    }
    if (!HistoryStore::replyIsComplete(reply))
        return replyError(result, ImportOutcome::ReplyFailed);
    result.summary.shape = ReplyShape::of(reply);
    if (HistoryStore::replyIsDamaged(reply))
        return replyError(result, ImportOutcome::ReplyDamaged);
    try {
        result.deviceId = store.useMeter(*result.identity);
    } catch (const DatabaseError &e) {
        result.outcome = ImportOutcome::DatabaseFailed;
        result.message = e.text();
        return result;
    }
    progress(kStoringStartPercent);
    HistoryStore::Outcome stored = store.store(reply, stopRequested, progress);
    result.summary = stored.summary;
    if (!stored.databaseError.isEmpty()) {
        result.outcome = ImportOutcome::DatabaseFailed;
        result.message = stored.databaseError;
        return result;
    }
    progress(100);
    result.outcome = ImportOutcome::Stored;
    return result;
}

QString importMessage(const ImportSummary &summary, int languageNumber, const ImportTexts &texts)
{
    const QString n = QString::number(summary.recordsRead);
    QString text = (languageNumber == 1 || languageNumber == 4 || languageNumber == 5)
                       ? texts.recordsRead + QLatin1Char(' ') + n + QLatin1Char(' ') + texts.records
                       : n + QLatin1Char(' ') + texts.recordsRead;
    const auto line = [&text](const QString &more) { text += QLatin1Char('\n') + more; };
    if (summary.newResults >= 0)
        line(texts.newResults.arg(summary.newResults));
    if (summary.skipped > 0) {
        line(texts.recordsSkipped.arg(summary.skipped));
        if (!summary.firstRefusal.isEmpty())
            line(texts.firstRefusal.arg(summary.firstRefusal));
    }
    if (summary.shape.strayBytes > 0)
        line(texts.strayBytes.arg(summary.shape.strayBytes));
    if (summary.shape.endsInsideRecord)
        line(texts.endsInsideRecord);
    if (summary.lastRecordDamaged)
        line(texts.lastRecordDamaged);
    return text;
}

} // namespace hvq
