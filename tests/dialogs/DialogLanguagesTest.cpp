/*
 * Checks the shipped language files against the program's windows. The engine must list seven
 * languages in a fixed order. Each translation must hold exactly the keys each window asks for,
 * with no blank texts and matching placeholders. Switching languages must update open dialogs and
 * the lexicon, and every translated text must fit its control. The Program struct builds every
 * dialog over one LangManEngine that has loaded a fresh test folder. Each dialog's LangManClient
 * child supplies its window name and keys, and expectFits measures labels and buttons with their
 * own fonts.
 */
#include "DialogTestSupport.h"
#include "output/ResultsTable.h"
#include "output/TWykresForm.h"
#include "output/TfrxPreviewForm.h"
#include "platform/lang/DesignedLexicon.h"
#include "platform/lang/LangManClient.h"
#include "platform/lang/LangManEngine.h"
#include "platform/lang/LanguageFile.h"
#include "platform/lang/Messages.h"
#include "platform/report/Report.h"
#include "tests/support/TestProgramDir.h"
#include "ui/dialogs/TFormEditName.h"
#include "ui/dialogs/TFormKontakt.h"
#include "ui/dialogs/TInfoForm.h"
#include "ui/dialogs/TProgresForm.h"
#include "ui/dialogs/TPytForm.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

using namespace hvq;

namespace
{

// The order must match the engine's list. The index in this list is also the language number given
// to the contact window (see the last test).
const QStringList kShipped{"en", "pl", "de", "fr", "es", "ru", "it"};

// The main window's texts, by the names it gives its components and grid
// column entries.
const QStringList kMainWindowKeys{"Label1.text",
                                  "Label3.text",
                                  "Label4.text",
                                  "Label5.text",
                                  "Label6.text",
                                  "LabMeter.text",
                                  "btnMeterName.toolTip",
                                  "btnSelectDate.text",
                                  "ButtonConnect.text",
                                  "btnRaport.text",
                                  "btnExportPDF.text",
                                  "JvBitBtn1.text",
                                  "btnExportXLS.text",
                                  "BitBtn1.text",
                                  "tsHumi.tabText",
                                  "actSamplename.text",
                                  "actDelObject.text",
                                  "actDelRekord.text",
                                  "actChart.text",
                                  "actExportTable.text",
                                  "jvdbGrHobjects.Columns[0].Title",
                                  "jvdbGrHobjects.Columns[1].Title",
                                  "jvdbGrHobjects.Columns[2].Title",
                                  "jvdbGrHobjects.Columns[3].Title",
                                  "jvdbGrHobjects.Columns[4].Title",
                                  "jvdbGrHobjects.Columns[5].Title",
                                  "jvdbGrHobjects.Columns[6].Title",
                                  "jvdbGrHobjects.Columns[7].Title",
                                  "jvdbGrHobjects.Columns[8].Title",
                                  "jvdbGrHobjects.Columns[9].Title",
                                  "jvdbGrHresults.Columns[0].Title",
                                  "jvdbGrHresults.Columns[1].Title",
                                  "jvdbGrHresults.Columns[2].Title",
                                  "jvdbGrHresults.Columns[3].Title",
                                  "msgRecordsSkipped.text",
                                  "msgFirstRefusal.text",
                                  "msgNewResults.text",
                                  "msgStrayBytes.text",
                                  "msgReplyIncomplete.text",
                                  "msgLastRecordDamaged.text",
                                  "msgReplyDamaged.text",
                                  "msgReplyTooLarge.text",
                                  "msgDatabaseEnded.text",
                                  "msgFileNotWritten.text",
                                  "msgCancelledReceiving.text",
                                  "msgCancelledStoring.text",
                                  "msgTableCsv.text",
                                  "msgTableXlsx.text",
                                  "msgTableAllResults.text",
                                  "msgTableAllMeters.text"};

// The 225-px buttons of the main window's header, in Tahoma 16 px.
const QStringList kHeaderButtons{"btnSelectDate.text", "btnRaport.text", "btnExportPDF.text",
                                 "JvBitBtn1.text", "btnExportXLS.text"};

// The numbered places a text fills in ("%1", "%2" ...), each once.
std::set<QString> placeholders(const QString &text)
{
    // A set counts each place once, so "%1 of %1" gives {"%1"}. Order does not matter, so "%2 ...
    // %1" matches "%1 ... %2". The pattern takes one digit, so "%12" is read as "%1".
    std::set<QString> found;
    for (const QRegularExpressionMatch &m : QRegularExpression("%\\d").globalMatch(text))
        found.insert(m.captured());
    return found;
}

std::set<QString> asSet(const QStringList &list)
{
    // Comparing sets ignores order and duplicates.
    return {list.begin(), list.end()};
}

// Every line of the label fits inside it; wrapped labels must fit when wrapped.
void expectFits(const QLabel *label, const QString &context)
{
    const QFontMetrics fm(label->font());
    const QRect box = label->contentsRect();
    const QString text = label->text();
    const QString what = context + " " + label->objectName() + ": " + text;
    // Wrapped text is laid out at the label's width and must fit its height. Each word must also
    // fit the width on its own, because a word longer than the width cannot be wrapped.
    if (label->wordWrap()) {
        const QRect needed = fm.boundingRect(box, Qt::TextWordWrap | label->alignment(), text);
        EXPECT_LE(needed.height(), box.height()) << what.toStdString();
        for (const QString &word : text.split(QRegularExpression("\\s+")))
            EXPECT_LE(fm.horizontalAdvance(word), box.width()) << what.toStdString();
        return;
    }
    const QStringList lines = text.split('\n');
    // Unwrapped lines stack at the font's line height: three lines at a 15-px height need 45 px.
    EXPECT_LE(lines.size() * fm.height(), box.height()) << what.toStdString();
    for (const QString &line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), box.width()) << what.toStdString();
}

