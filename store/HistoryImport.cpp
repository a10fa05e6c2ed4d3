#include "HistoryImport.h"

#include "meter/MeterSession.h"
#include "platform/Clock.h"
#include "store/DataModule.h"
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

QString impossibleDate(int index)
{
    return QStringLiteral("record %1: its date or time does not exist").arg(index + 1);
}

QByteArrayView recordAt(const QByteArray &reply, int index)
{
    return QByteArrayView(reply.constData() + qsizetype(index) * HistoryRecord::size,
                          HistoryRecord::size);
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
    : m_data(data), m_species(species), m_languageNumber(std::move(languageNumber)), m_clock(clock)
{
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
        if (!decodeHistoryRecord(recordAt(reply, i)))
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
        {schema::deviceId, record.speciesCode, QString(),
         m_species.lookup(record.speciesCode, language), QString(), record.sampleNumber});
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

    Transaction transaction(m_data.FDConnection1);
    const int resultsBefore = resultCount();
    int storedWhenCommitted = 0;
    int resultsWhenCommitted = resultsBefore;
    double lastCommitMs = m_clock.nowMs();
    int percentShown = kStoringStartPercent;

    const auto refused = [&summary](const QString &reason) {
        ++summary.skipped;
        if (summary.firstRefusal.isEmpty())
            summary.firstRefusal = reason;
    };

    try {
        for (int i = 0; i < summary.recordsRead; ++i) {
            if (stopRequested && stopRequested()) {
                summary.stopped = true;
                break;
            }
            if (const auto record = decodeHistoryRecord(recordAt(reply, i))) {
                try {
                    Savepoint unit(transaction);
                    storeRecord(*record);
                    unit.release();
                    ++summary.stored;
                } catch (const DatabaseError &e) {
                    if (!e.concernsOneStatement()) {
                        outcome.databaseError = e.text();
                        break;
                    }
                    refused(QStringLiteral("record %1: %2").arg(i + 1).arg(e.text()));
                }
            } else {
                refused(impossibleDate(i));
            }
            if (m_clock.nowMs() - lastCommitMs >= kCommitIntervalMs) {
                const int results = resultCount();
                transaction.commitAndContinue();
                storedWhenCommitted = summary.stored;
                resultsWhenCommitted = results;
                lastCommitMs = m_clock.nowMs();
            }
            const int percent =
                kStoringStartPercent + (100 - kStoringStartPercent) * (i + 1) / summary.recordsRead;
            if (progress && percent != percentShown)
                progress(percentShown = percent);
        }
        // Counted inside the transaction, so the count matches what commits.
        const int resultsAfter = resultCount();
        transaction.commit();
        summary.newResults = resultsAfter - resultsBefore;
    } catch (const Error &e) {
        // A commit failed, or the connection did: only what was committed
        // before is stored, and the summary says no more than that.
        summary.stored = storedWhenCommitted;
        summary.newResults = resultsWhenCommitted - resultsBefore;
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
    return text;
}

} // namespace hvq
