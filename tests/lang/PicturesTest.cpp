#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

QImage render(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::magenta); // shows through wherever the picture leaves a hole
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Mean and spread of the lightness in a rectangle.
std::pair<double, double> lightness(const QImage &image, const QRect &area)
{
    double sum = 0;
    double squares = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            const double l = QColor(image.pixel(x, y)).lightnessF();
            sum += l;
            squares += l * l;
            ++n;
        }
    }
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

} // namespace

// The banners carry the header's white labels and buttons on their right part
// and the START button under the instructions.
TEST(Pictures, BannersLeaveRoomForTheHeaderControls)
{
    for (const char *iso : {"en", "pl", "de", "fr", "es", "ru", "it"}) {
        const QImage banner = render(QStringLiteral(":/images/banners/%1.svg").arg(iso));
        ASSERT_EQ(banner.size(), QSize(1110, 274)) << iso;
        const auto [rightMean, rightSpread] = lightness(banner, QRect(625, 0, 485, 274));
        EXPECT_LT(rightMean, 0.25) << iso;   // dark enough for white text
        EXPECT_LT(rightSpread, 0.06) << iso; // plain: a smooth gradient
        const auto [startMean, startSpread] = lightness(banner, QRect(300, 195, 220, 58));
        EXPECT_GT(startMean, 0.8) << iso;
        EXPECT_LT(startSpread, 0.03) << iso;
        EXPECT_NE(banner.pixel(10, 10), QColor(Qt::magenta).rgba()) << iso;
    }
}

TEST(Pictures, HeaderContinuesTheBannersRightEdge)
{
    const QImage header = render(QStringLiteral(":/images/header/header.svg"));
    ASSERT_EQ(header.size(), QSize(1703, 273));
    const QImage banner = render(QStringLiteral(":/images/banners/en.svg"));
    for (const int y : {5, 136, 268}) {
        const QColor left(header.pixel(0, y));
        const QColor right(banner.pixel(1109, y));
        EXPECT_LT(std::abs(left.lightness() - right.lightness()), 6) << y;
    }
}

TEST(Pictures, FlagsAndIconsAreReadable)
{
    for (const char *name :
         {"flags/en", "flags/pl", "flags/de", "flags/fr", "flags/es", "flags/ru", "flags/it",
          "icons/ok", "icons/cancel", "icons/logo", "icons/web", "icons/phone", "icons/mail",
          "icons/facebook", "icons/linkedin", "icons/youtube", "icons/instagram"})
        EXPECT_FALSE(render(QStringLiteral(":/images/%1.svg").arg(name)).isNull()) << name;

    // Top and bottom halves of the Polish flag: white over red.
    const QImage pl = render(QStringLiteral(":/images/flags/pl.svg"));
    EXPECT_EQ(QColor(pl.pixel(pl.width() / 2, pl.height() / 4)), QColor(Qt::white));
    EXPECT_EQ(QColor(pl.pixel(pl.width() / 2, pl.height() * 3 / 4)).hue(), QColor(0xDC143C).hue());
}
