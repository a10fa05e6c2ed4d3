// Runs at scale factor 1.5 on a full-HD screen: 1280 by 720 logical pixels.
#include "output/TfrxPreviewForm.h"
#include "platform/lang/LangManEngine.h"
#include "platform/report/Report.h"
#include "support/TestProgramDir.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace hvq;

// In every language the preview's toolbar holds all its buttons, none hidden
// behind the toolbar's overflow; each shows an icon and tells its translated
// text as its tooltip, and the most used ones show their texts where they fit.
TEST(PreviewToolbar, FitsInEveryLanguageAtScaleFactorOneAndAHalf)
{
    test::TestProgramDir folder;
    LangManEngine engine;
    engine.loadFolder(folder.path());
    report::Report report;
    TfrxPreviewForm preview(report, engine, [](const QString &) {});
    ASSERT_NEAR(preview.devicePixelRatioF(), 1.5, 0.01);
    preview.resize(QGuiApplication::primaryScreen()->availableGeometry().size());
    preview.show();
    auto *bar = preview.findChild<QToolBar *>("ToolBar1");
    ASSERT_NE(bar, nullptr);

    for (int i = 0; i < engine.count(); ++i) {
        const QString iso = engine.isoCode(i);
        ASSERT_TRUE(engine.switchLanguage(iso));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const std::string context = iso.toStdString();
        EXPECT_LE(bar->sizeHint().width(), bar->width()) << context;
        for (QAction *action : bar->actions()) {
            if (action->isSeparator())
                continue;
            QWidget *button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr) << context;
            const std::string name = action->objectName().toStdString();
            EXPECT_TRUE(button->isVisible()) << context << " " << name;
            EXPECT_TRUE(bar->rect().contains(button->geometry())) << context << " " << name;
            if (qobject_cast<QToolButton *>(button)) {
                EXPECT_FALSE(action->icon().isNull()) << context << " " << name;
                EXPECT_FALSE(action->toolTip().isEmpty()) << context << " " << name;
                EXPECT_EQ(action->toolTip(), action->text()) << context << " " << name;
            }
        }
        // The most used button keeps its text.
        EXPECT_EQ(qobject_cast<QToolButton *>(
                      bar->widgetForAction(preview.findChild<QAction *>("actPrint")))
                      ->toolButtonStyle(),
                  Qt::ToolButtonTextBesideIcon)
            << context;
        const QString folderForShots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR");
        if (!folderForShots.isEmpty())
            preview.grab().save(folderForShots + "/preview_toolbar_" + iso + ".png");
    }
    // Texts beside the icons where the window is wide enough for them.
    ASSERT_TRUE(engine.switchLanguage("en"));
    preview.resize(2400, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}