void expectFits(const QPushButton *button, const QString &context)
{
    // The size hint includes the text, any icon and the style's margins.
    EXPECT_LE(button->sizeHint().width(), button->width())
        << (context + " " + button->objectName() + ": " + button->text()).toStdString();
}

// The program's windows over a fresh program folder, as the main window
// creates them.
struct Program {
    // Members are built in declaration order. The folder and engine come before the dialogs that
    // use them, languageNumber before kontakt, and report before preview.
    test::TestProgramDir folder;
    LangManEngine engine;
    QWidget mainWindow;
    TProgresForm progress{engine, &mainWindow};
    TPytForm pyt{engine, &mainWindow};
    TFormEditName editName{engine, &mainWindow};
    TWykresForm wykres{engine, &mainWindow};
    TInfoForm info{&mainWindow};
    int languageNumber = 0;
    TFormKontakt kontakt{folder.path(), [this] { return languageNumber; }, &mainWindow};
    DesignedLexicon lexicon{engine};
    report::Report report;
    // The preview's string callback is given an empty lambda that ignores its argument.
    TfrxPreviewForm preview{report, engine, [](const QString &) {}, &mainWindow};

    Program()
    {
        mainWindow.setGeometry(0, 0, 1411, 662);
        // The folder is loaded in the body, after every member, the dialogs included, has been
        // built.
        engine.loadFolder(folder.path());
    }
};

} // namespace

TEST(ShippedLanguages, ListsTheSevenLanguagesInOrderWithoutWarnings)
{
    test::TestProgramDir folder;
    LangManEngine engine;
    engine.loadFolder(folder.path());
    QStringList codes;
    for (int i = 0; i < engine.count(); ++i)
        codes.append(engine.isoCode(i));
    EXPECT_EQ(codes, kShipped);
    const QStringList names{"English",
                            "Polski",
                            QString::fromUtf8("Deutsch"),
                            QString::fromUtf8("Français"),
                            QString::fromUtf8("Español"),
                            QString::fromUtf8("Русский"),
                            "Italiano"};
    for (int i = 0; i < engine.count(); ++i) {
        EXPECT_EQ(engine.language(i).name, names[i]);
        // Each language's flag picture must exist on disk.
        EXPECT_TRUE(QFile::exists(engine.language(i).flag))
            << engine.language(i).flag.toStdString();
    }
}

