#pragma once

#include <QDate>
#include <QString>

namespace hvq
{

class DataModule;
class DataSet;

// Marking, naming and deleting over the current rows of the sample list
// (FDQObiekty) and the result list (FDQWyniki). Every row change or
// deletion is committed on its own; a refused one throws Error and keeps
// what was done before it. Actions that need a current row do nothing on
// an empty list and say so by returning false.
class MarkOperations
{
public:
    static constexpr int kSampleNameLength = 250;

    explicit MarkOperations(DataModule &data) : m_data(data) {}

    // REZI2 := 1 - REZI2 (empty counts as 0), then the sample list is
    // fetched again with the same sample current.
    bool toggleSampleMark();
    // REZI1 := 1 - REZI1 of the current result; no re-read.
    bool toggleResultMark();

    // The title button of the result mark column: P_SELECT_WYNIKI for the
    // current sample (IDDX 0 with no results) with SELE from FlSelect_WH,
    // re-read of the results, then FlSelect_WH flips.
    void selectAllResults();
    // The title click of the same column: every result of the list gets 1
    // minus the first result's mark, in one committed statement; the list is
    // then fetched again in place.
    void setAllResultsOppositeOfFirst();
    bool FlSelect_WH() const { return m_flSelectWH; }

    // The title of the sample mark column: every sample of the list gets 1
    // minus the first sample's mark, so that successive clicks alternate
    // between all marked and all unmarked; the list is fetched again in place.
    void setAllSamplesOppositeOfFirst();

    // Rows `from` to `to` (either order) of the sample or result list get
    // `mark`, all in one transaction or none; the list is fetched again in
    // place, the current row staying current. Rows outside the list are
    // ignored.
    void markSampleRows(int from, int to, int mark);
    void markResultRows(int from, int to, int mark);

    // Marks the selected device row's results over [from, to + 1 day) and
    // their samples (P_SELECTDATES_DEV; other meters' marks stay), then the
    // sample list is read again with its sort; the first sample becomes
    // current.
    void markByDate(QDate from, QDate to);

    // Deletes the results of the current sample marked 1 or more, all in one
    // statement or none; the others stay, and the list is not re-read. The
    // last remaining result is then current, where a walk over the list
    // deleting the marked ones ends. Returns how many went.
    int deleteMarkedResults();
    // Deletes every result of the current sample, then the sample, in one
    // transaction (all or nothing); the neighbouring sample becomes current.
    bool deleteObject();

    // Stores the name of the current sample as entered, cut to the length
    // of the column (OPIS).
    bool setSampleName(const QString &name);
    static QString fittedSampleName(const QString &name);

private:
    void markRows(DataSet &set, const QString &markField, int from, int to, int mark);

    DataModule &m_data;
    bool m_flSelectWH = false;
};

} // namespace hvq
