// The JPEG page writer: whole pages at 96 dots per inch, quality 90, the
// resolution in the file, one file per page, errors naming the file.

#include "output/JpegExport.h"
#include "platform/Error.h"
#include "support/ErrorOf.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hvq;

namespace
{

// Builds a page with a box filled in one colour at (10, 10), 60 × 40, and a text item, so a pixel
// such as (40, 30) reads the fill colour back from the written image.
report::Page page(QSizeF size, const QString &text, QColor fill)
{
    report::Page p;
    p.size = size;
    report::PageItem box;
    box.kind = report::ItemKind::Gradient;
    box.objectName = QStringLiteral("Box");
    box.rect = QRectF(10, 10, 60, 40);
    box.gradientStart = box.gradientEnd = fill;
    p.items.append(box);
    report::PageItem label;
    label.objectName = QStringLiteral("Memo1");
    label.rect = QRectF(80, 10, 100, 20);
    label.text = text;
    p.items.append(label);
    return p;
}

// Every page is 300.4 × 200.2, and the tests expect a 300 × 200 image, so the size comes out in
// whole pixels. The first page's box is red and the others are blue, which tells the pages apart.
report::PreparedReport pages(int count)
{
    report::PreparedReport r;
    for (int i = 0; i < count; ++i)
        r.pages.append(page(QSizeF(300.4, 200.2), QStringLiteral("Page %1").arg(i + 1),
                            i == 0 ? QColor(Qt::red) : QColor(Qt::blue)));
    return r;
}

using test::errorOf;

QByteArray readAll(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened gives an empty array. For that array jfifDensity returns its
    // defaults and lumaTable an empty table, so the checks fail without reading past the data.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The JFIF header's density: units 1 (dots per inch), then x and y.
struct Density {
    int units = -1;
    int x = 0;
    int y = 0;
};
Density jfifDensity(const QByteArray &jpeg)
{
    // Offsets count from the identifier: its five bytes, two version bytes, then units at 7 and
    // the big-endian densities at 8–9 and 10–11, which is why 12 bytes must be present; bytes 0x00
    // 0x60 give 96.
    const int app0 = jpeg.indexOf(QByteArray("JFIF\0", 5));
    if (app0 < 0 || app0 + 12 > jpeg.size())
        return {};
    const auto byte = [&](int i) { return static_cast<unsigned char>(jpeg[app0 + i]); };
    return {byte(7), byte(8) << 8 | byte(9), byte(10) << 8 | byte(11)};
}

// The luminance quantisation table (table 0) in natural order of storage.
QVector<int> lumaTable(const QByteArray &jpeg)
{
    // Walks the segments from just after the two-byte start marker. Each segment begins with 0xFF,
    // a marker byte and a two-byte length that counts itself, so the next one starts at i + 2 +
    // length.
    for (int i = 2; i + 4 < jpeg.size();) {
        if (static_cast<unsigned char>(jpeg[i]) != 0xFF)
            return {};
        const int marker = static_cast<unsigned char>(jpeg[i + 1]);
        const int length =
            static_cast<unsigned char>(jpeg[i + 2]) << 8 | static_cast<unsigned char>(jpeg[i + 3]);
        // 0xDB marks a quantisation table segment. The byte after the length holds the precision
        // in its high nibble (0 for 8-bit entries) and the table number in its low nibble, and
        // only a segment whose first table is 8-bit table 0 is read.
        if (marker == 0xDB && (jpeg[i + 4] & 0x0F) == 0 && (jpeg[i + 4] & 0xF0) == 0) {
            QVector<int> table;
            for (int k = 0; k < 64; ++k)
                table.append(static_cast<unsigned char>(jpeg[i + 5 + k]));
            return table;
        }
        i += 2 + length;
    }
    return {};
}

} // namespace

TEST(JpegExport, OnePageIsOneFileOfTheWholePageAt96DpiQuality90)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart.jpg"));
    exportJpegPages(pages(1), file);

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chart.jpg")});
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(300, 200)) << "one pixel per 1/96 inch of the page";
    // 96 / 0.0254 is 3779.5 dots per metre, so either 3779 or 3780 passes.
    EXPECT_NEAR(image.dotsPerMeterX(), 3780, 1); // 96 dpi, rounded either way
    EXPECT_NEAR(image.dotsPerMeterY(), 3780, 1);
    const QColor box = image.pixelColor(40, 30);
    EXPECT_GT(box.red(), 220);
    EXPECT_LT(box.green(), 40);
    EXPECT_GT(qGray(image.pixel(250, 180)), 245) << "the page is white";

    const QByteArray bytes = readAll(file);
    const Density d = jfifDensity(bytes);
    EXPECT_EQ(d.units, 1);
    EXPECT_EQ(d.x, 96);
    EXPECT_EQ(d.y, 96);
    // Quality 90 scales the standard luminance table by 0.2 (libjpeg's rule).
    const QVector<int> table = lumaTable(bytes);
    ASSERT_EQ(table.size(), 64);
    // The scaled entries are rounded in integers: (16 × 20 + 50) / 100 = 3 and (121 × 20 + 50) /
    // 100 = 24.
    EXPECT_EQ(table[0], (16 * 20 + 50) / 100);
    const int largest = *std::max_element(table.begin(), table.end());
    EXPECT_EQ(largest, (121 * 20 + 50) / 100) << "standard table's largest entry, 121";
}

