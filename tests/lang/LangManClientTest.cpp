/*
 * Checks that a LangManClient built on a named window records the design texts of that window's
 * named components, applies the engine's translations on every switch, and puts the design texts
 * back on a switch to English. SetUp writes a Polish file into a temporary folder and loads it, so
 * each test starts in English with Polish available. SampleWindow holds one component of each
 * translated kind, plus a dialog that counts as a separate window. Texts not held by a widget
 * property are added with addEntry, which takes a key, a setter and a design text.
 */
#include "platform/lang/LangManClient.h"
#include "LangFixtures.h"
#include "platform/Error.h"
#include "platform/lang/LangManEngine.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace hvq;

namespace
{

// A window with one component of every kind the client translates.
struct SampleWindow {
    // Members are initialised in declaration order, so the window must come first: every child
    // below takes its address as parent, and Qt deletes them all with it.
    QWidget window;
    QLabel *caption = new QLabel("Device:", &window);
    QLabel *value = new QLabel(&window); // filled by code, never translated
    QPushButton *button = new QPushButton("START", &window);
    QAction *action = new QAction("Delete object", &window);
    QGroupBox *group = new QGroupBox("Dates", &window);
    QTabWidget *tabs = new QTabWidget(&window);
    // The page is created without a parent; addTab in the constructor reparents it into the tab
    // widget.
    QWidget *page = new QWidget;
    QLineEdit *edit = new QLineEdit(&window);
    // Although it is a child of the main window, the tests show the main window's client leaves
    // its label alone and a client built on the dialog translates it.
    QDialog *dialog = new QDialog(&window); // its own window, its own client
    // This label has the same object name as the main window's caption; keys are looked up in the
    // section named after each window, so the two never collide.
    QLabel *dialogLabel = new QLabel("Are you sure?", dialog);
    // The addEntry setter writes here, showing how a text held outside any widget property is
    // translated and restored.
    QString columnTitle = "Sample name";

    SampleWindow()
    {
        // The window's object name picks its section in the language file and is what windowName
        // reports.
        window.setObjectName("MainUniHVQForm");
        window.setWindowTitle("KORVIN S. A.   v.1.03");
        caption->setObjectName("Label1");
        // This label has no design text, so its file entry must never be applied.
        value->setObjectName("LabSN");
        button->setObjectName("ButtonConnect");
        // One component can have several translated properties, each under its own key of the form
        // name.property.
        button->setToolTip("Read the meter");
        action->setObjectName("actDelObject");
        group->setObjectName("GroupBox1");
        tabs->setObjectName("PageControl1");
        page->setObjectName("tsHumi");
        tabs->addTab(page, "Moisture results");
        edit->setObjectName("Edit1");
        edit->setPlaceholderText("name");
        dialog->setObjectName("PytForm");
        dialogLabel->setObjectName("Label1");
    }
};

// The Polish file body placed after the header that lngText builds. Sections are named after
// windows and keys are component name and property. The column key matches the key given to
// addEntry, and the LabSN entry checks that empty design texts stay untouched.
const char *kPolish = "[MainUniHVQForm]\n"
                      "Label1.text=Urządzenie:\n"
                      "ButtonConnect.text=START\n"
                      "ButtonConnect.toolTip=Odczytaj miernik\n"
                      "actDelObject.text=Usuń obiekt\n"
                      "GroupBox1.title=Daty\n"
                      "tsHumi.tabText=Wyniki wilgotności\n"
                      "Edit1.placeholderText=nazwa\n"
                      "jvdbGrHobjects.Columns[2].Title=Nazwa próbki\n"
                      "LabSN.text=should never appear\n"
                      "[PytForm]\n"
                      "Label1.text=Czy na pewno?\n";

class LangManClientTest : public ::testing::Test
{
protected:
    // Runs before each test, so every client sees the Polish language listed while English is
    // still current.
    void SetUp() override
    {
        folder.write("pl.lng", test::lngText("Polski", "pl", QString::fromUtf8(kPolish)));
        engine.loadFolder(folder.path());
    }
    test::LangFolder folder;
    LangManEngine engine;
    SampleWindow w;
};

} // namespace

