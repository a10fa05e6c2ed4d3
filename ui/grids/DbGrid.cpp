/*
 * Sets up a read-only, row-selecting table view over a DataSetModel and keeps the view's current
 * row and the data set's current row in step both ways. setDataSet replaces the model, connects
 * the reset handlers that save and restore column widths and the scroll position, and links the
 * selection's current row to the set's current row in both directions. m_following stops those two
 * links from echoing each other. Title clicks go through the sort handler, and Space, Delete, F2
 * and Shift-clicks become the grid's own signals.
 */
#include "DbGrid.h"

#include "platform/Error.h"
#include "store/DataSet.h"
#include "ui/grids/DataSetModel.h"
#include "ui/grids/MarkDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace hvq
{

DbGrid::DbGrid(QWidget *parent) : QTableView(parent)
{
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(kFontPixelSize);
    setFont(gridFont);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    // Tab leaves the grid for the next control instead of walking its cells.
    setTabKeyNavigation(false);

    // The selected row stays as visible when the grid loses the focus.
    QPalette p = palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);

    QHeaderView *rows = verticalHeader();
    rows->hide();
    // Lowered to 1 so that a larger minimum cannot hold the rows above kRowHeight.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight);
    // All rows keep the same height; the user cannot drag them.
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView *titles = horizontalHeader();
    // Titles are one row high and wrap within it.
    titles->setFixedHeight(kRowHeight);
    titles->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    // Shown only after a sort is accepted, through showSortMarker.
    titles->setSortIndicatorShown(false);
    connect(titles, &QHeaderView::sectionClicked, this, &DbGrid::titleClicked);

    // m_clickModifiers holds the modifiers only during a mouse release. A Shift-click reports the
    // clicked row; any other click reports the clicked index's column.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_clickModifiers.testFlag(Qt::ShiftModifier))
            Q_EMIT rangeClick(index.row());
        else
            Q_EMIT cellClick(index.column());
    });
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is dropped, so Delete on the numeric keypad counts as a plain Delete.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Space:
        // Space with Ctrl or Alt is not taken here and goes on to the base handler.
        if (plain || mods == Qt::ShiftModifier) {
            Q_EMIT markKey(mods == Qt::ShiftModifier);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (plain) {
            Q_EMIT deleteKey();
            return;
        }
        break;
    case Qt::Key_F2:
        if (plain) {
            Q_EMIT renameKey();
            return;
        }
        break;
    default:
        break;
    }
    // Every other key, and these keys with other modifiers, keeps the table's usual navigation.
    QTableView::keyPressEvent(event);
}

void DbGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // clicked() comes from inside the base handler; it needs the modifiers.
    m_clickModifiers = event->modifiers();
    QTableView::mouseReleaseEvent(event);
    // Cleared afterwards, so a later click cannot pick up old modifiers.
    m_clickModifiers = Qt::NoModifier;
}

DbGrid::~DbGrid() = default;

void DbGrid::setDataSet(DataSet &set, QVector<GridColumn> columns)
{
    if (m_model) {
        // Drops every connection from the old set to this grid, such as followDataSetRow, before
        // its model goes.
        m_model->dataSet().disconnect(this);
        delete m_model;
    }
    // The model takes the columns by move; widths and delegates are read from this copy.
    const QVector<GridColumn> copy = columns;
    m_model = new DataSetModel(set, std::move(columns), this);
    // Connected before setModel, so the widths and scroll are saved before the view handles the
    // reset.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DbGrid::saveViewState);
    setModel(m_model);
    // After setModel, so that the view has taken in the reset before the
    // widths and the position are put back.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::restoreViewState);
    // setModel creates a new selection model, so it is connected only after setModel.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DbGrid::viewRowChanged);
    connect(&set, &DataSet::currentRowChanged, this, &DbGrid::followDataSetRow);

    for (int c = 0; c < copy.size(); ++c) {
        setColumnWidth(c, copy[c].width);
        if (jvdbGrHresultsCheckIfBooleanField(copy[c]))
            setItemDelegateForColumn(c, new MarkDelegate(this));
    }
    // A new data set starts unsorted.
    m_sortedColumn = -1;
    m_sortedAscending = true;
    horizontalHeader()->setSortIndicatorShown(false);
    // Selects the set's current row from the start.
    followDataSetRow(set.currentRow());
}

DataSet *DbGrid::dataSet() const
{
    return m_model ? &m_model->dataSet() : nullptr;
}

int DbGrid::columnCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

QString DbGrid::fieldName(int column) const
{
    // A column out of range, or no model, gives an empty string.
    return m_model && column >= 0 && column < columnCount() ? m_model->column(column).field
                                                            : QString();
}

