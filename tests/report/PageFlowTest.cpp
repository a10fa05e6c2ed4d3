#include "output/TfrxPreviewForm.h"
#include "platform/lang/LangManEngine.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateReader.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::report;

namespace
{

// Samples with their rows, in memory; the rows follow the current sample.
struct Sample {
    int number;
    QString name;
    int rows;
};

class Samples : public ReportDataSource
{
public:
    explicit Samples(QVector<Sample> samples) : m_samples(std::move(samples)) {}
    QString name() const override { return QStringLiteral("S"); }
    void first() override { m_at = 0; }
    void next() override { ++m_at; }
    bool eof() const override { return m_at >= m_samples.size(); }
    bool hasField(const QString &field) const override
    {
        return field == QLatin1String("NO") || field == QLatin1String("NAME");
    }
    QVariant value(const QString &field) const override
    {
        const Sample &s = m_samples[m_at];
        return field == QLatin1String("NO") ? QVariant(s.number) : QVariant(s.name);
    }
    int rowsOfCurrent() const { return eof() ? 0 : m_samples[m_at].rows; }

private:
    QVector<Sample> m_samples;
    int m_at = 0;
};

class Rows : public ReportDataSource
{
public:
    explicit Rows(const Samples &samples) : m_samples(samples) {}
    QString name() const override { return QStringLiteral("R"); }
    void first() override { m_at = 0; }
    void next() override { ++m_at; }
    bool eof() const override { return m_at >= m_samples.rowsOfCurrent(); }
    bool hasField(const QString &field) const override { return field == QLatin1String("V"); }
    QVariant value(const QString &) const override { return m_at + 1; }

private:
    const Samples &m_samples;
    int m_at = 0;
};

// A small page: content from 10 to 270 (footer 20 above a margin of 10).
// Title 40; sample heading 40 with its species line below the name; column
// titles 20; rows 20.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page width="330" height="300" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
  <band kind="ReportTitle" name="Title" height="40">
    <text name="TitleText" left="0" top="0" width="300" height="30" font="Tahoma" size="16">Report</text>
  </band>
  <band kind="MasterData" name="Heading" height="40" source="S">
    <gradient name="Shade" left="0" top="0" width="300" height="40" start="#FFFFFF" end="#D7D7D7" direction="vertical"/>
    <text name="Name" left="0" top="0" width="200" height="20" font="Tahoma" size="16">Sample: [S."NO"] [S."NAME"]</text>
    <text name="Species" left="0" top="20" width="200" height="20" font="Tahoma" size="16">Wheat</text>
  </band>
  <band kind="Header" name="Titles" height="20">
    <text name="TitleV" left="0" top="0" width="100" height="20" font="Tahoma" size="16" frame="all">Value</text>
  </band>
  <band kind="DetailData" name="Row" height="20" source="R">
    <text name="V" left="0" top="0" width="100" height="20" font="Tahoma" size="16" frame="all">[R."V"]</text>
  </band>
  <band kind="PageFooter" name="Footer" height="20">
    <text name="PageNo" left="0" top="0" width="100" height="20" font="Tahoma" size="13" grow-width="true">[Page]</text>
  </band>
</report>
)";

struct Prepared {
    Samples samples;
    Rows rows{samples};
    Report report;

    explicit Prepared(QVector<Sample> list) : samples(std::move(list))
    {
        report.clear();
        report.addDataSource(samples);
        report.addDataSource(rows);
        // The held definition, as a template file would give it.
        QTemporaryDir dir;
        const QString file = dir.filePath("small.fr3");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
        f.close();
        report.loadFromFile(file);
        report.prepareReport();
    }
    const PreparedReport &pages() const { return report.preparedReport(); }
};

// Items of one object, with their page numbers (1-based).
QVector<std::pair<int, PageItem>> itemsOf(const PreparedReport &r, const QString &object)
{
    QVector<std::pair<int, PageItem>> out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PageItem &i : r.pages[p].items)
            if (i.objectName == object)
                out.append({p + 1, i});
    return out;
}

} // namespace

