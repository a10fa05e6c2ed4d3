/*
 * Tests parseLanguageFile on raw bytes, readLanguageFile on disk files, and GetActLangNbr's
 * mapping from ISO codes to numbers. A file is accepted only if its first line is the
 * LANGUAGE_FILE signature (a UTF-8 BOM before it is allowed). Its header may use only Name, ISO
 * and Flag, each once, with Name and Flag required. Then come [section] blocks of key=value lines.
 * Any broken rule refuses the whole file: the result then holds no file and a non-empty error, and
 * a faulty line's error names its number.
 */
#include "platform/lang/LanguageFile.h"
#include "LangFixtures.h"
#include "platform/lang/LanguageNumber.h"

#include <gtest/gtest.h>

using namespace hvq;

// Only the seven exact lower-case codes map to 0 to 6. Everything else maps to 0, including other
// languages such as cs, wrong case, padding, language names and partial codes.
TEST(LanguageNumber, MapsIsoCodesExactlyAndEverythingElseToEnglish)
{
    const std::vector<std::pair<QString, int>> table{
        {"en", 0}, {"pl", 1}, {"de", 2}, {"fr", 3},  {"es", 4},     {"ru", 5}, {"it", 6},
        {"cs", 0}, {"", 0},   {"PL", 0}, {"pl ", 0}, {"Polski", 0}, {"i", 0},  {"itt", 0}};
    for (const auto &[iso, number] : table)
        EXPECT_EQ(GetActLangNbr(iso), number) << iso.toStdString();
}

TEST(LanguageFile, ReadsHeaderSectionsEscapesAndLexicon)
{
    // A BOM, CRLF line ends, a comment line starting with ';' and a blank line are all accepted.
    const QByteArray bytes = "\xEF\xBB\xBFLANGUAGE_FILE\r\n"
                             "; a comment\r\n"
                             "Name=Polski\r\n"
                             "ISO=pl\r\n"
                             "Flag=flags/pl.png\r\n"
                             "\r\n"
                             "[PytForm]\r\n"
                             "Label1.text=Usuwanie rekord\xC3\xB3w.\\nCzy na pewno?\r\n"
                             "BitBtn2.text= Anuluj \r\n"
                             "[Lexicon]\r\n"
                             "1=Open Office Calc  nie jest zainstalowany\r\n"
                             "12=a = b \\\\ c\r\n";
    // The second argument is the folder that a relative flag path is resolved against, giving
    // /opt/hvq/flags/pl.png.
    const LanguageFileResult result = parseLanguageFile(bytes, QStringLiteral("/opt/hvq"));
    ASSERT_TRUE(result.file) << result.error.toStdString();
    const LanguageFile &file = *result.file;
    EXPECT_EQ(file.name, "Polski");
    EXPECT_EQ(file.iso, "pl");
    EXPECT_EQ(file.flag, "/opt/hvq/flags/pl.png");
    EXPECT_EQ(file.text("PytForm", "Label1.text"),
              QString::fromUtf8("Usuwanie rekordów.\nCzy na pewno?"));
    // Spaces around a value are kept as written.
    EXPECT_EQ(file.text("PytForm", "BitBtn2.text"), " Anuluj ");
    EXPECT_EQ(file.text("Lexicon", "1"), "Open Office Calc  nie jest zainstalowany");
    EXPECT_EQ(file.text("Lexicon", "12"), "a = b \\ c");
    // text() is false for a key missing from its section and for a section that does not exist.
    EXPECT_FALSE(file.text("PytForm", "Label2.text"));
    EXPECT_FALSE(file.text("Other", "Label1.text"));
}

TEST(LanguageFile, KeepsResourceFlagPaths)
{
    // lngText writes a resource flag path starting with ":/", which is kept as is instead of being
    // joined to the folder.
    const auto result = parseLanguageFile(test::lngText("Deutsch", "de"), "/x");
    ASSERT_TRUE(result.file);
    EXPECT_EQ(result.file->flag, ":/images/flags/de.svg");
}

TEST(LanguageFile, RefusesDamagedAndForeignFiles)
{
    // A minimal valid header; each case below adds or changes one thing to break a rule.
    const QByteArray header = "LANGUAGE_FILE\nName=Polski\nISO=pl\nFlag=pl.svg\n";
    const std::vector<std::pair<const char *, QByteArray>> cases{
        {"empty", ""},
        {"foreign ini", "[General]\nName=Polski\n"},
        {"signature not first", "\nLANGUAGE_FILE\nName=Polski\nISO=pl\nFlag=pl.svg\n"},
        {"binary", QByteArray("LANGUAGE_FILE\nName=P\0l\n", 20)},
        {"invalid utf-8", "LANGUAGE_FILE\nName=Polsk\xFF\nISO=pl\nFlag=pl.svg\n"},
        {"no name", "LANGUAGE_FILE\nISO=pl\nFlag=pl.svg\n"},
        {"no flag", "LANGUAGE_FILE\nName=Polski\nISO=pl\n"},
        {"three-letter iso", "LANGUAGE_FILE\nName=Polski\nISO=pol\nFlag=pl.svg\n"},
        {"upper-case iso", "LANGUAGE_FILE\nName=Polski\nISO=PL\nFlag=pl.svg\n"},
        {"unknown header key", header + "Author=x\n"},
        {"repeated header key", header + "ISO=de\n"},
        {"line without =", header + "[PytForm]\nLabel1.text\n"},
        {"key without property", header + "[PytForm]\nLabel1=Tekst\n"},
        {"bad escape", header + "[PytForm]\nLabel1.text=a\\tb\n"},
        {"trailing backslash", header + "[PytForm]\nLabel1.text=ab\\\n"},
        {"repeated key", header + "[PytForm]\nLabel1.text=a\nLabel1.text=b\n"},
        {"lexicon index too big", header + "[Lexicon]\n14=x\n"},
        {"lexicon index not a number", header + "[Lexicon]\nseven=x\n"},
        {"lexicon index padded", header + "[Lexicon]\n07=x\n"},
        {"unclosed section", header + "[PytForm\n"},
        {"empty section", header + "[ ]\n"},
    };
    for (const auto &[what, bytes] : cases) {
        const LanguageFileResult result = parseLanguageFile(bytes, "/x");
        EXPECT_FALSE(result.file) << what;
        EXPECT_FALSE(result.error.isEmpty()) << what;
    }
}

TEST(LanguageFile, NamesTheLineOfAnError)
{
    const auto result = parseLanguageFile(
        "LANGUAGE_FILE\nName=Polski\nISO=pl\nFlag=pl.svg\n[PytForm]\nLabel1.text=a\nbroken\n",
        "/x");
    ASSERT_FALSE(result.file);
    EXPECT_TRUE(result.error.startsWith("line 7:")) << result.error.toStdString();
}

TEST(LanguageFile, RefusesUnreadableAndOversizedFiles)
{
    const test::LangFolder folder;
    EXPECT_FALSE(readLanguageFile(folder.path() + "/missing.lng").file);

    QByteArray big = test::lngText("Polski", "pl", "[PytForm]\n");
    // The value alone is kMaxLanguageFileSize bytes, so the file exceeds the limit and is refused
    // with an error about its size.
    big.append(QByteArray("Label1.text=") + QByteArray(kMaxLanguageFileSize, 'a') + "\n");
    folder.write("big.lng", big);
    const auto result = readLanguageFile(folder.path() + "/big.lng");
    EXPECT_FALSE(result.file);
    EXPECT_TRUE(result.error.contains("larger")) << result.error.toStdString();
}
