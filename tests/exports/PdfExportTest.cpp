/*
 * Exports reports to PDF through the fixture's exports object and checks each file with
 * command-line PDF tools. pdfinfo gives the metadata and page count, pdffonts shows which fonts
 * are embedded, pdftotext gives the text back, and the raw bytes show how the streams are written.
 * Each test first fills the fixture's database with sample() and result(), sets language where it
 * matters, and only then exports and inspects. The last test also checks the data export's
 * outcomes, and that it fails once a report template file is removed.
 */
#include "ExportFixture.h"

#include <QFile>
#include <QRegularExpression>

using namespace hvq;
using namespace hvq::test;

namespace
{

// Runs pdftotext with UTF-8 output and "-" as the output file, so the text comes back on stdout.
// simplified() then collapses every whitespace run to one space, so checks match across line
// breaks. With layout set, "-layout" goes first so cells of one table row stay together on a line;
// the long-report test needs this to find a row's date, moisture and temperature side by side.
QString pdfText(const QString &file, bool layout = false)
{
    QStringList arguments{"-enc", "UTF-8", file, "-"};
    if (layout)
        arguments.prepend("-layout");
    return run(QStringLiteral("pdftotext"), arguments).simplified();
}

} // namespace

TEST_F(ExportFixture, PdfIsVersion17WithAuthorSubjectAndNoEmbeddedFonts)
{
    // Sample 3, species Wheat, named north; its second result has a moisture below 1 and a
    // negative temperature, to check number formatting.
    const int s = sample(3, "Wheat", "north");
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    // The check for ".5 %" below passes whether or not the report prints a leading zero for 0.5;
    // -2 must come back as "-2.0 °C".
    result(s, at(2024, 5, 2, 17, 30), 0.5, -2);
    const QString file = outFile("report.pdf");
    exports.exportPdf(file);

    const QString info = run(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression("PDF version:\\s+1\\.7"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+FastReport\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Subject:\\s+FastReport PDF export\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Encrypted:\\s+no")));

    // Font lines end "<emb> <sub> <uni> <object> <generation>": nothing embedded.
    const QStringList fonts =
        run(QStringLiteral("pdffonts"), {file}).split('\n', Qt::SkipEmptyParts);
    // pdffonts prints two heading lines before one line per font, so more than two lines means at
    // least one font is listed; the loop skips the headings.
    ASSERT_GT(fonts.size(), 2);
    for (const QString &line : fonts.mid(2))
        EXPECT_TRUE(line.contains(QRegularExpression("\\s+no\\s+no\\s+(no|yes)\\s+\\d+\\s+\\d+$")))
            << line.toStdString();

    // Text is whitespace-collapsed, so each expected piece only needs to appear somewhere, not on
    // a given line.
    const QString text = pdfText(file);
    for (const char *expected :
         {"Measurement result", "Sample: 3 north", "Species: Wheat", "01.05.2024 08:05", "14.0 %",
          "20.5 °C", ".5 %", "-2.0 °C", "Page 1 of 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();

    // Page contents are written uncompressed.
    const QByteArray bytes = readAll(file);
    // "BT" opens a text object in PDF page content, so finding it in the raw bytes shows the
    // content stream is not compressed.
    EXPECT_TRUE(bytes.contains("BT ")) << "content stream readable";
    // DCTDecode is the PDF filter for JPEG image data.
    EXPECT_TRUE(bytes.contains("/DCTDecode")) << "the logo as JPEG";
    EXPECT_FALSE(bytes.contains("/Outlines"));
    EXPECT_FALSE(bytes.contains("/Encrypt"));
}

TEST_F(ExportFixture, PdfTextOfEveryLanguageComesBackExactly)
{
    // Each case pairs a report language index with a species and a name that use that language's
    // own letters.
    const struct {
        int language;
        const char *species;
        const char *name;
    } cases[] = {
        {0, "Wheat", "north field"},          {1, "Pszenica żółta", "Zażółć gęślą jaźń ŁĄKA"},
        {2, "Weizen", "Größe Äpfel Übermaß"}, {3, "Blé", "Élève à côté œuvre"},
        {4, "Trigo", "Año señor ¿qué?"},      {5, "Пшеница", "Съешь же ещё этих мягких булок Ёж"},
        {6, "Grano", "perché città più"},
    };
    int number = 1;
    for (const auto &c : cases) {
        // Every sample is created before any export, so each language's report holds all seven
        // cases, and the inner loop checks all of them in every file.
        const int s = sample(number++, QString::fromUtf8(c.species), QString::fromUtf8(c.name));
        result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5);
    }
    for (const auto &c : cases) {
        // The fixture's language field must be set before exportPdf, because it picks the language
        // of that export.
        language = c.language;
        const QString file = outFile(QStringLiteral("report%1.pdf").arg(c.language));
        exports.exportPdf(file);
        const QString text = pdfText(file);
        // Polish and Cyrillic letters go by the glyph list's names, which
        // every substitute font knows (some know no "uniXXXX" names).
        const QByteArray bytes = readAll(file);
        // Both names must appear in every file, whatever its language, because each file holds the
        // Polish and Cyrillic cases.
        EXPECT_TRUE(bytes.contains("/afii10017") && bytes.contains("/Lslash"));
        EXPECT_FALSE(bytes.contains("/uni0"));
        for (const auto &other : cases) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(other.name)))
                << c.language << " lacks " << other.name << "\n"
                << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(other.species)))
                << c.language << " lacks " << other.species;
        }
    }
}

