#include "SampleStatistics.h"

#include "store/Database.h"

namespace hvq
{

QString samplesWithStatisticsSql()
{
    // The statistics are kept per sample in SAMPLE_STATS (see schema.sql),
    // so the list reads one row per sample by key instead of aggregating
    // every result. A row marked stale (results left it and nobody has
    // refreshed it yet, another program for instance) is computed from
    // WYNIKI along the sample's index instead; its count stays exact.
    // Samples without results have no row: count 0, nulls elsewhere.
    return QStringLiteral(
        " select * from (select O.*, coalesce(S.RESULT_COUNT, 0) as RESULT_COUNT, "
        "iif(S.STALE = 1, (select max(W.DATACZAS) from WYNIKI W where W.IDOB = S.IDOB), "
        "S.LAST_MEASURED) as LAST_MEASURED, "
        "iif(S.STALE = 1, (select first 1 L.DANE1 from WYNIKI L where L.IDOB = S.IDOB "
        "and L.DATACZAS = (select max(W.DATACZAS) from WYNIKI W where W.IDOB = S.IDOB) "
        "order by L.IDWYN desc), S.LAST_MOISTURE) as LAST_MOISTURE, "
        "iif(S.STALE = 1, (select avg(W.DANE1) from WYNIKI W where W.IDOB = S.IDOB), "
        "S.MOISTURE_SUM / nullif(S.MOISTURE_COUNT, 0)) as MEAN_MOISTURE, "
        "iif(S.STALE = 1, (select min(W.DANE1) from WYNIKI W where W.IDOB = S.IDOB), "
        "S.MIN_MOISTURE) as MIN_MOISTURE, "
        "iif(S.STALE = 1, (select max(W.DANE1) from WYNIKI W where W.IDOB = S.IDOB), "
        "S.MAX_MOISTURE) as MAX_MOISTURE "
        "from OBIEKTY O left join SAMPLE_STATS S on S.IDOB = O.IDOB "
        "where O.IDDEV = :IDdev)");
}

void refreshSampleStatistics(Database &db, const QVariant &sample)
{
    db.run(QStringLiteral("execute procedure P_SAMPLE_STATS_REFRESH(?)"), {sample});
}

} // namespace hvq
