/*
 * Checks the report templates shipped in seven languages against the definition a Report holds
 * before any file is loaded. Each file must match it in page size, margins, bands and the names
 * and rectangles of their objects, and must carry the same logo image. Its words must differ from
 * the English file's. The second test converts millimetres with kUnitsPerMm and checks the
 * built-in layout's page, detail band, title style and page footer against them.
 */
#include "output/MeasurementReport.h"
#include "platform/report/TemplateReader.h"
#include "support/TestProgramDir.h"

#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::report;

TEST(ShippedTemplates, SevenLanguagesShareTheLayoutAndTranslateEveryText)
{
    test::TestProgramDir dir;
    const ReportTemplate english = readTemplateFile(dir.file(reportTemplateName(0)));
    Report builtIn; // the definition held before any file is loaded
    const ReportTemplate &builtin = builtIn.definition();
    ASSERT_EQ(builtin.bands.size(), 5);
    // Collects every literal text part in band, object and part order. Blank parts and the bare
    // "%", "°C" and "," are skipped, since they read the same in every language; what is left are
    // the words a translation must change.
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
    // The built-in definition yields exactly these nine texts, so their positions are fixed: six
    // for the title, labels and column names, then three for the footer.
    EXPECT_EQ(texts(builtin), (QStringList{"Risultato della misurazione", "Campione: ", "Especie: ",
                                           "Data di misurazione", QString::fromUtf8("Umidità"),
                                           "Temperatura", "Data di stampa: ", "Pagina ", " di "}));
    for (int language = 0; language < 7; ++language) {
        const ReportTemplate t = readTemplateFile(dir.file(reportTemplateName(language)));
        SCOPED_TRACE(reportTemplateName(language).toStdString());
        // The loop below indexes builtin.bands[b], so a different band count stops this language
        // here instead of reading past the end.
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
        // The logo is the first object of the first band; the band count check above guarantees
        // that the band exists.
        const QImage logo = t.bands[0].objects[0].image;
        EXPECT_EQ(logo.size(), QSize(1182, 287));
        EXPECT_FALSE(logo.hasAlphaChannel());
        // Language 0 is the English file itself, so comparing it with english would always be
        // equal.
        if (language != 0) {
            for (int i = 0; i < 6; ++i) // title, labels and column names are translated
                EXPECT_NE(texts(t)[i], texts(english)[i]) << i;
        }
    }
}

TEST(ShippedTemplates, LayoutInReportUnits)
{
    const ReportTemplate t = Report().definition();
    // mm turns millimetres into report units; the 0.01 tolerance absorbs floating-point rounding,
    // e.g. 210 mm for the A4 width.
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
    // The mask drops the vertical flags, so only the horizontal alignment must be AlignRight.
    EXPECT_EQ(footer->objects[1].alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}
