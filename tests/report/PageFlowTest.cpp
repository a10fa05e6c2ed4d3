#include "PageFlowFixture.h"
#include "platform/report/PagePainter.h"
#include "platform/report/TemplateReader.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::report;
using namespace hvq::test::pageflow;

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
