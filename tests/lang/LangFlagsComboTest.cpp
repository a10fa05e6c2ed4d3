#include "platform/lang/LangFlagsCombo.h"
#include "LangFixtures.h"
#include "platform/lang/LangManEngine.h"
#include "platform/lang/LanguageNumber.h"

#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;
using test::lngText;

namespace
{

class LangFlagsComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.write("pl.lng", lngText("Polski", "pl"));
        folder.write("de.lng", lngText("Deutsch", "de"));
        folder.write("cs.lng", lngText(QString::fromUtf8("Čeština"), "cs"));
        engine.loadFolder(folder.path());
    }
    test::LangFolder folder;
    LangManEngine engine;
};

} // namespace

TEST_F(LangFlagsComboTest, ListsFlagAndNamePerLanguage)
{
    const LangFlagsCombo combo(engine, nullptr);
    EXPECT_EQ(combo.objectName(), "LangFlagsCombo1");
    EXPECT_EQ(combo.size(), QSize(131, 25));
    ASSERT_EQ(combo.count(), 8); // fr, es, ru and it keep empty positions
    EXPECT_EQ(combo.itemText(0), "English");
    EXPECT_EQ(combo.itemText(2), "Deutsch");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(combo.itemIcon(i).isNull()) << i;
    EXPECT_TRUE(combo.itemIcon(7).isNull()); // its flag picture does not exist
    EXPECT_EQ(combo.isoCode(7), "cs");
}

TEST_F(LangFlagsComboTest, PositionWritesAreNotChoicesAndOutsideTheListSelectNothing)
{
    LangFlagsCombo combo(engine, nullptr);
    int clicks = 0;
    combo.setClickHandler([&] { return ++clicks, true; });

    combo.setItemIndex(2);
    EXPECT_EQ(combo.itemIndex(), 2);
    EXPECT_EQ(combo.isoCode(combo.itemIndex()), "de");
    EXPECT_EQ(GetActLangNbr(combo.isoCode(combo.itemIndex())), 2);

    // A stored position past the list: nothing selected, no code, English.
    for (const int stored : {8, 17, -3}) {
        combo.setItemIndex(stored);
        EXPECT_EQ(combo.itemIndex(), -1) << stored;
        EXPECT_TRUE(combo.isoCode(combo.itemIndex()).isEmpty());
        EXPECT_EQ(GetActLangNbr(combo.isoCode(combo.itemIndex())), 0);
        EXPECT_FALSE(engine.switchLanguage(combo.isoCode(combo.itemIndex())));
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(engine.currentIso(), "en");
}

TEST_F(LangFlagsComboTest, UserChoiceRunsTheHandlerFirstThenSwitches)
{
    LangFlagsCombo combo(engine, nullptr);
    combo.setItemIndex(0);
    QStringList seen; // the engine's language and selector position at each click
    combo.setClickHandler([&] {
        seen.append(engine.currentIso() + "@" + QString::number(combo.itemIndex()));
        return true;
    });
    QSignalSpy changed(&engine, &LangManEngine::languageChanged);

    QTest::keyClick(&combo, Qt::Key_Down); // to Polski
    EXPECT_EQ(engine.currentIso(), "pl");
    QTest::keyClick(&combo, Qt::Key_End); // to Čeština
    EXPECT_EQ(engine.currentIso(), "cs");
    EXPECT_EQ(GetActLangNbr(combo.isoCode(combo.itemIndex())), 0);
    EXPECT_EQ(seen, QStringList({"en@1", "pl@7"}));
    EXPECT_EQ(changed.count(), 2);

    // Choosing the entry of the current language calls the handler only.
    combo.setItemIndex(1);
    QTest::keyClick(&combo, Qt::Key_End);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(LangFlagsComboTest, AHandlerThatFailsKeepsTheLanguage)
{
    LangFlagsCombo combo(engine, nullptr);
    combo.setItemIndex(0);
    combo.setClickHandler([] { return false; });
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.itemIndex(), 1);      // the selector shows the new entry ...
    EXPECT_EQ(engine.currentIso(), "en"); // ... but the language stays
}

TEST_F(LangFlagsComboTest, FollowsANewListKeepingAValidPosition)
{
    LangFlagsCombo combo;
    combo.setEngine(engine);
    combo.setItemIndex(7);
    folder.write("cs.lng", "gone");
    engine.loadFolder(folder.path());
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemIndex(), -1);
    combo.setItemIndex(1);
    engine.loadFolder(folder.path());
    EXPECT_EQ(combo.itemIndex(), 1);
}

// An empty position (its file is missing) keeps its entry, so positions
// match the engine's, but nothing selects it: not a stored position, not a
// click, not the keys, not the wheel; the list does not show it.
TEST_F(LangFlagsComboTest, EmptyPositionsCannotBeChosen)
{
    LangFlagsCombo combo(engine, nullptr);
    int clicks = 0;
    combo.setClickHandler([&] { return ++clicks, true; });
    for (const int empty : {3, 4, 5, 6}) {
        combo.setItemIndex(empty);
        EXPECT_EQ(combo.itemIndex(), -1) << empty;
        EXPECT_TRUE(combo.isoCode(empty).isEmpty()) << empty;
        EXPECT_EQ(GetActLangNbr(combo.isoCode(combo.itemIndex())), 0);
    }

    combo.setItemIndex(2);
    QTest::keyClick(&combo, Qt::Key_Down); // past the empty ones, to Čeština
    EXPECT_EQ(combo.itemIndex(), 7);
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.itemIndex(), 2);
    EXPECT_EQ(engine.currentIso(), "de");
    EXPECT_EQ(clicks, 2);

    combo.showPopup();
    auto *list = qobject_cast<QListView *>(combo.view());
    ASSERT_NE(list, nullptr);
    for (int position = 0; position < combo.count(); ++position) {
        const bool empty = position >= 3 && position <= 6;
        EXPECT_EQ(list->isRowHidden(position), empty) << position;
        EXPECT_EQ(bool(combo.model()->flags(combo.model()->index(position, 0)) & Qt::ItemIsEnabled),
                  !empty)
            << position;
    }
    combo.hidePopup();

    // Once the file is there, its entry shows and can be chosen.
    folder.write("fr.lng", lngText(QString::fromUtf8("Français"), "fr"));
    engine.loadFolder(folder.path());
    EXPECT_FALSE(list->isRowHidden(3));
    combo.setItemIndex(2);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.itemIndex(), 3);
    EXPECT_EQ(engine.currentIso(), "fr");
}
