/*
 * Runs one SELECT with named parameters through the Database, caches its rows and keeps a current
 * row. open accepts a result only when the required columns exist with matching types. Navigation
 * goes through moveTo, which emits currentRowChanged and calls the after-scroll hook when the row
 * changes. post and deleteCurrent write to the table by its key field and update the cache without
 * re-reading it. forgetRows and refreshInPlace keep the current row on the same key where they
 * can, and m_current is -1 while the cache is being replaced.
 */
#include "DataSet.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

namespace hvq
{

namespace
{

// Types as the engine's driver reports them; integers may come back wider.
bool typeMatches(QMetaType::Type wanted, QMetaType actual)
{
    const int id = actual.id();
    switch (wanted) {
    case QMetaType::Int:
        return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Short;
    case QMetaType::Double:
        return id == QMetaType::Double || id == QMetaType::Float;
    default:
        return id == wanted;
    }
}

} // namespace

DataSet::DataSet(Database &database, const QString &name, QString table, QString keyField,
                 QVector<ColumnRule> requiredColumns, QObject *parent)
    : QObject(parent), m_database(database), m_table(std::move(table)),
      m_keyField(std::move(keyField)), m_required(std::move(requiredColumns))
{
    setObjectName(name);
}

// Values are kept only for parameters the new statement still names; dropped ones are lost and new
// ones start as null QVariants.
void DataSet::setSql(const QString &text)
{
    m_statement = NamedStatement(text);
    QHash<QString, QVariant> kept;
    for (const QString &p : m_statement.parameterNames())
        kept.insert(p, m_params.value(p));
    m_params = kept;
}

// Names are upper-cased, so "IDdev" and "IDDEV" are the same parameter. An unknown name throws
// instead of silently doing nothing.
void DataSet::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    if (!m_params.contains(key))
        throw Error(messageText(msg::kParameterNotFound).arg(objectName(), name));
    m_params[key] = value;
}

QVariant DataSet::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

// On failure the cache is emptied and the set is left at end with no row, before the exception is
// passed on. The hook runs only when the result has at least one row.
void DataSet::open()
{
    if (m_open)
        close();
    ResultSet result;
    try {
        result = fetch();
        checkColumns(result);
    } catch (...) {
        m_current = -1;
        m_eof = true;
        m_rows.reset({}, {}, {});
        throw;
    }
    m_open = true;
    m_current = -1;
    m_rows.reset(std::move(result.fieldNames), std::move(result.fieldTypes),
                 std::move(result.rows));
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    if (m_current >= 0) {
        Q_EMIT currentRowChanged(m_current);
        if (m_afterScroll)
            m_afterScroll();
    }
}

// Builds one value per placeholder, in the order the statement's positional text uses them; a
// parameter never set is sent as a null QVariant.
ResultSet DataSet::fetch() const
{
    QVector<QVariant> values;
    for (const QString &name : m_statement.placeholderNames())
        values << m_params.value(name);
    return m_database.run(m_statement.positionalText(), values);
}

// Only the required columns are checked, so extra columns pass; the first missing or mistyped one
// throws.
void DataSet::checkColumns(const ResultSet &result) const
{
    for (const ColumnRule &rule : m_required) {
        const int index = static_cast<int>(result.fieldNames.indexOf(rule.name));
        if (index < 0)
            throw Error(messageText(msg::kFieldNotFound).arg(objectName(), rule.name));
        if (!typeMatches(rule.type, result.fieldTypes[index]))
            throw Error(messageText(msg::kFieldTypeMismatch)
                            .arg(objectName(), rule.name,
                                 QString::fromLatin1(QMetaType(rule.type).name()),
                                 QString::fromLatin1(result.fieldTypes[index].name())));
    }
}

void DataSet::close()
{
    if (!m_open && m_rows.isEmpty())
        return;
    m_open = false;
    m_current = -1;
    m_eof = true;
    m_rows.clearRows();
}

// Moving to the row that is already current emits nothing and does not call the hook.
void DataSet::moveTo(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
    if (m_afterScroll)
        m_afterScroll();
}

// Out-of-range rows, and any row while the cache is changing, are ignored without clearing
// end-of-data.
void DataSet::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount() || m_rows.changing())
        return;
    m_eof = false;
    moveTo(row);
}

void DataSet::first()
{
    m_eof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        moveTo(0);
}

// At the last row, next only sets end-of-data and leaves the current row where it is.
void DataSet::next()
{
    if (m_current + 1 < rowCount())
        moveTo(m_current + 1);
    else
        m_eof = true;
}

