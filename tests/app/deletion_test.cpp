#include "WindowFixture.h"
#include "app/FormStorage.h"
#include "store/DataModule.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;

namespace
{

// Samples numbered 1, 2, ..., each with results marked as given, in time
// order.
struct Seed {
    QVector<QVector<int>> marks;
};

QVector<int> seed(DataModule &data, const Seed &s)
{
    QVector<int> samples;
    for (int n = 1; n <= s.marks.size(); ++n) {
        const int id = data.FDSP_AddObiekt
                           .execute({22, 1, QString(), QStringLiteral("Wheat"),
                                     QStringLiteral("Field %1").arg(n), n})
                           .toInt();
        samples << id;
        const QVector<int> &marks = s.marks[n - 1];
        for (int r = 0; r < marks.size(); ++r)
            data.FDSP_AddWynik.execute({id, QDateTime(QDate(2024, 9, n), QTime(8, r)), 14.0 + r,
                                        18.5, 0, 0.0, marks[r], QString(), 0, 0});
    }
    return samples;
}

QVector<int> keys(const DataSet &set, const char *field)
{
    QVector<int> out;
    const int column = set.fieldIndex(QLatin1String(field));
    for (int row = 0; row < set.rowCount(); ++row)
        out << set.valueAt(row, column).toInt();
    return out;
}

QVector<int> storedResults(DataModule &data, int sample)
{
    QVector<int> out;
    const ResultSet r = data.FDConnection1.run(
        QStringLiteral("select IDWYN from WYNIKI where IDOB = ? order by IDWYN"), {sample});
    for (const auto &row : r.rows)
        out << row.front().toInt();
    return out;
}

void clickRow(DbGrid &grid, int row)
{
    // The sample number column: selects without touching the mark.
    const QPoint at = grid.visualRect(grid.model()->index(row, 1)).center();
    QCursor::setPos(grid.viewport()->mapToGlobal(at));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
}

// The grid shows what its data set holds, with the data set's current row
// selected, and paints without touching anything that has gone.
void expectConsistent(DbGrid &grid, const char *what)
{
    const DataSet &set = *grid.dataSet();
    EXPECT_EQ(grid.model()->rowCount(), set.rowCount()) << what;
    // The grid counts its rows from the model's announcements.
    EXPECT_EQ(grid.verticalHeader()->count(), set.rowCount()) << what;
    EXPECT_EQ(grid.currentIndex().row(), set.currentRow()) << what;
    // Every cell as the grid draws it: text and check box.
    const QAbstractItemModel &model = *grid.model();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            model.index(row, column).data(Qt::DisplayRole);
            model.index(row, column).data(Qt::CheckStateRole);
        }
    grid.grab();
}

// Picks `text` from the pop-up menu that opens on a right click at `at`
// inside `widget`, as a user does.
void chooseFromPopup(QWidget *widget, QPoint at, const QString &text, bool &chosen)
{
    QTimer::singleShot(50, [text, &chosen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            if (action->text() == text) {
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    });
    // Through the window, as the system delivers a click: the window turns
    // a right click into the request for the widget's menu.
    QCursor::setPos(widget->mapToGlobal(at));
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, widget->mapTo(window, at));
    QTest::qWait(100);
}

} // namespace

