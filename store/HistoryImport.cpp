#include "HistoryImport.h"

#include "meter/HistoryRecord.h"
#include "meter/MeterSession.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "store/SpeciesTable.h"

#include <exception>

namespace hvq
{

namespace
{
const QByteArray kHistoryCommand("H\r");
constexpr int kFailureHoldMs = 2000;
} // namespace

HistoryStore::HistoryStore(DataModule &data, const SpeciesTable &species,
                           std::function<int()> languageNumber)
    : m_data(data), m_species(species), m_languageNumber(std::move(languageNumber))
{
}

bool HistoryStore::replyIsComplete(const QByteArray &reply)
{
    return !reply.isEmpty() && reply.back() == '*';
}

ImportSummary HistoryStore::store(const QByteArray &reply)
{
    ImportSummary summary;
    summary.recordsRead = static_cast<int>(reply.size() / HistoryRecord::size);
    for (int i = 0; i < summary.recordsRead; ++i) {
        const QByteArrayView record(reply.constData() + i * HistoryRecord::size,
                                    HistoryRecord::size);
        if (storeRecord(record))
            ++summary.stored;
        else
            ++summary.skipped;
    }
    return summary;
}

bool HistoryStore::storeRecord(QByteArrayView bytes)
{
    const std::optional<HistoryRecord> record = decodeHistoryRecord(bytes);
    if (!record)
        return false;
    try {
        const int language = m_languageNumber ? m_languageNumber() : 0;
        const QVariant sample = m_data.FDSP_AddObiekt.execute(
            {schema::deviceId, record->speciesCode, QString(),
             m_species.lookup(record->speciesCode, language), QString(), record->sampleNumber});
        m_data.FDSP_AddWynik.execute({sample.toInt(), record->dateTime(), record->moisture,
                                      record->temperature, static_cast<int>(record->rawValue), 0.0,
                                      0, QString(), QVariant(QMetaType::fromType<int>()),
                                      QVariant(QMetaType::fromType<int>())});
    } catch (const std::exception &) {
        return false; // the record is skipped; what was committed stays
    }
    return true;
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

    ImportResult result;
    stage(ImportStage::Searching);
    letEventsRun();
    result.identity = meter.OpenHVQDevice();
    if (!result.identity) {
        stage(ImportStage::NoDevice);
        letEventsRun();
        hold();
        result.outcome = ImportOutcome::NoMeter;
        return result;
    }
    if (hooks.identified)
        hooks.identified(*result.identity);
    stage(ImportStage::Importing);
    letEventsRun();
    progress(5);
    const QByteArray reply = meter.SendAndGetRS(kHistoryCommand, 0);
    letEventsRun();
    if (!HistoryStore::replyIsComplete(reply)) {
        stage(ImportStage::ReplyError);
        letEventsRun();
        hold();
        result.outcome = ImportOutcome::ReplyFailed;
        return result;
    }
    progress(40);
    result.summary = store.store(reply);
    progress(100);
    result.outcome = ImportOutcome::Stored;
    return result;
}

QString importMessage(const ImportSummary &summary, int languageNumber, const QString &recordsRead,
                      const QString &records, const QString &recordsSkipped)
{
    const QString n = QString::number(summary.recordsRead);
    QString text = (languageNumber == 1 || languageNumber == 4 || languageNumber == 5)
                       ? recordsRead + QLatin1Char(' ') + n + QLatin1Char(' ') + records
                       : n + QLatin1Char(' ') + recordsRead;
    if (summary.skipped > 0)
        text += QLatin1Char('\n') + recordsSkipped.arg(summary.skipped);
    return text;
}

} // namespace hvq