// A heading that fits only without its first row goes to the next page with
// its column titles; one that fits with its first row stays.
TEST(PageFlow, SampleHeadingKeepsWithItsFirstRow)
{
    struct Case {
        const char *what;
        int rowsBefore;   // rows of the first sample
        int secondOnPage; // page of the second sample's heading
        double secondTop; // and its top
    };
    // After the title (10 + 40) and the first sample (40 + 20 + rows * 20):
    // 4 rows end at 190, which leaves 80 for heading, titles and a row; 5
    // rows end at 210, which leaves 60.
    const Case cases[] = {
        {"heading, titles and first row fit exactly", 4, 1, 190},
        {"only heading and titles fit", 5, 2, 10},
        {"nothing fits", 7, 2, 10},
    };
    for (const Case &c : cases) {
        Prepared p({{1, "A", c.rowsBefore}, {2, "B", 3}});
        const auto headings = itemsOf(p.pages(), "Name");
        ASSERT_EQ(headings.size(), 2) << c.what;
        EXPECT_EQ(headings[1].first, c.secondOnPage) << c.what;
        EXPECT_NEAR(headings[1].second.rect.top(), c.secondTop, 0.01) << c.what;
        // The column titles and the first row are on the heading's page.
        const auto titles = itemsOf(p.pages(), "TitleV");
        ASSERT_EQ(titles.size(), 2) << c.what;
        EXPECT_EQ(titles[1].first, c.secondOnPage) << c.what;
        const auto rows = itemsOf(p.pages(), "V");
        ASSERT_EQ(rows.size(), c.rowsBefore + 3) << c.what;
        EXPECT_EQ(rows[c.rowsBefore].first, c.secondOnPage) << c.what;
        // Nothing runs into the footer.
        for (const auto &entry : itemsOf(p.pages(), "V"))
            EXPECT_LE(entry.second.rect.bottom(), 270.01) << c.what;
    }
}

// A name longer than its field wraps onto a second line of the heading: the
// band grows, the species line moves below it, the shading grows with it,
// and every word of the name shows whole.
TEST(PageFlow, LongSampleNameWrapsInsteadOfBeingCut)
{
    const QString longName = QStringLiteral("Northern field by the old mill, winter barley");
    Prepared p({{1, longName, 2}, {2, "Short", 1}});
    const auto names = itemsOf(p.pages(), "Name");
    const auto species = itemsOf(p.pages(), "Species");
    const auto shades = itemsOf(p.pages(), "Shade");
    const auto titles = itemsOf(p.pages(), "TitleV");
    ASSERT_EQ(names.size(), 2);

    const PageItem &wrapped = names[0].second;
    EXPECT_TRUE(wrapped.wordWrap);
    const QFontMetricsF metrics(wrapped.style.font());
    const double line = metrics.lineSpacing();
    const double grown = wrapped.rect.height() - 20;
    EXPECT_GE(grown, line - 0.01);
    // Every word of the name fits on a line of the field, so the wrapped
    // text shows all of it in the grown height.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, wrapped.rect.width() - 4, 1e6),
                                               Qt::TextWordWrap, wrapped.text);
    EXPECT_LE(needed.height(), wrapped.rect.height() + 0.01);
    EXPECT_NEAR(species[0].second.rect.top(), wrapped.rect.bottom(), 0.01);
    EXPECT_NEAR(shades[0].second.rect.height(), 40 + grown, 0.01);
    EXPECT_NEAR(titles[0].second.rect.top(), shades[0].second.rect.bottom(), 0.01);

    // A short name changes nothing.
    const PageItem &plain = names[1].second;
    EXPECT_FALSE(plain.wordWrap);
    EXPECT_NEAR(plain.rect.height(), 20, 0.01);
    EXPECT_NEAR(species[1].second.rect.top() - plain.rect.top(), 20, 0.01);
}