TEST_F(LangManClientTest, TranslatesEveryKindOfComponentAndRestoresDesignTexts)
{
    // The client reads design texts when it is built, so later changes made by code are not
    // treated as design texts.
    LangManClient client(engine, &w.window);
    client.addEntry(
        "jvdbGrHobjects.Columns[2].Title", [&](const QString &t) { w.columnTitle = t; },
        "Sample name");
    // The client gets an object name of its own, and its window name comes from the window's
    // object name.
    EXPECT_EQ(client.objectName(), "LangManClient1");
    EXPECT_EQ(client.windowName(), "MainUniHVQForm");

    // Set after the client was built, so this text is not a recorded design text and must survive
    // every switch.
    w.value->setText("GS123456");
    // Translations reach the existing client before switchLanguage returns, as the checks right
    // after show.
    ASSERT_TRUE(engine.switchLanguage("pl"));
    EXPECT_EQ(w.caption->text(), QString::fromUtf8("Urządzenie:"));
    EXPECT_EQ(w.button->toolTip(), "Odczytaj miernik");
    EXPECT_EQ(w.action->text(), QString::fromUtf8("Usuń obiekt"));
    EXPECT_EQ(w.group->title(), "Daty");
    EXPECT_EQ(w.tabs->tabText(0), QString::fromUtf8("Wyniki wilgotności"));
    EXPECT_EQ(w.edit->placeholderText(), "nazwa");
    EXPECT_EQ(w.columnTitle, QString::fromUtf8("Nazwa próbki"));
    // The title is recorded (see the key list in the next test), but the Polish file has no entry
    // for it, so the design text stays.
    EXPECT_EQ(w.window.windowTitle(), "KORVIN S. A.   v.1.03"); // no translation given
    EXPECT_EQ(w.value->text(), "GS123456");                     // empty at design: left to the code
    EXPECT_EQ(w.dialogLabel->text(), "Are you sure?");          // another window's text

    // English needs no entries: each recorded key, including the addEntry one, goes back to its
    // design text.
    ASSERT_TRUE(engine.switchLanguage("en"));
    EXPECT_EQ(w.caption->text(), "Device:");
    EXPECT_EQ(w.tabs->tabText(0), "Moisture results");
    EXPECT_EQ(w.columnTitle, "Sample name");
    EXPECT_EQ(w.edit->placeholderText(), "name");
}

TEST_F(LangManClientTest, RecordsOnlyNamedNonEmptyTextsOfItsOwnWindow)
{
    // This label has text but no object name, so the expected key list below leaves it out.
    new QLabel("unnamed", &w.window);
    const LangManClient client(engine, &w.window);
    QStringList keys = client.keys();
    keys.sort();
    // Sorted first because the order keys() returns is not relied on. The list has no LabSN key
    // (empty design text) and no key from the dialog. The tab text is keyed by the page's name,
    // not the tab widget's.
    EXPECT_EQ(keys,
              QStringList({"ButtonConnect.text", "ButtonConnect.toolTip", "Edit1.placeholderText",
                           "GroupBox1.title", "Label1.text", "MainUniHVQForm.windowTitle",
                           "actDelObject.text", "tsHumi.tabText"}));
    EXPECT_EQ(client.designText("Label1.text"), "Device:");
}

TEST_F(LangManClientTest, AWindowBuiltAfterTheSwitchComesUpInTheCurrentLanguage)
{
    ASSERT_TRUE(engine.switchLanguage("pl"));
    // A client built while Polish is current applies it at once.
    const LangManClient dialogClient(engine, w.dialog);
    EXPECT_EQ(w.dialogLabel->text(), "Czy na pewno?");
    QString title;
    // addEntry is not const, hence the cast. Its setter is called straight away; with no such key
    // in the PytForm section, it gets the design text.
    const_cast<LangManClient &>(dialogClient)
        .addEntry(
            "Grid.Columns[0].Title", [&](const QString &t) { title = t; }, "Sample");
    EXPECT_EQ(title, "Sample");
}

TEST_F(LangManClientTest, SurvivesComponentsDeletedBeforeASwitch)
{
    const LangManClient client(engine, &w.window);
    // Components deleted after the client recorded them must be skipped on the next switch; the
    // surviving caption is still translated.
    delete w.button;
    delete w.page;
    EXPECT_TRUE(engine.switchLanguage("pl"));
    EXPECT_EQ(w.caption->text(), QString::fromUtf8("Urządzenie:"));
}

TEST(LangManClient, RefusesAnUnnamedWindow)
{
    LangManEngine engine;
    QWidget window;
    // An unnamed window makes the constructor throw Error, and the next check shows nothing is
    // left among the window's children.
    EXPECT_THROW(LangManClient(engine, &window), Error);
    EXPECT_TRUE(window.children().isEmpty());
}
