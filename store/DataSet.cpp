#include "DataSet.h"

#include "platform/Error.h"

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

void DataSet::setSql(const QString &text)
{
    m_statement = NamedStatement(text);
    QHash<QString, QVariant> kept;
    for (const QString &p : m_statement.parameterNames())
        kept.insert(p, m_params.value(p));
    m_params = kept;
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    if (!m_params.contains(key))
        throw Error(QStringLiteral("%1: parameter '%2' not found").arg(objectName(), name));
    m_params[key] = value;
}

QVariant DataSet::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

void DataSet::open()
{
    if (m_open)
        close();
    Q_EMIT aboutToReset();
    try {
        load();
        checkColumns();
    } catch (...) {
        m_rows.clear();
        m_fieldNames.clear();
        m_fieldTypes.clear();
        m_current = -1;
        m_eof = true;
        Q_EMIT resetDone();
        throw;
    }
    m_open = true;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    Q_EMIT resetDone();
    if (m_current >= 0) {
        Q_EMIT currentRowChanged(m_current);
        if (m_afterScroll)
            m_afterScroll();
    }
}

void DataSet::load()
{
    QVector<QVariant> values;
    for (const QString &name : m_statement.placeholderNames())
        values << m_params.value(name);
    ResultSet result = m_database.run(m_statement.positionalText(), values);
    m_fieldNames = std::move(result.fieldNames);
    m_fieldTypes = std::move(result.fieldTypes);
    m_rows = std::move(result.rows);
}

void DataSet::checkColumns() const
{
    for (const ColumnRule &rule : m_required) {
        const int index = static_cast<int>(m_fieldNames.indexOf(rule.name));
        if (index < 0)
            throw Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), rule.name));
        if (!typeMatches(rule.type, m_fieldTypes[index]))
            throw Error(QStringLiteral("%1: Type mismatch for field '%2', expecting: %3 actual: %4")
                            .arg(objectName(), rule.name,
                                 QString::fromLatin1(QMetaType(rule.type).name()),
                                 QString::fromLatin1(m_fieldTypes[index].name())));
    }
}

void DataSet::close()
{
    if (!m_open && m_rows.isEmpty())
        return;
    Q_EMIT aboutToReset();
    m_open = false;
    m_rows.clear();
    m_current = -1;
    m_eof = true;
    Q_EMIT resetDone();
}

void DataSet::moveTo(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
    if (m_afterScroll)
        m_afterScroll();
}

void DataSet::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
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

void DataSet::next()
{
    if (m_current + 1 < rowCount())
        moveTo(m_current + 1);
    else
        m_eof = true;
}

bool DataSet::locate(const QString &field, const QVariant &value)
{
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    for (int row = 0; row < rowCount(); ++row) {
        if (m_rows[row][column] == value) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

int DataSet::fieldIndex(const QString &field) const
{
    return static_cast<int>(m_fieldNames.indexOf(field.toUpper()));
}

QVariant DataSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_fieldNames.size())
        return {};
    return m_rows[row][column];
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
        throw Error(QStringLiteral("%1: Cannot %2 on an empty data set")
                        .arg(objectName(), QString::fromLatin1(operation)));
}

void DataSet::post(const QHash<QString, QVariant> &changes)
{
    requireCurrent("post");
    if (changes.isEmpty())
        return;
    QStringList assignments;
    QVector<QVariant> values;
    QVector<int> columns;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const int column = fieldIndex(it.key());
        if (column < 0)
            throw Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), it.key()));
        assignments << it.key().toUpper() + QStringLiteral(" = ?");
        values << it.value();
        columns << column;
    }
    values << value(m_keyField);
    m_database.run(QStringLiteral("update %1 set %2 where %3 = ?")
                       .arg(m_table, assignments.join(QStringLiteral(", ")), m_keyField),
                   values);
    // The engine may store a value differently from what was given (text
    // longer than the column fails above); keep the cache as the row now is.
    int i = 0;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it, ++i)
        m_rows[m_current][columns[i]] = it.value();
    Q_EMIT rowChanged(m_current);
}

void DataSet::deleteCurrent()
{
    requireCurrent("delete");
    m_database.run(QStringLiteral("delete from %1 where %2 = ?").arg(m_table, m_keyField),
                   {value(m_keyField)});
    removeCachedRow(m_current);
}

void DataSet::forgetCurrent()
{
    requireCurrent("delete");
    removeCachedRow(m_current);
}

int DataSet::forgetRows(const std::function<bool(int row)> &gone)
{
    QVector<QVector<QVariant>> kept;
    kept.reserve(m_rows.size());
    int newCurrent = -1;
    for (int r = 0; r < rowCount(); ++r) {
        if (gone(r))
            continue;
        if (r <= m_current)
            newCurrent = static_cast<int>(kept.size()); // the current row or the last before it
        kept.push_back(std::move(m_rows[r]));
    }
    const int removed = rowCount() - static_cast<int>(kept.size());
    if (removed == 0)
        return 0;
    Q_EMIT aboutToReset();
    m_rows = std::move(kept);
    if (newCurrent < 0 && !m_rows.isEmpty())
        newCurrent = 0;
    m_current = newCurrent;
    m_eof = m_rows.isEmpty();
    Q_EMIT resetDone();
    Q_EMIT currentRowChanged(m_current);
    if (m_afterScroll)
        m_afterScroll();
    return removed;
}

void DataSet::removeCachedRow(int removed)
{
    Q_EMIT rowAboutToBeRemoved(removed);
    m_rows.removeAt(removed);
    Q_EMIT rowRemoved(removed);
    if (m_rows.isEmpty()) {
        m_current = -1;
        m_eof = true;
        Q_EMIT currentRowChanged(-1);
        if (m_afterScroll)
            m_afterScroll();
        return;
    }
    m_current = std::min(removed, rowCount() - 1);
    Q_EMIT currentRowChanged(m_current);
    if (m_afterScroll)
        m_afterScroll();
}

void DataSet::refreshInPlace()
{
    const QVariant key = value(m_keyField);
    const int oldRow = m_current;
    Q_EMIT aboutToReset();
    try {
        load();
    } catch (...) {
        m_open = false;
        m_rows.clear();
        m_current = -1;
        m_eof = true;
        Q_EMIT resetDone();
        throw;
    }
    m_open = true;
    int row = -1;
    const int keyColumn = fieldIndex(m_keyField);
    for (int r = 0; r < rowCount() && !key.isNull(); ++r)
        if (m_rows[r][keyColumn] == key) {
            row = r;
            break;
        }
    if (row < 0 && !m_rows.isEmpty())
        row = std::min(std::max(oldRow, 0), rowCount() - 1);
    m_current = row;
    m_eof = m_rows.isEmpty();
    Q_EMIT resetDone();
    Q_EMIT currentRowChanged(m_current);
    if (row != oldRow && m_afterScroll)
        m_afterScroll();
}

} // namespace hvq
