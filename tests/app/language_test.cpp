/*
 * Drives the main window's language selector and checks what a choice changes. That covers the
 * LANG value stored in KONFIGURACJA, which img banner lies on top in Panel1, translated captions,
 * species and month names, Qt's own button texts and the program's messages. The helpers read LANG
 * straight from the database, find the top banner by child order, save screenshots on request,
 * compare stacking order and alter the delivered database copy before the window opens it.
 * choose() sets the combo index, emits activated itself and runs pending events, so the switch is
 * finished before the test looks. Restarts, an out-of-range stored position, a missing language
 * file and an empty configuration table show how a stored choice is restored or refused.
 */
#include "WindowFixture.h"
#include "platform/lang/LanguageNumber.h"
#include "platform/lang/Messages.h"
#include "store/DataModule.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;

namespace
{

// Reads LANG from the database itself, so the test sees what was written rather than what the form
// holds; it takes row 0, so KONFIGURACJA must hold a row.
int storedLang(Window &w)
{
    return w.form->data().FDConnection1.run("select LANG from KONFIGURACJA").rows[0][0].toInt();
}

// The top-most of the seven banners.
QString raisedBanner(Ui::MainUniHVQForm &ui)
{
    // children() lists siblings bottom first, so the last name starting with img is the banner
    // drawn above the others; an empty result means no banner child was found.
    QString top;
    for (QObject *child : ui.Panel1->children()) // in stacking order, bottom first
        if (child->objectName().startsWith("img"))
            top = child->objectName();
    return top;
}

// Pictures for a person to look at, when asked for.
void saveShot(QWidget &widget, const QString &name)
{
    // Nothing is shown or saved unless HVQ_SCREENSHOT_DIR is set, so ordinary runs leave no files.
    // Showing the widget and processing events first lets it lay out before grab() renders it.
    if (const QString folder = qEnvironmentVariable("HVQ_SCREENSHOT_DIR"); !folder.isEmpty()) {
        widget.show();
        QCoreApplication::processEvents();
        widget.grab().save(folder + QLatin1Char('/') + name);
    }
}

// A later index in the parent's children list means a higher stacking place. lower must share
// upper's parent; otherwise indexOf gives -1 and upper counts as above it.
bool above(QWidget *upper, QWidget *lower)
{
    const QObjectList order = upper->parentWidget()->children();
    return order.indexOf(upper) > order.indexOf(lower);
}

// Changes the window's database copy before the window opens it.
void changeDeliveredDatabase(Window &w, const char *sql)
{
    // A separate DataModule on HVQBASE.fb in the test's program folder. It goes out of scope
    // before the test calls show(), so the window opens the file with the change already made.
    DataModule raw;
    raw.connect(w.dir.file("HVQBASE.fb"));
    raw.FDConnection1.run(QString::fromLatin1(sql));
}

void choose(LangFlagsCombo &combo, int position)
{
    // setCurrentIndex does not raise activated, the signal a pick in the list raises, so the emit
    // below stands in for the user's pick.
    combo.setCurrentIndex(position); // as the user's pick in the list
    Q_EMIT combo.activated(position);
    QCoreApplication::processEvents();
}

} // namespace

