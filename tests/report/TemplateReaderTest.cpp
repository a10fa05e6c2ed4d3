#include "platform/report/TemplateReader.h"
#include "output/MeasurementReport.h"
#include "platform/Error.h"
#include "support/TestProgramDir.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::report;

namespace
{

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.text();
    }
    return {};
}

const char *const kHead = "<?xml version=\"1.0\"?>\n<report version=\"1\">\n";

} // namespace

TEST(TemplateReader, DamagedTemplatesNameFileLineElementAndReason)
{
    const struct {
        const char *body;
        int line;
        const char *element;
        const char *reason;
    } cases[] = {
        {"<band kind=\"Header\" name=\"H\" height=\"x\"/>", 3, "band",
         "\"height\" is not a number"},
        {"<band kind=\"Sideways\" name=\"H\" height=\"5\"/>", 3, "band",
         "unknown band kind \"Sideways\""},
        {"<band kind=\"MasterData\" name=\"M\" height=\"5\"/>", 3, "band",
         "a data band needs a source"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<circle name=\"c\"/></band>", 4, "circle",
         "unknown element"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\">x</text></band>",
         4, "text", "\"height\" is missing"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\" style=\"Nope\">x</text></band>",
         4, "text", "unknown style \"Nope\""},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\">[Sum(x)]</text></band>",
         4, "text", "unknown expression [Sum(x)]"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\" number-format=\"0,0\">x</text></band>",
         4, "text", "unsupported number format"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<picture name=\"P\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\" file=\"nothere.png\"/></band>",
         4, "picture", "nothere.png\" cannot be read"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\">a</text>\n<text name=\"T\" left=\"0\" top=\"0\" width=\"9\" "
         "height=\"9\">b</text></band>",
         5, "text", "\"T\" is used twice"},
        // Positions, sizes and frame widths are finite and not negative.
        {"<band kind=\"Header\" name=\"H\" height=\"inf\"/>", 3, "band",
         "\"height\" must be a number of zero or more, not \"inf\""},
        {"<page width=\"-210\"/>", 3, "page", "\"width\" must be a number of zero or more"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"nan\" "
         "top=\"0\" width=\"9\" height=\"9\">x</text></band>",
         4, "text", "\"left\" must be a number of zero or more, not \"nan\""},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" "
         "top=\"-1e400\" width=\"9\" height=\"9\">x</text></band>",
         4, "text", "\"top\""},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" "
         "top=\"0\" width=\"9\" height=\"9\" frame-width=\"NaN\">x</text></band>",
         4, "text", "\"frame-width\" must be a number of zero or more"},
    };
    for (const auto &c : cases) {
        const QByteArray xml = QByteArray(kHead) + c.body + "\n</report>\n";
        const QString error =
            errorOf([&] { readTemplate(xml, QStringLiteral("/some/where/KorvHVQrep_en.fr3")); });
        SCOPED_TRACE(c.body);
        EXPECT_TRUE(error.contains(QStringLiteral("\"/some/where/KorvHVQrep_en.fr3\" is damaged")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("line %1").arg(c.line))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("<%1>").arg(QLatin1String(c.element))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

TEST(TemplateReader, BrokenXmlAndForeignFilesAreDamagedTemplates)
{
    for (const QByteArray &bytes :
         {QByteArray("<report version=\"1\"><band kind=\"Header\" name=\"H\" height=\"5\">"),
          QByteArray("\x89PNG\r\n\x1a\n binary"), QByteArray(""),
          QByteArray("<report version=\"7\"/>"), QByteArray("<html/>")}) {
        const QString error = errorOf([&] { readTemplate(bytes, QStringLiteral("t.fr3")); });
        EXPECT_TRUE(
            error.startsWith(QStringLiteral("The report template \"t.fr3\" is damaged: line ")))
            << error.toStdString();
    }
}

TEST(TemplateReader, AnOversizedTemplateIsDamagedWithoutBeingRead)
{
    const QTemporaryDir dir;
    const QString file = dir.filePath("KorvHVQrep_en.fr3");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kHead);
    ASSERT_TRUE(f.resize(300LL * 1024 * 1024)); // sparse: 300 MB that take no disk
    f.close();
    const QString error = errorOf([&] { readTemplateFile(file); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("The report template \"%1\" is damaged").arg(file)))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("314572800 bytes (300.0 MB)")))
        << error.toStdString();

    ASSERT_TRUE(f.resize(kMaxTemplateBytes)); // the largest that is read: XML, then zeros
    EXPECT_FALSE(errorOf([&] { readTemplateFile(file); }).contains(QStringLiteral("bytes")));
}

