#include "SampleStatistics.h"

#include "store/Database.h"
#include "store/Transaction.h"

namespace hvq
{

namespace
{
// Another fold or a deletion holding the same rows: each try first waits
// for that transaction to end.
constexpr int kFoldAttempts = 4;

bool isConcurrentConflict(const DatabaseError &error)
{
    return error.sqlCode() == -913;
}
} // namespace

QString samplesWithStatisticsSql()
{
    // The statistics are kept per sample in SAMPLE_STATS (see schema.sql),
    // so the list reads one row per sample by key instead of aggregating
    // every result. A sample whose row waits for a refresh or a fold (new
    // results not yet counted in, e.g. by another program) is computed from
    // WYNIKI along the sample's index instead. Samples without results have
    // no row: count 0, nulls elsewhere.
    const QString kept = QStringLiteral(
        "S.STALE = 0 and not exists (select 1 from SAMPLE_STATS_NEW N where N.IDOB = O.IDOB)");
    const QString results = QStringLiteral(" from WYNIKI W where W.IDOB = O.IDOB)");
    return QStringLiteral(" select * from (select O.*, "
                          "iif(%1, S.RESULT_COUNT, (select count(*)%2) as RESULT_COUNT, "
                          "iif(%1, S.LAST_MEASURED, (select max(W.DATACZAS)%2) as LAST_MEASURED, "
                          "iif(%1, S.LAST_MOISTURE, (select first 1 L.DANE1 from WYNIKI L "
                          "where L.IDOB = O.IDOB and L.DATACZAS = (select max(W.DATACZAS)%2 "
                          "order by L.IDWYN desc)) as LAST_MOISTURE, "
                          "iif(%1, S.MOISTURE_SUM / nullif(S.MOISTURE_COUNT, 0), "
                          "(select avg(W.DANE1)%2) as MEAN_MOISTURE, "
                          "iif(%1, S.MIN_MOISTURE, (select min(W.DANE1)%2) as MIN_MOISTURE, "
                          "iif(%1, S.MAX_MOISTURE, (select max(W.DANE1)%2) as MAX_MOISTURE "
                          "from OBIEKTY O left join SAMPLE_STATS S on S.IDOB = O.IDOB "
                          "where O.IDDEV = :IDdev)")
        .arg(kept, results);
}

void refreshSampleStatistics(Database &db, const QVariant &sample)
{
    db.run(QStringLiteral("execute procedure P_SAMPLE_STATS_REFRESH(?)"), {sample});
}

bool foldSampleStatistics(Database &db)
{
    for (int attempt = 1;; ++attempt) {
        try {
            inTransaction(db,
                          [&] { db.run(QStringLiteral("execute procedure P_SAMPLE_STATS_FOLD")); });
            return true;
        } catch (const DatabaseError &e) {
            if (!isConcurrentConflict(e) || attempt == kFoldAttempts)
                return false;
        } catch (const Error &) {
            return false;
        }
    }
}

qint64 resultsToFold(Database &db)
{
    return db.run(QStringLiteral("select count(*) from SAMPLE_STATS_NEW"))
        .rows.value(0)
        .value(0)
        .toLongLong();
}

void foldOnOwnConnection(const ConnectionSettings &settings)
{
    Database db;
    db.open(settings);
    // A fold that cannot run now leaves the list to compute those samples.
    foldSampleStatistics(db);
    resultsToFold(db);
    db.close();
}

} // namespace hvq