TEST_F(ExportFixture, PdfTextNoCodePageHoldsIsEmbeddedAndComesBackExactly)
{
    // Each name needs letters or signs outside any single code page: Greek, Chinese, Turkish,
    // mathematical signs and an emoji.
    const QString names[] = {
        QStringLiteral("Σιτάρι αβγ"), QStringLiteral("小麦 田"), QStringLiteral("Buğday ğış"),
        QStringLiteral("≤ 14 ≥"),     QStringLiteral("Ähre 🌾"),
    };
    // Right-to-left scripts are drawn in their stored order (neither
    // reordered nor shaped): their letters come back, in some order.
    const QString rightToLeft[] = {QStringLiteral("חיטה"), QStringLiteral("قمح")};
    int number = 1;
    for (const QString &name : names)
        result(sample(number++, QStringLiteral("Wheat"), name), at(2024, 5, 1, 8, 5), 14.0, 20.5);
    for (const QString &name : rightToLeft)
        result(sample(number++, QStringLiteral("Wheat"), name), at(2024, 5, 1, 8, 5), 14.0, 20.5);
    const QString file = outFile(QStringLiteral("scripts.pdf"));
    exports.exportPdf(file);
    // Setting the variable copies the PDF out for inspection; the old copy is removed first
    // because QFile::copy does not overwrite an existing file.
    if (const QString shots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QFile::remove(shots + "/scripts.pdf");
        QFile::copy(file, shots + "/scripts.pdf");
    }
    const QString text = pdfText(file);
    for (const QString &name : names)
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << " lacking in\n"
                                         << text.toStdString();
    for (const QString &name : rightToLeft)
        for (const QChar letter : name)
            EXPECT_TRUE(text.contains(letter)) << name.toStdString();
    // None of these names contains '?', so any '?' in the text means a character was replaced
    // instead of drawn.
    EXPECT_FALSE(text.contains(QLatin1Char('?'))) << text.toStdString();
    // Only those runs take the embedded font; the rest stays as it was.
    const QString fonts = run(QStringLiteral("pdffonts"), {file});
    // Expects a subset font with a tag before "+", of type CID TrueType with Identity-H encoding,
    // and embedded, subset and Unicode-mapped all "yes".
    EXPECT_TRUE(fonts.contains(QRegularExpression("\\+DejaVuSans\\s+CID TrueType\\s+Identity-H\\s+"
                                                  "yes yes yes")))
        << fonts.toStdString();
    // What DejaVu Sans lacks comes from the fallbacks: Chinese, then the emoji.
    for (const char *fallback : {"DroidSansFallback", "Symbola"})
        EXPECT_TRUE(fonts.contains(QRegularExpression(
            QStringLiteral("\\+%1\\s+CID TrueType\\s+Identity-H\\s+yes yes yes").arg(fallback))))
            << fonts.toStdString();
    // The ordinary text keeps a Tahoma font that is not embedded, next to the embedded ones.
    EXPECT_TRUE(fonts.contains(QRegularExpression("Tahoma\\S*\\s+TrueType\\s+\\S+\\s+no ")))
        << fonts.toStdString();
    // The pages render without complaint.
    EXPECT_FALSE(run(QStringLiteral("pdftoppm"), {"-r", "30", "-png", file, outFile("page")})
                     .contains("Error"));

    // Without such text no font is embedded.
    db.exec(QStringLiteral("update OBIEKTY set OPIS = 'plain'"));
    // Every description is now plain text, so the export must not embed DejaVu Sans.
    exports.exportPdf(outFile("plain.pdf"));
    EXPECT_FALSE(run(QStringLiteral("pdffonts"), {outFile("plain.pdf")}).contains("DejaVu"));
}

