#pragma once

#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace hvq
{

// Told before and after every change of a data set's rows, in the manner of
// a Qt item model's notices.
class RowsWatcher
{
public:
    virtual void beforeReset() = 0;
    virtual void afterReset() = 0;
    virtual void beforeRemoval(int first, int last) = 0;
    virtual void afterRemoval(int first, int last) = 0;
    virtual void afterChange(int row) = 0;

protected:
    ~RowsWatcher() = default;
};

// The fields and rows a data set holds in memory, which grids read while
// they paint. They change only through the calls below, and each call tells
// the watcher before and after, so that no view is ever left holding a row
// that has gone or reading rows of another layout.
class DataSetRows
{
public:
    using Row = QVector<QVariant>;

    explicit DataSetRows(RowsWatcher &watcher) : m_watcher(watcher) {}
    DataSetRows(const DataSetRows &) = delete;
    DataSetRows &operator=(const DataSetRows &) = delete;

    const QStringList &fieldNames() const { return m_fieldNames; }
    const QVector<QMetaType> &fieldTypes() const { return m_fieldTypes; }
    int count() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Null outside the rows or the row's fields.
    QVariant value(int row, int column) const;
    // True while the watcher is being told of a change: the rows are then
    // between two states, and views must not act on them.
    bool changing() const { return m_changing > 0; }

    // Replaces fields and rows at once.
    void reset(QStringList fieldNames, QVector<QMetaType> fieldTypes, QVector<Row> rows);
    // Drops every row and keeps the fields.
    void clearRows();
    // Drops the rows for which `gone` is true, in runs of neighbouring rows
    // from the last; `gone` sees the rows as they were. Returns how many went.
    int removeRows(const std::function<bool(int row)> &gone);
    // Sets columns of one row.
    void setValues(int row, const QVector<QPair<int, QVariant>> &values);

private:
    class Announcement;

    RowsWatcher &m_watcher;
    int m_changing = 0;
    QStringList m_fieldNames;
    QVector<QMetaType> m_fieldTypes;
    QVector<Row> m_rows;
};

} // namespace hvq
