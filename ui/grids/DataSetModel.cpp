/*
 * Presents a DataSet to Qt views as a flat table. Each grid column names a data set field, and
 * that field is resolved to an index at construction and again after every reset of the set. The
 * set's reset, row-change and row-removal signals are relayed as the model's own notifications, so
 * attached views stay in step with the rows in memory. data gives display text through the
 * column's text function or the raw value, check states for mark columns, and each column's
 * alignment.
 */
#include "DataSetModel.h"

#include "store/DataSet.h"

namespace hvq
{

DataSetModel::DataSetModel(DataSet &set, QVector<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_set(set), m_columns(std::move(columns))
{
    mapFields();
    connect(&m_set, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    // The field indexes are rebuilt before endResetModel, because the reset may change the set's
    // fields and views read again right after it.
    connect(&m_set, &DataSet::resetDone, this, [this] {
        mapFields();
        endResetModel();
    });
    // The whole row is refreshed, from its first to its last column.
    connect(&m_set, &DataSet::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    // This relies on the set sending rowsAboutToBeRemoved before rowsRemoved, so each begin has
    // its end. The invalid parent means top level.
    connect(&m_set, &DataSet::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&m_set, &DataSet::rowsRemoved, this, [this] { endRemoveRows(); });
}

void DataSetModel::mapFields()
{
    // Rebuilt in column order, so m_fieldIndex[i] always belongs to m_columns[i].
    m_fieldIndex.clear();
    for (const GridColumn &c : m_columns)
        m_fieldIndex << m_set.fieldIndex(c.field);
}

void DataSetModel::setTitle(int column, const QString &title)
{
    // An out-of-range column or an unchanged title is ignored and sends no signal.
    if (column < 0 || column >= m_columns.size() || m_columns[column].title == title)
        return;
    m_columns[column].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no item has child rows.
    return parent.isValid() ? 0 : m_set.rowCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // A row beyond the set's current count gives an empty value.
    if (!index.isValid() || index.row() >= m_set.rowCount())
        return {};
    const GridColumn &c = m_columns[index.column()];
    const int field = m_fieldIndex[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        // Mark columns show no text; their value comes only as the check state.
        if (jvdbGrHresultsCheckIfBooleanField(c))
            return {};
        if (c.text)
            return c.text(m_set, index.row(), field);
        return m_set.valueAt(index.row(), field).toString();
    }
    case Qt::CheckStateRole: {
        if (!jvdbGrHresultsCheckIfBooleanField(c))
            return {};
        const QVariant mark = m_set.valueAt(index.row(), field);
        // A null mark gives no check state, so no box is drawn. Any nonzero value, for example 2,
        // counts as checked.
        if (mark.isNull())
            return {};
        return mark.toInt() == 0 ? Qt::Unchecked : Qt::Checked;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    // Never ItemIsEditable: the cells cannot be edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace hvq
