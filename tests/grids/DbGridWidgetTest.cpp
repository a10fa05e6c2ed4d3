/*
 * Drives the sample and result grids with real mouse clicks in a shown window, with
 * GridsController reading and writing a test database. The checks cover shown texts, marks and
 * sizes, and how clicks on cells and titles select samples, toggle marks, sort and mark all. The
 * Window fixture builds the two grids side by side and fills three samples and five results. It
 * makes the controller use a Polish locale, collects reported errors, and refreshes both lists in
 * key order before each test. Each assertion then reads state back through the grids' models, the
 * controller's data sets or SQL on the database.
 */
#include "GridsFixture.h"
#include "ui/grids/GridsController.h"

#include <QCursor>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;
using hvq::test::at;

namespace
{

// The two grids side by side in a window, driven by real mouse clicks on
// the offscreen platform; the pointer is moved first, as a user's is.
struct Window : ::testing::Test {
    // The fixture's database, whose data sets (FDQObiekty, FDQWyniki) the controller shows in the
    // two grids.
    test::GridsDatabase db;
    QWidget window;
    // The grids are children of window, which deletes them.
    DbGrid *objects = new DbGrid(&window);
    DbGrid *results = new DbGrid(&window);
    QStringList errors;
    std::unique_ptr<GridsController> controller;
    int samples[3] = {};

    void SetUp() override
    {
        // The object names are also the prefixes of the title keys, as in
        // "jvdbGrHobjects.Columns[0].Title".
        objects->setObjectName(QStringLiteral("jvdbGrHobjects"));
        results->setObjectName(QStringLiteral("jvdbGrHresults"));
        auto *layout = new QHBoxLayout(&window);
        // The stretch factors split the 1411-pixel width between the two grids in the ratio 617 to
        // 640.
        layout->addWidget(objects, 617);
        layout->addWidget(results, 640);
        window.resize(1411, 360);

        samples[0] = db.addSample(7, QStringLiteral("Pszenica"), 3);
        samples[1] = db.addSample(2, QStringLiteral("Żyto"), 5);
        samples[2] = db.addSample(12, QStringLiteral("Jęczmień"), 4);
        // A null mark shows no check box, unlike 0, which shows an empty one.
        db.exec(QStringLiteral("update OBIEKTY set REZI2 = null where IDOB = %1").arg(samples[2]));
        const double moisture[] = {14.27, 16.04, 12.5, 18.91};
        const double temperature[] = {21.46, 0.4, -0.4, -3.0};
        // Each flags value gives one decoration of the moisture text: 0 none, 2 "avg", 8 "<", 65
        // "--- .". The marks i % 2 leave rows 1 and 3 marked.
        const QVariant flags[] = {0, 2, 8, 65};
        for (int i = 0; i < 4; ++i) {
            db.data.FDSP_AddWynik.execute({samples[0],
                                           at(2025, 3, 3 + i, 9, 15, 2 * i),
                                           moisture[i],
                                           temperature[i],
                                           0,
                                           0.0,
                                           i % 2,
                                           QString(),
                                           flags[i],
                                           {}});
        }
        // Sample 1 gets a single result, so selecting it shows one row. The database then holds 5
        // results.
        db.addResult(samples[1], at(2025, 4, 1));

        GridsCallbacks callbacks;
        // Every confirmation is answered yes, and every name request is cancelled.
        callbacks.confirm = [](int) { return true; };
        callbacks.askName = [](QPoint, const QString &) { return std::nullopt; };
        callbacks.showError = [this](const QString &text) { errors << text; };
        controller =
            std::make_unique<GridsController>(db.data, *objects, *results, callbacks, nullptr,
                                              QLocale(QLocale::Polish, QLocale::Poland));
        // Lists in a defined order: by key, as they were added.
        db.data.RefreshWyniki(QStringLiteral("DATACZAS asc "));
        db.data.RefreshObiekty(QStringLiteral("IDOB asc "));
        window.show();
        // The grids must be exposed before visualRect gives usable cell positions.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Gives the centre of a cell in its grid's viewport coordinates, where mouse events are sent.
    static QPoint cellCentre(DbGrid &grid, int row, int column)
    {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }
    static void clickCell(DbGrid &grid, int row, int column)
    {
        const QPoint at = cellCentre(grid, row, column);
        QCursor::setPos(grid.viewport()->mapToGlobal(at));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    }
    static void clickTitle(DbGrid &grid, int column)
    {
        QHeaderView *titles = grid.horizontalHeader();
        // Gives the middle of a title section in header viewport coordinates. It accounts for
        // horizontal scrolling through sectionViewportPosition.
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->height() / 2);
        QCursor::setPos(titles->viewport()->mapToGlobal(at));
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }
    QString text(DbGrid &grid, int row, int column, int role = Qt::DisplayRole)
    {
        return grid.model()->index(row, column).data(role).toString();
    }
};

} // namespace

