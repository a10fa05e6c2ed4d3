/*
 * Checks the text export path from one cell to a whole file. csvCellText cleans and quotes one
 * cell, and csvLine joins a grid row with semicolons. The code-page functions turn text into
 * single bytes for the Windows page that the locale selects. The fixture's exportData writes whole
 * files from a test database, and those files are compared byte for byte, so line ends, quoting
 * and the code page all belong to each expectation. The last test reads the prepared report's
 * first page back as plain lines.
 */
#include "output/CsvExport.h"
#include "output/SimpleTextExport.h"

#include "ExportFixture.h"
#include "output/CodePages.h"
#include <QRegularExpression>

using namespace hvq;
using namespace hvq::test;

TEST(CsvCellText, ControlCharactersGoAndSemicolonsAndQuotesAreQuoted)
{
    // Each case pairs an input with its expected cell. Control characters are dropped before
    // quoting is decided, so "x\n;y" first loses its line feed and is then quoted for its
    // semicolon. An embedded quote is doubled and the whole cell is enclosed in quotes.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "twolines"},
        {QString("tab\tand\x01"
                 "bell"),
         "tabandbell"},
        {"x\n;y", "\"x;y\""},
        {"Zażółć gęślą", "Zażółć gęślą"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(csvCellText(c.in), c.out) << c.in.toStdString();
}

TEST(CsvLine, SpanningCellsAddOneSemicolonPerFurtherColumnAndTheLastIsDropped)
{
    // Builds a row of adjacent cells: each cell starts at the column where the previous one ended,
    // so spans 2 and 1 give start columns 0 and 2.
    const auto row = [](std::initializer_list<std::pair<QString, int>> cells) {
        GridRow r;
        int column = 0;
        for (const auto &[text, span] : cells) {
            r.cells.append(GridCell{column, span, text, {}, {}, Qt::AlignLeft});
            column += span;
        }
        return r;
    };
    EXPECT_EQ(csvLine(row({{"a", 1}, {"b", 1}, {"c", 1}})), "a;b;c");
    // A line has one semicolon fewer than the columns it covers. One cell spanning three columns
    // gives two trailing semicolons. {a,2},{b,1} gives one semicolon for a's second column plus
    // the separator, which makes a;;b.
    EXPECT_EQ(csvLine(row({{"Sample: 3", 3}})), "Sample: 3;;");
    EXPECT_EQ(csvLine(row({{"a", 2}, {"b", 1}})), "a;;b");
    EXPECT_EQ(csvLine(row({{"a", 1}, {"", 1}})), "a;");
    // An empty cell adds no text, so a lone empty cell and a row with no cells both give an empty
    // line.
    EXPECT_EQ(csvLine(row({{"", 1}})), "");
    EXPECT_EQ(csvLine(GridRow{}), "");
}

TEST(CodePages, EachLanguageWritesItsWindowsPage)
{
    // Locale strings are passed as the environment holds them, with or without an encoding suffix.
    // sr_RS@latin and sr_RS.UTF-8 land on different pages, so the @ modifier takes part in the
    // choice. C, C.UTF-8, POSIX and the empty string share the Western page.
    const struct {
        const char *locale;
        CodePage page;
    } locales[] = {
        {"pl_PL.UTF-8", CodePage::Windows1250},
        {"cs_CZ", CodePage::Windows1250},
        {"sk_SK.UTF-8", CodePage::Windows1250},
        {"hu_HU", CodePage::Windows1250},
        {"ro_RO.UTF-8", CodePage::Windows1250},
        {"hr_HR", CodePage::Windows1250},
        {"sl_SI", CodePage::Windows1250},
        {"bs_BA", CodePage::Windows1250},
        {"sq_AL.UTF-8", CodePage::Windows1250},
        {"sr_RS@latin", CodePage::Windows1250},
        {"ru_RU.UTF-8", CodePage::Windows1251},
        {"uk_UA.UTF-8", CodePage::Windows1251},
        {"be_BY", CodePage::Windows1251},
        {"bg_BG.UTF-8", CodePage::Windows1251},
        {"mk_MK", CodePage::Windows1251},
        {"sr_RS.UTF-8", CodePage::Windows1251},
        {"el_GR.UTF-8", CodePage::Windows1253},
        {"tr_TR.UTF-8", CodePage::Windows1254},
        {"lt_LT.UTF-8", CodePage::Windows1257},
        {"lv_LV", CodePage::Windows1257},
        {"et_EE.UTF-8", CodePage::Windows1257},
        {"de_DE.UTF-8", CodePage::Windows1252},
        {"en_US.UTF-8", CodePage::Windows1252},
        {"C", CodePage::Windows1252},
        {"C.UTF-8", CodePage::Windows1252},
        {"POSIX", CodePage::Windows1252},
        {"", CodePage::Windows1252},
    };
    for (const auto &l : locales)
        EXPECT_EQ(codePageForLocale(l.locale), l.page) << l.locale;

    EXPECT_EQ(encodeCodePage(QStringLiteral("Ωμέγα"), CodePage::Windows1253),
              QByteArray("\xD9\xEC\xDD\xE3\xE1"));
    EXPECT_EQ(encodeCodePage(QStringLiteral("İğş"), CodePage::Windows1254),
              QByteArray("\xDD\xF0\xFE"));
    EXPECT_EQ(encodeCodePage(QStringLiteral("ąčė"), CodePage::Windows1257),
              QByteArray("\xE0\xE8\xEB"));

    EXPECT_EQ(encodeCodePage(QStringLiteral("żółć ł °C"), CodePage::Windows1250),
              QByteArray("\xBF\xF3\xB3\xE6 \xB3 \xB0"
                         "C"));
    EXPECT_EQ(encodeCodePage(QStringLiteral("Щёж °C"), CodePage::Windows1251),
              QByteArray("\xD9\xB8\xE6 \xB0"
                         "C"));
    EXPECT_EQ(encodeCodePage(QStringLiteral("Größe Año é €"), CodePage::Windows1252),
              QByteArray("Gr\xF6\xDF"
                         "e A\xF1o \xE9 \x80"));
    // What a page lacks becomes '?', never a multi-byte sequence.
    EXPECT_EQ(encodeCodePage(QStringLiteral("ż"), CodePage::Windows1252), QByteArray("?"));
    EXPECT_EQ(encodeCodePage(QStringLiteral("Ж"), CodePage::Windows1250), QByteArray("?"));
    // Round trip over the whole Windows1251 page: every byte that codePageChar maps to a character
    // must come back as the same byte through codePageByte. Bytes that it maps to 0 have no
    // character and are skipped.
    for (int b = 0; b < 256; ++b) {
        const char16_t c = codePageChar(CodePage::Windows1251, static_cast<unsigned char>(b));
        if (c != 0) {
            EXPECT_EQ(codePageByte(CodePage::Windows1251, c), b);
        }
    }
}

// The samples are added with number 3 first, yet the file lists sample 1 first. Sample 1's name
// holds a semicolon, quotes and a line feed, so its line is quoted, its quotes are doubled and the
// line feed is gone. The mark-0 result is left out, 0.5 is written as .5 and -2 as -2.0, and every
// line, the last one included, ends with CR LF.
TEST_F(ExportFixture, TextFileHoldsSampleSpeciesAndResultRowsWithCrLf)
{
    const int s = sample(3, "Wheat", "north");
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    result(s, at(2024, 5, 2, 17, 30), 0.5, -2);
    result(s, at(2024, 5, 3), 15.0, 20.0, 0); // unmarked
    const int other = sample(1, "Rye", "semi;colon \"q\"\nsecond line");
    result(other, at(2024, 4, 1), 11.4, 18);
    ASSERT_EQ(exports.exportData(DataFileType::Text, outFile("data.txt"), {}),
              DataExportOutcome::Written);
    EXPECT_EQ(readAll(outFile("data.txt")),
              QByteArray("\"Sample: 1   semi;colon \"\"q\"\"second line\";;\r\n"
                         "Species: Rye;;\r\n"
                         "01.04.2024    12:00;11.4 %;18.0 \xB0"
                         "C\r\n"
                         "Sample: 3   north;;\r\n"
                         "Species: Wheat;;\r\n"
                         "01.05.2024    08:05;14.0 %;20.5 \xB0"
                         "C\r\n"
                         "02.05.2024    17:30;.5 %;-2.0 \xB0"
                         "C\r\n"));
}

// The system locale decides the code page, whatever the interface language.
TEST_F(ExportFixture, TextFileIsInTheCodePageOfTheSystemLocale)
{
    // The name has Polish letters and the species Cyrillic ones, so the letters that survive
    // instead of turning into '?' show which page each case used.
    const int s = sample(2, QStringLiteral("Пшеница"), QStringLiteral("Żyto łąka żółć"));
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    const char *variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    // The three variables are saved here and put back after the loop; a null saved value means the
    // variable was unset, and it is unset again.
    QByteArray saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = qgetenv(variables[i]);
    // An empty string unsets that variable for the case. The cases follow the POSIX order, in
    // which LC_ALL overrides LC_CTYPE and LC_CTYPE overrides LANG. In the third case de_DE decides
    // although LANG is Polish, and in the fourth C overrides the Russian LC_CTYPE, so those two
    // cases expect the same bytes.
    const struct {
        const char *lcAll, *lcCtype, *lang; // "" unset
        QByteArray name;                    // "Żyto łąka żółć"
        QByteArray species;                 // "Пшеница"
    } cases[] = {
        {"pl_PL.UTF-8", "", "", "\xAFyto \xB3\xB9ka \xBF\xF3\xB3\xE6", "???????"},
        {"", "", "ru_RU.UTF-8", "?yto ??ka ????", "\xCF\xF8\xE5\xED\xE8\xF6\xE0"},
        {"", "de_DE.UTF-8", "pl_PL.UTF-8", "?yto ??ka ?\xF3??", "???????"},
        {"C", "ru_RU.UTF-8", "pl_PL.UTF-8", "?yto ??ka ?\xF3??", "???????"},
    };
    language = 0; // the English interface
    int n = 0;
    for (const auto &c : cases) {
        // All three variables are set or unset again for each case, so no setting carries over
        // from the case before.
        const char *values[] = {c.lcAll, c.lcCtype, c.lang};
        for (int i = 0; i < 3; ++i)
            if (*values[i])
                qputenv(variables[i], values[i]);
            else
                qunsetenv(variables[i]);
        const QString file = outFile(QStringLiteral("locale%1.txt").arg(++n));
        ASSERT_EQ(exports.exportData(DataFileType::Text, file, {}), DataExportOutcome::Written);
        const QByteArray bytes = readAll(file);
        EXPECT_TRUE(bytes.contains("Sample: 2   " + c.name)) << n << ": " << bytes.toStdString();
        EXPECT_TRUE(bytes.contains("Species: " + c.species)) << n << ": " << bytes.toStdString();
        EXPECT_TRUE(bytes.contains("\xB0")) << "degree sign as one byte";
        EXPECT_FALSE(bytes.contains("\xC2\xB0")) << "no UTF-8";
    }
    for (int i = 0; i < 3; ++i)
        if (saved[i].isNull())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], saved[i]);
}

TEST_F(ExportFixture, PlainTextOfWholePagesKeepsEveryTextInReadingOrder)
{
    const int s = sample(3, "Wheat", "north");
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    // Only the prepared report's first page is turned into lines. With one sample and one result
    // it holds the title, the sample and species, the column heads, the result row and the footer,
    // hence at least six lines.
    const QStringList lines = simpleTextLines(report.loadAndPrepare().pages.first());
    ASSERT_GE(lines.size(), 6) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.first().contains("Measurement result")) << lines.first().toStdString();
    const QString all = lines.join('\n');
    EXPECT_TRUE(all.contains(QRegularExpression("\n *Sample: 3 +north\n *Species: Wheat\n")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QRegularExpression("Measurement date +Moisture +Temperature")));
    EXPECT_TRUE(all.contains(QRegularExpression("01\\.05\\.2024 +08:05 +14\\.0 % +20\\.5 °C")));
    EXPECT_TRUE(lines.last().contains(QRegularExpression("Print date: .*Page 1 of 1")))
        << lines.last().toStdString();
    for (const QString &line : lines)
        EXPECT_FALSE(line.trimmed().isEmpty());
}
