// The points and the title the chart takes from the real database.

#include "output/ChartData.h"
#include "grids/GridsFixture.h"

#include <gtest/gtest.h>

using namespace hvq;
using test::at;
using test::GridsDatabase;

namespace
{

QVector<QDateTime> timesOf(const QVector<ChartPoint> &points)
{
    QVector<QDateTime> times;
    for (const ChartPoint &p : points)
        times.append(wallClockOfKey(p.key));
    return times;
}

} // namespace

// Only a mark of exactly 1 makes a point: not 0, not an empty mark, not 2.
// Whatever the order of the result list, the points come in ascending time.
TEST(ChartPoints, OnlyMarksOfExactlyOneInAscendingTimeWhateverTheListOrder)
{
    GridsDatabase db;
    const int sample = db.addSample(7);
    db.addResult(sample, at(2025, 6, 3), 1, 14.0);
    db.addResult(sample, at(2025, 6, 1), 0, 99.0);
    db.addResult(sample, at(2025, 6, 5), QVariant(), 98.0);
    db.addResult(sample, at(2025, 6, 2), 2, 97.0);
    db.addResult(sample, at(2025, 6, 4), 1, 18.5);
    db.addResult(sample, at(2025, 6, 1, 8), 1, 12.0);
    const QVector<QDateTime> expected{at(2025, 6, 1, 8), at(2025, 6, 3), at(2025, 6, 4)};

    for (const QString &sort : {QString(), QStringLiteral("DATACZAS desc "),
                                QStringLiteral("DANE1 desc "), QStringLiteral("DATACZAS asc ")}) {
        db.data.RefreshObiekty(QString());
        db.data.RefreshWyniki(sort);
        const ChartContent content = currentSampleChart(db.data);
        EXPECT_EQ(timesOf(content.points), expected) << sort.toStdString();
        ASSERT_EQ(content.points.size(), 3);
        EXPECT_NEAR(content.points[0].moisture, 12.0, 1e-4);
        EXPECT_NEAR(content.points[1].moisture, 14.0, 1e-4);
        EXPECT_NEAR(content.points[2].moisture, 18.5, 1e-4);
    }
}

TEST(ChartPoints, ReadingThePointsLeavesTheResultListWhereItWas)
{
    GridsDatabase db;
    const int sample = db.addSample(7);
    for (int day = 1; day <= 4; ++day)
        db.addResult(sample, at(2025, 6, day), 1);
    db.data.RefreshObiekty(QString());
    db.data.FDQWyniki.setCurrentRow(2);
    EXPECT_EQ(currentSampleChart(db.data).points.size(), 4);
    EXPECT_EQ(db.data.FDQWyniki.currentRow(), 2);
}

TEST(ChartPoints, AClosedResultListIsOpenedForTheCurrentSample)
{
    GridsDatabase db;
    const int first = db.addSample(1);
    const int second = db.addSample(2);
    db.addResult(first, at(2025, 6, 1), 1, 13.0);
    db.addResult(second, at(2025, 6, 2), 1, 16.0);
    db.addResult(second, at(2025, 6, 3), 1, 17.0);
    db.data.RefreshObiekty(QString());
    ASSERT_TRUE(db.data.FDQObiekty.locate(QStringLiteral("IDOB"), second));
    db.data.FDQWyniki.close();

    const ChartContent content = currentSampleChart(db.data);
    EXPECT_TRUE(db.data.FDQWyniki.isOpen());
    // Asserting the count before indexing keeps a short result from reading past the end; the
    // first point is 16.0, the second sample's earliest result, so the first sample's 13.0 was not
    // mixed in.
    ASSERT_EQ(content.points.size(), 2);
    EXPECT_NEAR(content.points[0].moisture, 16.0, 1e-4);
}

TEST(ChartTitle, SampleNameCommaSpeciesAlsoWhenTheNameIsEmpty)
{
    GridsDatabase db;
    const int named = db.addSample(1, QStringLiteral("Wheat"));
    db.addSample(2, QStringLiteral("Barley"));
    // Only the first sample gets an OPIS text, so the second sample's title shows the empty-name
    // case.
    db.exec(QStringLiteral("update OBIEKTY set OPIS = 'Field 4' where IDOB = %1").arg(named));
    // The test relies on this ordering putting the named sample at row 0 and the other at row 1.
    db.data.RefreshObiekty(QStringLiteral("REZI1 asc "));

    EXPECT_EQ(currentSampleChart(db.data).title, QStringLiteral("Field 4, Wheat"));
    db.data.FDQObiekty.setCurrentRow(1);
    EXPECT_EQ(currentSampleChart(db.data).title, QStringLiteral(", Barley"));
    // Both parts empty still gives the separator, so the comma and space are always present.
    EXPECT_EQ(chartTitle(QString(), QString()), QStringLiteral(", "));
}

TEST(ChartTitle, NoSampleGivesACommaAndNoPoints)
{
    GridsDatabase db;
    db.data.RefreshObiekty(QString());
    // This is a precondition: with no sample row at all, the title and points must fall back to ",
    // " and an empty list.
    ASSERT_TRUE(db.data.FDQObiekty.isEmpty());
    const ChartContent content = currentSampleChart(db.data);
    EXPECT_EQ(content.title, QStringLiteral(", "));
    EXPECT_TRUE(content.points.isEmpty());
}
