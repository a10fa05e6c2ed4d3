/*
 * Tests how LangManEngine builds its language list from a folder of .lng files, switches by ISO
 * code or language name, and emits languageChanged. It also tests DesignedLexicon, whose fourteen
 * English items follow the current language. English always sits at position 0. Polish, German,
 * French, Spanish, Russian and Italian keep fixed positions 1 to 6, and other languages follow
 * from position 7 in file-name order. Missing or refused files leave empty positions, and the list
 * stops at the last occupied one. A reload keeps the current language while it is still listed;
 * otherwise it falls back to English with one notice.
 */
#include "platform/lang/LangManEngine.h"
#include "LangFixtures.h"
#include "platform/lang/DesignedLexicon.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace hvq;
using test::lngText;

namespace
{

// Returns one ISO code per position, with an empty string for each empty position, so a single
// comparison checks the whole layout.
QStringList isoCodes(const LangManEngine &engine)
{
    QStringList out;
    for (int i = 0; i < engine.count(); ++i)
        out.append(engine.isoCode(i));
    return out;
}

} // namespace

// Expected trace: the known codes take positions 1 to 6 whatever their file names are. Magyar
// ("a_magyar.lng") then comes before Czech ("b_cesky.lng") by file name. The .txt file is ignored.
TEST(LangManEngine, OrdersTheProgramsLanguagesFirstThenOthersByFileName)
{
    const test::LangFolder folder;
    // File names deliberately out of order and unrelated to the codes.
    folder.write("a_italiano.lng", lngText("Italiano", "it"));
    folder.write("b_cesky.lng", lngText(QString::fromUtf8("Čeština"), "cs"));
    folder.write("c_russkij.lng", lngText(QString::fromUtf8("Русский"), "ru"));
    folder.write("d_espanol.lng", lngText(QString::fromUtf8("Español"), "es"));
    folder.write("e_francais.lng", lngText(QString::fromUtf8("Français"), "fr"));
    folder.write("f_deutsch.lng", lngText("Deutsch", "de"));
    folder.write("g_polski.lng", lngText("Polski", "pl"));
    folder.write("a_magyar.lng", lngText("Magyar", "hu"));
    folder.write("readme.txt", "not a language file");

    LangManEngine engine;
    engine.loadFolder(folder.path());
    EXPECT_EQ(isoCodes(engine),
              QStringList({"en", "pl", "de", "fr", "es", "ru", "it", "hu", "cs"}));
    // English is built in: it has a name and a resource flag without any file.
    EXPECT_EQ(engine.language(0).name, "English");
    EXPECT_EQ(engine.language(0).flag, ":/images/flags/en.svg");
    EXPECT_EQ(engine.language(1).name, "Polski");
    EXPECT_EQ(engine.language(1).fileName, "g_polski.lng");
    // English stays current after a load until a switch.
    EXPECT_EQ(engine.currentIndex(), 0);
    // Positions outside 0..count-1, such as 9 here (count is 9) or -1, return an empty entry.
    EXPECT_TRUE(engine.language(9).iso.isEmpty());
    EXPECT_TRUE(engine.language(-1).name.isEmpty());
}