TEST(JpegExport, FurtherPagesGetTheirNumberBeforeTheSuffix)
{
    struct Case {
        const char *chosen;
        int page;
        const char *expected;
    };
    // The first page keeps the chosen name. Later pages get _N inserted before the last suffix
    // only, or appended when there is none, and the folder part stays as given.
    const Case cases[] = {
        {"/tmp/x/chart.jpg", 1, "/tmp/x/chart.jpg"},
        {"/tmp/x/chart.jpg", 2, "/tmp/x/chart_2.jpg"},
        {"/tmp/x/chart.v1.jpg", 12, "/tmp/x/chart.v1_12.jpg"},
        {"/tmp/x/chart", 3, "/tmp/x/chart_3"},
        {"chart.jpg", 2, "chart_2.jpg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jpegPageFileName(QString::fromUtf8(c.chosen), c.page),
                  QString::fromUtf8(c.expected))
            << c.chosen << " page " << c.page;

    QTemporaryDir dir;
    exportJpegPages(pages(3), dir.filePath(QStringLiteral("chart.jpg")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"chart.jpg", "chart_2.jpg", "chart_3.jpg"}));
    const QImage second(dir.filePath(QStringLiteral("chart_2.jpg")));
    EXPECT_GT(second.pixelColor(40, 30).blue(), 200) << "page 2 in its own file";
}

TEST(JpegExport, ReplacesAnExistingFileWithoutAsking)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart.jpg"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is not an image at all, so reading 300 × 200 afterwards shows the file
        // was replaced.
        old.write("not a picture");
    }
    exportJpegPages(pages(1), file);
    EXPECT_EQ(QImage(file).size(), QSize(300, 200));
}

// A file that cannot be written: the error names it and says why, and no
// file (nor a temporary one) is left behind.
TEST(JpegExport, UnwritableFileIsAnErrorNamingItAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("no such folder/chart.jpg"));
    QString error = errorOf([&] { exportJpegPages(pages(1), missingFolder); });
    EXPECT_TRUE(error.contains(missingFolder)) << error.toStdString();
    // A message more than 25 characters longer than the file name must carry a reason beyond the
    // name.
    EXPECT_GT(error.size(), missingFolder.size() + 25) << "a reason: " << error.toStdString();

    // The second page's name is taken by a folder: neither page is written.
    const QString chosen = dir.filePath(QStringLiteral("chart.jpg"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("chart_2.jpg")));
    error = errorOf([&] { exportJpegPages(pages(2), chosen); });
    EXPECT_TRUE(error.contains(dir.filePath(QStringLiteral("chart_2.jpg")))) << error.toStdString();
    // An empty listing means the first page, which could have been written, is not left behind
    // either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // A report without pages is also an error naming the chosen file, and it creates no file.
    error = errorOf([&] { exportJpegPages(report::PreparedReport(), chosen); });
    EXPECT_TRUE(error.contains(chosen)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST(JpegExport, IsOfferedAsAnExportFilter)
{
    // Writing through the filter gives the same 300 × 200 page image as exportJpegPages.
    const JpegExportFilter filter;
    EXPECT_EQ(filter.defaultSuffix(), QStringLiteral("jpg"));
    EXPECT_TRUE(filter.fileFilter().contains(QStringLiteral("*.jpg")));
    QTemporaryDir dir;
    filter.write(pages(1), dir.filePath(QStringLiteral("page.jpg")));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("page.jpg"))).size(), QSize(300, 200));
}