TEST(MainWindowLanguage, ChoiceIsStoredTranslatesEverythingAndComesBackAfterRestart)
{
    Window w;
    w.show();
    auto &ui = w.form->form();
    // Seven positions, one per banner; before any choice the English banner is on top.
    ASSERT_EQ(w.form->LangFlagsCombo1().count(), 7);
    EXPECT_EQ(raisedBanner(ui), "imgEN");
    // A serial number and FlagaJest are set so the test can see that a switch keeps a shown
    // meter's header. Focus goes to a grid so the later focus check proves that the switch moves
    // focus to ButtonConnect.
    ui.LabSN->setText("GS123456");
    w.form->FlagaJest = true;
    ui.jvdbGrHobjects->setFocus();

    choose(w.form->LangFlagsCombo1(), 1); // Polski
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    // Position 1 is stored as LANG 1 and reported by GetActLangNbr as 1, so here the list position
    // and the stored number coincide.
    EXPECT_EQ(storedLang(w), 1);
    EXPECT_EQ(w.form->GetActLangNbr(), 1);
    EXPECT_EQ(raisedBanner(ui), "imgPL");
    EXPECT_EQ(QApplication::focusWidget(), ui.ButtonConnect);
    EXPECT_EQ(ui.btnRaport->text(), QStringLiteral("Raport"));
    EXPECT_EQ(ui.btnSamplename->text(), QStringLiteral("Edytuj nazwę próbki"));
    EXPECT_EQ(ui.jvdbGrHobjects->columnTitle(2), QStringLiteral("Nazwa próbki"));
    // Translation reaches the name-entry dialog and the lexicon as well as the main form.
    EXPECT_EQ(w.form->FormEditName().Label1()->text(), QStringLiteral("Podaj nową nazwę:"));
    EXPECT_EQ(w.form->DesignedLexicon1().item(7), QStringLiteral("Odczytano"));
    EXPECT_EQ(ui.LabSN->text(), QStringLiteral("GS123456")) << "a switch must not blank the header";
    // Captions, the frame and the connect button must stay stacked above the newly raised banner,
    // which would otherwise hide them.
    for (QWidget *caption : {static_cast<QWidget *>(ui.Label1), static_cast<QWidget *>(ui.Label5),
                             static_cast<QWidget *>(ui.Shape1), static_cast<QWidget *>(ui.LabSN)})
        EXPECT_TRUE(above(caption, ui.imgPL)) << caption->objectName().toStdString();
    EXPECT_TRUE(above(ui.ButtonConnect, ui.imgPL));

    choose(w.form->LangFlagsCombo1(), 5); // Русский
    EXPECT_EQ(raisedBanner(ui), "imgRU");
    // The container two levels above tsHumi still reports currentIndex 0, so retranslating does
    // not change which page is shown.
    EXPECT_EQ(ui.tsHumi->parentWidget()->parentWidget()->property("currentIndex").toInt(), 0);

    // After a restart the choice comes back from LANG alone: selector position, language number,
    // banner, and the button text the engine gives for btnSelectDate.text.
    w.restart();
    auto &again = w.form->form();
    EXPECT_EQ(w.form->LangFlagsCombo1().itemIndex(), 5);
    EXPECT_EQ(w.form->GetActLangNbr(), 5);
    EXPECT_EQ(raisedBanner(again), "imgRU");
    EXPECT_EQ(again.btnSelectDate->text(),
              w.form->LangManEngine1().text("MainUniHVQForm", "btnSelectDate.text").value());
    EXPECT_EQ(storedLang(w), 5) << "start-up does not write LANG";
}

TEST(MainWindowLanguage, StoredPositionOutsideTheListMeansEnglish)
{
    Window w;
    // 42 lies past the seven positions. The selector selects nothing (-1), while the language
    // number, banner and texts fall back to English without any error.
    changeDeliveredDatabase(w, "update KONFIGURACJA set LANG = 42");
    w.show();
    EXPECT_TRUE(w.errors.isEmpty());
    EXPECT_EQ(w.form->LangFlagsCombo1().itemIndex(), -1);
    EXPECT_EQ(w.form->GetActLangNbr(), 0);
    EXPECT_EQ(raisedBanner(w.form->form()), "imgEN");
    EXPECT_EQ(w.form->form().btnRaport->text(), QStringLiteral("Report"));
}

TEST(MainWindowLanguage, GermanRestoredWithCaptionsAboveItsBanner)
{
    Window w;
    // LANG 2 is German, restored at start-up rather than chosen; the header captions must still
    // end up above imgDE.
    changeDeliveredDatabase(w, "update KONFIGURACJA set LANG = 2");
    w.show();
    auto &ui = w.form->form();
    EXPECT_EQ(raisedBanner(ui), "imgDE");
    for (QWidget *caption : {static_cast<QWidget *>(ui.Label1), static_cast<QWidget *>(ui.Label3),
                             static_cast<QWidget *>(ui.Label4), static_cast<QWidget *>(ui.Label5),
                             static_cast<QWidget *>(ui.Label6)})
        EXPECT_TRUE(above(caption, ui.imgDE)) << caption->objectName().toStdString();
}

