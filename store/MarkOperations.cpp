#include "MarkOperations.h"

#include "store/DataModule.h"
#include "store/SampleStatistics.h"
#include "store/Transaction.h"

#include <algorithm>

namespace hvq
{

namespace
{
const QString kMark = QStringLiteral("REZI1");
const QString kSampleMark = QStringLiteral("REZI2");
const QString kSampleKey = QStringLiteral("IDOB");
const QString kSampleName = QStringLiteral("OPIS");
} // namespace

bool MarkOperations::toggleSampleMark()
{
    DataSet &samples = m_data.FDQObiekty;
    if (samples.isEmpty())
        return false;
    samples.post({{kSampleMark, 1 - samples.intValue(kSampleMark)}});
    samples.refreshInPlace();
    return true;
}

bool MarkOperations::toggleResultMark()
{
    DataSet &results = m_data.FDQWyniki;
    if (results.isEmpty())
        return false;
    results.post({{kMark, 1 - results.intValue(kMark)}});
    return true;
}

void MarkOperations::selectAllResults()
{
    // The sample of the listed results; 0 lists none and changes nothing.
    const int sample = m_data.FDQWyniki.intValue(kSampleKey);
    m_data.FDSP_SelectWyn.execute({sample, m_flSelectWH ? 1 : 0});
    m_data.RefreshWyniki(QString());
    m_flSelectWH = !m_flSelectWH;
}

void MarkOperations::setAllResultsOppositeOfFirst()
{
    DataSet &results = m_data.FDQWyniki;
    results.first();
    if (results.eof())
        return;
    const int mark = 1 - results.intValue(kMark);
    // One statement for the whole list: storing row by row commits each row
    // on its own, some milliseconds apiece, which is half a minute for a
    // sample of thousands of results. The list holds every result of the
    // sample, so the rows changed are the same.
    m_data.FDConnection1.run(QStringLiteral("update WYNIKI set REZI1 = ? where IDOB = ?"),
                             {mark, results.value(kSampleKey)});
    results.refreshInPlace();
}

void MarkOperations::setAllSamplesOppositeOfFirst()
{
    DataSet &samples = m_data.FDQObiekty;
    if (samples.isEmpty())
        return;
    const int markColumn = samples.fieldIndex(kSampleMark);
    const int mark = 1 - samples.valueAt(0, markColumn).toInt();
    markRows(samples, kSampleMark, 0, samples.rowCount() - 1, mark);
}

void MarkOperations::markSampleRows(int from, int to, int mark)
{
    markRows(m_data.FDQObiekty, kSampleMark, from, to, mark);
}

void MarkOperations::markResultRows(int from, int to, int mark)
{
    markRows(m_data.FDQWyniki, kMark, from, to, mark);
}

void MarkOperations::markRows(DataSet &set, const QString &markField, int from, int to, int mark)
{
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, set.rowCount() - 1);
    if (from > to)
        return;
    const int keyColumn = set.fieldIndex(set.keyField());
    const QString update = QStringLiteral("update %1 set %2 = ? where %3 = ?")
                               .arg(set.table(), markField, set.keyField());
    Database &db = m_data.FDConnection1;
    inTransaction(db, [&] {
        for (int row = from; row <= to; ++row)
            db.run(update, {mark, set.valueAt(row, keyColumn)});
    });
    set.refreshInPlace();
}

void MarkOperations::markByDate(QDate from, QDate to)
{
    // The day after the last one, so that the whole last day counts.
    m_data.FDSP_MarkdateDev.execute({m_data.selectedDeviceId(), from, to.addDays(1)});
    m_data.RefreshObiekty(QString());
}

int MarkOperations::deleteMarkedResults()
{
    DataSet &results = m_data.FDQWyniki;
    if (results.isEmpty())
        return 0;
    // Every result of the sample is listed: one statement deletes the marked
    // ones, all or none, and the sample's statistics, which the deletions
    // left stale, are computed afresh before the commit.
    const QVariant sample = results.value(kSampleKey);
    Database &db = m_data.FDConnection1;
    inTransaction(db, [&] {
        db.run(QStringLiteral("delete from WYNIKI where IDOB = ? and REZI1 >= 1"), {sample});
        refreshSampleStatistics(db, sample);
    });
    const int markColumn = results.fieldIndex(kMark);
    const int removed =
        results.forgetRows([&](int row) { return results.valueAt(row, markColumn).toInt() >= 1; });
    // The walk over the list ends on its last row.
    results.setCurrentRow(results.rowCount() - 1);
    return removed;
}

bool MarkOperations::deleteObject()
{
    DataSet &samples = m_data.FDQObiekty;
    if (samples.isEmpty())
        return false;
    // The results, then the sample, in one transaction: a refusal leaves the
    // sample whole, and no result is ever left without its sample. The
    // sample's statistics go with it.
    const QVariant sample = samples.value(kSampleKey);
    Database &db = m_data.FDConnection1;
    inTransaction(db, [&] {
        db.run(QStringLiteral("delete from WYNIKI where IDOB = ?"), {sample});
        db.run(QStringLiteral("delete from OBIEKTY where IDOB = ?"), {sample});
    });
    samples.forgetCurrent();
    return true;
}

QString MarkOperations::fittedSampleName(const QString &name)
{
    // The column counts characters: cut by code points, never inside a
    // surrogate pair.
    qsizetype units = 0;
    int characters = 0;
    while (units < name.size() && characters < kSampleNameLength) {
        units += (name[units].isHighSurrogate() && units + 1 < name.size() &&
                  name[units + 1].isLowSurrogate())
                     ? 2
                     : 1;
        ++characters;
    }
    return name.left(units);
}

bool MarkOperations::setSampleName(const QString &name)
{
    DataSet &samples = m_data.FDQObiekty;
    if (samples.isEmpty())
        return false;
    samples.post({{kSampleName, fittedSampleName(name)}});
    return true;
}

} // namespace hvq