QString DbGrid::columnTitle(int column) const
{
    return m_model && column >= 0 && column < columnCount() ? m_model->column(column).title
                                                            : QString();
}

void DbGrid::setColumnTitle(int column, const QString &title)
{
    if (m_model)
        m_model->setTitle(column, title);
}

void DbGrid::registerTitles(const TitleRegistrar &add)
{
    for (int c = 0; c < columnCount(); ++c) {
        // Guarded pointer: a setter called after the grid is destroyed does nothing. For a grid
        // named "grid", column 2 has the key "grid.Columns[2].Title".
        QPointer<DbGrid> self(this);
        add(
            QStringLiteral("%1.Columns[%2].Title").arg(objectName()).arg(c),
            [self, c](const QString &text) {
                if (self)
                    self->setColumnTitle(c, text);
            },
            columnTitle(c));
    }
}

void DbGrid::titleClicked(int section)
{
    if (!m_model || section < 0 || section >= columnCount())
        return;
    const QString field = fieldName(section);
    // Column 3 last sorted ascending and clicked again proposes descending; any other column
    // proposes ascending. Only an accepted sort updates the state, so after a refused sort the
    // same direction is proposed again.
    const bool ascending = section == m_sortedColumn ? !m_sortedAscending : true;
    bool sortOk = false;
    // Without a handler sortOk stays false and the state is unchanged.
    if (m_userSort)
        m_userSort({SortField{field, ascending}}, sortOk);
    if (sortOk) {
        m_sortedColumn = section;
        m_sortedAscending = ascending;
    }
    // The header turns its marker by itself on a click; it shows the last
    // accepted sort only.
    showSortMarker();
    // Both signals go out whether or not the sort was accepted.
    Q_EMIT titleBtnClick(section, field);
    Q_EMIT titleClick(section);
}

void DbGrid::showSortMarker()
{
    QHeaderView *titles = horizontalHeader();
    // Blocked so that setting the marker sends no header signals.
    const QSignalBlocker quiet(titles);
    if (m_sortedColumn < 0) {
        titles->setSortIndicatorShown(false);
        titles->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    titles->setSortIndicator(m_sortedColumn,
                             m_sortedAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    titles->setSortIndicatorShown(true);
}

void DbGrid::followDataSetRow(int row)
{
    // Guards against re-entry while this call's own selection change is being handled.
    if (!m_model || m_following)
        return;
    m_following = true;
    if (row < 0) {
        // A row below 0 (no current record) leaves nothing selected.
        selectionModel()->clear();
    } else {
        selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
        // A loop over all rows moves the current row many times: scroll once.
        if (!m_scrollPending) {
            m_scrollPending = true;
            // Runs once control is back in the event loop, scrolling to whatever row is current
            // then, so a run of many moves gives one scroll.
            QTimer::singleShot(0, this, [this] {
                m_scrollPending = false;
                const QModelIndex current = currentIndex();
                if (current.isValid())
                    scrollTo(current);
            });
        }
    }
    m_following = false;
}

void DbGrid::viewRowChanged(const QModelIndex &current)
{
    // Ignores the selection changes made by followDataSetRow itself.
    if (m_following || !m_model || !current.isValid())
        return;
    DataSet &set = m_model->dataSet();
    // Already the set's row: nothing to move.
    if (current.row() == set.currentRow())
        return;
    // Errors from moving the set's row go to the error handler instead of leaving this signal
    // handler.
    try {
        set.setCurrentRow(current.row());
    } catch (const Error &e) {
        reportError(e.text());
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
}

void DbGrid::saveViewState()
{
    m_savedWidths.clear();
    // One width per header section, taken before the reset clears them.
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        m_savedWidths << columnWidth(c);
    m_savedScroll = verticalScrollBar()->value();
}

void DbGrid::restoreViewState()
{
    // Restores only as many columns as both the old and the new layout have; further columns keep
    // their widths.
    for (int c = 0; c < m_savedWidths.size() && c < columnCount(); ++c)
        setColumnWidth(c, m_savedWidths[c]);
    showSortMarker();
    // Lay the rows out now, so that the scroll range is there to restore
    // into; the current row is then scrolled into view if need be.
    executeDelayedItemsLayout();
    // QScrollBar clamps the value, so a saved position beyond a shorter list stops at its end.
    verticalScrollBar()->setValue(m_savedScroll);
}

void DbGrid::reportError(const QString &text) const
{
    if (m_errorHandler)
        m_errorHandler(text);
}

} // namespace hvq