TEST(LangManEngine, SkipsBadFilesWithAWarningWithoutLosingPositions)
{
    const test::LangFolder folder;
    folder.write("pl.lng", lngText("Polski", "pl"));
    // Files refused here: de has no flag, fr lacks the signature, es is binary, ru_copy repeats an
    // ISO code already taken by ru.lng (which comes first by file name), and zz_en repeats the
    // built-in English.
    folder.write("de.lng", "LANGUAGE_FILE\nName=Deutsch\nISO=de\n"); // no flag
    folder.write("fr.lng", "[Strings]\nbonjour=salut\n");            // foreign
    folder.write("es.lng", QByteArray("\x00\x01\x02garbage", 10));   // binary
    folder.write("ru.lng", lngText(QString::fromUtf8("Русский"), "ru"));
    folder.write("ru_copy.lng", lngText("Russian again", "ru"));
    folder.write("zz_en.lng", lngText("English (file)", "en"));

    LangManEngine engine;
    const test::WarningCatcher catcher;
    engine.loadFolder(folder.path());

    // Skipped files leave their positions empty; the ones after keep theirs.
    EXPECT_EQ(isoCodes(engine), QStringList({"en", "pl", "", "", "", "ru"}));
    // Russian keeps position 5 even though the German, French and Spanish positions before it are
    // empty.
    EXPECT_EQ(engine.language(5).name, QString::fromUtf8("Русский"));
    EXPECT_TRUE(engine.language(2).name.isEmpty());
    const QStringList &warnings = catcher.warnings();
    // Exactly one warning per refused file; on failure all of them are printed.
    ASSERT_EQ(warnings.size(), 5) << warnings.join('\n').toStdString();
    // Each refused file's path must appear in some warning, matched with its leading slash.
    for (const QString name : {"de.lng", "fr.lng", "es.lng", "ru_copy.lng", "zz_en.lng"}) {
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const QString &w) {
            return w.contains("/" + name);
        })) << name.toStdString();
    }
}

// A stored position must keep meaning its language when files go missing:
// German stays at 2 without the Polish file, and other languages start at 7.
TEST(LangManEngine, KnownLanguagesKeepTheirPositionsWhenFilesAreMissing)
{
    // One layout check: the ISO codes whose files exist and the isoCodes list expected from them.
    struct Case {
        const char *what;
        QStringList files; // ISO codes of the files present
        QStringList expected;
    };
    // Trace for "gaps and others": German at 2 and Italian at 6, with 1 and 3 to 5 empty;
    // Hungarian at 7 and Czech at 8 by file name.
    const Case cases[] = {
        {"all", {"pl", "de", "fr", "es", "ru", "it"}, {"en", "pl", "de", "fr", "es", "ru", "it"}},
        {"no Polish", {"de", "fr", "es", "ru", "it"}, {"en", "", "de", "fr", "es", "ru", "it"}},
        {"only German", {"de"}, {"en", "", "de"}},
        {"gaps and others",
         {"it", "cs", "hu", "de"},
         {"en", "", "de", "", "", "", "it", "hu", "cs"}},
        {"only others", {"hu"}, {"en", "", "", "", "", "", "", "hu"}},
    };
    // A fresh folder and engine for each case, so no files carry over.
    for (const Case &c : cases) {
        const test::LangFolder folder;
        // Others follow by file name: "z_cs.lng" comes after "hu.lng".
        for (const QString &iso : c.files)
            folder.write((iso == "cs" ? "z_" : "") + iso + ".lng", lngText(iso.toUpper(), iso));
        LangManEngine engine;
        engine.loadFolder(folder.path());
        EXPECT_EQ(isoCodes(engine), c.expected) << c.what;
        // isAvailable must be true exactly at the positions that have an ISO code.
        for (int position = 0; position < engine.count(); ++position)
            EXPECT_EQ(engine.isAvailable(position), !c.expected[position].isEmpty()) << c.what;
    }
}

// Both an empty folder and a missing folder leave only English, and neither load throws.
TEST(LangManEngine, WithoutLanguageFilesListsOnlyEnglish)
{
    const test::LangFolder folder;
    LangManEngine engine;
    engine.loadFolder(folder.path());
    engine.loadFolder(folder.path() + "/no-such-folder");
    EXPECT_EQ(isoCodes(engine), QStringList({"en"}));

    QSignalSpy changed(&engine, &LangManEngine::languageChanged);
    // Switching to a code that is not listed fails; switching to the current English succeeds;
    // neither emits a signal.
    EXPECT_FALSE(engine.switchLanguage("pl"));
    EXPECT_TRUE(engine.switchLanguage("en"));
    EXPECT_EQ(engine.currentIso(), "en");
    EXPECT_EQ(changed.count(), 0);
}

