#include "DialogTestSupport.h"
#include "platform/lang/LangManEngine.h"
#include "ui/dialogs/TInfoForm.h"
#include "ui/dialogs/TProgresForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hvq;

TEST(TProgresForm, ProgressStartHidesEveryLabelAndZeroesTheBar)
{
    LangManEngine engine;
    QWidget mainWindow;
    TProgresForm progress(engine, &mainWindow);
    EXPECT_EQ(progress.size(), QSize(413, 164)); // room for the count line and Cancel
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(progress.isModal());
    EXPECT_EQ(progress.ProgressBar1()->minimum(), 0);
    EXPECT_EQ(progress.ProgressBar1()->maximum(), 100);

    progress.show();
    progress.LabImport()->show();
    progress.ProgressBar1()->setValue(60);
    for (int i = 0; i < 2; ++i) {
        progress.ProgressStart();
        for (const QLabel *label : {progress.LabSearch(), progress.LabImport(),
                                    progress.LabNodevice(), progress.LabError()})
            EXPECT_FALSE(label->isVisible()) << label->objectName().toStdString() << i;
        EXPECT_EQ(progress.ProgressBar1()->value(), 0);
    }
    EXPECT_TRUE(progress.isVisible()); // showing and hiding stay with the caller
}

// Cancel and Esc only ask the caller, and only while Cancel is offered:
// the window stays until its caller hides it.
TEST(TProgresForm, CancelAndEscAskTheCallerWhileCancelIsOffered)
{
    LangManEngine engine;
    QWidget mainWindow;
    TProgresForm progress(engine, &mainWindow);
    int asked = 0;
    QObject::connect(&progress, &TProgresForm::cancelRequested, [&] { ++asked; });
    progress.show();
    progress.ProgressStart();
    EXPECT_FALSE(progress.btnCancel()->isEnabled());
    test::pressKey(progress, Qt::Key_Escape);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(progress.isVisible());

    progress.setCancelEnabled(true);
    test::pressKey(progress, Qt::Key_Escape);
    progress.btnCancel()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(progress.isVisible());
    progress.showReceived(1234, 0);
    EXPECT_EQ(progress.LabCount()->text(), "1234 records received");
    progress.showReceived(1234, 885.6);
    EXPECT_EQ(progress.LabCount()->text(), "1234 records received, 886 a second");
    progress.ProgressStart();
    EXPECT_TRUE(progress.LabCount()->text().isEmpty());
    EXPECT_FALSE(progress.btnCancel()->isEnabled());
}

TEST(TInfoForm, ShowsTheMessageAndReturnsOnOk)
{
    QWidget mainWindow;
    TInfoForm info(&mainWindow);
    EXPECT_EQ(info.size(), QSize(341, 172));
    const QString message = QString::fromUtf8("12 records read.");
    QString shown;
    const int result = test::runModal(info, [&] {
        shown = info.Label2()->text();
        EXPECT_EQ(info.focusWidget(), info.BitBtn1());
        test::pressKey(info, Qt::Key_Return);
    });
    // DlgShow is exec with the text set first; runModal stands in for it.
    EXPECT_EQ(result, kModalOk);
    EXPECT_TRUE(shown.isEmpty());

    QTimer::singleShot(0, &info, [&] {
        shown = info.Label2()->text();
        info.BitBtn1()->click();
    });
    EXPECT_EQ(info.DlgShow(message), kModalOk);
    EXPECT_EQ(shown, message);
    EXPECT_EQ(info.Label2()->text(), message); // kept until the next message
}

// A download's message with all its notes has more lines than the designed
// label holds: the window grows so that every line shows, and a short
// message brings back the designed size.
TEST(TInfoForm, GrowsToShowEveryLineOfALongMessage)
{
    QWidget mainWindow;
    TInfoForm info(&mainWindow);
    const QString longMessage = QStringLiteral(
        "5 records read.\n4 new results.\n1 records skipped.\nThe reply did not end cleanly: "
        "the download may be incomplete.\nThe last record looked damaged (a byte was lost in "
        "it) and was not stored.");
    const auto show = [&info](const QString &text) {
        QSize size;
        QTimer::singleShot(0, &info, [&] {
            size = info.size();
            const QLabel *label = info.Label2();
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "every line shows";
            EXPECT_GE(info.BitBtn1()->y(), label->geometry().bottom()) << "OK stays below";
            EXPECT_LE(info.BitBtn1()->geometry().bottom(), info.height());
            info.BitBtn1()->click();
        });
        EXPECT_EQ(info.DlgShow(text), kModalOk);
        return size;
    };
    const QSize grown = show(longMessage);
    EXPECT_EQ(grown.width(), 341);
    EXPECT_GT(grown.height(), 172);
    EXPECT_EQ(show(QStringLiteral("12 records read.")), QSize(341, 172));
}
