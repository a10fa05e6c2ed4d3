/*
 * Tests the contact window TFormKontakt, which reads its texts and links from contact.ini in a
 * test program folder. The fixture builds the window with that folder, a lambda that reports
 * languageNumber whenever the window asks, and the main window. clickThrough drives every test: it
 * sets the language, installs a recorder in place of the URL opener, opens the window modally,
 * clicks the named components, closes with OK and returns the links in the order they were opened.
 * Tests that need other data rewrite or remove contact.ini before calling it.
 */
#include "DialogTestSupport.h"
#include "tests/support/TestProgramDir.h"
#include "ui/dialogs/FramedDialog.h"
#include "ui/dialogs/TFormKontakt.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace hvq;

namespace
{

// kontakt is declared after program and languageNumber because its construction reads
// program.path() and its lambda reads languageNumber.
class ContactTest : public ::testing::Test
{
protected:
    // Shows the window in language number `number`, clicks the named
    // components in order, and gives back the links opened.
    QStringList clickThrough(int number, const QStringList &components)
    {
        // The language is set before opening, so the window shows the block for that number.
        languageNumber = number;
        QStringList opened;
        // The recorder captures this call's list. Each call installs a new one before opening, so
        // nothing is really opened and no earlier list is reused.
        kontakt.setUrlOpener([&](const QUrl &url) { opened.append(url.toString()); });
        const int result = test::runModal(kontakt, [&] {
            for (const QString &name : components)
                QTest::mouseClick(kontakt.label(name), Qt::LeftButton);
            EXPECT_TRUE(kontakt.isVisible()); // links never close the window
            // OK closes the window, so clickThrough always returns kModalOk.
            kontakt.BitBtn1()->click();
        });
        EXPECT_EQ(result, kModalOk);
        return opened;
    }
    // isVisibleTo still answers after the window has closed: it tells whether the label would show
    // when the window does.
    bool shown(const char *name) const { return kontakt.label(name)->isVisibleTo(&kontakt); }

    test::TestProgramDir program;
    int languageNumber = 0;
    QWidget mainWindow;
    TFormKontakt kontakt{program.path(), [this] { return languageNumber; }, &mainWindow};
};

} // namespace

TEST_F(ContactTest, ShowsTheDomesticBlockOnlyForPolish)
{
    // The design size is checked before any showing.
    EXPECT_EQ(kontakt.size(), QSize(347, 362));
    for (const int number : {0, 1, 2, 3, 4, 5, 6, 7, -1}) {
        // An empty click list just opens and closes the window, which sets the blocks for that
        // number.
        clickThrough(number, {});
        // Only number 1 counts as Polish. 0, 2 to 7 and -1 all get the international block.
        const bool polish = number == 1;
        for (const char *name : {"LabelPL", "LabelPLtel", "Label3pl"})
            EXPECT_EQ(shown(name), polish) << name << " " << number;
        for (const char *name : {"LabelINT", "LabelINTtel", "Label3int"})
            EXPECT_EQ(shown(name), !polish) << name << " " << number;
    }
    // The international address is the domestic one plus a country line.
    EXPECT_EQ(kontakt.label("LabelPL")->text(),
              QString::fromUtf8("KORVIN S. A.\nul. Zbożowa 17, 62-800 Kalisz"));
    EXPECT_EQ(kontakt.label("LabelINT")->text(),
              QString::fromUtf8("KORVIN S. A.\nul. Zbożowa 17, 62-800 Kalisz\nPoland"));
    EXPECT_EQ(kontakt.label("LabelINTtel")->text(), "+48 62 555 01 40");
    EXPECT_EQ(kontakt.label("Label3pl")->text(), "pl.example.com");
    EXPECT_EQ(kontakt.label("Label3int")->text(), "www.example.com");
    EXPECT_EQ(kontakt.label("Label4")->text(), "contact@example.com");
}

TEST_F(ContactTest, OpensTheSiteOfTheLanguageNumber)
{
    // Numbers 1 to 5 have their own site. 0, 6, 7 and the out-of-range -1 all fall back to the
    // international site.
    const std::vector<std::pair<int, QString>> sites{
        {0, "https://www.example.com/"}, {1, "https://pl.example.com/"},
        {2, "https://de.example.com/"},  {3, "https://fr.example.com/"},
        {4, "https://es.example.com/"},  {5, "https://ru.example.com/"},
        {6, "https://www.example.com/"}, {7, "https://www.example.com/"},
        {-1, "https://www.example.com/"}};
    for (const auto &[number, site] : sites) {
        // Only the site label that is visible for the number is clicked. Image3 opens the same
        // site, hence the pair.
        const QString visibleName = number == 1 ? "Label3pl" : "Label3int";
        EXPECT_EQ(clickThrough(number, {visibleName, "Image3"}), QStringList({site, site}))
            << number;
    }
}