TEST_F(ExportFixture, PdfOfManyResultsHasEveryPageAndWithoutMarksTheTitlePage)
{
    // With no samples at all, the report is still a single title page with no sample section.
    exports.exportPdf(outFile("empty.pdf"));
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {outFile("empty.pdf")})
                    .contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_FALSE(pdfText(outFile("empty.pdf")).contains("Sample:"));

    const int s = sample(1, "Wheat");
    // Results are one minute apart; moisture runs from 10.0 up to 10 + 59/10 = 15.9 for the last
    // result, the row checked at the end.
    for (int i = 0; i < 60; ++i)
        result(s, at(2024, 5, 1).addSecs(60 * i), 10 + i / 10.0, 20);
    exports.exportPdf(outFile("long.pdf"));
    const QString info = run(QStringLiteral("pdfinfo"), {outFile("long.pdf")});
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 2);
    // The page count of the report object's prepared report must equal the page count of the
    // written file.
    EXPECT_EQ(report.frxReport1.preparedReport().pageCount(), pages.captured(1).toInt());
    const QString text = pdfText(outFile("long.pdf"), true);
    EXPECT_TRUE(text.contains("01.05.2024 12:59 15.9 % 20.0 °C")) << text.right(300).toStdString();
}

// Marked samples whose results are all unmarked: no message, the PDF holds
// the title and the footer only, the data file no rows; a missing template
// fails the data export before its marked-sample check.
TEST_F(ExportFixture, MarkedSamplesWithoutMarkedResultsAndAMissingTemplate)
{
    const int s = sample(3, "Wheat", "north");
    // The fifth argument 0 makes this result unmarked; sample 4 gets no results at all.
    result(s, at(2024, 5, 1, 8, 5), 14.0, 20.5, 0);
    sample(4, "Rye", "south");
    exports.exportPdf(outFile("r.pdf"));
    const QString text = pdfText(outFile("r.pdf"));
    EXPECT_TRUE(text.startsWith("Measurement result")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Print date: .* Page 1 of 1$")))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Sample") || text.contains("Moisture")) << text.toStdString();
    // Both programs are given as available, so Text and Ods both report Written even though there
    // are no rows; the text file comes out empty.
    for (const DataFileType type : {DataFileType::Text, DataFileType::Ods}) {
        const QString file = outFile(type == DataFileType::Text ? "r.txt" : "r.ods");
        EXPECT_EQ(exports.exportData(type, file, {true, true}), DataExportOutcome::Written);
        EXPECT_TRUE(QFile::exists(file));
    }
    EXPECT_EQ(readAll(outFile("r.txt")), QByteArray());

    // With every sample unmarked and template 0 removed, the export must throw an error naming the
    // template rather than report no objects, which shows the template is checked first.
    db.exec(QStringLiteral("update OBIEKTY set REZI2 = 0"));
    db.dir.removeFile(reportTemplateName(0));
    try {
        exports.exportData(DataFileType::Text, outFile("none.txt"), {});
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains(reportTemplateName(0))) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(outFile("none.txt")));
}
