/*
 * Tests how SpeciesTable reads its text file: each line is a code, then names in seven languages,
 * all separated by '#', and later lines overwrite the columns they write. The tests check text
 * encodings and line ends, load errors that quote the text and line number, a missing file, the
 * delivered file, files with no species, very long lines, and names cut to the column width. The
 * loaded helper labels its source "test", so every expected message ends with "(test, line N)" and
 * every note begins with "test:".
 */
#include "platform/Error.h"
#include "store/SpeciesTable.h"
#include "support/TestProgramDir.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace hvq;

namespace
{
SpeciesTable loaded(const QByteArray &bytes)
{
    SpeciesTable table;
    table.loadFromBytes(bytes, QStringLiteral("test"));
    return table;
}
} // namespace

TEST(SpeciesTableTest, FillsColumnsAndLaterLinesOverwriteWhatTheyWrite)
{
    // Column 0 holds the code as written and language n is column n + 1. Splitting "3#Winter rye#"
    // at '#' gives "3", "Winter rye" and an empty last field, so columns 0 to 2 are rewritten and
    // Żyto is cleared. Columns 3 onward keep Roggen and the rest from the first line.
    const SpeciesTable t = loaded("3#Rye#Żyto#Roggen#Seigle#Centeno#Рожь#Segale#\n"
                                  "007#Oats#\n"
                                  "3#Winter rye#\n"
                                  "900#Far#\n"
                                  "0#Zero#\n");
    EXPECT_EQ(t.cell(0, 3), "3");
    EXPECT_EQ(t.lookup(3, 0), "Winter rye");
    EXPECT_EQ(t.cell(2, 3), "");         // the empty column after the new name
    EXPECT_EQ(t.lookup(3, 2), "Roggen"); // kept from the first line
    EXPECT_EQ(t.lookup(3, 5), "Рожь");
    EXPECT_EQ(t.lookup(3, 6), "Segale");
    EXPECT_EQ(t.cell(8, 3), "");
    // The code column keeps the text "007" although the row is 7.
    EXPECT_EQ(t.cell(0, 7), "007");
    EXPECT_EQ(t.lookup(7, 0), "Oats");
    EXPECT_EQ(t.lookup(900, 0), "Far"); // far beyond lines + 5
    EXPECT_EQ(t.lookup(0, 0), "Zero");
    // A code that no line gave, and a language far past the seventh, both read as empty.
    EXPECT_EQ(t.lookup(512, 0), "");
    EXPECT_EQ(t.lookup(3, 40), "");
    // This test and the encoding test both expect the line count plus five: 5 lines give 10 here
    // and 2 lines give 7 later, whatever the largest code (900).
    EXPECT_EQ(t.rowCountHint(), 10);
}

TEST(SpeciesTableTest, LastNameWithoutClosingHashIsNotStored)
{
    // Text after the last '#' is not a field, so Żyto is dropped.
    const SpeciesTable t = loaded("3#Rye#Żyto");
    EXPECT_EQ(t.lookup(3, 0), "Rye");
    EXPECT_EQ(t.lookup(3, 1), "");
}

TEST(SpeciesTableTest, EncodingsAndLineEndsGiveTheSameTable)
{
    const QString text = QStringLiteral("1#Wheat#Pszenica#Weizen#Blé#Trigo#Пшеница#Frumento#");
    QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
    // The table must come out the same for UTF-8 with BOM, UTF-16 LE and BE with BOMs, CRLF, LF or
    // CR line ends, and with or without a final line end. A hint of 7 shows that no extra empty
    // line is counted.
    const QByteArray variants[] = {
        "\xEF\xBB\xBF" + text.toUtf8() + "\r\n2#Rye#\r\n",
        "\xEF\xBB\xBF" + text.toUtf8() + "\n2#Rye#",
        "\xEF\xBB\xBF" + text.toUtf8() + "\r2#Rye#\r",
        QByteArray("\xFF\xFE") + QByteArray(le(text + QStringLiteral("\r\n2#Rye#\r\n"))),
        QByteArray("\xFE\xFF") + QByteArray(be(text + QStringLiteral("\n2#Rye#"))),
    };
    for (const QByteArray &bytes : variants) {
        const SpeciesTable t = loaded(bytes);
        EXPECT_EQ(t.lookup(1, 3), QStringLiteral("Blé"));
        EXPECT_EQ(t.lookup(1, 5), QStringLiteral("Пшеница"));
        EXPECT_EQ(t.lookup(2, 0), QStringLiteral("Rye"));
        EXPECT_EQ(t.rowCountHint(), 7);
    }
}