TEST_F(ContactTest, OpensMailAndSocialPages)
{
    // Eight clicks give six links. Label4 and Image6 both open mail, Image4, 5, 8 and 1 open the
    // four social pages in that order, and Image7 and the address label open nothing.
    EXPECT_EQ(clickThrough(2, {"Label4", "Image6", "Image4", "Image5", "Image8", "Image1", "Image7",
                               "LabelINT"}),
              QStringList({"mailto:contact@example.com", "mailto:contact@example.com",
                           "https://social.example.com/facebook/korvin",
                           "https://social.example.com/linkedin/korvin",
                           "https://social.example.com/youtube/korvin",
                           "https://social.example.com/instagram/korvin"}));
}

TEST_F(ContactTest, WithoutContactDataShowsNothingAndOpensNothing)
{
    // Without the file, no component has a link or a text.
    program.removeFile("contact.ini");
    EXPECT_TRUE(clickThrough(0, {"Label3int", "Image3", "Label4", "Image4"}).isEmpty());
    EXPECT_TRUE(kontakt.label("Label4")->text().isEmpty());
}

TEST_F(ContactTest, OpensOnlyWebAndMailLinks)
{
    // The file holds a mail address with a query, a file: URL, a javascript: URL, a bare path and
    // a host-less https URL. None of them is expected to open, and neither are the keys the file
    // leaves out.
    program.writeFile("contact.ini", "[Company]\n"
                                     "Mail=\"x@example.com?attach=/etc/passwd\"\n"
                                     "[Sites]\n"
                                     "International=file:///usr/bin/xterm\n"
                                     "de=https://de.example.com/\n"
                                     "[Social]\n"
                                     "Facebook=javascript:alert(1)\n"
                                     "LinkedIn=/usr/bin/xterm\n"
                                     "YouTube=https://\n"
                                     "Instagram=http://www.instagram.com/x\n");
    EXPECT_EQ(clickThrough(0, {"Label3int", "Label4", "Image4", "Image5", "Image8", "Image1"}),
              QStringList({"http://www.instagram.com/x"}));
    // Number 2 reads its own entry (de), so it opens even though the international entry was
    // refused.
    EXPECT_EQ(clickThrough(2, {"Label3int"}), QStringList({"https://de.example.com/"}));
}

// The contact file lies outside the program: markup in its texts shows as
// written, loads no picture and makes no heading; the links still work.
TEST_F(ContactTest, ShowsTheFilesTextsAsPlainText)
{
    // A real 600 x 600 picture exists. If the markup were rendered as rich text, it would load and
    // make the label far taller.
    QTemporaryDir pictures;
    const QString picture = pictures.filePath("big.png");
    QImage(600, 600, QImage::Format_RGB32).save(picture);
    const QString heading = QStringLiteral("<h1>KORVIN</h1>");
    const QString image = QStringLiteral("<img src='%1' width=600 height=600>").arg(picture);
    program.writeFile("contact.ini", ("[Company]\n"
                                      "Name=\"" +
                                      heading + "\"\n" + "Address=\"" + image +
                                      "\"\n"
                                      "Country=<b>Poland</b>\n"
                                      "PhoneInternational=<i>+48</i>\n"
                                      "Mail=<u>contact@example.com</u>\n"
                                      "[Sites]\n"
                                      "International=https://www.example.com/\n")
                                         .toUtf8());
    EXPECT_EQ(clickThrough(0, {"Label3int"}), QStringList({"https://www.example.com/"}));
    const QLabel *address = kontakt.label("LabelINT");
    // Name, address and country are joined with newlines exactly as written, tags included.
    EXPECT_EQ(address->text(), heading + "\n" + image + "\n<b>Poland</b>");
    for (const char *name :
         {"LabelPL", "LabelINT", "LabelPLtel", "LabelINTtel", "Label3pl", "Label3int", "Label4"})
        EXPECT_EQ(kontakt.label(name)->textFormat(), Qt::PlainText) << name;
    // As plain text the three lines fit the label; the picture would not.
    EXPECT_LT(address->sizeHint().height(), 120);
    EXPECT_EQ(kontakt.label("LabelINTtel")->text(), "<i>+48</i>");
}