TEST(ShippedLanguages, TranslateEveryTextOfEveryWindowAndTheWholeLexicon)
{
    Program p;
    std::map<QString, QStringList> windows{
        {"MainUniHVQForm", kMainWindowKeys},
        {ResultsTableTexts::kSection, ResultsTableTexts::keys()}};
    // Each dialog's keys come from its LangManClient child named "LangManClient1". ASSERT stops
    // the test if a dialog has none.
    for (const QDialog *dialog : std::initializer_list<const QDialog *>{
             &p.progress, &p.pyt, &p.editName, &p.wykres, &p.preview}) {
        const auto *client = dialog->findChild<LangManClient *>("LangManClient1");
        ASSERT_NE(client, nullptr);
        windows[client->windowName()] = client->keys();
    }
    // mid(1) skips the first entry, "en". Only the other six files are read and checked.
    for (const QString &iso : kShipped.mid(1)) {
        const LanguageFileResult read = readLanguageFile(p.folder.file(iso + ".lng"));
        // When reading fails, file is empty and error explains why.
        ASSERT_TRUE(read.file) << read.error.toStdString();
        const LanguageFile &file = *read.file;
        EXPECT_EQ(file.iso, iso);
        std::set<QString> sections;
        for (auto it = file.sections.begin(); it != file.sections.end(); ++it)
            sections.insert(it.key());
        // Exactly these nine sections: a missing or an extra section both fail.
        EXPECT_EQ(sections, std::set<QString>({"Lexicon", "MainUniHVQForm", "ProgresForm",
                                               "PytForm", "FormEditName", "WykresForm",
                                               "PreviewForm", "ResultsTable", "Messages"}))
            << iso.toStdString();
        for (const auto &[window, keys] : windows) {
            // Each section's keys must equal the window's keys exactly, so a missing or a leftover
            // key fails.
            EXPECT_EQ(asSet(file.sections.value(window).keys()), asSet(keys))
                << iso.toStdString() << " " << window.toStdString();
            for (const QString &key : keys)
                EXPECT_FALSE(file.text(window, key).value_or("").trimmed().isEmpty());
        }
        // The program's own messages: all of them, naming the same things.
        QStringList messageKeys;
        // Every program message must be translated, not blank, and keep the same numbered places
        // as its design text.
        for (const MessageText &m : programMessages()) {
            const QString key = QString::fromLatin1(m.key);
            messageKeys << key;
            const QString text = file.text("Messages", key).value_or("");
            EXPECT_FALSE(text.trimmed().isEmpty()) << iso.toStdString() << " " << m.key;
            EXPECT_EQ(placeholders(text), placeholders(QString::fromUtf8(m.design)))
                << iso.toStdString() << " " << m.key;
        }
        // No message key beyond those the program defines.
        EXPECT_EQ(asSet(file.sections.value("Messages").keys()), asSet(messageKeys))
            << iso.toStdString();
        for (int i = 0; i < kLexiconSize; ++i) {
            const QString item = file.text("Lexicon", QString::number(i)).value_or("");
            EXPECT_FALSE(item.trimmed().isEmpty()) << iso.toStdString() << " " << i;
            // An item copied unchanged from the design lexicon counts as untranslated.
            EXPECT_NE(item, DesignedLexicon::designItems().at(i)) << iso.toStdString() << i;
        }
    }
}

TEST(ShippedLanguages, SwitchingTranslatesOpenDialogsAndTheLexicon)
{
    Program p;
    // The dialogs are shown before switching, so the test checks that open windows are
    // retranslated in place.
    p.pyt.NumerKomunikatu = 2;
    p.pyt.show();
    p.progress.show();
    p.progress.LabNodevice()->show();
    p.editName.show();

    // The language can be chosen by its ISO code here and by its own name at the next switch.
    ASSERT_TRUE(p.engine.switchLanguage("de"));
    EXPECT_EQ(p.pyt.Label2()->text(), "Objekt und Datensätze löschen.\nSind Sie sicher?");
    EXPECT_EQ(p.pyt.BitBtn2()->text(), "Abbrechen");
    EXPECT_EQ(p.progress.LabNodevice()->text(), QString::fromUtf8("Gerät nicht angeschlossen"));
    EXPECT_EQ(p.editName.Label1()->text(), "Neuen Namen eingeben:");
    EXPECT_EQ(p.lexicon.item(6), "Feuchte");
    EXPECT_EQ(p.lexicon.item(12), QString::fromUtf8("Feuchtemessgerät CROP WARDEN"));
    // Switching changes texts without hiding any shown window or label.
    EXPECT_TRUE(p.pyt.isVisible());
    EXPECT_TRUE(p.progress.LabNodevice()->isVisible());

    ASSERT_TRUE(p.engine.switchLanguage(QString::fromUtf8("Русский")));
    EXPECT_EQ(p.pyt.Label2()->text(),
              QString::fromUtf8("Удаление объекта и его записей.\nВы уверены?"));
    EXPECT_EQ(p.lexicon.item(7), QString::fromUtf8("Прочитано"));

    // Going back to English restores the design texts in the dialogs and in the lexicon.
    ASSERT_TRUE(p.engine.switchLanguage("en"));
    EXPECT_EQ(p.pyt.Label2()->text(), "Deleting an object and its records.\nAre you sure?");
    EXPECT_EQ(p.progress.LabNodevice()->text(), "Device not connected");
    EXPECT_EQ(p.lexicon.item(7), "records read.");
}