// The field name is upper-cased by fieldIndex. Values are compared with QVariant equality, and the
// first match in cache order becomes current.
bool DataSet::locate(const QString &field, const QVariant &value)
{
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    for (int row = 0; row < rowCount(); ++row) {
        if (m_rows.value(row, column) == value) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

int DataSet::fieldIndex(const QString &field) const
{
    return static_cast<int>(m_rows.fieldNames().indexOf(field.toUpper()));
}

QVariant DataSet::valueAt(int row, int column) const
{
    return m_rows.value(row, column);
}

QVariant DataSet::value(const QString &field) const
{
    return valueAt(m_current, fieldIndex(field));
}

int DataSet::intValue(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? 0 : v.toInt();
}

void DataSet::requireCurrent(const char *operation) const
{
    if (!m_open || m_current < 0)
        throw Error(
            messageText(msg::kEmptyDataSet).arg(objectName(), QString::fromLatin1(operation)));
}

// Builds one "COLUMN = ?" per change, plus the key. For example, {OPIS: "x"} on OBIEKTY becomes
// "update OBIEKTY set OPIS = ? where IDOB = ?" with the values "x" and the key. An unknown field
// throws before anything is written, and the cache changes only after the update has run.
void DataSet::post(const QHash<QString, QVariant> &changes)
{
    requireCurrent("post");
    if (changes.isEmpty())
        return;
    QStringList assignments;
    QVector<QVariant> values;
    QVector<QPair<int, QVariant>> cached;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const int column = fieldIndex(it.key());
        if (column < 0)
            throw Error(messageText(msg::kFieldNotFound).arg(objectName(), it.key()));
        assignments << it.key().toUpper() + QStringLiteral(" = ?");
        values << it.value();
        cached.append({column, it.value()});
    }
    values << value(m_keyField);
    m_database.run(QStringLiteral("update %1 set %2 where %3 = ?")
                       .arg(m_table, assignments.join(QStringLiteral(", ")), m_keyField),
                   values);
    // The engine may store a value differently from what was given (text
    // longer than the column fails above); keep the cache as the row now is.
    m_rows.setValues(m_current, cached);
}

void DataSet::deleteCurrent()
{
    requireCurrent("delete");
    m_database.run(QStringLiteral("delete from %1 where %2 = ?").arg(m_table, m_keyField),
                   {value(m_keyField)});
    forgetCurrent();
}

// Drops the current row from the cache only; nothing is deleted in the database.
void DataSet::forgetCurrent()
{
    requireCurrent("delete");
    const int current = m_current;
    forgetRows([current](int row) { return row == current; });
}

// The new current row is the first staying row at or after the old current row, else the last
// staying row, else -1. For example, with rows 0–4, current row 2 and rows 1 and 2 gone, the old
// row 3 becomes row 1. When nothing goes, the method returns 0 without a signal, and the hook runs
// only if the key changed or no row is left.
int DataSet::forgetRows(const std::function<bool(int row)> &gone)
{
    QVector<bool> going(rowCount());
    int staying = 0;
    int newCurrent = -1;
    for (int row = 0; row < rowCount(); ++row) {
        going[row] = gone(row);
        if (going[row])
            continue;
        if (newCurrent < 0 && row >= m_current)
            newCurrent = staying;
        ++staying;
    }
    if (staying == rowCount())
        return 0;
    if (newCurrent < 0)
        newCurrent = staying - 1; // none at or after the current row: the last, if any
    const QVariant key = value(m_keyField);
    m_current = -1;
    const int removed = m_rows.removeRows([&going](int row) { return going[row]; });
    m_current = newCurrent;
    m_eof = m_rows.isEmpty();
    Q_EMIT currentRowChanged(m_current);
    if (m_afterScroll && (m_current < 0 || value(m_keyField) != key))
        m_afterScroll();
    return removed;
}

// Keeps the same key current when it is still there; otherwise the old index is clamped, so old
// row 7 with 5 rows left becomes row 4. The hook runs when the index differs, not when the key
// does. A failed fetch closes the set.
void DataSet::refreshInPlace()
{
    const QVariant key = value(m_keyField);
    const int oldRow = m_current;
    ResultSet result;
    try {
        result = fetch();
    } catch (...) {
        m_open = false;
        m_current = -1;
        m_eof = true;
        m_rows.clearRows();
        throw;
    }
    m_open = true;
    int row = -1;
    const int keyColumn = result.fieldIndex(m_keyField);
    for (int r = 0; r < result.rows.size() && !key.isNull() && keyColumn >= 0; ++r)
        if (result.rows[r].value(keyColumn) == key) {
            row = r;
            break;
        }
    if (row < 0 && !result.rows.isEmpty())
        row = std::min(std::max(oldRow, 0), static_cast<int>(result.rows.size()) - 1);
    m_current = -1;
    m_rows.reset(std::move(result.fieldNames), std::move(result.fieldTypes),
                 std::move(result.rows));
    m_current = row;
    m_eof = m_rows.isEmpty();
    Q_EMIT currentRowChanged(m_current);
    if (row != oldRow && m_afterScroll)
        m_afterScroll();
}

} // namespace hvq
