/*
 * Tests the delete confirmation window (TPytForm) and the name entry window (TFormEditName). Each
 * test builds a fresh Windows object, sets what the dialog should show, and opens the dialog
 * through runModal. The lambda runs inside the dialog's event loop: it reads visibility and
 * geometry while the window is up, then closes it with a key or a click. The code that exec
 * returns is then compared with kModalOk or kModalCancel.
 */
#include "DialogTestSupport.h"
#include "platform/lang/LangManEngine.h"
#include "ui/dialogs/TFormEditName.h"
#include "ui/dialogs/TPytForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;
using test::pressKey;
using test::runModal;

namespace
{

// Both dialogs take the engine and the main window at construction, so those two members are
// declared first and are therefore built before the dialogs.
struct Windows {
    LangManEngine engine;
    QWidget mainWindow;
    TPytForm pyt{engine, &mainWindow};
    TFormEditName editName{engine, &mainWindow};
    Windows()
    {
        // A fixed geometry gives a known centre for the centring check in the next test. Showing
        // the window puts the dialogs over a visible main window.
        mainWindow.setGeometry(100, 100, 1411, 662);
        mainWindow.show();
    }
};

} // namespace

TEST(TPytForm, ShowsTheMessageOfItsNumber)
{
    Windows w;
    struct Case {
        int number;
        bool first;
        bool second;
    };
    // Number 1 shows only Label1 and number 2 only Label2. Any other number (0, 3 or -1) shows
    // neither label.
    for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false},
                         Case{3, false, false}, Case{-1, false, false}}) {
        // The number is set before the dialog opens, and it must already apply when the visibility
        // is read inside the modal loop.
        w.pyt.NumerKomunikatu = c.number;
        bool first = false;
        bool second = false;
        // Visibility is read inside the lambda because the dialog is hidden again once exec
        // returns.
        const int result = runModal(w.pyt, [&] {
            first = w.pyt.Label1()->isVisible();
            second = w.pyt.Label2()->isVisible();
            pressKey(w.pyt, Qt::Key_Return); // the buttons work without a message too
        });
        EXPECT_EQ(first, c.first) << c.number;
        EXPECT_EQ(second, c.second) << c.number;
        // Return presses the focused Cancel button, so every number, even one with no message,
        // gives Cancel.
        EXPECT_EQ(result, kModalCancel) << c.number;
    }
    // Both labels hold their texts whichever one was last shown.
    EXPECT_EQ(w.pyt.Label1()->text(), "Deleting records.\nAre you sure?");
    EXPECT_EQ(w.pyt.Label2()->text(), "Deleting an object and its records.\nAre you sure?");
}

TEST(TPytForm, EscCancelsAndEnterPressesTheFocusedButtonWhichIsCancelAtFirst)
{
    Windows w;
    w.pyt.NumerKomunikatu = 1;
    // The main window's frame is read once, before opening, as the reference for the dialog's
    // centre.
    const QRect main = w.mainWindow.frameGeometry();

    // Enter alone deletes nothing.
    QPoint centre;
    EXPECT_EQ(runModal(w.pyt,
                       [&] {
                           centre = w.pyt.frameGeometry().center();
                           // Cancel (BitBtn2) has the focus on opening, so a stray Enter answers
                           // Cancel.
                           EXPECT_EQ(w.pyt.focusWidget(), w.pyt.BitBtn2());
                           pressKey(w.pyt, Qt::Key_Return);
                       }),
              kModalCancel);
    // A tolerance of 2 allows for rounding: an offset of (1, 1) has a Manhattan length of 2 and
    // passes.
    EXPECT_LE((centre - main.center()).manhattanLength(), 2);

    EXPECT_EQ(runModal(w.pyt, [&] { pressKey(w.pyt, Qt::Key_Escape); }), kModalCancel);

    // Focus moved to OK: Enter answers OK.
    EXPECT_EQ(runModal(w.pyt,
                       [&] {
                           // Backtab goes from Cancel to OK, so OK comes before Cancel in the tab
                           // order.
                           pressKey(w.pyt, Qt::Key_Backtab);
                           EXPECT_EQ(w.pyt.focusWidget(), w.pyt.BitBtn1());
                           pressKey(w.pyt, Qt::Key_Return);
                       }),
              kModalOk);

    // Reopened, the focus is back on Cancel.
    EXPECT_EQ(runModal(w.pyt, [&] { pressKey(w.pyt, Qt::Key_Enter); }), kModalCancel);
    // A direct click on OK answers OK whatever has the focus.
    EXPECT_EQ(runModal(w.pyt, [&] { w.pyt.BitBtn1()->click(); }), kModalOk);
}