// Stored positions keep their language when a language file is missing:
// German stays German without the Polish file (so species names are stored
// in German), and the missing language's position selects nothing.
TEST(MainWindowLanguage, StoredPositionsKeepTheirLanguageWhenAFileIsMissing)
{
    // Each row gives the stored LANG, the expected selector position, the expected ISO code and
    // the banner. With pl.lng removed, the list still has seven entries, so stored 2 and 6 keep
    // German and Italian. Stored 1 finds no language and selects nothing, so the engine is
    // expected on en.
    const std::vector<std::tuple<int, int, const char *, const char *>> cases{
        // stored LANG, selector position, language number, banner
        {2, 2, "de", "imgDE"},
        {6, 6, "it", "imgIT"},
        {1, -1, "", "imgEN"},
    };
    for (const auto &[stored, position, iso, banner] : cases) {
        Window w;
        // Each case builds a fresh Window, so removing pl.lng touches only that run's folder.
        w.dir.removeFile("pl.lng");
        changeDeliveredDatabase(
            w, qPrintable(QStringLiteral("update KONFIGURACJA set LANG = %1").arg(stored)));
        w.show();
        EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
        EXPECT_EQ(w.form->LangFlagsCombo1().count(), 7) << stored;
        EXPECT_EQ(w.form->LangFlagsCombo1().itemIndex(), position) << stored;
        EXPECT_EQ(w.form->LangManEngine1().currentIso(), QLatin1String(*iso ? iso : "en"))
            << stored;
        EXPECT_EQ(w.form->GetActLangNbr(), GetActLangNbr(QLatin1String(iso))) << stored;
        EXPECT_EQ(raisedBanner(w.form->form()), QLatin1String(banner)) << stored;
    }
}

TEST(MainWindowLanguage, ChoiceThatCannotBeStoredKeepsTheLanguage)
{
    Window w;
    // With the configuration rows gone, start-up shows no error, but a choice cannot be stored.
    // The choice gives exactly one error and leaves English in place for the engine, the banner
    // and the texts alike.
    changeDeliveredDatabase(w, "delete from KONFIGURACJA");
    w.show();
    EXPECT_TRUE(w.errors.isEmpty()) << "an empty configuration reads LANG as 0";
    choose(w.form->LangFlagsCombo1(), 1);
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_EQ(w.form->LangManEngine1().currentIso(), QStringLiteral("en"));
    EXPECT_EQ(raisedBanner(w.form->form()), "imgEN");
    EXPECT_EQ(w.form->form().btnRaport->text(), QStringLiteral("Report"));
}

// Every caption and button text of the window fits its control in every
// language.
TEST(MainWindowLanguage, HeaderAndToolbarTextsFitInEveryLanguage)
{
    Window w;
    w.show();
    auto &ui = w.form->form();
    auto &combo = w.form->LangFlagsCombo1();
    // Every language in turn. Labels must fit their current width. Buttons need their text plus 16
    // pixels within the larger of their width and size hint, so a 100-pixel text needs at least
    // 116. Panel9's hint must fit in Panel8's width.
    for (int position = 0; position < combo.count(); ++position) {
        choose(combo, position);
        const std::string language = combo.isoCode(position).toStdString();
        for (QLabel *label : {ui.Label1, ui.Label3, ui.Label4, ui.Label5, ui.Label6})
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << language << " " << label->objectName().toStdString();
        for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
                 ui.ButtonConnect, ui.btnRaport, ui.btnExportPDF, ui.JvBitBtn1, ui.btnExportXLS,
                 ui.btnSelectDate, ui.BitBtn1, ui.btnSamplename, ui.btnDelObject, ui.btnDelRekord})
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 16,
                      std::max(button->width(), button->sizeHint().width()))
                << language << " " << button->objectName().toStdString();
        EXPECT_LE(ui.Panel9->sizeHint().width(), ui.Panel8->width()) << language;
    }
}

TEST(MainWindowLanguage, ContactUsOpensTheContactWindowForTheCurrentLanguage)
{
    Window w;
    w.show();
    // Polish is chosen first, so of the two labels checked, only LabelPL should be visible in the
    // contact window.
    choose(w.form->LangFlagsCombo1(), 1);
    QStringList shown;
    // The callback runs while the contact window is open and records which of the two labels is
    // visible; opened counts the openings.
    test::DialogAnswerer answer(w.form->FormKontakt(), 1, [&] {
        for (const char *name : {"LabelPL", "LabelINT"})
            if (w.form->FormKontakt().label(name)->isVisible())
                shown << name;
    });
    w.form->form().BitBtn1->click();
    EXPECT_EQ(answer.opened, 1);
    EXPECT_EQ(shown, QStringList{"LabelPL"});
}