// Every text of every dialog fits its control in every language; pictures of
// all of them go to <build>/screenshots for a look.
TEST(ShippedLanguages, EveryTextFitsItsControlInEveryLanguage)
{
    Program p;
    p.mainWindow.show();
    // English is included here, since its texts must fit as well.
    for (const QString &iso : kShipped) {
        ASSERT_TRUE(p.engine.switchLanguage(iso));
        const QString context = "[" + iso + "]";

        // The progress window is started and set to 40 so it is drawn as it looks while working.
        p.progress.ProgressStart();
        p.progress.show();
        p.progress.ProgressBar1()->setValue(40);
        // Each status label is shown alone, checked and hidden again, so no screenshot shows two
        // of them at once.
        for (QLabel *label : {p.progress.LabSearch(), p.progress.LabImport(),
                              p.progress.LabNodevice(), p.progress.LabError()}) {
            label->show();
            expectFits(label, context);
            test::saveScreenshot(p.progress, "progress_" + iso + "_" + label->objectName());
            label->hide();
        }
        // The count line at its longest, and Cancel.
        p.progress.showReceived(123456, 886);
        expectFits(p.progress.LabCount(), context);
        expectFits(p.progress.btnCancel(), context);
        test::saveScreenshot(p.progress, "progress_" + iso + "_received");
        // The storing line reuses LabCount and must fit too.
        p.progress.showStoring(123456);
        expectFits(p.progress.LabCount(), context);
        p.progress.hide();

        // Only the label for the current number is visible, so only that one is measured.
        for (const int number : {1, 2}) {
            p.pyt.NumerKomunikatu = number;
            p.pyt.show();
            expectFits(number == 1 ? p.pyt.Label1() : p.pyt.Label2(), context);
            expectFits(p.pyt.BitBtn1(), context);
            expectFits(p.pyt.BitBtn2(), context);
            test::saveScreenshot(p.pyt, "confirm_" + iso + "_" + QString::number(number));
            p.pyt.hide();
        }

        // A long name with a dash is set so the labels are checked beside real content.
        p.editName.Edit1()->setText(QString::fromUtf8("Pszenica ozima — pole 3"));
        p.editName.show();
        expectFits(p.editName.Label1(), context);
        expectFits(p.editName.BitBtn1(), context);
        expectFits(p.editName.BitBtn2(), context);
        test::saveScreenshot(p.editName, "name_" + iso);
        p.editName.hide();

        // The information window shows lexicon items and the import message.
        const QStringList messages{p.lexicon.item(0),
                                   p.lexicon.item(1),
                                   p.lexicon.item(9),
                                   p.lexicon.item(7) + " 1234 " + p.lexicon.item(8),
                                   "1234 " + p.lexicon.item(7),
                                   p.engine.text("MainUniHVQForm", "msgCancelledReceiving.text")
                                       .value_or("Download cancelled. The history was not "
                                                 "received completely, so nothing was stored."),
                                   p.engine.text("MainUniHVQForm", "msgCancelledStoring.text")
                                       .value_or("Download cancelled while storing. %1 new "
                                                 "results were kept; START stores the rest.")
                                       .arg(123456)};
        for (int i = 0; i < messages.size(); ++i) {
            p.info.Label2()->setText(messages[i]);
            p.info.show();
            expectFits(p.info.Label2(), context);
            test::saveScreenshot(p.info, "info_" + iso + "_" + QString::number(i));
            p.info.hide();
        }

        // The position in kShipped is the contact window's language number, so "pl" gives 1 and
        // the domestic block.
        p.languageNumber = kShipped.indexOf(iso);
        p.kontakt.show();
        for (QLabel *label : p.kontakt.findChildren<QLabel *>()) {
            // Hidden labels (the other language's block) and empty ones are skipped.
            if (label->isVisible() && !label->text().isEmpty())
                expectFits(label, context);
        }
        test::saveScreenshot(p.kontakt, "contact_" + iso);
        p.kontakt.hide();

        // The header font is built by hand because the main window itself is not measured here.
        QFont header(QStringLiteral("Tahoma"));
        header.setPixelSize(16);
        const QFontMetrics fm(header);
        for (const QString &key : kHeaderButtons) {
            const QString text = p.engine.text("MainUniHVQForm", key).value_or("");
            // 24-px picture, its gap and the style's margins leave about 180 px.
            EXPECT_LE(fm.horizontalAdvance(text), 180) << (context + key + text).toStdString();
        }
    }
}
