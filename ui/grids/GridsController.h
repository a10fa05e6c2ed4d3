#pragma once

#include "store/MarkOperations.h"
#include "ui/grids/DbGrid.h"
#include "ui/grids/GridColumns.h"

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QVariant>
#include <functional>
#include <optional>

namespace hvq
{

class DataModule;

// What the grids need from the windows around them.
struct GridsCallbacks {
    // The confirmation window with message 1 or 2; true when answered OK.
    std::function<bool(int message)> confirm;
    // The name entry window at topLeft with the current name; the entered
    // text when answered OK.
    std::function<std::optional<QString>(QPoint topLeft, const QString &current)> askName;
    // The standard error message box.
    std::function<void(const QString &text)> showError;
    // Optional: size of the name entry window, to keep it wholly on screen.
    std::function<QSize()> nameEntrySize;
    // Optional: the mouse pointer in screen coordinates (QCursor::pos()).
    std::function<QPoint()> cursorPos;
};

// Wires the sample grid (jvdbGrHobjects, over FDQObiekty) and the result
// grid (jvdbGrHresults, over FDQWyniki) to the data module: columns,
// sorting by title, marking, naming and deleting. Every handler shows a
// database error through showError and ends there; nothing escapes into
// the event loop.
class GridsController : public QObject
{
    Q_OBJECT

public:
    GridsController(DataModule &data, DbGrid &jvdbGrHobjects, DbGrid &jvdbGrHresults,
                    GridsCallbacks callbacks, QObject *parent = nullptr,
                    const QLocale &locale = QLocale());

    // Sort handlers of the two grids.
    void jvdbGrHobjectsUserSort(const QVector<SortField> &fields, bool &sortOk);
    void jvdbWynikiUserSort(const QVector<SortField> &fields, bool &sortOk);

    // Cell clicks: the clicked column is found from the pointer; only the
    // mark column (0) toggles the current row's mark.
    void jvdbGrHobjectsCellClick();
    void jvdbGrHresultsCellClick();

    // The two reactions to a click on a result grid title; they act for the
    // mark column (0) only.
    void jvdbGrHresultsTitleBtnClick(int column, const QString &field);
    void jvdbGrHresultsTitleClick(int column);

    // The title "√" of the sample grid: all samples marked, or all unmarked.
    void jvdbGrHobjectsTitleClick(int column);

    // Space toggles the current row's mark; Shift+Space and Shift+click give
    // every row from the last toggled one (the anchor) to `row` the anchor's
    // mark. Without an anchor in the list they toggle like Space.
    void markCurrentSample(bool withRange);
    void markCurrentResult(bool withRange);
    void markSamplesUpTo(int row);
    void markResultsUpTo(int row);

    void btnSelectDateClick(QDate from, QDate to);
    void actDelRekordExecute();
    void actDelObjectExecute();
    void actSamplenameExecute();
    // The same from the keyboard: the window opens below the current
    // sample's name cell instead of at the pointer.
    void actSamplenameFromKeyboard();

    bool FlSelect_WH() const { return m_operations.FlSelect_WH(); }

    // Month names and species names of the chosen language; both grids
    // redraw with them.
    void setLanguageTexts(const QLocale &dateNames, SpeciesNamer speciesName);

private:
    void askSampleName(QPoint topLeft);
    int clickedColumn(const DbGrid &grid) const;
    void rememberAnchor(const DataSet &set, QVariant &anchor) const;
    void markRange(DataSet &set, const QVariant &anchor, int row, const char *markField,
                   void (MarkOperations::*markRows)(int, int, int));
    QPoint pointer() const;
    template <typename Action> void guarded(Action &&action) const;

    DataModule &m_data;
    DbGrid &m_objects;
    DbGrid &m_results;
    GridsCallbacks m_callbacks;
    MarkOperations m_operations;
    std::shared_ptr<GridTexts> m_texts;
    // Keys of the rows last toggled, which begin a range.
    QVariant m_sampleAnchor;
    QVariant m_resultAnchor;
};

} // namespace hvq