TEST(LangManEngine, SwitchesByCodeOrNameAndIgnoresUnknownOnes)
{
    const test::LangFolder folder;
    // The third lngText argument is appended after the header; [Lexicon] keys are item indices.
    folder.write("pl.lng", lngText("Polski", "pl", "[Lexicon]\n6=Wilgotność\n7=odczytanych."));
    folder.write("de.lng", lngText("Deutsch", "de", "[Lexicon]\n6=Feuchte\n"));
    LangManEngine engine;
    engine.loadFolder(folder.path());
    // The lexicon reads its items from the engine's current language each time item() is called.
    const DesignedLexicon lexicon(engine);
    QSignalSpy changed(&engine, &LangManEngine::languageChanged);

    EXPECT_EQ(lexicon.item(6), "Moisture");
    EXPECT_TRUE(engine.switchLanguage("pl"));
    EXPECT_EQ(lexicon.item(6), QString::fromUtf8("Wilgotność"));
    EXPECT_EQ(lexicon.item(7), QString::fromUtf8("odczytanych."));
    // Items missing from the current file fall back to their English design text.
    EXPECT_EQ(lexicon.item(8), "records."); // not translated: the design text stands
    // A language can be chosen by its listed name as well as its code.
    EXPECT_TRUE(engine.switchLanguage("Deutsch"));
    EXPECT_EQ(engine.currentIso(), "de");
    EXPECT_EQ(lexicon.item(6), "Feuchte");
    // One signal for each switch that changed the language.
    EXPECT_EQ(changed.count(), 2);

    // Matching is exact: an unlisted code, an empty string, a code in the wrong case, an English
    // name and a name with a trailing space all fail.
    for (const QString unknown : {"cs", "", "DE", "German", "Polski "})
        EXPECT_FALSE(engine.switchLanguage(unknown)) << unknown.toStdString();
    // Switching to the current language succeeds without emitting a signal.
    EXPECT_TRUE(engine.switchLanguage("de")); // already current: no notice
    EXPECT_EQ(engine.currentIso(), "de");
    EXPECT_EQ(changed.count(), 2);

    EXPECT_TRUE(engine.switchLanguage("English"));
    EXPECT_EQ(lexicon.item(6), "Moisture");
}

// Works with no folder loaded. Items 0 to 13 exist; -1 and 14 give empty text. Some items are
// checked in full, the rest only by their common prefix.
TEST(DesignedLexicon, HoldsFourteenEnglishItems)
{
    const LangManEngine engine;
    const DesignedLexicon lexicon(engine);
    ASSERT_EQ(lexicon.count(), 14);
    const std::vector<std::pair<int, QString>> known{{0, "Microsoft Office Excel not installed"},
                                                     {1, "Open Office Calc  not installed"},
                                                     {5, "Temperature"},
                                                     {6, "Moisture"},
                                                     {7, "records read."},
                                                     {8, "records."},
                                                     {9, "No objects to report"},
                                                     {11, "Density"},
                                                     {12, "Moisture Meter CROP WARDEN"}};
    for (const auto &[index, text] : known)
        EXPECT_EQ(lexicon.item(index), text) << index;
    for (const int other : {2, 3, 4, 10, 13})
        EXPECT_TRUE(lexicon.item(other).startsWith("Moisture Meter ")) << other;
    EXPECT_TRUE(lexicon.item(-1).isEmpty());
    EXPECT_TRUE(lexicon.item(14).isEmpty());
}

TEST(LangManEngine, ReloadKeepsTheCurrentLanguageWhileItIsListed)
{
    const test::LangFolder folder;
    folder.write("pl.lng", lngText("Polski", "pl"));
    LangManEngine engine;
    engine.loadFolder(folder.path());
    ASSERT_TRUE(engine.switchLanguage("pl"));
    // A reload with the same files keeps Polish, because it is still listed.
    engine.loadFolder(folder.path());
    EXPECT_EQ(engine.currentIso(), "pl");

    QSignalSpy changed(&engine, &LangManEngine::languageChanged);
    // Once the file is damaged, the reload drops Polish, so the engine returns to English and
    // emits exactly one notice.
    folder.write("pl.lng", "damaged");
    engine.loadFolder(folder.path());
    EXPECT_EQ(engine.currentIso(), "en");
    EXPECT_EQ(changed.count(), 1);
}
