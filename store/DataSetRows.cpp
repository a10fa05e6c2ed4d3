/*
 * Holds a data set's rows in memory and changes them in three ways (a whole reset, removal of runs
 * of rows, new values in one row), telling the watcher of each. A reset or removal is wrapped in
 * an Announcement, so changing() is true from before the first notice until after the last.
 */
#include "DataSetRows.h"

namespace hvq
{

// Marks the rows as changing from before the first notice until after the
// last, also when a watcher throws.
class DataSetRows::Announcement
{
public:
    explicit Announcement(DataSetRows &rows) : m_rows(rows) { ++m_rows.m_changing; }
    ~Announcement() { --m_rows.m_changing; }
    Announcement(const Announcement &) = delete;
    Announcement &operator=(const Announcement &) = delete;

private:
    DataSetRows &m_rows;
};

QVariant DataSetRows::value(int row, int column) const
{
    if (row < 0 || row >= count() || column < 0)
        return {};
    const Row &values = m_rows[row];
    return column < values.size() ? values[column] : QVariant();
}

void DataSetRows::reset(QStringList fieldNames, QVector<QMetaType> fieldTypes, QVector<Row> rows)
{
    const Announcement changing(*this);
    m_watcher.beforeReset();
    m_fieldNames = std::move(fieldNames);
    m_fieldTypes = std::move(fieldTypes);
    m_rows = std::move(rows);
    m_watcher.afterReset();
}

void DataSetRows::clearRows()
{
    // An empty set returns without any notice to the watcher.
    if (m_rows.isEmpty())
        return;
    reset(m_fieldNames, m_fieldTypes, {});
}

int DataSetRows::removeRows(const std::function<bool(int row)> &gone)
{
    // `gone` is asked about every row before anything is removed, so it always sees the original
    // indices.
    QVector<bool> going(count());
    for (int row = 0; row < count(); ++row)
        going[row] = gone(row);
    int removed = 0;
    // Runs are removed from the end so that earlier indices stay valid. With rows 1, 2 and 4 of
    // 0..4 going, 4..4 goes first, then 1..2, and the count is 3.
    for (int last = count() - 1; last >= 0; --last) {
        if (!going[last])
            continue;
        int first = last;
        while (first > 0 && going[first - 1])
            --first;
        const Announcement changing(*this);
        m_watcher.beforeRemoval(first, last);
        m_rows.remove(first, last - first + 1);
        m_watcher.afterRemoval(first, last);
        removed += last - first + 1;
        last = first;
    }
    return removed;
}

void DataSetRows::setValues(int row, const QVector<QPair<int, QVariant>> &values)
{
    if (row < 0 || row >= count())
        return;
    Row &target = m_rows[row];
    for (const auto &[column, value] : values)
        if (column >= 0 && column < target.size())
            target[column] = value;
    // Only an after notice is sent, with no Announcement, and it is sent even when no column index
    // was in range.
    m_watcher.afterChange(row);
}

} // namespace hvq
