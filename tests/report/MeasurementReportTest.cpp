/*
 * Tests the measurement report against a database fixture: which samples and results it prints and
 * in what order, and how raw values and dates are formatted. It also covers how rows flow over
 * pages with each heading kept with its first row, which template each language loads, how load
 * errors read, and what the before-print and next-record hooks see. A fixed clock and the named
 * items of prepared pages make each check depend only on the data a test inserts.
 */
#include "output/MeasurementReport.h"
#include "GridsFixture.h"
#include "platform/Error.h"
#include "platform/report/PagePainter.h"

#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::report;
using hvq::test::at;

namespace
{

// A database with helpers to add marked samples and results, and the report
// over it in a chosen language.
struct ReportFixture : public ::testing::Test {
    test::GridsDatabase db;
    int language = 0;
    // Declared after db and language, so the report gets built data and a callback that reads
    // language at prepare time; tests set language before preparing.
    MeasurementReport report{db.data, db.dir.path(), [this] { return language; }};

    // Adds a sample, then stores its mark in REZI2 and its name in OPIS; a mark of 0 keeps the
    // sample out of the report. Returns the new IDOB.
    int sample(int number, const QString &species, int mark = 1, const QString &name = {})
    {
        const int id = db.addSample(number, species, number * 7 + species.size());
        db.exec(QStringLiteral("update OBIEKTY set REZI2 = %1, OPIS = '%2' where IDOB = %3")
                    .arg(mark)
                    .arg(name)
                    .arg(id));
        return id;
    }
    // Adds a result with its mark and moisture, then stores the temperature in DANE2; a result
    // marked 0 is left out of the report.
    void result(int sampleId, const QDateTime &time, double moisture, double temperature = 20.5,
                int mark = 1)
    {
        const int id = db.addResult(sampleId, time, mark, moisture);
        db.exec(QStringLiteral("update WYNIKI set DANE2 = %1 where IDWYN = %2")
                    .arg(temperature)
                    .arg(id));
    }
    const PreparedReport &prepare()
    {
        // A fixed clock makes the print date in the footer predictable, here 2026-12-12.
        report.frxReport1.setClock([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15)); });
        return report.loadAndPrepare();
    }
};

// Collects, in page order, the text of every item with the given object name.
QStringList texts(const PreparedReport &r, const QString &object)
{
    QStringList out;
    for (const Page &p : r.pages)
        for (const PageItem &i : p.items)
            if (i.objectName == object)
                out << i.text;
    return out;
}

// Wraps one page in a report of its own so the same collecting loop can be reused.
QStringList texts(const Page &p, const QString &object)
{
    PreparedReport one;
    one.pages.append(p);
    return texts(one, object);
}

} // namespace

TEST_F(ReportFixture, SamplesBySampleNumberThenSpeciesName)
{
    const int s7 = sample(7, "Wheat", 1, "north");
    const int s3b = sample(3, "Rye");
    const int s3a = sample(3, "Barley");
    for (int id : {s7, s3b, s3a})
        result(id, at(2024, 5, 1), 14.0);
    // Sample number sorts first and species name breaks ties, so both number-3 samples precede 7,
    // with Barley ahead of Rye.
    EXPECT_EQ(texts(prepare(), "Memo3"),
              (QStringList{"Species: Barley", "Species: Rye", "Species: Wheat"}));
    // The heading joins number and name with three spaces.
    EXPECT_EQ(texts(report.frxReport1.preparedReport(), "Memo2").last(),
              QStringLiteral("Sample: 7   north"));
}

