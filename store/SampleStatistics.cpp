#include "SampleStatistics.h"

namespace hvq
{

QString samplesWithStatisticsSql()
{
    // One pass over the results, grouped along the sample index, joined to
    // the samples by key. The engine cannot look into a grouped derived
    // table by key, so an outer join would regroup every result once per
    // sample: samples without results come from a second branch instead.
    // The last moisture is one lookup per sample on (IDOB, DATACZAS); of two
    // results of the same time the later stored one counts.
    return QStringLiteral(
        " select * from ("
        "select O.*, S.RESULT_COUNT, S.LAST_MEASURED, "
        "(select first 1 L.DANE1 from WYNIKI L where L.IDOB = S.STAT_IDOB "
        "and L.DATACZAS = S.LAST_MEASURED order by L.IDWYN desc) as LAST_MOISTURE, "
        "S.MEAN_MOISTURE, S.MIN_MOISTURE, S.MAX_MOISTURE "
        "from (select IDOB as STAT_IDOB, count(*) as RESULT_COUNT, "
        "max(DATACZAS) as LAST_MEASURED, avg(DANE1) as MEAN_MOISTURE, "
        "min(DANE1) as MIN_MOISTURE, max(DANE1) as MAX_MOISTURE "
        "from WYNIKI group by IDOB) S "
        "join OBIEKTY O on O.IDOB = S.STAT_IDOB "
        "union all "
        "select O.*, 0, null, null, null, null, null from OBIEKTY O "
        "where not exists (select 1 from WYNIKI W where W.IDOB = O.IDOB)"
        ") where IDDEV = :IDdev");
}

} // namespace hvq