// Every deletion path leaves the lists, the models and the grids in step,
// and the window keeps working: the marking dates of the session are still
// written when it closes.
TEST(Deletion, EveryPathLeavesListsModelsAndGridsInStep)
{
    enum class Action { Marked, Object };
    struct Case {
        const char *what;
        Seed seed;
        const char *sort; // sample sort, empty for none
        int selectRow;
        Action action;
        QVector<int> samplesAfter; // by sample number, in list order
        int currentAfter;          // sample number; 0 for none
        QVector<int> resultsLeft;  // of each sample number 1.., after
    };
    const Case cases[] = {
        {"marked results in other samples only",
         {{{1, 0, 1}, {0, 0}, {0, 2}}},
         "",
         1,
         Action::Marked,
         {1, 2, 3},
         2,
         {3, 2, 2}},
        {"marked results in the current sample only",
         {{{0, 0}, {1, 0, 2, 1}, {0}}},
         "",
         1,
         Action::Marked,
         {1, 2, 3},
         2,
         {2, 1, 1}},
        {"marked results in the current sample and in others",
         {{{1, 1}, {0, 1, 0}, {1}}},
         "",
         1,
         Action::Marked,
         {1, 2, 3},
         2,
         {2, 2, 1}},
        {"every result of the current sample marked",
         {{{0}, {1, 1}, {1}}},
         "",
         1,
         Action::Marked,
         {1, 2, 3},
         2,
         {1, 0, 1}},
        {"delete object on the last sample",
         {{{1}, {0, 1}, {1, 0, 1}}},
         "",
         2,
         Action::Object,
         {1, 2},
         2,
         {1, 2, 0}},
        {"delete object on a sorted list",
         {{{1}, {0, 1}, {1, 0, 1}}},
         "REZI1 desc ",
         1,
         Action::Object,
         {3, 1},
         1,
         {1, 0, 3}},
        {"delete object on the only sample", {{{1, 0}}}, "", 0, Action::Object, {}, 0, {0}},
    };
    for (const Case &c : cases) {
        Window w;
        w.show();
        DataModule &data = w.form->data();
        auto &ui = w.form->form();
        // Every change of the grids' rows must be announced as it happens.
        const auto fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;
        QAbstractItemModelTester samplesModel(ui.jvdbGrHobjects->model(), fatal);
        QAbstractItemModelTester resultsModel(ui.jvdbGrHresults->model(), fatal);
        const QVector<int> samples = seed(data, c.seed);
        w.form->RefreshObiekty(QString::fromLatin1(c.sort));
        QCoreApplication::processEvents();
        clickRow(*ui.jvdbGrHobjects, c.selectRow);
        ASSERT_EQ(data.FDQObiekty.currentRow(), c.selectRow) << c.what;
        ui.dtpDataOd->setDate(QDate(2024, 9, 2));
        ui.dtpDataDo->setDate(QDate(2024, 9, 4));

        test::DialogAnswerer ok(w.form->PytForm(), 1);
        (c.action == Action::Marked ? ui.btnDelRekord : ui.btnDelObject)->click();
        EXPECT_EQ(ok.opened, 1) << c.what;
        QTest::qWait(10);
        w.form->grab();

        EXPECT_EQ(keys(data.FDQObiekty, "REZI1"), c.samplesAfter) << c.what;
        EXPECT_EQ(data.FDQObiekty.intValue("REZI1"), c.currentAfter) << c.what;
        const int current = data.FDQObiekty.intValue("IDOB");
        EXPECT_EQ(data.FDQWyniki.param("IDobj").toInt(), current) << c.what;
        auto listed = keys(data.FDQWyniki, "IDWYN");
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, current ? storedResults(data, current) : QVector<int>{}) << c.what;
        // The deletion walks the list to its end and stays there.
        if (c.action == Action::Marked && !data.FDQWyniki.isEmpty()) {
            EXPECT_EQ(data.FDQWyniki.currentRow(), data.FDQWyniki.rowCount() - 1) << c.what;
        }
        for (int n = 1; n <= c.resultsLeft.size(); ++n)
            EXPECT_EQ(storedResults(data, samples[n - 1]).size(), c.resultsLeft[n - 1])
                << c.what << ", sample " << n;
        expectConsistent(*ui.jvdbGrHobjects, c.what);
        expectConsistent(*ui.jvdbGrHresults, c.what);
        EXPECT_TRUE(w.errors.isEmpty()) << c.what << ": " << w.errors.join("\n").toStdString();

        // A second deletion on what is now shown, then the window closes.
        (c.action == Action::Marked ? ui.btnDelRekord : ui.btnDelObject)->click();
        w.form->grab();
        expectConsistent(*ui.jvdbGrHobjects, c.what);
        expectConsistent(*ui.jvdbGrHresults, c.what);
        EXPECT_TRUE(w.form->close()) << c.what;
        const FormStorage::Values stored = FormStorage(w.config.filePath("KorviHVD.cfp")).read();
        EXPECT_EQ(stored.dataOd, QDate(2024, 9, 2)) << c.what;
        EXPECT_EQ(stored.dataDo, QDate(2024, 9, 4)) << c.what;
    }
}

// "Delete marked records" from the pop-up menus of the result grid and of
// the page, chosen with the mouse.
TEST(Deletion, PopupMenusOfTheResultGridAndThePageDeleteMarkedRecords)
{
    Window w;
    w.show();
    DataModule &data = w.form->data();
    auto &ui = w.form->form();
    const QVector<int> samples = seed(data, {{{1, 0, 1}, {0, 1}}});
    w.form->RefreshObiekty(QString());
    QCoreApplication::processEvents();
    test::DialogAnswerer ok(w.form->PytForm(), 1);
    const QString text = ui.actDelRekord->text();

    DbGrid &results = *ui.jvdbGrHresults;
    bool chosen = false;
    chooseFromPopup(results.viewport(), results.visualRect(results.model()->index(0, 2)).center(),
                    text, chosen);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(ok.opened, 1);
    EXPECT_EQ(storedResults(data, samples[0]).size(), 1);
    expectConsistent(results, "result grid menu");

    clickRow(*ui.jvdbGrHobjects, 1);
    QTabBar *tabs = ui.PageControl1->tabBar();
    chosen = false;
    chooseFromPopup(tabs, tabs->tabRect(0).center(), text, chosen);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(ok.opened, 2);
    EXPECT_EQ(storedResults(data, samples[1]).size(), 1);
    EXPECT_EQ(storedResults(data, samples[0]).size(), 1);
    expectConsistent(results, "page menu");
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
}