TEST_F(ReportFixture, UnmarkedSamplesAndSamplesWithoutMarkedResultsAreLeftOut)
{
    const int shown = sample(1, "Wheat");
    const int unmarked = sample(2, "Wheat", 0);
    const int noMarkedResults = sample(3, "Wheat");
    const int noResults = sample(4, "Wheat");
    (void)noResults;
    result(shown, at(2024, 5, 1), 14.0);
    result(unmarked, at(2024, 5, 1), 15.0); // marked result of an unmarked sample
    result(noMarkedResults, at(2024, 5, 1), 16.0, 20, 0);
    const PreparedReport &r = prepare();
    // Of four samples, only number 1 has both a mark and a marked result; its heading ends in
    // three spaces because it has no name.
    EXPECT_EQ(texts(r, "Memo2"), QStringList{"Sample: 1   "});
    EXPECT_EQ(texts(r, "Memo8"), QStringList{"14.0 %"});
    EXPECT_EQ(texts(r, "Memo4").size(), 1); // one column header
    // The master source rests on the last marked sample, the results on its (no) rows.
    EXPECT_EQ(db.data.FDQfrxObiekty.rowCount(), 3);
    EXPECT_EQ(db.data.FDQfrxObiekty.intValue("IDOB"), noResults);
}

TEST_F(ReportFixture, ResultsInTimeOrderWhateverTheGridSort)
{
    const int s = sample(1, "Wheat");
    result(s, at(2024, 5, 3, 8, 5), 13.0);
    result(s, at(2024, 5, 1, 23, 59), 11.0);
    result(s, at(2024, 5, 2, 0, 1), 12.0, 20, 0); // unmarked
    result(s, at(2024, 5, 2, 7, 0), 12.5);
    // Refreshing the result grid with a descending sort shows that the report orders results by
    // time on its own.
    db.data.RefreshObiekty(QString());
    db.data.RefreshWyniki(QStringLiteral("DATACZAS desc"));
    const PreparedReport &r = prepare();
    // The unmarked 00:01 result is missing; times read day.month.year, four spaces, then
    // hours:minutes.
    EXPECT_EQ(texts(r, "Memo7"),
              (QStringList{"01.05.2024    23:59", "02.05.2024    07:00", "03.05.2024    08:05"}));
    EXPECT_EQ(texts(r, "Memo8"), (QStringList{"11.0 %", "12.5 %", "13.0 %"}));
}

TEST_F(ReportFixture, NumberFormatsApplyToTheRawValues)
{
    const int s = sample(1, "Wheat");
    result(s, at(2024, 5, 1, 1), 0.5, -2);
    result(s, at(2024, 5, 1, 2), 0, 0.5);
    result(s, at(2024, 5, 1, 3), 15.3, 21.46);
    const PreparedReport &r = prepare();
    // Raw moisture takes the #.0 pattern, so 0.5 prints .5 and 0 prints .0; temperature 21.46
    // rounds to 21.5.
    EXPECT_EQ(texts(r, "Memo8"), (QStringList{".5 %", ".0 %", "15.3 %"}));
    EXPECT_EQ(texts(r, "Memo9"),
              (QStringList{QString::fromUtf8("-2.0 °C"), QString::fromUtf8(".5 °C"),
                           QString::fromUtf8("21.5 °C")}));
}

TEST_F(ReportFixture, NoMarkedSampleGivesOnePageWithTitleAndFooter)
{
    const PreparedReport &r = prepare();
    ASSERT_EQ(r.pageCount(), 1);
    QSet<QString> names;
    for (const PageItem &i : r.pages[0].items)
        names.insert(i.objectName);
    // With nothing to print, only the logo, title, print date and page number appear.
    EXPECT_EQ(names, (QSet<QString>{"Picture1", "Memo1", "Memo10", "Memo11"}));
    EXPECT_EQ(texts(r, "Memo1"), QStringList{"Measurement results"});
    EXPECT_EQ(texts(r, "Memo11"), QStringList{"Page 1 of 1"});
    // Only the date part is compared, in the current locale's short format, since the text after
    // it depends on the locale.
    EXPECT_TRUE(texts(r, "Memo10")
                    .front()
                    .startsWith(QStringLiteral("Print date: ") +
                                QLocale().toString(QDate(2026, 12, 12), QLocale::ShortFormat)));
}

