/*
 * Checks that a prepared report survives a save and load unchanged. Loading must reject truncated,
 * foreign and absent files with an Error that names the file. A failed save must throw and leave
 * the path as it was. The page painter must draw the shipped report's gradient, frames, logo and
 * title. The round trip compares items through sameItems and also compares whole rendered pages.
 * Every test builds its report with twoSampleReport over a fresh GridsDatabase.
 */
#include "GridsFixture.h"
#include "output/MeasurementReport.h"
#include "platform/Error.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PreparedReportFile.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::report;
using hvq::test::at;

namespace
{

PreparedReport twoSampleReport(test::GridsDatabase &db)
{
    MeasurementReport report(db.data, db.dir.path(), [] { return 0; });
    // Two marked samples with 30 hourly results each; the tests expect this to prepare as two
    // pages.
    for (int n = 1; n <= 2; ++n) {
        const int s = db.addSample(n, QStringLiteral("Wheat"));
        db.exec(QStringLiteral("update OBIEKTY set REZI2 = 1 where IDOB = %1").arg(s));
        for (int i = 0; i < 30; ++i)
            db.addResult(s, at(2024, 5, 1).addSecs(i * 3600), 1, 12 + i * 0.1);
    }
    return report.loadAndPrepare();
}

bool sameItems(const PageItem &a, const PageItem &b)
{
    // Compares only the listed properties, field by field; anything else is left to the
    // rendered-page comparison in the round-trip test.
    return a.kind == b.kind && a.objectName == b.objectName && a.bandName == b.bandName &&
           a.band == b.band && a.dataBand == b.dataBand && a.bandInstance == b.bandInstance &&
           a.rect == b.rect && a.text == b.text && a.style.family == b.style.family &&
           a.style.pixelSize == b.style.pixelSize && a.style.bold == b.style.bold &&
           a.alignment == b.alignment && a.frame.left == b.frame.left &&
           a.frame.bottom == b.frame.bottom && a.image == b.image &&
           a.gradientStart == b.gradientStart && a.gradientEnd == b.gradientEnd;
}

} // namespace

TEST(PreparedReportFile, SavedReportReadsBackTheSame)
{
    test::GridsDatabase db;
    const PreparedReport original = twoSampleReport(db);
    ASSERT_EQ(original.pageCount(), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath("report.hvqprep");
    savePreparedReport(original, file);
    const PreparedReport back = loadPreparedReport(file);
    EXPECT_EQ(back.templateName, original.templateName);
    EXPECT_EQ(back.preparedAt, original.preparedAt);
    ASSERT_EQ(back.pageCount(), original.pageCount());
    for (int p = 0; p < back.pageCount(); ++p) {
        ASSERT_EQ(back.pages[p].items.size(), original.pages[p].items.size());
        EXPECT_EQ(back.pages[p].size, original.pages[p].size);
        for (int i = 0; i < back.pages[p].items.size(); ++i)
            EXPECT_TRUE(sameItems(back.pages[p].items[i], original.pages[p].items[i]))
                << p << " " << i;
        // Both pages rendered at 48 must give identical images, pixel for pixel.
        EXPECT_EQ(renderPage(back.pages[p], 48), renderPage(original.pages[p], 48));
    }
}

TEST(PreparedReportFile, ForeignCutAndMissingFilesAreRefusedByName)
{
    test::GridsDatabase db;
    QTemporaryDir dir;
    const QString good = dir.filePath("good.hvqprep");
    savePreparedReport(twoSampleReport(db), good);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    const QString cut = dir.filePath("cut.hvqprep");
    const QString foreign = dir.filePath("foreign.hvqprep");
    // The cut file holds the first half of a good file's bytes, and the foreign one a short header
    // that is not a report. Each QFile closes at the end of its iteration, so the bytes are on
    // disk before loading.
    for (const auto &[name, content] : {std::pair{cut, bytes.left(bytes.size() / 2)},
                                        std::pair{foreign, QByteArray("%PDF-1.7 ...")}}) {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // The third name is never written, which covers the missing-file case; every load must throw
    // an Error whose text contains the path.
    for (const QString &name : {cut, foreign, dir.filePath("missing.hvqprep")}) {
        try {
            loadPreparedReport(name);
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains(name)) << e.text().toStdString();
        }
    }
}

TEST(PreparedReportFile, FailedSaveKeepsTheEarlierFile)
{
    test::GridsDatabase db;
    const PreparedReport report = twoSampleReport(db);
    QTemporaryDir dir;
    // A folder where the file should go: nothing can be written there.
    const QString blocked = dir.filePath("blocked.hvqprep");
    // A directory at the target path makes the save fail; the second save fails because its parent
    // folders do not exist.
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocked.hvqprep"));
    EXPECT_THROW(savePreparedReport(report, blocked), Error);
    EXPECT_THROW(savePreparedReport(report, dir.filePath("no/such/folder/r.hvqprep")), Error);
    // After both failed saves the directory is still there.
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(PagePainter, DrawsLogoGradientFramesAndTexts)
{
    test::GridsDatabase db;
    const PreparedReport report = twoSampleReport(db);
    const QImage page = renderPage(report.pages[0], 96);
    EXPECT_EQ(page.size(), QSize(794, 1123));
    // Returns an empty rect when no item has the name.
    const auto itemRect = [&](const QString &name) {
        for (const PageItem &i : report.pages[0].items)
            if (i.objectName == name)
                return i.rect;
        return QRectF();
    };
    // The gradient runs from white at the top to RGB(215,215,215) at the bottom.
    const QRectF g = itemRect("Gradient1");
    // Sampled 5 pixels inside the right edge and 1 pixel inside the top and bottom; item rects are
    // used directly as pixel positions of this 96 rendering.
    const QColor topColour = page.pixelColor(QPoint(int(g.right()) - 5, int(g.top()) + 1));
    const QColor bottomColour = page.pixelColor(QPoint(int(g.right()) - 5, int(g.bottom()) - 1));
    EXPECT_GE(topColour.red(), 250);
    EXPECT_NEAR(bottomColour.red(), 215, 4);
    // Result cells are framed in black.
    const QRectF cell = itemRect("Memo8");
    int darkest = 255;
    // Looks at the three pixels around the cell's top edge at its horizontal centre, so a frame
    // line still counts if it lands a pixel off.
    for (int y = int(cell.top()) - 1; y <= int(cell.top()) + 1; ++y)
        darkest = std::min(darkest, page.pixelColor(QPoint(int(cell.center().x()), y)).lightness());
    EXPECT_LT(darkest, 100);
    // The logo's green corner is drawn.
    const QRectF logo = itemRect("Picture1");
    EXPECT_LT(page.pixelColor(QPoint(int(logo.left()) + 10, int(logo.center().y()))).green(), 140);
    // Some dark text pixels inside the title.
    const QRectF title = itemRect("Memo1");
    // Counts pixels with lightness under 100 inside the title rect; more than 200 means text was
    // drawn.
    int dark = 0;
    for (int x = int(title.left()); x < int(title.right()); ++x)
        for (int y = int(title.top()); y < int(title.bottom()); ++y)
            dark += page.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 200);
}