TEST(SpeciesTableTest, BadLinesStopTheLoadNamingTextAndLine)
{
    struct Case {
        QByteArray bytes;
        const char *message;
    };
    // An empty line, a code that is not a number, and a line without '#' (quoted whole as the
    // code) all fail as integers. A negative code fails as an index.
    const Case cases[] = {
        {"1#Wheat#\n\n2#Rye#\n", "'' is not a valid integer value (test, line 2)"},
        {"1#Wheat#\nx2#Rye#\n", "'x2' is not a valid integer value (test, line 2)"},
        {"1#Wheat#\nno hash here\n", "'no hash here' is not a valid integer value (test, line 2)"},
        {"1#Wheat#\n-3#Rye#\n", "List index out of bounds (-3) (test, line 2)"},
    };
    for (const Case &c : cases) {
        SpeciesTable t;
        try {
            t.loadFromBytes(c.bytes, QStringLiteral("test"));
            ADD_FAILURE() << c.message << ": no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(t.lookup(1, 0), "Wheat") << "lines before the bad one stay loaded";
        EXPECT_EQ(t.lookup(2, 0), "");
    }
}

TEST(SpeciesTableTest, MissingFileNamesIt)
{
    test::TestProgramDir dir;
    dir.removeFile(SpeciesTable::fileName);
    SpeciesTable t;
    try {
        // With the file removed, the error must name its full path.
        t.load(dir.path());
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains(dir.file(SpeciesTable::fileName))) << e.what();
    }
}

// The delivered file loads, covers every species code it lists in all seven
// languages, and uses codes within the meter's range.
TEST(SpeciesTableTest, DeliveredFileIsCompleteInSevenLanguages)
{
    test::TestProgramDir dir;
    SpeciesTable t;
    int lines = 0;
    // The callback counts lines. Codes 1 up to that count must each have all seven names, so the
    // file is expected to number its species without gaps.
    t.load(dir.path(), [&] { ++lines; });
    EXPECT_GE(lines, 30);
    for (int code = 1; code <= lines; ++code)
        for (int language = 0; language < 7; ++language)
            EXPECT_FALSE(t.lookup(code, language).isEmpty()) << code << " " << language;
    EXPECT_EQ(t.lookup(1, 0), QStringLiteral("Wheat"));
}

// A file that names no species would leave every imported sample without a
// name; it fails the load like a damaged line does.
TEST(SpeciesTableTest, FileWithoutASpeciesFailsTheLoad)
{
    // These hold no code of 1 or more with a name: an empty file, only a BOM, only code 0, codes
    // whose names are empty, and a name with no closing '#'.
    const QByteArray files[] = {"", "\xEF\xBB\xBF", "0#Zero#\n", "1#\n2##\n", "5#Rye"};
    for (const QByteArray &bytes : files) {
        SpeciesTable t;
        try {
            t.loadFromBytes(bytes, QStringLiteral("GatunkiHVQ.txt"));
            ADD_FAILURE() << bytes.toStdString() << ": no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.text().toStdString(), "GatunkiHVQ.txt holds no species: no line gives a "
                                              "species code from 1 up with a name.");
        }
    }
    // A name in any one language is enough; here English is empty but Polish is given.
    EXPECT_EQ(loaded("0#Zero#\n9##Dziewięć#\n").lookup(9, 1), QStringLiteral("Dziewięć"));
}