TEST_F(ReportFixture, LongSampleContinuesWithoutRepeatedHeaderAndEveryFooterHasTheTotal)
{
    const int first = sample(1, "Wheat");
    // 100 results a minute apart overflow sample 1's page; with sample 2's single result that
    // makes 101 rows over three pages.
    for (int i = 0; i < 100; ++i)
        result(first, at(2024, 1, 1).addSecs(i * 60), 10 + i * 0.1);
    const int second = sample(2, "Rye");
    result(second, at(2024, 2, 1), 9.0);
    const PreparedReport &r = prepare();
    ASSERT_EQ(r.pageCount(), 3);
    QStringList footers;
    int rows = 0;
    for (int p = 0; p < r.pageCount(); ++p) {
        footers << texts(r.pages[p], "Memo11");
        rows += static_cast<int>(texts(r.pages[p], "Memo7").size());
        // every band sits above the footer, inside the margins
        const double footerTop =
            r.pages[p].size.height() - r.pages[p].margins.bottom() - 6 * kUnitsPerMm;
        for (const PageItem &i : r.pages[p].items)
            if (i.band != BandKind::PageFooter) {
                EXPECT_LE(i.rect.bottom(), footerTop + 0.01) << i.objectName.toStdString();
            }
    }
    EXPECT_EQ(rows, 101);
    EXPECT_EQ(footers, (QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    // Page 2 holds only the continued results of sample 1: no sample band, no header.
    EXPECT_TRUE(texts(r.pages[1], "Memo2").isEmpty());
    EXPECT_TRUE(texts(r.pages[1], "Memo4").isEmpty());
    EXPECT_FALSE(texts(r.pages[1], "Memo7").isEmpty());
    // The continued rows start right at the top margin.
    double top = 1e9;
    for (const PageItem &i : r.pages[1].items)
        if (i.band == BandKind::DetailData)
            top = std::min(top, i.rect.top());
    EXPECT_NEAR(top, r.pages[1].margins.top(), 0.01);
    // The second sample has its own header on the last page.
    EXPECT_EQ(texts(r, "Memo4").size(), 2);
}

// With the shipped template: a sample whose heading would fit at the foot
// of a page only without its first row starts the next page, and a name
// longer than the heading's line wraps onto a second one instead of being cut.
TEST_F(ReportFixture, HeadingGoesWithItsFirstRowAndALongNameWraps)
{
    const QString longName = QStringLiteral(
        "Northern field by the old mill, winter barley sown after rapeseed, second cut");
    // A name far longer than one heading line, to check wrapping.
    const int first = sample(1, "Wheat", 1, longName);
    const int filler = sample(2, "Rye");
    const int last = sample(3, "Oats");
    QDateTime time = at(2024, 1, 1);
    // Each result is one minute after the previous one across all samples, so time order matches
    // sample order.
    const auto addResults = [&](int id, int count) {
        for (int i = 0; i < count; ++i) {
            time = time.addSecs(60);
            result(id, time, 14.0);
        }
    };
    for (const int id : {first, filler, last})
        addResults(id, 2);

    // Rows for the middle sample until what is left of the page holds the
    // last sample's heading, but not with its column titles and first row.
    const auto itemsOf = [](const PreparedReport &r, const QString &name) {
        QVector<std::pair<int, PageItem>> out;
        for (int p = 0; p < r.pageCount(); ++p)
            for (const PageItem &i : r.pages[p].items)
                if (i.objectName == name)
                    out.append({p, i});
        return out;
    };
    // The first pass fits all six rows on one page and measures the footer top, a heading band's
    // height from the last sample's gradient, one row's height, and the bottom of the filler's
    // second row (index 3, after sample 1's two).
    const PreparedReport &before = prepare();
    ASSERT_EQ(before.pageCount(), 1);
    const Page &page = before.pages.front();
    const double footerTop = page.size.height() - page.margins.bottom() - 6 * kUnitsPerMm;
    const double heading = itemsOf(before, "Gradient1").back().second.rect.height();
    const double row = itemsOf(before, "Memo7").front().second.rect.height();
    const double fillerEnd = itemsOf(before, "Memo7")[3].second.rect.bottom();
    // Adds as many filler rows as fit while leaving room for a heading alone; for example 300
    // units left, a heading of 60 and rows of 20 give (300 - 60) / 20 = 12 rows.
    addResults(filler, static_cast<int>((footerTop - fillerEnd - heading) / row));

    const PreparedReport &r = prepare();
    const auto headings = itemsOf(r, "Memo2");
    const auto rows = itemsOf(r, "Memo7");
    ASSERT_EQ(headings.size(), 3);
    // The last three rows are the filler's final row and the last sample's two, so size - 3 is the
    // final filler row.
    const double lastFillerRow = rows[rows.size() - 3].second.rect.bottom();
    EXPECT_EQ(rows[rows.size() - 3].first, 0);
    EXPECT_GE(footerTop - lastFillerRow, heading - 0.01); // the heading alone would fit
    // The third heading moves to page 2, together with the last sample's column header and first
    // row.
    EXPECT_EQ(headings[2].first, 1);
    EXPECT_EQ(rows[rows.size() - 2].first, 1);
    EXPECT_EQ(itemsOf(r, "Memo4").back().first, 1);

    const PageItem &wrapped = headings[0].second;
    EXPECT_EQ(wrapped.text, QStringLiteral("Sample: 1   ") + longName);
    EXPECT_TRUE(wrapped.wordWrap);
    // The wrapped heading grows taller, the species line starts below it, and the heading's
    // gradient grows with it.
    EXPECT_GT(wrapped.rect.height(), 26.46 + 10);
    EXPECT_GE(itemsOf(r, "Memo3")[0].second.rect.top(), wrapped.rect.bottom() - 0.01);
    EXPECT_GT(itemsOf(r, "Gradient1")[0].second.rect.height(), heading + 10);
    EXPECT_FALSE(headings[1].second.wordWrap);

    // Setting HVQ_SCREENSHOT_DIR saves each page as a PNG to inspect the layout; otherwise nothing
    // is written.
    if (const QString shots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR"); !shots.isEmpty())
        for (int p = 0; p < r.pageCount(); ++p)
            renderPage(r.pages[p], 60)
                .save(shots + QStringLiteral("/report_page_%1.png").arg(p + 1));
}

TEST_F(ReportFixture, ItemsKnowTheirBandAndWhetherItCarriesData)
{
    result(sample(1, "Wheat"), at(2024, 5, 1), 14.0);
    const PreparedReport &r = prepare();
    for (const PageItem &i : r.pages[0].items) {
        // Only items of master and detail data bands are flagged as carrying data.
        const bool data = i.band == BandKind::MasterData || i.band == BandKind::DetailData;
        EXPECT_EQ(i.dataBand, data) << i.objectName.toStdString();
    }
    const auto find = [&](const QString &name) {
        for (const PageItem &i : r.pages[0].items)
            if (i.objectName == name)
                return i;
        return PageItem();
    };
    EXPECT_EQ(find("Gradient1").kind, ItemKind::Gradient);
    EXPECT_EQ(find("Gradient1").gradientEnd, QColor(215, 215, 215));
    EXPECT_EQ(find("Memo7").band, BandKind::DetailData);
    // Items of one band copy share a bandInstance; the heading and a result row belong to
    // different copies.
    EXPECT_EQ(find("Memo2").bandInstance, find("Gradient1").bandInstance);
    EXPECT_NE(find("Memo2").bandInstance, find("Memo7").bandInstance);
}

TEST_F(ReportFixture, MissingTemplateOfTheLanguageFailsWithoutFallingBackToEnglish)
{
    result(sample(1, "Wheat"), at(2024, 5, 1), 14.0);
    language = 5;
    // Language 5 uses the _ru template; only it is removed, while the English one stays, to show
    // there is no fallback.
    db.dir.removeFile("KorvHVQrep_ru.fr3");
    ASSERT_TRUE(QFile::exists(db.dir.file("KorvHVQrep_en.fr3")));
    try {
        prepare();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains(db.dir.file("KorvHVQrep_ru.fr3"))) << e.text().toStdString();
    }
    // A failed load leaves neither a definition nor a prepared report behind.
    EXPECT_TRUE(report.frxReport1.definition().isEmpty());
    EXPECT_TRUE(report.frxReport1.preparedReport().isEmpty());
}

TEST_F(ReportFixture, DamagedTemplateFailsNamingFileAndWhatIsWrong)
{
    language = 1;
    // The text element lacks its top attribute, which the error must name along with the file and
    // line.
    db.dir.writeFile("KorvHVQrep_pl.fr3",
                     "<report version=\"1\">\n<band kind=\"Header\" height=\"5\">\n"
                     "<text name=\"A\" left=\"0\"/>\n</band>\n</report>\n");
    try {
        prepare();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.text().contains(db.dir.file("KorvHVQrep_pl.fr3")));
        EXPECT_TRUE(e.text().contains("line 3, element <text>: the attribute \"top\" is missing"))
            << e.text().toStdString();
    }
}

TEST_F(ReportFixture, EachLanguageLoadsItsOwnTemplate)
{
    result(sample(1, "Wheat"), at(2024, 5, 1), 14.0);
    const QStringList titles{"Measurement results",
                             QString::fromUtf8("Wyniki pomiarów"),
                             "Messergebnisse",
                             QString::fromUtf8("Résultats de mesure"),
                             QString::fromUtf8("Resultados de la medición"),
                             QString::fromUtf8("Результаты измерений"),
                             "Risultati della misurazione"};
    // Each language's title must come from the file reportTemplateName gives for it.
    for (language = 0; language < 7; ++language) {
        const PreparedReport &r = prepare();
        EXPECT_EQ(r.templateName, db.dir.file(reportTemplateName(language)));
        EXPECT_EQ(texts(r, "Memo1"), QStringList{titles[language]});
    }
}

TEST_F(ReportFixture, BeforePrintSeesEveryObjectByNameWithItsSize)
{
    result(sample(1, "Wheat"), at(2024, 5, 1), 14.0);
    QStringList seen;
    QSizeF logoSize;
    // The handler runs for each printed item before it is placed; changes it makes, such as a
    // vector picture, carry into the prepared page.
    report.frxReport1.setBeforePrint([&](PageItem &item) {
        seen << item.objectName;
        if (item.objectName == "Picture1") {
            logoSize = item.rect.size();
            // A handler may replace a picture by a vector drawing.
            QPicture picture;
            QPainter p(&picture);
            p.fillRect(QRect(0, 0, 10, 10), Qt::red);
            p.end();
            item.vector = std::make_shared<QPicture>(picture);
        }
    });
    const PreparedReport &r = prepare();
    // With one sample and one result, each template object prints exactly once: eleven memos, the
    // gradient and the logo.
    seen.sort();
    QStringList all;
    for (int i = 1; i <= 11; ++i)
        all << QStringLiteral("Memo%1").arg(i);
    all << "Gradient1"
        << "Picture1";
    all.sort();
    EXPECT_EQ(seen, all);
    // The logo measures 63 by 15 mm in report units.
    EXPECT_NEAR(logoSize.width(), 63 * kUnitsPerMm, 0.01);
    EXPECT_NEAR(logoSize.height(), 15 * kUnitsPerMm, 0.01);
    for (const PageItem &i : r.pages[0].items)
        if (i.objectName == "Picture1") {
            EXPECT_TRUE(i.vector);
        }
}

TEST_F(ReportFixture, NextRecordEventReopensResultsForEachSample)
{
    const int a = sample(1, "Wheat");
    const int b = sample(2, "Wheat");
    result(a, at(2024, 5, 1), 11.0);
    result(b, at(2024, 5, 1), 22.0);
    result(b, at(2024, 5, 2), 23.0);
    const PreparedReport &r = prepare();
    EXPECT_EQ(texts(r, "Memo8"), (QStringList{"11.0 %", "22.0 %", "23.0 %"}));
    // The results query was reopened for each sample, and its IDobj parameter is left at the last
    // one, b.
    EXPECT_EQ(db.data.FDQfrxWyniki.param("IDobj").toInt(), b);
    // Preparing again without reloading is not a way the program uses, but
    // loading again always starts from the first sample.
    EXPECT_EQ(texts(prepare(), "Memo8").size(), 3);
}
