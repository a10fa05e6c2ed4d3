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
constexpr int kMarkColumn = 0;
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

    const auto showError = [this](const QString &text) {
        if (m_callbacks.showError)
            m_callbacks.showError(text);
    };
    m_objects.setErrorHandler(showError);
    m_results.setErrorHandler(showError);
    m_objects.setUserSort(
        [this](const QVector<SortField> &fields, bool &ok) { jvdbGrHobjectsUserSort(fields, ok); });
    m_results.setUserSort(
        [this](const QVector<SortField> &fields, bool &ok) { jvdbWynikiUserSort(fields, ok); });

    connect(&m_objects, &DbGrid::cellClick, this, [this] { jvdbGrHobjectsCellClick(); });
    connect(&m_results, &DbGrid::cellClick, this, [this] { jvdbGrHresultsCellClick(); });
    connect(&m_results, &DbGrid::titleBtnClick, this,
            &GridsController::jvdbGrHresultsTitleBtnClick);
    connect(&m_results, &DbGrid::titleClick, this, &GridsController::jvdbGrHresultsTitleClick);
}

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
    sortOk = false;
    if (fields.isEmpty())
        return;
    const auto clause = sortClause(fields.front().name, fields.front().ascending, kSampleMarkField);
    if (!clause)
        return;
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
    return m_callbacks.cursorPos ? m_callbacks.cursorPos() : QCursor::pos();
}

int GridsController::clickedColumn(const DbGrid &grid) const
{
    const QPoint inViewport = grid.viewport()->mapFromGlobal(pointer());
    if (!grid.viewport()->rect().contains(inViewport))
        return -1;
    return grid.columnAt(inViewport.x());
}

void GridsController::jvdbGrHobjectsCellClick()
{
    if (clickedColumn(m_objects) != kMarkColumn)
        return;
    guarded([this] { m_operations.toggleSampleMark(); });
}

void GridsController::jvdbGrHresultsCellClick()
{
    if (clickedColumn(m_results) != kMarkColumn)
        return;
    guarded([this] { m_operations.toggleResultMark(); });
}

void GridsController::jvdbGrHresultsTitleBtnClick(int column, const QString &)
{
    if (column != kMarkColumn)
        return;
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
    m_texts->dates = DateTexts(dateNames, m_texts->regional);
    m_texts->speciesName = std::move(speciesName);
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
    guarded([this] { m_operations.deleteObject(); });
}

void GridsController::actSamplenameExecute()
{
    if (m_data.FDQObiekty.isEmpty() || !m_callbacks.askName)
        return;
    QPoint topLeft = pointer();
    if (m_callbacks.nameEntrySize) {
        const QScreen *screen = QGuiApplication::screenAt(topLeft);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            topLeft =
                keepOnScreen(topLeft, m_callbacks.nameEntrySize(), screen->availableGeometry());
    }
    const QString current = m_data.FDQObiekty.value(QStringLiteral("OPIS")).toString();
    const std::optional<QString> entered = m_callbacks.askName(topLeft, current);
    if (!entered)
        return;
    guarded([&] { m_operations.setSampleName(*entered); });
}

} // namespace hvq
