/*
 * Checks the form settings store and the screen-visibility check for window placements. The first
 * test writes a full set of values through FormStorage, reads them back, then inspects the raw
 * file for the section name, the version key, the yyyy-MM-dd date and the width key. The second
 * shows that a missing file, values that fail to parse and bytes that are not ini text all read
 * back as empty optionals rather than defaults. The last runs isVisibleOnScreens over a table of
 * rectangles against two screens, the second raised 200 pixels above the first, and then against
 * no screens at all.
 */
#include "app/FormStorage.h"
#include "ui/grids/ScreenPlacement.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hvq;

TEST(FormStorageTest, RoundTripsEveryValue)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist in the fresh temporary directory, so the write passing below
    // shows that writing creates missing folders.
    const FormStorage storage(dir.filePath("sub/KorviHVD.cfp"));
    FormStorage::Values v;
    v.showCmd = 3;
    v.normPos = QRect(40, 30, 1200, 700);
    v.dataOd = QDate(2025, 3, 3);
    v.dataDo = QDate(2025, 3, 5);
    v.panel8Width = 480;
    ASSERT_TRUE(storage.write(v));
    const FormStorage::Values back = storage.read();
    EXPECT_EQ(back.showCmd, 3);
    EXPECT_EQ(back.normPos, QRect(40, 30, 1200, 700));
    EXPECT_EQ(back.dataOd, QDate(2025, 3, 3));
    EXPECT_EQ(back.dataDo, QDate(2025, 3, 5));
    EXPECT_EQ(back.panel8Width, 480);

    // file() gives the path that was written, so the raw text can be checked for the exact section
    // and key spellings and the date format.
    QFile f(storage.file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[MainUniHVQForm]"));
    EXPECT_TRUE(text.contains("FormVersion=0"));
    EXPECT_TRUE(text.contains("dtpDataOd_Date=2025-03-03"));
    EXPECT_TRUE(text.contains("Panel8_Width=480"));
}

TEST(FormStorageTest, MissingOrDamagedValuesReadAsAbsent)
{
    QTemporaryDir dir;
    // A file that does not exist reads as all absent rather than failing.
    EXPECT_FALSE(FormStorage(dir.filePath("none.cfp")).read().dataOd.has_value());

    QFile f(dir.filePath("bad.cfp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // ShowCmd is no number, NormPos has three parts instead of four, 30 February is no date and
    // the width is negative; only dtpDataDo_Date is valid, and only it survives, so each key is
    // judged on its own.
    f.write("[MainUniHVQForm]\nShowCmd=x\nNormPos=1,2,3\n"
            "dtpDataOd_Date=2025-02-30\ndtpDataDo_Date=2025-07-01\nPanel8_Width=-5\n");
    f.close();
    const FormStorage::Values v = FormStorage(f.fileName()).read();
    EXPECT_FALSE(v.showCmd);
    EXPECT_FALSE(v.normPos);
    EXPECT_FALSE(v.dataOd);
    EXPECT_EQ(v.dataDo, QDate(2025, 7, 1));
    EXPECT_FALSE(v.panel8Width);

    QFile garbage(dir.filePath("garbage.cfp"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    const char bytes[] = "\x00\xff\xfe[[[ not = an ini\n\x01";
    garbage.write(bytes, sizeof bytes - 1);
    garbage.close();
    const FormStorage::Values g = FormStorage(garbage.fileName()).read();
    // Bytes that are no ini text still give a Values with every field empty, not an error.
    EXPECT_FALSE(g.showCmd || g.normPos || g.dataOd || g.dataDo || g.panel8Width);
}

TEST(ScreenPlacementTest, PlacementIsVisibleOnlyWithAGrippablePartOnAScreen)
{
    const QList<QRect> two{QRect(0, 0, 1920, 1050), QRect(1920, -200, 1280, 1024)};
    struct Case {
        QRect placement;
        bool visible;
    };
    // The second screen spans x 1920 to 3200 and starts at y -200. A window at x -1300 keeps 111
    // of its 1411 pixels on screen and fails, while one at -1280 keeps 131 and passes. A top edge
    // at -40 puts the title bar off the first screen. A 100-wide window at x 3150 reaches 3250,
    // past the edge at 3200, and counts as hidden, while at 3100 it ends exactly at 3200.
    const Case cases[] = {
        {QRect(40, 30, 1411, 662), true},
        {QRect(2000, -150, 800, 600), true},         // on the second screen, above the first
        {QRect(-100000, -100000, 1411, 662), false}, // the damaged file's
        {QRect(-1300, 100, 1411, 662), false},       // 111 pixels left on the screen
        {QRect(-1280, 100, 1411, 662), true},        // 131 pixels left
        {QRect(100, 1000, 1411, 662), false},        // 50 pixels high on the screen
        {QRect(100, -40, 1411, 662), false},         // title bar above the screen
        {QRect(3150, 700, 100, 40), false},          // a small one half past the edge
        {QRect(3100, 700, 100, 40), true},           // the same, wholly on the screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(isVisibleOnScreens(c.placement, two), c.visible)
            << c.placement.x() << "," << c.placement.y();
    // With no screens, nothing counts as visible, whatever the rectangle.
    EXPECT_FALSE(isVisibleOnScreens(QRect(40, 30, 1411, 662), {}));
}
