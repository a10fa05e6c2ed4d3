#include "DialogTestSupport.h"
#include "output/TWykresForm.h"
#include "platform/lang/LangManEngine.h"
#include "tests/support/TestProgramDir.h"
#include "ui/dialogs/FramedDialog.h"
#include "ui/dialogs/TFormKontakt.h"
#include "ui/dialogs/TInfoForm.h"

#include <gtest/gtest.h>

using namespace hvq;

// The windows that only tell something: Enter (either key) is their OK,
// Esc their Cancel, wherever the focus is when they open. The confirmation,
// name entry and progress windows have tests of their own.
TEST(DialogKeys, EnterAnswersOkAndEscCancels)
{
    test::TestProgramDir program;
    QWidget mainWindow;
    TInfoForm info(&mainWindow);
    TFormKontakt contact(
        program.path(), [] { return 0; }, &mainWindow);
    struct Case {
        const char *what;
        QDialog &dialog;
        int key;
        int expected;
    };
    const Case cases[] = {
        {"information, Enter", info, Qt::Key_Return, kModalOk},
        {"information, keypad Enter", info, Qt::Key_Enter, kModalOk},
        {"information, Esc", info, Qt::Key_Escape, kModalCancel},
        {"contact, Enter", contact, Qt::Key_Return, kModalOk},
        {"contact, keypad Enter", contact, Qt::Key_Enter, kModalOk},
        {"contact, Esc", contact, Qt::Key_Escape, kModalCancel},
    };
    for (const Case &c : cases)
        EXPECT_EQ(test::runModal(c.dialog, [&] { test::pressKey(c.dialog, c.key); }), c.expected)
            << c.what;
}

// The chart window has no answer to give: Esc closes it, and Enter presses
// the button that has the focus instead of closing it.
TEST(DialogKeys, ChartWindowClosesOnEscAndKeepsEnterForItsButtons)
{
    LangManEngine engine;
    QWidget mainWindow;
    TWykresForm chart(engine, &mainWindow);
    chart.showContent({}, QStringLiteral("Moisture"));
    bool stillOpen = false;
    const int result = test::runModal(chart, [&] {
        test::pressKey(chart, Qt::Key_Return);
        stillOpen = chart.isVisible();
        test::pressKey(chart, Qt::Key_Escape);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(result, -99); // closed by Esc, not by the test's time limit
}
