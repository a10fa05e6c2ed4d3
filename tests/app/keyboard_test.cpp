#include "WindowFixture.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;

namespace
{

// Samples numbered 1.. with `results` unmarked results each; returns their
// keys in list order.
QVector<int> seed(DataModule &data, int samples, int results)
{
    QVector<int> ids;
    for (int n = 1; n <= samples; ++n) {
        const int id = data.FDSP_AddObiekt
                           .execute({22, 1, QString(), QStringLiteral("Wheat"),
                                     QStringLiteral("Field %1").arg(n), n})
                           .toInt();
        ids << id;
        for (int r = 0; r < results; ++r)
            data.FDSP_AddWynik.execute({id, QDateTime(QDate(2024, 9, n), QTime(8, r)), 14.0 + r,
                                        18.5, 0, 0.0, 0, QString(), 0, 0});
    }
    return ids;
}

// The marks as stored, in the list's order.
QVector<int> storedMarks(DataModule &data, const DataSet &set, const char *markField)
{
    QVector<int> out;
    const int key = set.fieldIndex(set.keyField());
    for (int row = 0; row < set.rowCount(); ++row) {
        const ResultSet r =
            data.FDConnection1.run(QStringLiteral("select %1 from %2 where %3 = ?")
                                       .arg(QLatin1String(markField), set.table(), set.keyField()),
                                   {set.valueAt(row, key)});
        out << r.rows.front().front().toInt();
    }
    return out;
}

QVector<int> sampleMarks(Window &w)
{
    return storedMarks(w.form->data(), w.form->data().FDQObiekty, "REZI2");
}

QVector<int> resultMarks(Window &w)
{
    return storedMarks(w.form->data(), w.form->data().FDQWyniki, "REZI1");
}

void press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, key, modifiers);
    QCoreApplication::processEvents();
}

void clickCell(DbGrid &grid, int row, int column, Qt::KeyboardModifiers modifiers = {})
{
    const QPoint at = grid.visualRect(grid.model()->index(row, column)).center();
    QCursor::setPos(grid.viewport()->mapToGlobal(at));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, at);
    QCoreApplication::processEvents();
}

void showSeeded(Window &w, int samples, int results)
{
    w.show();
    seed(w.form->data(), samples, results);
    w.form->RefreshObiekty(QString());
    w.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
}

} // namespace

