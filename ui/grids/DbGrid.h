#pragma once

#include "ui/grids/GridColumn.h"

#include <QPointer>
#include <QTableView>
#include <QVector>
#include <functional>

namespace hvq
{

class DataSet;
class DataSetModel;

// One field to sort by, as the grid proposes it.
struct SortField {
    QString name;
    bool ascending = true;
};

// Read-only data grid over one data set of the store: one row per record,
// whole-row selection that follows the data set's current row both ways,
// mark fields as check boxes, and title buttons that ask a sort handler to
// sort. A click on a title asks to sort by that column (ascending, or the
// reverse when it is the column sorted last), then reports titleBtnClick
// and titleClick; the title shows the sort direction only once a sort has
// been accepted.
class DbGrid : public QTableView
{
    Q_OBJECT

public:
    // Gets the fields to sort by and sets sortOk when the sort is done.
    using UserSortHandler = std::function<void(const QVector<SortField> &fields, bool &sortOk)>;
    using ErrorHandler = std::function<void(const QString &text)>;
    using TitleSetter = std::function<void(const QString &text)>;
    using TitleRegistrar =
        std::function<void(const QString &key, TitleSetter setter, const QString &designText)>;

    static constexpr int kRowHeight = 23;
    static constexpr int kFontPixelSize = 16;

    explicit DbGrid(QWidget *parent = nullptr);
    ~DbGrid() override;

    void setDataSet(DataSet &set, QVector<GridColumn> columns);
    DataSet *dataSet() const;

    int columnCount() const;
    QString fieldName(int column) const;
    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString &title);
    // Offers every column title to a translator, keyed
    // "<objectName>.Columns[N].Title".
    void registerTitles(const TitleRegistrar &add);

    void setUserSort(UserSortHandler handler) { m_userSort = std::move(handler); }
    // Errors raised while following a selection (e.g. the re-read of a
    // linked list) go here; without a handler they are dropped.
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }

    // Column of the last accepted sort (-1 none) and its direction.
    int sortedColumn() const { return m_sortedColumn; }
    bool sortedAscending() const { return m_sortedAscending; }

Q_SIGNALS:
    // A data cell was clicked; column is the view's current column, which in
    // whole-row selection need not be the clicked one.
    void cellClick(int column);
    void titleBtnClick(int column, const QString &field);
    void titleClick(int column);
    // Space on the current row; withRange when Shift was held.
    void markKey(bool withRange);
    // A data cell clicked with Shift held: marks a range up to `row`.
    void rangeClick(int row);
    // The Delete key and F2 on the grid.
    void deleteKey();
    void renameKey();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void titleClicked(int section);
    void showSortMarker();
    void followDataSetRow(int row);
    void viewRowChanged(const QModelIndex &current);
    void saveViewState();
    void restoreViewState();
    void reportError(const QString &text) const;

    QPointer<DataSetModel> m_model;
    UserSortHandler m_userSort;
    ErrorHandler m_errorHandler;
    int m_sortedColumn = -1;
    bool m_sortedAscending = true;
    bool m_following = false;
    bool m_scrollPending = false;
    Qt::KeyboardModifiers m_clickModifiers;
    QVector<int> m_savedWidths;
    int m_savedScroll = 0;
};

} // namespace hvq
