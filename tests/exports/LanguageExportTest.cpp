#include "ExportFixture.h"
#include "output/CodePages.h"
#include "platform/report/PagePainter.h"
#include "store/SpeciesNames.h"
#include "store/SpeciesTable.h"

#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::test;

namespace
{

// Every text of the prepared report, one per line.
QString reportTexts(const report::PreparedReport &prepared)
{
    QStringList texts;
    for (const report::Page &page : prepared.pages)
        for (const report::PageItem &item : page.items)
            texts << item.text;
    return texts.join(QLatin1Char('\n'));
}

struct LanguageExport : ExportFixture {
    SpeciesTable species;

    LanguageExport()
    {
        species.load(db.dir.path());
        report.setSpeciesNamer(speciesNamer(species, [this] { return language; }));
        // Downloaded in English: Barley (code 4) as stored; code 500 has no
        // name in the species file, so its stored name stands.
        const int barley = markedSample(1, 4, QStringLiteral("Barley"));
        result(barley, QDateTime(QDate(2026, 12, 1), QTime(8, 5)), 14.5, 20);
        const int hemp = markedSample(2, 500, QStringLiteral("Hanf"));
        result(hemp, QDateTime(QDate(2026, 12, 2), QTime(9, 0)), 11.0, 18);
    }

    int markedSample(int number, int code, const QString &storedName)
    {
        const int id = db.addSample(number, storedName, code);
        db.exec(QStringLiteral("update OBIEKTY set REZI2 = 1 where IDOB = %1").arg(id));
        return id;
    }
};

} // namespace

TEST_F(LanguageExport, ReportAndDataExportNameSpeciesAndMonthsInTheirLanguage)
{
    // The regional pattern of the tests (C) writes the month by name; the
    // fixture's clock prints on 12 December 2026.
    ASSERT_TRUE(QLocale().dateFormat(QLocale::ShortFormat).contains("MMM"));
    const struct {
        int language;
        QString species;
        QString printDate;
    } cases[] = {
        {2, QStringLiteral("Getreideart: Gerste"), QStringLiteral("Druckdatum: 12 Dez. 2026")},
        {3, QStringLiteral("Espèce : Orge"), QStringLiteral("12 déc. 2026")},
        {5, QStringLiteral("Культура: Ячмень"), QStringLiteral("12 дек. 2026")},
        {0, QStringLiteral("Species: Barley"), QStringLiteral("12 Dec 2026")},
    };
    for (const auto &c : cases) {
        language = c.language;
        const report::PreparedReport &prepared = report.loadAndPrepare();
        const QString texts = reportTexts(prepared);
        // Pages for a person to look at, when asked for.
        if (const QString shots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR"); !shots.isEmpty())
            report::renderPage(prepared.pages.front(), 96)
                .save(shots + QStringLiteral("/report_page_%1.png").arg(c.language));
        EXPECT_TRUE(texts.contains(c.species)) << c.language << texts.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral(": Hanf"))) << "stored name without a table name";
        EXPECT_TRUE(texts.contains(c.printDate)) << c.language << texts.toStdString();

        const QString file = outFile(QStringLiteral("data%1.txt").arg(c.language));
        ASSERT_EQ(exports.exportData(DataFileType::Text, file, {}), DataExportOutcome::Written);
        const QByteArray bytes = readAll(file);
        // The text file is in the system's code page: the languages it holds.
        const QByteArray expected = encodeCodePage(c.species, systemCodePage());
        if (!expected.contains('?')) {
            EXPECT_TRUE(bytes.contains(expected)) << c.language << ": " << bytes.toStdString();
        }
    }
    EXPECT_EQ(
        db.scalar(QStringLiteral("select NAZWA_LONG from OBIEKTY where IDO_INDEV = 4")).toString(),
        QStringLiteral("Barley"))
        << "the stored name stays as written";
}

TEST(SpeciesDisplayName, TableNameInTheLanguageElseTheStoredName)
{
    SpeciesTable species;
    species.loadFromBytes(QStringLiteral("\uFEFF4#Barley#Jęczmień#Gerste#\r\n7#Oats#\r\n").toUtf8(),
                          QStringLiteral("test"));
    EXPECT_EQ(speciesDisplayName(species, 4, 2, QStringLiteral("Barley")),
              QStringLiteral("Gerste"));
    EXPECT_EQ(speciesDisplayName(species, 4, 1, QStringLiteral("x")), QStringLiteral("Jęczmień"));
    // No German name for 7, no row for 9: the stored name stands.
    EXPECT_EQ(speciesDisplayName(species, 7, 2, QStringLiteral("Hafer")), QStringLiteral("Hafer"));
    EXPECT_EQ(speciesDisplayName(species, 9, 0, QStringLiteral("Hanf")), QStringLiteral("Hanf"));
}