// Page set-up to landscape lays the report out afresh on the landscape page;
// paper narrower than the template's bands keeps the pages as they were.
TEST(PageFlow, OtherPaperLaysTheReportOutAfresh)
{
    Prepared p({{1, "A", 30}});
    const int portraitPages = p.pages().pageCount();
    ASSERT_GT(portraitPages, 1);

    EXPECT_TRUE(p.report.relayOutForPaper(QSizeF(600, 250), true));
    EXPECT_EQ(p.pages().pages.front().size, QSizeF(600, 250));
    EXPECT_TRUE(p.pages().pages.front().landscape);
    EXPECT_GT(p.pages().pageCount(), portraitPages); // fewer rows on a lower page
    for (const auto &entry : itemsOf(p.pages(), "V"))
        EXPECT_LE(entry.second.rect.bottom(), 250 - 10 - 20 + 0.01);

    const PreparedReport before = p.pages();
    EXPECT_FALSE(p.report.relayOutForPaper(QSizeF(250, 400), false)); // bands are 300 wide
    EXPECT_EQ(p.pages().pageCount(), before.pageCount());
    EXPECT_EQ(p.pages().pages.front().size, QSizeF(600, 250));
}

namespace
{

// Left and right blank columns of the first page of a PDF, as poppler draws it.
std::pair<int, int> blankSides(const QString &pdf)
{
    QProcess render;
    render.start("pdftoppm",
                 {"-r", "20", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, pdf + ".page"});
    EXPECT_TRUE(render.waitForFinished(60000));
    QImage image(pdf + ".page.png");
    EXPECT_FALSE(image.isNull());
    const auto blankColumn = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 250)
                return false;
        return true;
    };
    int left = 0;
    while (left < image.width() && blankColumn(left))
        ++left;
    int right = 0;
    while (right < image.width() && blankColumn(image.width() - 1 - right))
        ++right;
    return {left, right};
}

} // namespace

// In the preview: landscape paper re-lays the report out; pages that cannot
// change (read back from a saved report) print fitted and centred on the
// landscape sheet, and the window says so.
TEST(PageFlow, PreviewPageSetupRelaysOrFitsAndCentres)
{
    QTemporaryDir dir;
    LangManEngine engine;
    Prepared p({{1, "A", 12}, {2, "B", 12}});
    TfrxPreviewForm preview(p.report, engine, [](const QString &) {});
    preview.resize(1000, 700);
    preview.show();

    QPrinter &printer = preview.printer();
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, {}));
    preview.usePrinterPaper();
    const Page &first = p.pages().pages.front();
    EXPECT_TRUE(first.landscape);
    EXPECT_GT(first.size.width(), first.size.height());
    EXPECT_FALSE(preview.fittedNote()->isVisible());
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(sheet.width(), 297, 1);
    EXPECT_NEAR(sheet.height(), 210, 1);
    const QString shots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents(); // the toolbar's layout
        preview.grab().save(shots + "/preview_landscape.png");
    }

    // A portrait page without its template (read back from a saved report):
    // kept, fitted and centred. It is shaded all over, so that the paper
    // left blank shows where it went.
    PreparedReport kept;
    Page page;
    page.size = QSizeF(300, 400);
    PageItem shade;
    shade.kind = ItemKind::Gradient;
    shade.rect = QRectF(QPointF(0, 0), page.size);
    shade.gradientStart = shade.gradientEnd = QColor(0x80, 0x80, 0x80);
    page.items.append(shade);
    kept.pages.append(page);
    p.report.clear();
    p.report.setPreparedReport(kept);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, {}));
    preview.usePrinterPaper();
    EXPECT_TRUE(preview.fittedNote()->isVisible());
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath("fitted.pdf"));
    pdf.setPageLayout(printer.pageLayout());
    pdf.setFullPage(true);
    preview.printTo(pdf);
    const auto [left, right] = blankSides(dir.filePath("fitted.pdf"));
    // Blank on both sides alike, not pushed into the left part of the sheet.
    EXPECT_GT(left, 20);
    EXPECT_NEAR(left, right, 2);
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        preview.grab().save(shots + "/preview_fitted_and_centred.png");
    }
}
