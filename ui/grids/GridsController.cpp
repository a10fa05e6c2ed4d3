/*
 * Connects the sample grid and the result grid to the data module: it installs their columns,
 * error handlers and sort handlers, and routes clicks, mark keys, range clicks and menu actions to
 * MarkOperations or DataModule calls. Every database call goes through guarded, which turns Error
 * and std::exception into a showError message. Range marking relies on anchors: each successful
 * single toggle records the row's key, and a later range call finds that key again by searching
 * the set. The GridTexts object is shared with the column text functions, so setLanguageTexts only
 * has to change it and redraw.
 */
#include "GridsController.h"

#include "platform/Error.h"
#include "store/DataModule.h"
#include "store/SortClause.h"
#include "ui/grids/GridColumns.h"
#include "ui/grids/ScreenPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace hvq
{

namespace
{
// Index of the mark column in both column lists built by GridColumns.
constexpr int kMarkColumn = 0;
// Message numbers passed to the confirm callback.
constexpr int kDeleteRecordsMessage = 1;
constexpr int kDeleteObjectMessage = 2;
} // namespace

GridsController::GridsController(DataModule &data, DbGrid &jvdbGrHobjects, DbGrid &jvdbGrHresults,
                                 GridsCallbacks callbacks, QObject *parent, const QLocale &locale)
    : QObject(parent), m_data(data), m_objects(jvdbGrHobjects), m_results(jvdbGrHresults),
      m_callbacks(std::move(callbacks)), m_operations(data),
      m_texts(std::make_shared<GridTexts>(GridTexts{locale, DateTexts(locale, locale), {}}))
{
    m_objects.setDataSet(m_data.FDQObiekty, sampleGridColumns(m_texts));
    m_results.setDataSet(m_data.FDQWyniki, resultGridColumns(m_texts));

    // A missing showError callback makes grid errors silent instead of calling an empty
    // std::function, which would throw.
    const auto showError = [this](const QString &text) {
        if (m_callbacks.showError)
            m_callbacks.showError(text);
    };
    m_objects.setErrorHandler(showError);
    m_results.setErrorHandler(showError);
    // The sort lambdas capture this, so the controller must exist for as long as the grids can
    // call them.
    m_objects.setUserSort(
        [this](const QVector<SortField> &fields, bool &ok) { jvdbGrHobjectsUserSort(fields, ok); });
    m_results.setUserSort(
        [this](const QVector<SortField> &fields, bool &ok) { jvdbWynikiUserSort(fields, ok); });

    // Connections made with this as their context are dropped by Qt when the controller is
    // destroyed.
    connect(&m_objects, &DbGrid::cellClick, this, [this] { jvdbGrHobjectsCellClick(); });
    connect(&m_results, &DbGrid::cellClick, this, [this] { jvdbGrHresultsCellClick(); });
    connect(&m_results, &DbGrid::titleBtnClick, this,
            &GridsController::jvdbGrHresultsTitleBtnClick);
    connect(&m_results, &DbGrid::titleClick, this, &GridsController::jvdbGrHresultsTitleClick);
    connect(&m_objects, &DbGrid::titleClick, this, &GridsController::jvdbGrHobjectsTitleClick);
    connect(&m_objects, &DbGrid::markKey, this, &GridsController::markCurrentSample);
    connect(&m_results, &DbGrid::markKey, this, &GridsController::markCurrentResult);
    connect(&m_objects, &DbGrid::rangeClick, this, &GridsController::markSamplesUpTo);
    connect(&m_results, &DbGrid::rangeClick, this, &GridsController::markResultsUpTo);
}

// Runs action and shows Error or std::exception text through showError; a failed action leaves any
// flag it would have set after the throwing call unchanged.
template <typename Action> void GridsController::guarded(Action &&action) const
{
    try {
        action();
    } catch (const Error &e) {
        if (m_callbacks.showError)
            m_callbacks.showError(e.text());
    } catch (const std::exception &e) {
        if (m_callbacks.showError)
            m_callbacks.showError(QString::fromLocal8Bit(e.what()));
    }
}

void GridsController::jvdbGrHobjectsUserSort(const QVector<SortField> &fields, bool &sortOk)
{
    // Reset first, so an empty field list, an unsortable field or a throwing refresh all report to
    // the grid that no sort took place.
    sortOk = false;
    if (fields.isEmpty())
        return;
    // Only the first sort field is used; any further fields are ignored.
    const auto clause = sortClause(fields.front().name, fields.front().ascending, kSampleMarkField);
    if (!clause)
        return;
    // sortOk becomes true only when RefreshObiekty returns without throwing.
    guarded([&] {
        m_data.RefreshObiekty(*clause);
        sortOk = true;
    });
}

void GridsController::jvdbWynikiUserSort(const QVector<SortField> &fields, bool &sortOk)
{
    sortOk = false;
    if (fields.isEmpty())
        return;
    const auto clause = sortClause(fields.front().name, fields.front().ascending, kResultMarkField);
    if (!clause)
        return;
    guarded([&] {
        m_data.RefreshWyniki(*clause);
        sortOk = true;
    });
}

QPoint GridsController::pointer() const
{
    // Uses the cursorPos callback when one is set, otherwise the real pointer position.
    return m_callbacks.cursorPos ? m_callbacks.cursorPos() : QCursor::pos();
}

int GridsController::clickedColumn(const DbGrid &grid) const
{
    // Cell clicks carry no column, so it is worked out from where the pointer is now, mapped into
    // the viewport.
    const QPoint inViewport = grid.viewport()->mapFromGlobal(pointer());
    // A pointer outside the viewport gives -1, which never equals kMarkColumn, so no mark is
    // toggled.
    if (!grid.viewport()->rect().contains(inViewport))
        return -1;
    return grid.columnAt(inViewport.x());
}

void GridsController::jvdbGrHobjectsCellClick()
{
    if (clickedColumn(m_objects) != kMarkColumn)
        return;
    markCurrentSample(false);
}

void GridsController::jvdbGrHresultsCellClick()
{
    if (clickedColumn(m_results) != kMarkColumn)
        return;
    markCurrentResult(false);
}

void GridsController::rememberAnchor(const DataSet &set, QVariant &anchor) const
{
    // The key value is stored instead of the row number, and markRange searches for it, so the
    // anchor still points to the same record after rows move. An empty set stores an invalid
    // QVariant, which means there is no anchor.
    anchor = set.isEmpty() ? QVariant() : set.value(set.keyField());
}

void GridsController::markCurrentSample(bool withRange)
{
    DataSet &samples = m_data.FDQObiekty;
    // A range on an empty set falls through to a plain toggle.
    if (withRange && !samples.isEmpty()) {
        markSamplesUpTo(samples.currentRow());
        return;
    }
    guarded([&] {
        // The anchor moves only when toggleSampleMark reports success.
        if (m_operations.toggleSampleMark())
            rememberAnchor(samples, m_sampleAnchor);
    });
}

void GridsController::markCurrentResult(bool withRange)
{
    DataSet &results = m_data.FDQWyniki;
    if (withRange && !results.isEmpty()) {
        markResultsUpTo(results.currentRow());
        return;
    }
    guarded([&] {
        if (m_operations.toggleResultMark())
            rememberAnchor(results, m_resultAnchor);
    });
}

void GridsController::markSamplesUpTo(int row)
{
    markRange(m_data.FDQObiekty, m_sampleAnchor, row, "REZI2", &MarkOperations::markSampleRows);
}

void GridsController::markResultsUpTo(int row)
{
    markRange(m_data.FDQWyniki, m_resultAnchor, row, "REZI1", &MarkOperations::markResultRows);
}

void GridsController::markRange(DataSet &set, const QVariant &anchor, int row,
                                const char *markField,
                                void (MarkOperations::*markRows)(int, int, int))
{
    // Rejects rows outside 0..rowCount-1. For example, with 5 rows, a row of 5 or -1 does nothing.
    if (set.isEmpty() || row < 0 || row >= set.rowCount())
        return;
    const int keyColumn = set.fieldIndex(set.keyField());
    // A linear search for the row whose key equals the anchor, stopping at the first match; -1
    // remains when the anchored record is no longer in the set.
    int anchorRow = -1;
    if (anchor.isValid()) {
        for (int r = 0; r < set.rowCount() && anchorRow < 0; ++r)
            if (set.valueAt(r, keyColumn) == anchor)
                anchorRow = r;
    }
    if (anchorRow < 0) {
        // No range begun in this list: the row alone, which then begins one.
        if (&set == &m_data.FDQObiekty)
            markCurrentSample(false);
        else
            markCurrentResult(false);
        return;
    }
    // The anchor row's mark becomes the value for the whole range. For example, if the anchor is
    // row 3 with a mark of 1 and the click is on row 7, markRows(3, 7, 1) is called; a mark of 0
    // or a null mark gives markRows(3, 7, 0).
    const int mark =
        set.valueAt(anchorRow, set.fieldIndex(QLatin1String(markField))).toInt() != 0 ? 1 : 0;
    guarded([&] { (m_operations.*markRows)(anchorRow, row, mark); });
}

void GridsController::jvdbGrHobjectsTitleClick(int column)
{
    if (column != kMarkColumn)
        return;
    // Only a click on the title of the mark column acts.
    guarded([this] { m_operations.setAllSamplesOppositeOfFirst(); });
}

void GridsController::jvdbGrHresultsTitleBtnClick(int column, const QString &)
{
    if (column != kMarkColumn)
        return;
    // The title button and the title click of the result grid start different operations on the
    // same column.
    guarded([this] { m_operations.selectAllResults(); });
}

void GridsController::jvdbGrHresultsTitleClick(int column)
{
    if (column != kMarkColumn)
        return;
    guarded([this] { m_operations.setAllResultsOppositeOfFirst(); });
}

void GridsController::setLanguageTexts(const QLocale &dateNames, SpeciesNamer speciesName)
{
    // Only the month names follow the new language. The number formats stay on regional, and
    // because the columns share m_texts, they see the new values at once.
    m_texts->dates = DateTexts(dateNames, m_texts->regional);
    m_texts->speciesName = std::move(speciesName);
    // update only schedules a repaint of each viewport. The cells are redrawn through the column
    // text functions with the new texts.
    m_objects.viewport()->update();
    m_results.viewport()->update();
}

void GridsController::btnSelectDateClick(QDate from, QDate to)
{
    guarded([&] { m_operations.markByDate(from, to); });
}

void GridsController::actDelRekordExecute()
{
    if (m_data.FDQWyniki.isEmpty())
        return;
    // With no confirm callback, nothing is deleted.
    if (!m_callbacks.confirm || !m_callbacks.confirm(kDeleteRecordsMessage))
        return;
    guarded([this] {
        // The sample's statistics (count, last, mean...) change with its results.
        if (m_operations.deleteMarkedResults() > 0)
            m_data.FDQObiekty.refreshInPlace();
    });
}

void GridsController::actDelObjectExecute()
{
    if (m_data.FDQObiekty.isEmpty())
        return;
    if (!m_callbacks.confirm || !m_callbacks.confirm(kDeleteObjectMessage))
        return;
    // The sample grid is not refreshed here; whatever deleteObject does to the data sets is left
    // to it.
    guarded([this] { m_operations.deleteObject(); });
}

void GridsController::actSamplenameExecute()
{
    // Without askName there is no way to enter a name, so the action does nothing.
    if (m_data.FDQObiekty.isEmpty() || !m_callbacks.askName)
        return;
    askSampleName(pointer());
}

void GridsController::actSamplenameFromKeyboard()
{
    if (m_data.FDQObiekty.isEmpty() || !m_callbacks.askName)
        return;
    // Index of the sample name column (OPIS) in sampleGridColumns.
    constexpr int kNameColumn = 2;
    const QModelIndex cell = m_objects.model()->index(m_data.FDQObiekty.currentRow(), kNameColumn);
    // The cell is scrolled into view first so that visualRect returns its place on screen. If the
    // rect is still invalid, the window opens at the viewport's top-left corner instead.
    m_objects.scrollTo(cell);
    const QRect rect = m_objects.visualRect(cell);
    askSampleName(
        m_objects.viewport()->mapToGlobal(rect.isValid() ? rect.bottomLeft() : QPoint(0, 0)));
}

void GridsController::askSampleName(QPoint topLeft)
{
    // The window is kept on screen only when its size is known. screenAt returns null for a point
    // outside every screen, so the primary screen is used as a fallback, and without any screen
    // the point is left as it is.
    if (m_callbacks.nameEntrySize) {
        const QScreen *screen = QGuiApplication::screenAt(topLeft);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            topLeft =
                keepOnScreen(topLeft, m_callbacks.nameEntrySize(), screen->availableGeometry());
    }
    // The current name is read from the current row of FDQObiekty, the same row that setSampleName
    // changes.
    const QString current = m_data.FDQObiekty.value(QStringLiteral("OPIS")).toString();
    const std::optional<QString> entered = m_callbacks.askName(topLeft, current);
    // A cancelled entry (nullopt) changes nothing, whereas an entered empty string is still saved.
    if (!entered)
        return;
    guarded([&] { m_operations.setSampleName(*entered); });
}

} // namespace hvq