TEST(MainWindowLanguage, SpeciesMonthNamesAndQtsOwnTextsFollowTheChoice)
{
    Window w;
    // Downloaded in English: Barley (code 4) as stored; code 500 has no name
    // in the species file, so its stored name stands in every language.
    changeDeliveredDatabase(w, "insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_LONG, REZI1, "
                               "REZI2) values (1, 22, 4, 'Barley', 1, 1)");
    changeDeliveredDatabase(w, "insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_LONG, REZI1, "
                               "REZI2) values (2, 22, 500, 'Hanf', 2, 1)");
    changeDeliveredDatabase(w, "insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, REZI1) "
                               "values (1, 1, '2026-12-13 08:05:00', 14.5, 1)");
    w.show();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    auto &ui = w.form->form();
    const auto speciesShown = [&](int row) {
        return ui.jvdbGrHobjects->model()->index(row, 3).data().toString();
    };
    // Column 1 of the first result row shows its timestamp, whose month name must follow the
    // language.
    const auto timeShown = [&] {
        return ui.jvdbGrHresults->model()->index(0, 1).data().toString();
    };
    // Qt's own translation of the standard Cancel text, showing that Qt's translator is switched
    // along with the program's.
    const auto cancelText = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    // The regional pattern here (C) writes the month by name.
    ASSERT_TRUE(QLocale().dateFormat(QLocale::ShortFormat).contains("MMM"));

    // Each position is paired with the expected species name, the leading date text and the Cancel
    // label; ending on English shows the switch back as well.
    const struct {
        int position;
        QString species;
        QString month;
        QString cancel;
    } cases[] = {
        {2, QStringLiteral("Gerste"), QStringLiteral("13 Dez. 2026"), QStringLiteral("Abbrechen")},
        {5, QStringLiteral("Ячмень"), QStringLiteral("13 дек. 2026"), QStringLiteral("Отмена")},
        {0, QStringLiteral("Barley"), QStringLiteral("13 Dec 2026"), QStringLiteral("Cancel")},
    };
    for (const auto &c : cases) {
        choose(w.form->LangFlagsCombo1(), c.position);
        // A message box made after each switch must take its Cancel text from the current
        // translator.
        QMessageBox box(QMessageBox::Question, QStringLiteral("HVQ"), c.species,
                        QMessageBox::Yes | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), c.cancel) << c.position;
        saveShot(*w.form, QStringLiteral("main_window_%1.png").arg(c.position));
        saveShot(box, QStringLiteral("message_box_%1.png").arg(c.position));
        // Only for German is Qt's non-native file dialog built and photographed, to show its
        // texts.
        if (c.position == 2) {
            QFileDialog files(nullptr, QString(), w.dir.path());
            files.setOption(QFileDialog::DontUseNativeDialog);
            saveShot(files, QStringLiteral("file_dialog_%1.png").arg(c.position));
        }
        EXPECT_EQ(speciesShown(0), c.species) << c.position;
        EXPECT_EQ(speciesShown(1), QStringLiteral("Hanf")) << c.position;
        EXPECT_TRUE(timeShown().startsWith(c.month)) << timeShown().toStdString();
        // The date editors' locale follows the chosen language, found through languageIsoCode for
        // the position.
        EXPECT_EQ(ui.dtpDataOd->locale().language(),
                  QLocale(languageIsoCode(c.position)).language());
        EXPECT_EQ(cancelText(), c.cancel) << c.position;
    }
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    EXPECT_EQ(w.form->data()
                  .FDConnection1.run("select NAZWA_LONG from OBIEKTY where IDOB = 1")
                  .rows[0][0]
                  .toString(),
              QStringLiteral("Barley"))
        << "the stored name stays as written";
}

TEST(MainWindowLanguage, TheProgramsOwnMessagesFollowTheChoice)
{
    const QString file = QStringLiteral("/nowhere/HVQBASE.fb");
    // The text depends on the language current when the lambda runs, so each call after a choice
    // shows that choice's wording.
    const auto shown = [&] { return messageText(msg::kDatabaseFileMissing).arg(file); };
    {
        Window w;
        w.show();
        choose(w.form->LangFlagsCombo1(), 2); // Deutsch
        EXPECT_EQ(shown(),
                  QStringLiteral("Die Datenbankdatei /nowhere/HVQBASE.fb existiert nicht."));
        choose(w.form->LangFlagsCombo1(), 5); // Русский
        EXPECT_EQ(shown(), QStringLiteral("Файл базы данных /nowhere/HVQBASE.fb не существует."));
        choose(w.form->LangFlagsCombo1(), 0);
        EXPECT_EQ(shown(), QStringLiteral("The database file /nowhere/HVQBASE.fb does not exist."));
        // Italian is chosen last and the window is destroyed at the closing brace; the check after
        // it expects English, not Italian.
        choose(w.form->LangFlagsCombo1(), 6); // Italiano
    }
    EXPECT_EQ(shown(), QStringLiteral("The database file /nowhere/HVQBASE.fb does not exist."))
        << "no language once the window is gone";
}
