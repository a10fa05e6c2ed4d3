#pragma once

#include <QTableView>

namespace hvq {

// Read-only data grid over one data set of the store.
class DbGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DbGrid(QWidget *parent = nullptr) : QTableView(parent) {}
};

} // namespace hvq