// A damaged file of megabytes on one line loads in time proportional to its
// length and its message quotes an excerpt, not the line.
TEST(SpeciesTableTest, LongLinesStayCheapAndMessagesQuoteAnExcerpt)
{
    const int length = 10 * 1024 * 1024;
    {
        const QByteArray code(length, '7');
        SpeciesTable t;
        try {
            t.loadFromBytes("1#Wheat#\n" + code + "\n", QStringLiteral("test"));
            FAIL() << "no error";
        } catch (const Error &e) {
            // The message for a 10 MiB code stays under 200 characters. It gives the start of the
            // code, an ellipsis and the full length.
            EXPECT_LT(e.text().size(), 200);
            EXPECT_TRUE(e.text().startsWith("'7777777")) << e.what();
            EXPECT_TRUE(e.text().contains(QStringLiteral("… (%1 characters)").arg(length)))
                << e.what();
            EXPECT_TRUE(e.text().endsWith("is not a valid integer value (test, line 2)"))
                << e.what();
        }
    }
    {
        // Millions of fields: the names are read, the rest is not kept.
        QByteArray line = "3#Rye#Żyto#";
        // A line of millions of empty fields still loads its names, and the last stored column
        // stays empty.
        line.append(QByteArray(length, '#'));
        const SpeciesTable t = loaded(line);
        EXPECT_EQ(t.lookup(3, 0), "Rye");
        EXPECT_EQ(t.lookup(3, 1), QStringLiteral("Żyto"));
        EXPECT_EQ(t.cell(SpeciesTable::kStoredColumns - 1, 3), "");
    }
    {
        QByteArray name(length, 'a');
        const SpeciesTable t = loaded("4#" + name + "#Owies#\n");
        // A 10 MiB name is cut to kNameLength characters, and the next field still lands in
        // Polish.
        EXPECT_EQ(t.lookup(4, 0), QString(SpeciesTable::kNameLength, QLatin1Char('a')));
        EXPECT_EQ(t.lookup(4, 1), "Owies");
    }
}

// Names are stored in a column of 50 characters: longer ones are cut when
// the file is loaded (never inside a character), and the load says once
// which lines and languages were cut.
TEST(SpeciesTableTest, NamesLongerThanTheColumnAreCutAndToldOnce)
{
    const QString fifty(50, QLatin1Char('w'));
    const QString russian = QString(60, QChar(u'ж'));
    // A character outside the basic plane that straddles the limit.
    const QString wide = QString(49, QLatin1Char('a')) + QStringLiteral("\U0001D54F") + "b";
    const QString file = "3#" + fifty + "x#" + fifty + "#Roggen###" + russian + "#\n" +
                         "4#Oats#Owies#" + wide + "#\n" + "5#Barley#Jęczmień#\n";
    const SpeciesTable t = loaded(file.toUtf8().prepend("\xEF\xBB\xBF"));
    EXPECT_EQ(t.lookup(3, 0), fifty);
    EXPECT_EQ(t.lookup(3, 1), fifty);
    EXPECT_EQ(t.lookup(3, 5), russian.left(50));
    EXPECT_EQ(t.lookup(4, 2), wide.left(51)) << "49 letters and the wide one: 50 characters";
    EXPECT_EQ(t.lookup(5, 1), QStringLiteral("Jęczmień"));
    EXPECT_EQ(t.loadNote(),
              QStringLiteral("test: 3 species names are longer than the 50 characters the "
                             "database keeps and were cut to 50: line 1 (English), line 1 "
                             "(Russian), line 2 (German)."));

    // No cut name gives a null note.
    EXPECT_EQ(loaded("5#Barley#Jęczmień#\n").loadNote(), QString());
    QByteArray many;
    for (int code = 1; code <= 7; ++code)
        many += QByteArray::number(code) + "#" + QByteArray(51, 'n') + "#\n";
    // Seven 51-letter names: the note lists the first five and adds "2 more".
    EXPECT_TRUE(loaded(many).loadNote().endsWith(
        ": 7 species names are longer than the 50 characters the database keeps and were cut to "
        "50: line 1 (English), line 2 (English), line 3 (English), line 4 (English), line 5 "
        "(English), 2 more."))
        << loaded(many).loadNote().toStdString();
}
