#pragma once

#include "store/DataSetRows.h"
#include "store/Database.h"
#include "store/NamedStatement.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>

namespace hvq
{

// A column the program binds by name, with the type it must have.
struct ColumnRule {
    QString name;
    QMetaType::Type type;
};

// A named query or table of the data layer: a statement with named
// parameters, read whole into memory when opened, with a current row, an
// after-scroll callback, and change and delete of the current row by key,
// each committed at once. Rows are held as read; a change rewrites the row
// in place so views need not re-read. The rows change only through
// DataSetRows, which announces every change to the views (the signals
// below) before and after it happens; while a change is announced no row
// is current and the views cannot move the current row.
class DataSet : public QObject, private RowsWatcher
{
    Q_OBJECT

public:
    DataSet(Database &database, const QString &name, QString table, QString keyField,
            QVector<ColumnRule> requiredColumns, QObject *parent = nullptr);

    void setSql(const QString &text);
    QString sql() const { return m_statement.text(); }
    const QString &table() const { return m_table; }
    const QString &keyField() const { return m_keyField; }

    // Case-insensitive; a name the statement lacks is an error.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    // Opening checks the bound columns and their types; the current row is
    // then the first one, and the after-scroll callback runs when there is one.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    int rowCount() const { return m_rows.count(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; }
    // Ignored outside the rows and while the rows are changing (a view
    // that follows its own selection during a removal).
    void setCurrentRow(int row);
    // Navigation in the manner of a cursor: first() and next() move the current
    // row; eof() is true past the last row (and on an empty set).
    void first();
    void next();
    bool eof() const { return m_eof; }
    // Positions on the first row whose field equals the value; false (and no
    // move) when none does.
    bool locate(const QString &field, const QVariant &value);

    const QStringList &fieldNames() const { return m_rows.fieldNames(); }
    int fieldIndex(const QString &field) const;
    QVariant valueAt(int row, int column) const;
    // Field of the current row; null when the set is empty or closed.
    QVariant value(const QString &field) const;
    // Integer field of the current row; empty counts as 0.
    int intValue(const QString &field) const;

    // Writes the given columns of the current row, found by its key, and
    // commits. On error the stored row and the cache are left unchanged.
    void post(const QHash<QString, QVariant> &changes);
    // Deletes the current row by its key and commits; the next row becomes
    // current (the previous one when the last row went).
    void deleteCurrent();
    // Fetches the rows again; the current row stays on the same key.
    void refreshInPlace();

    // For deletions stored by other means (one statement for many rows, in
    // a transaction): drops rows from the cache as deleteCurrent would,
    // without touching the database.
    void forgetCurrent();
    // Drops every row for which `gone` is true; returns how many went. The
    // current row stays where it is when it stays; otherwise the first row
    // after it that stays becomes current, else the last row. The
    // after-scroll callback runs when another record became current.
    int forgetRows(const std::function<bool(int row)> &gone);

    void setAfterScroll(std::function<void()> callback) { m_afterScroll = std::move(callback); }

Q_SIGNALS:
    void aboutToReset();
    void resetDone();
    void rowChanged(int row);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void currentRowChanged(int row);

private:
    void requireCurrent(const char *operation) const;
    void checkColumns(const ResultSet &result) const;
    ResultSet fetch() const;
    void moveTo(int row);

    // RowsWatcher: the announcements of the rows become the signals.
    void beforeReset() override { Q_EMIT aboutToReset(); }
    void afterReset() override { Q_EMIT resetDone(); }
    void beforeRemoval(int first, int last) override { Q_EMIT rowsAboutToBeRemoved(first, last); }
    void afterRemoval(int first, int last) override { Q_EMIT rowsRemoved(first, last); }
    void afterChange(int row) override { Q_EMIT rowChanged(row); }

    Database &m_database;
    QString m_table;
    QString m_keyField;
    QVector<ColumnRule> m_required;
    NamedStatement m_statement;
    QHash<QString, QVariant> m_params;
    bool m_open = false;
    bool m_eof = true;
    int m_current = -1;
    DataSetRows m_rows{*this};
    std::function<void()> m_afterScroll;
};

} // namespace hvq