TEST_F(Window, ShowsColumnsTextsAndMarks)
{
    ASSERT_EQ(objects->model()->rowCount(), 3);
    EXPECT_EQ(objects->columnTitle(0), QStringLiteral("\u221A"));
    EXPECT_EQ(objects->columnTitle(1), QStringLiteral("Sample number"));
    EXPECT_EQ(results->columnTitle(1), QStringLiteral("Measurement date"));
    // These are the expected pixel sizes of the layout with a 16-pixel font and 23-pixel rows and
    // titles.
    EXPECT_EQ(objects->columnWidth(1), 184);
    EXPECT_EQ(results->columnWidth(3), 207);
    EXPECT_EQ(objects->rowHeight(0), 23);
    EXPECT_EQ(objects->horizontalHeader()->height(), 23);
    EXPECT_EQ(objects->font().pixelSize(), 16);
    EXPECT_FALSE(objects->verticalHeader()->isVisible());
    EXPECT_EQ(objects->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Marks: 0 an empty box, null no box; the number shows as text.
    const QAbstractItemModel &o = *objects->model();
    EXPECT_EQ(o.index(0, 0).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_FALSE(o.index(2, 0).data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(text(*objects, 0, 1), QStringLiteral("7"));
    EXPECT_EQ(text(*objects, 1, 3), QStringLiteral("Żyto"));

    ASSERT_EQ(results->model()->rowCount(), 4);
    EXPECT_EQ(text(*results, 0, 1), QStringLiteral("3.03.2025 09:15:00"));
    // The Polish locale gives a decimal comma: 14.27 rounds to "14,3%".
    EXPECT_EQ(text(*results, 0, 2), QStringLiteral("14,3%"));
    EXPECT_EQ(text(*results, 1, 2), QStringLiteral("16,0% avg"));
    EXPECT_EQ(text(*results, 2, 2), QStringLiteral("<12,5%"));
    EXPECT_EQ(text(*results, 3, 2), QStringLiteral("--- ."));
    // Temperatures between -1 and 1 lose their leading zero: 0.4 gives ",4°C".
    EXPECT_EQ(text(*results, 1, 3), QStringLiteral(",4°C"));
    EXPECT_EQ(text(*results, 2, 3), QStringLiteral("-,4°C"));
    EXPECT_EQ(results->model()->index(1, 0).data(Qt::CheckStateRole), QVariant(Qt::Checked));

    // Titles can be given other texts later.
    QStringList keys;
    // The callback receives each title's key and a setter. Here only column 1 of the sample grid
    // gets a new text.
    objects->registerTitles([&](const QString &key, DbGrid::TitleSetter set, const QString &) {
        keys << key;
        if (key.endsWith(QStringLiteral("[1].Title")))
            set(QStringLiteral("Numer próbki"));
    });
    EXPECT_EQ(keys.front(), QStringLiteral("jvdbGrHobjects.Columns[0].Title"));
    EXPECT_EQ(keys.size(), 10); // four sample columns, six of statistics
    EXPECT_EQ(objects->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Numer próbki"));
}

TEST_F(Window, ClicksSelectSamplesAndToggleMarksInColumnZeroOnly)
{
    // The first click selects sample 1. Its results replace the four of sample 0, and its mark
    // stays 0.
    clickCell(*objects, 1, 2); // name column: selects only
    EXPECT_EQ(db.data.FDQObiekty.intValue("IDOB"), samples[1]);
    EXPECT_EQ(results->model()->rowCount(), 1);
    EXPECT_EQ(db.data.FDQObiekty.intValue("REZI2"), 0);

    // This sample's mark was null. Clicking the mark column stores 1, and the box appears checked.
    clickCell(*objects, 2, 0); // mark column of another row: selects and ticks it
    EXPECT_EQ(db.data.FDQObiekty.intValue("IDOB"), samples[2]);
    EXPECT_EQ(
        db.scalar(QStringLiteral("select REZI2 from OBIEKTY where IDOB = %1").arg(samples[2])), 1);
    EXPECT_EQ(objects->model()->index(2, 0).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(objects->currentIndex().row(), 2);
    EXPECT_TRUE(objects->selectionModel()->isRowSelected(2, {}));

    // Back on sample 0, which has four results marked 0, 1, 0, 1. Clicking column 0 of row 2
    // toggles that mark to 1. Clicking column 3 of row 3 only moves the current row there.
    clickCell(*objects, 0, 0);
    ASSERT_EQ(results->model()->rowCount(), 4);
    clickCell(*results, 2, 0);
    clickCell(*results, 3, 3);
    EXPECT_EQ(db.resultMarks(samples[0]), (QStringList{"0", "1", "1", "1"}));
    EXPECT_EQ(db.data.FDQWyniki.currentRow(), 3);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Window, TitleClicksSortAndShowTheMarkerOnlyWhenAccepted)
{
    QHeaderView *titles = objects->horizontalHeader();
    // The title of the mark column is refused as a sort key, so the list keeps the fixture's order
    // by IDOB.
    clickTitle(*objects, 0); // the mark column is no sort key
    EXPECT_FALSE(titles->isSortIndicatorShown());
    EXPECT_EQ(db.data.LastSortString().samples, QStringLiteral("IDOB asc "));

    clickTitle(*objects, 3);
    EXPECT_EQ(db.data.LastSortString().samples, QStringLiteral("NAZWA_LONG asc "));
    // In ascending name order "Jęczmień" comes first, and descending puts "Żyto" first.
    EXPECT_EQ(text(*objects, 0, 3), QStringLiteral("Jęczmień"));
    EXPECT_TRUE(titles->isSortIndicatorShown());
    EXPECT_EQ(titles->sortIndicatorSection(), 3);
    const Qt::SortOrder ascending = titles->sortIndicatorOrder();

    clickTitle(*objects, 3);
    EXPECT_EQ(db.data.LastSortString().samples, QStringLiteral("NAZWA_LONG desc "));
    EXPECT_EQ(text(*objects, 0, 3), QStringLiteral("Żyto"));
    EXPECT_NE(titles->sortIndicatorOrder(), ascending);

    // A refused title leaves both the indicator and the remembered column unchanged, so the next
    // click on column 3 reverses the last order again.
    clickTitle(*objects, 0); // refused: the marker stays where it was
    EXPECT_EQ(titles->sortIndicatorSection(), 3);
    EXPECT_NE(titles->sortIndicatorOrder(), ascending);
    clickTitle(*objects, 3); // still the column sorted last: reverses again
    EXPECT_EQ(db.data.LastSortString().samples, QStringLiteral("NAZWA_LONG asc "));

    clickTitle(*objects, 1); // another column starts ascending
    EXPECT_EQ(db.data.LastSortString().samples, QStringLiteral("REZI1 asc "));
    EXPECT_EQ(text(*objects, 0, 1), QStringLiteral("2"));
    // The column width read here must survive the list's re-read after sorting.
    EXPECT_EQ(objects->columnWidth(3), 289); // widths survive the re-read
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Window, ResultMarkTitleMarksAllThenUnmarksAll)
{
    // The fixture's refresh leaves sample 0, which has four results, as the current sample.
    ASSERT_EQ(db.data.FDQObiekty.intValue("IDOB"), samples[0]);
    // The first click on the mark title marks every result of the sample and sets FlSelect_WH. The
    // second click clears them all and resets it.
    clickTitle(*results, 0);
    EXPECT_EQ(db.resultMarks(samples[0]), (QStringList{"1", "1", "1", "1"}));
    EXPECT_TRUE(controller->FlSelect_WH());
    EXPECT_FALSE(results->horizontalHeader()->isSortIndicatorShown());
    clickTitle(*results, 0);
    EXPECT_EQ(db.resultMarks(samples[0]), (QStringList{"0", "0", "0", "0"}));
    EXPECT_FALSE(controller->FlSelect_WH());
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(results->model()->index(row, 0).data(Qt::CheckStateRole),
                  QVariant(Qt::Unchecked));
    // Another title only sorts.
    clickTitle(*results, 2);
    EXPECT_EQ(db.data.LastSortString().results, QStringLiteral("DANE1 asc "));
    EXPECT_EQ(db.resultMarks(samples[0]), (QStringList{"0", "0", "0", "0"}));
    EXPECT_FALSE(controller->FlSelect_WH());
}

TEST_F(Window, RendersBothGrids)
{
    // The look, for a person to check: Tahoma is a Wine font outside the
    // font configuration, so it is loaded here when present.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    // The grid's font is set again after the font was added.
    objects->setFont(objects->font());
    clickCell(*objects, 0, 0);
    clickTitle(*results, 3);
    // HVQ_BINARY_DIR is pasted next to a string literal, so it has to expand to one.
    const QString file = QStringLiteral(HVQ_BINARY_DIR "grids.png");
    ASSERT_TRUE(window.grab().save(file));
    EXPECT_TRUE(QFileInfo(file).size() > 0);
}

TEST_F(Window, FailedReadOfTheResultsOnSelectionIsShown)
{
    // A column the list binds goes (with the procedure that writes it).
    db.exec(QStringLiteral("drop procedure P_WYNIKI_UI"));
    db.exec(QStringLiteral("alter table WYNIKI drop REZC"));
    clickCell(*objects, 1, 2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("REZC"))) << errors.front().toStdString();
    // The selection itself still moves to sample 1, but its result list stays empty.
    EXPECT_EQ(db.data.FDQObiekty.intValue("IDOB"), samples[1]);
    EXPECT_EQ(results->model()->rowCount(), 0);
    // The result grid's actions find an empty list and do nothing.
    clickTitle(*results, 3);
    controller->actDelRekordExecute();
    // The delete on the empty list removed nothing: all 5 results remain.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WYNIKI")), 5);
}
