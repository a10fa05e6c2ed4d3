#include "output/CsvExport.h"
#include "output/SimpleTextExport.h"

#include "ExportFixture.h"
#include "output/CodePages.h"
#include <QRegularExpression>

using namespace hvq;
using namespace hvq::test;

TEST(CsvCellText, ControlCharactersGoAndSemicolonsAndQuotesAreQuoted)
{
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
    EXPECT_EQ(csvLine(row({{"Sample: 3", 3}})), "Sample: 3;;");
    EXPECT_EQ(csvLine(row({{"a", 2}, {"b", 1}})), "a;;b");
    EXPECT_EQ(csvLine(row({{"a", 1}, {"", 1}})), "a;");
    EXPECT_EQ(csvLine(row({{"", 1}})), "");
    EXPECT_EQ(csvLine(GridRow{}), "");
}

TEST(CodePages, EachLanguageWritesItsWindowsPage)
{
    EXPECT_EQ(codePageForLanguage(1), CodePage::Windows1250);
    EXPECT_EQ(codePageForLanguage(5), CodePage::Windows1251);
    for (int other : {0, 2, 3, 4, 6, 7, -1})
        EXPECT_EQ(codePageForLanguage(other), CodePage::Windows1252) << other;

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
    for (int b = 0; b < 256; ++b) {
        const char16_t c = codePageChar(CodePage::Windows1251, static_cast<unsigned char>(b));
        if (c != 0) {
            EXPECT_EQ(codePageByte(CodePage::Windows1251, c), b);
        }
    }
}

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

TEST_F(ExportFixture, TextFileIsInTheCodePageOfTheLanguage)
{
    const int s = sample(2, QStringLiteral("Пшеница"), QStringLiteral("Żyto łąka"));
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    const struct {
        int language;
        QByteArray expected;
    } cases[] = {
        {5, "\xCF\xF8\xE5\xED\xE8\xF6\xE0"}, // Cyrillic in 1251
        {1, "\xAF"
            "yto \xB3\xB9ka"}, // Polish in 1250
        {2, "?yto ??ka"},      // German: 1252 lacks them
    };
    for (const auto &c : cases) {
        language = c.language;
        const QString file = outFile(QStringLiteral("lang%1.txt").arg(c.language));
        ASSERT_EQ(exports.exportData(DataFileType::Text, file, {}), DataExportOutcome::Written);
        const QByteArray bytes = readAll(file);
        EXPECT_TRUE(bytes.contains(c.expected))
            << c.language << ": " << bytes.toHex().toStdString();
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.contains("\xB0")) << "degree sign as one byte";
        EXPECT_FALSE(bytes.contains("\xC2\xB0")) << "no UTF-8";
    }
}

TEST_F(ExportFixture, PlainTextOfWholePagesKeepsEveryTextInReadingOrder)
{
    const int s = sample(3, "Wheat", "north");
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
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