TEST(TemplateReader, MissingFileGivesTheFileError)
{
    const QString error =
        errorOf([] { readTemplateFile(QStringLiteral("/nonexistent/KorvHVQrep_ru.fr3")); });
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Cannot open file \"/nonexistent/KorvHVQrep_ru.fr3\"")))
        << error.toStdString();
}

TEST(ShippedTemplates, SevenLanguagesShareTheLayoutAndTranslateEveryText)
{
    test::TestProgramDir dir;
    const ReportTemplate english = readTemplateFile(dir.file(reportTemplateName(0)));
    Report builtIn; // the definition held before any file is loaded
    const ReportTemplate &builtin = builtIn.definition();
    ASSERT_EQ(builtin.bands.size(), 5);
    const auto texts = [](const ReportTemplate &t) {
        QStringList out;
        for (const TemplateBand &b : t.bands)
            for (const TemplateObject &o : b.objects)
                for (const TextPart &p : o.parts)
                    if (p.kind == TextPart::Kind::Literal && !p.text.trimmed().isEmpty() &&
                        p.text.trimmed() != QLatin1String("%") &&
                        p.text.trimmed() != QString::fromUtf8("°C") &&
                        p.text.trimmed() != QLatin1String(","))
                        out << p.text;
        return out;
    };
    EXPECT_EQ(texts(builtin), (QStringList{"Risultato della misurazione", "Campione: ", "Especie: ",
                                           "Data di misurazione", QString::fromUtf8("Umidità"),
                                           "Temperatura", "Data di stampa: ", "Pagina ", " di "}));
    for (int language = 0; language < 7; ++language) {
        const ReportTemplate t = readTemplateFile(dir.file(reportTemplateName(language)));
        SCOPED_TRACE(reportTemplateName(language).toStdString());
        ASSERT_EQ(t.bands.size(), builtin.bands.size());
        EXPECT_EQ(t.page.size, builtin.page.size);
        EXPECT_EQ(t.page.margins, builtin.page.margins);
        for (int b = 0; b < t.bands.size(); ++b) {
            EXPECT_EQ(t.bands[b].kind, builtin.bands[b].kind);
            EXPECT_EQ(t.bands[b].height, builtin.bands[b].height);
            EXPECT_EQ(t.bands[b].source, builtin.bands[b].source);
            ASSERT_EQ(t.bands[b].objects.size(), builtin.bands[b].objects.size());
            for (int o = 0; o < t.bands[b].objects.size(); ++o) {
                EXPECT_EQ(t.bands[b].objects[o].name, builtin.bands[b].objects[o].name);
                EXPECT_EQ(t.bands[b].objects[o].rect, builtin.bands[b].objects[o].rect);
            }
        }
        const QImage logo = t.bands[0].objects[0].image;
        EXPECT_EQ(logo.size(), QSize(1182, 287));
        EXPECT_FALSE(logo.hasAlphaChannel());
        if (language != 0) {
            for (int i = 0; i < 6; ++i) // title, labels and column names are translated
                EXPECT_NE(texts(t)[i], texts(english)[i]) << i;
        }
    }
}

TEST(ShippedTemplates, LayoutInReportUnits)
{
    const ReportTemplate t = Report().definition();
    const auto mm = [](double v) { return v * kUnitsPerMm; };
    EXPECT_NEAR(t.page.size.width(), mm(210), 0.01);
    EXPECT_NEAR(t.page.size.height(), mm(297), 0.01);
    EXPECT_NEAR(t.page.margins.left(), mm(10), 0.01);
    const TemplateBand *detail = t.band(BandKind::DetailData);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->source, QStringLiteral("frxDBWyniki"));
    EXPECT_NEAR(detail->objects[1].rect.left(), mm(63), 0.01);
    EXPECT_NEAR(detail->objects[1].rect.width(), mm(38), 0.01);
    EXPECT_TRUE(detail->objects[1].frame.left && detail->objects[1].frame.bottom);
    EXPECT_EQ(t.styles.value(QString::fromUtf8("Tytuł")).pixelSize, 27);
    EXPECT_TRUE(t.styles.value(QString::fromUtf8("Tytuł")).bold);
    const TemplateBand *footer = t.band(BandKind::PageFooter);
    EXPECT_EQ(footer->objects[0].style.family, QStringLiteral("Arial"));
    EXPECT_EQ(footer->objects[0].style.pixelSize, 13);
    EXPECT_TRUE(footer->objects[1].growWidth);
    EXPECT_EQ(footer->objects[1].alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}
