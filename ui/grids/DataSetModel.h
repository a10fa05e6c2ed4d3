#pragma once

#include "ui/grids/GridColumn.h"

#include <QAbstractTableModel>
#include <QVector>

namespace hvq
{

class DataSet;

// Read-only table model over the rows a data set holds in memory. Texts are
// made when a cell is drawn; nothing here touches the database.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    DataSetModel(DataSet &set, QVector<GridColumn> columns, QObject *parent = nullptr);

    DataSet &dataSet() const { return m_set; }
    const GridColumn &column(int column) const { return m_columns.at(column); }
    void setTitle(int column, const QString &title);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void mapFields();

    DataSet &m_set;
    QVector<GridColumn> m_columns;
    QVector<int> m_fieldIndex; // data set column of each grid column, -1 absent
};

} // namespace hvq