// Space toggles the current row's mark; Shift+Space and Shift+click give the
// rows from the last toggled one the mark it has, in both directions and in
// both grids.
TEST(Keyboard, SpaceTogglesAndShiftMarksARange)
{
    Window w;
    showSeeded(w, 5, 6);
    auto &ui = w.form->form();
    DbGrid &samples = *ui.jvdbGrHobjects;
    DbGrid &results = *ui.jvdbGrHresults;

    samples.setFocus();
    press(&samples, Qt::Key_Space);
    EXPECT_EQ(sampleMarks(w), QVector<int>({1, 0, 0, 0, 0}));
    press(&samples, Qt::Key_Space);
    EXPECT_EQ(sampleMarks(w), QVector<int>({0, 0, 0, 0, 0}));
    press(&samples, Qt::Key_Down);
    press(&samples, Qt::Key_Space); // row 1 marked: the range starts here
    press(&samples, Qt::Key_Down);
    press(&samples, Qt::Key_Down);
    press(&samples, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(sampleMarks(w), QVector<int>({0, 1, 1, 1, 0}));
    EXPECT_EQ(w.form->data().FDQObiekty.currentRow(), 3);
    // Upwards from the anchor, with the mouse.
    clickCell(samples, 0, 1, Qt::ShiftModifier);
    EXPECT_EQ(sampleMarks(w), QVector<int>({1, 1, 1, 1, 0}));

    // Results of the first sample: a click on the mark column begins a range,
    // which then unmarks as well as it marks.
    results.setFocus();
    clickCell(results, 1, 0);
    EXPECT_EQ(resultMarks(w), QVector<int>({0, 1, 0, 0, 0, 0}));
    clickCell(results, 4, 2, Qt::ShiftModifier);
    EXPECT_EQ(resultMarks(w), QVector<int>({0, 1, 1, 1, 1, 0}));
    press(&results, Qt::Key_Up);
    press(&results, Qt::Key_Space); // row 3 unmarked: the new anchor
    EXPECT_EQ(resultMarks(w), QVector<int>({0, 1, 1, 0, 1, 0}));
    press(&results, Qt::Key_Down);
    press(&results, Qt::Key_Down);
    press(&results, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(resultMarks(w), QVector<int>({0, 1, 1, 0, 0, 0}));

    // Another sample's results: the anchor is not among them, so Shift+Space
    // marks the current row alone.
    clickCell(samples, 2, 1);
    results.setFocus();
    press(&results, Qt::Key_Down);
    press(&results, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(resultMarks(w), QVector<int>({0, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
}

// The "√" title of the sample grid marks all samples, then unmarks them all;
// a mixed list first takes the opposite of its first sample's mark.
TEST(Keyboard, SampleMarkTitleMarksAndUnmarksAll)
{
    Window w;
    showSeeded(w, 4, 1);
    DbGrid &samples = *w.form->form().jvdbGrHobjects;
    QHeaderView *titles = samples.horizontalHeader();
    const QPoint tick(titles->sectionViewportPosition(0) + titles->sectionSize(0) / 2,
                      titles->height() / 2);
    const auto clickTick = [&] {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, tick);
        QCoreApplication::processEvents();
    };
    clickCell(samples, 1, 1); // the current sample stays where it is
    clickTick();
    EXPECT_EQ(sampleMarks(w), QVector<int>({1, 1, 1, 1}));
    EXPECT_EQ(w.form->data().FDQObiekty.currentRow(), 1);
    clickTick();
    EXPECT_EQ(sampleMarks(w), QVector<int>({0, 0, 0, 0}));
    clickCell(samples, 2, 0);
    clickTick();
    EXPECT_EQ(sampleMarks(w), QVector<int>({1, 1, 1, 1}));
    clickCell(samples, 0, 0);
    clickTick(); // the first is now unmarked: all marked
    EXPECT_EQ(sampleMarks(w), QVector<int>({1, 1, 1, 1}));
    EXPECT_EQ(samples.sortedColumn(), -1); // no sort by the mark
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
}

// Tab walks the header's controls, then each toolbar and its grid as one
// stop; Shift+Tab walks back. Inside a grid, Tab never moves the row.
TEST(Keyboard, TabMovesBetweenGridsAndButtons)
{
    Window w;
    showSeeded(w, 3, 3);
    auto &ui = w.form->form();
    const QList<QWidget *> expected{ui.ButtonConnect,  ui.btnRaport,
                                    ui.btnExportPDF,   ui.JvBitBtn1,
                                    ui.btnExportXLS,   ui.btnSelectDate,
                                    ui.dtpDataOd,      ui.dtpDataDo,
                                    ui.BitBtn1,        &w.form->LangFlagsCombo1(),
                                    ui.btnSamplename,  ui.btnDelObject,
                                    ui.jvdbGrHobjects, ui.btnDelRekord,
                                    ui.btnExportTable, ui.jvdbGrHresults};
    ui.ButtonConnect->setFocus();
    QList<QWidget *> visited{QApplication::focusWidget()};
    // The date fields take Tab through their day, month and year first.
    for (int i = 0; i < 40 && visited.size() < expected.size(); ++i) {
        press(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now != visited.back())
            visited << now;
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(w.form->data().FDQObiekty.currentRow(), 0);
    EXPECT_EQ(w.form->data().FDQWyniki.currentRow(), 0);

    press(ui.jvdbGrHresults, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ui.btnExportTable);
    press(ui.btnExportTable, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ui.btnDelRekord);
    press(ui.btnDelRekord, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ui.jvdbGrHobjects);
    EXPECT_EQ(w.form->data().FDQObiekty.currentRow(), 0);
}

// F2 in the sample grid opens the name entry below the current sample's
// name; F2 in the result grid does nothing.
TEST(Keyboard, F2NamesTheCurrentSample)
{
    Window w;
    showSeeded(w, 3, 2);
    auto &ui = w.form->form();
    DbGrid &samples = *ui.jvdbGrHobjects;
    TFormEditName &entry = w.form->FormEditName();
    QString offered;
    QPoint placed;
    test::DialogAnswerer answer(entry, 1, [&] {
        offered = entry.Edit1()->text();
        placed = entry.pos();
        entry.Edit1()->setText(QStringLiteral("Winter wheat"));
    });
    samples.setFocus();
    press(&samples, Qt::Key_Down);
    press(&samples, Qt::Key_F2);
    ASSERT_EQ(answer.opened, 1);
    EXPECT_EQ(offered, "Field 2");
    const QRect nameCell = samples.visualRect(samples.model()->index(1, 2));
    EXPECT_EQ(placed, samples.viewport()->mapToGlobal(nameCell.bottomLeft()));
    const ResultSet stored =
        w.form->data().FDConnection1.run(QStringLiteral("select OPIS from OBIEKTY where IDOB = ?"),
                                         {w.form->data().FDQObiekty.value(QStringLiteral("IDOB"))});
    EXPECT_EQ(stored.rows.front().front().toString(), "Winter wheat");

    ui.jvdbGrHresults->setFocus();
    press(ui.jvdbGrHresults, Qt::Key_F2);
    EXPECT_EQ(answer.opened, 1);
}

// Delete asks the focused grid's confirmation, which names what goes; the
// answer decides.
TEST(Keyboard, DeleteAsksTheFocusedGridsConfirmationNamingWhatGoes)
{
    Window w;
    showSeeded(w, 3, 4);
    auto &ui = w.form->form();
    DataModule &data = w.form->data();
    TPytForm &confirm = w.form->PytForm();
    int message = 0;
    QString subject;
    bool subjectShown = false;
    const auto note = [&] {
        message = confirm.NumerKomunikatu;
        subject = confirm.LabSubject()->text();
        subjectShown = confirm.LabSubject()->isVisible();
    };

    {
        test::DialogAnswerer cancel(confirm, 2, note);
        ui.jvdbGrHobjects->setFocus();
        press(ui.jvdbGrHobjects, Qt::Key_Down);
        press(ui.jvdbGrHobjects, Qt::Key_Delete);
        ASSERT_EQ(cancel.opened, 1);
        EXPECT_EQ(message, 2);
        EXPECT_TRUE(subjectShown);
        EXPECT_EQ(subject, "Sample 2, Wheat\nField 2");
        EXPECT_EQ(data.FDQObiekty.rowCount(), 3);
    }
    {
        test::DialogAnswerer ok(confirm, 1, note);
        ui.jvdbGrHresults->setFocus();
        press(ui.jvdbGrHresults, Qt::Key_Space);
        press(ui.jvdbGrHresults, Qt::Key_Down);
        press(ui.jvdbGrHresults, Qt::Key_Space);
        press(ui.jvdbGrHresults, Qt::Key_Delete);
        ASSERT_EQ(ok.opened, 1);
        EXPECT_EQ(message, 1);
        EXPECT_EQ(subject, "Marked results: 2");
        EXPECT_EQ(data.FDQWyniki.rowCount(), 2);
        EXPECT_EQ(data.FDQObiekty.rowCount(), 3);
    }
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
}