// What goes is named between the message and the buttons, which move down
// to make room; a long name is shortened, and without a subject the window
// keeps its design size.
TEST(TPytForm, NamesWhatItDeletes)
{
    Windows w;
    struct Case {
        const char *what;
        int number;
        std::function<void()> describe;
        QString expected;
    };
    // The 300-character name is expected to be cut to 80 characters plus an ellipsis (U+2026).
    const QString longName(300, QLatin1Char('x'));
    const Case cases[] = {
        {"sample with a name", 2,
         [&] { w.pyt.describeSample("12", "Wheat", QString::fromUtf8("Pole ł 3")); },
         QString::fromUtf8("Sample 12, Wheat\nPole ł 3")},
        {"sample without a name", 2, [&] { w.pyt.describeSample("7", "Rye", "  "); },
         "Sample 7, Rye"},
        {"long name", 2, [&] { w.pyt.describeSample("1", "Oats", longName); },
         "Sample 1, Oats\n" + QString(80, QLatin1Char('x')) + QChar(0x2026)},
        {"marked results", 1, [&] { w.pyt.describeMarkedResults(3); }, "Marked results: 3"},
        {"nothing named", 1, [&] { w.pyt.clearSubject(); }, ""},
    };
    // The cases share one dialog, so each case also checks that the dialog resizes from whatever
    // the previous case left.
    for (const Case &c : cases) {
        w.pyt.NumerKomunikatu = c.number;
        // The describe step sets the subject before opening, and clearSubject removes it for the
        // last case.
        c.describe();
        QString text;
        bool shown = false;
        QRect subject;
        QRect message;
        QRect ok;
        QSize size;
        runModal(w.pyt, [&] {
            text = w.pyt.LabSubject()->text();
            shown = w.pyt.LabSubject()->isVisible();
            subject = w.pyt.LabSubject()->geometry();
            // The message label that is measured is the one the case's number makes visible.
            message = (c.number == 1 ? w.pyt.Label1() : w.pyt.Label2())->geometry();
            ok = w.pyt.BitBtn1()->geometry();
            size = w.pyt.size();
            // Esc closes the dialog each time, so the next case can reopen it.
            pressKey(w.pyt, Qt::Key_Escape);
        });
        EXPECT_EQ(text, c.expected) << c.what;
        // A blank name such as "  " adds no second line, and an empty subject hides the label
        // entirely.
        EXPECT_EQ(shown, !c.expected.isEmpty()) << c.what;
        // With a subject added, OK must still lie inside the dialog, so the window grows rather
        // than clipping its buttons.
        EXPECT_TRUE(w.pyt.rect().contains(ok)) << c.what;
        EXPECT_EQ(w.pyt.BitBtn2()->y(), ok.y()) << c.what;
        if (shown) {
            EXPECT_FALSE(subject.intersects(message)) << c.what;
            EXPECT_FALSE(subject.intersects(ok)) << c.what;
            // The label must be at least as tall as its wrapped text at its own width.
            EXPECT_GE(subject.height(), w.pyt.LabSubject()->heightForWidth(subject.width()))
                << c.what;
        } else {
            // The "nothing named" case follows cases that enlarged the window, so the dialog must
            // shrink back to 376 x 132.
            EXPECT_EQ(size, QSize(376, 132)) << c.what;
        }
    }
}

TEST(TFormEditName, EnterAcceptsAndEscCancelsWhateverHasTheFocus)
{
    Windows w;
    struct Case {
        const char *what;
        // Each Tab moves the focus one step from the edit field.
        int tabs; // 0 the edit field, 1 OK, 2 Cancel
        int key;
        int result;
    };
    // Enter on Cancel still answers OK: Enter accepts and Esc cancels, whichever control has the
    // focus.
    const Case cases[] = {
        {"Enter in the field", 0, Qt::Key_Return, kModalOk},
        {"keypad Enter in the field", 0, Qt::Key_Enter, kModalOk},
        {"Esc in the field", 0, Qt::Key_Escape, kModalCancel},
        {"Enter on OK", 1, Qt::Key_Return, kModalOk},
        {"Esc on OK", 1, Qt::Key_Escape, kModalCancel},
        {"Enter on Cancel", 2, Qt::Key_Return, kModalOk},
        {"Esc on Cancel", 2, Qt::Key_Escape, kModalCancel},
    };
    for (const Case &c : cases) {
        w.editName.move(321, 234);
        w.editName.Edit1()->setText("Wheat, field 3");
        QPoint position;
        const int result = runModal(w.editName, [&] {
            position = w.editName.pos();
            // The focus starts on the edit field on every opening, even after a previous case
            // tabbed away.
            EXPECT_EQ(w.editName.focusWidget(), w.editName.Edit1()) << c.what;
            for (int i = 0; i < c.tabs; ++i)
                pressKey(w.editName, Qt::Key_Tab);
            pressKey(w.editName, c.key);
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(position, QPoint(321, 234)) << c.what; // the caller places it
    }
}

TEST(TFormEditName, KeepsWhatTheUserTyped)
{
    Windows w;
    w.editName.Edit1()->setText("old");
    const int result = runModal(w.editName, [&] {
        // The field held "old" and ends holding only the typed text, so typing after opening
        // replaces the old text instead of adding to it.
        QTest::keyClicks(w.editName.Edit1(), QString::fromUtf8("Pszenica ozima"));
        pressKey(w.editName, Qt::Key_Return);
    });
    EXPECT_EQ(result, kModalOk);
    EXPECT_EQ(w.editName.Edit1()->text(), QString::fromUtf8("Pszenica ozima"));
    EXPECT_EQ(w.editName.Edit1()->maxLength(), 250); // the width of the name column
}
