/*
 * Paints prepared report pages with a QPainter, onto any device, into a white image or page by
 * page onto a paged device such as a printer. paintPage draws a page's items in report units in
 * list order, so later items cover earlier ones, handing each to a text, picture or gradient
 * helper by kind. paintPageInto, renderPage and paintReport only set up the painter's transform
 * (fit to a rectangle, or scale to a resolution) before calling paintPage. paintReport runs
 * paintPageInto once per page, between one begin and end on the device.
 */
#include "PagePainter.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <QLinearGradient>
#include <QPagedPaintDevice>
#include <QPainter>

namespace hvq::report
{

namespace
{

// Inset of a text from its item's edges, in report units; the layout measures texts with the same
// 2-unit horizontal inset.
constexpr double kGapX = 2;
constexpr double kGapY = 1;

void drawText(QPainter &p, const PageItem &item)
{
    // Fill, then text, then frame lines, so the lines are drawn over both.
    if (item.fill.isValid())
        p.fillRect(item.rect, item.fill);
    if (!item.text.isEmpty()) {
        p.setFont(item.style.font());
        p.setPen(item.style.color);
        const QRectF inner = item.rect.adjusted(kGapX, kGapY, -kGapX, -kGapY);
        // The item's alignment bits are combined with exactly one of word wrap or single line.
        int flags = static_cast<int>(item.alignment);
        flags |= item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
        p.drawText(inner, flags, item.text);
    }
    if (item.frame.any()) {
        QPen pen(item.frame.color, item.frame.width);
        // Square caps extend each line by half the pen width, so adjacent sides meet at the
        // corners.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        const QRectF r = item.rect;
        if (item.frame.left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (item.frame.top)
            p.drawLine(r.topLeft(), r.topRight());
        if (item.frame.right)
            p.drawLine(r.topRight(), r.bottomRight());
        if (item.frame.bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

// Scales size to the largest size that fits box with its proportions kept, centred in box; e.g.
// box 100×50 and size 40×40 give 50×50 at x offset 25.
QRectF fitted(const QRectF &box, QSizeF size)
{
    size.scale(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void drawPicture(QPainter &p, const PageItem &item)
{
    // A vector picture takes precedence over the image when both are set.
    if (item.vector) {
        const QRectF bounds = item.vector->boundingRect();
        // An empty bounding rectangle would give a division by zero in the scale below.
        if (bounds.isEmpty())
            return;
        const QRectF target = item.keepAspect ? fitted(item.rect, bounds.size()) : item.rect;
        p.save();
        // Maps the picture's bounds onto target: its top-left goes to target's corner and width
        // and height are stretched by target/bounds on each axis.
        p.translate(target.topLeft());
        p.scale(target.width() / bounds.width(), target.height() / bounds.height());
        p.translate(-bounds.topLeft());
        // Playing a picture scales it from its own resolution to the
        // device's; the painter already maps report units to the device, so
        // that scaling is undone here (on a printer it would enlarge the
        // picture many times over).
        const QPaintDevice *device = p.device();
        if (device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
            p.scale(double(item.vector->logicalDpiX()) / device->logicalDpiX(),
                    double(item.vector->logicalDpiY()) / device->logicalDpiY());
        p.drawPicture(0, 0, *item.vector);
        p.restore();
    } else if (!item.image.isNull()) {
        const QRectF target =
            item.keepAspect ? fitted(item.rect, QSizeF(item.image.size())) : item.rect;
        p.drawImage(target, item.image);
    }
}

void drawGradient(QPainter &p, const PageItem &item)
{
    const QRectF r = item.rect;
    // A vertical gradient runs top to bottom, otherwise left to right.
    QLinearGradient g(r.topLeft(), item.gradientVertical ? r.bottomLeft() : r.topRight());
    g.setColorAt(0, item.gradientStart);
    g.setColorAt(1, item.gradientEnd);
    p.fillRect(r, g);
}

} // namespace

void paintPage(QPainter &painter, const Page &page)
{
    // Saved and restored so the render hints set here do not stay on the caller's painter.
    painter.save();
    // Lines and fills are drawn unsmoothed while text and scaled images are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case ItemKind::Text:
            drawText(painter, item);
            break;
        case ItemKind::Picture:
            drawPicture(painter, item);
            break;
        case ItemKind::Gradient:
            drawGradient(painter, item);
            break;
        }
    }
    painter.restore();
}

void paintPageInto(QPainter &painter, const Page &page, const QRectF &target)
{
    // An empty page size would divide by zero in the scale.
    if (page.size.isEmpty())
        return;
    // The smaller ratio makes the whole page fit; e.g. page 800×1100 into 1600×2400 gives scale 2,
    // size 1600×2200 and a 100-unit offset at the top.
    const double scale =
        std::min(target.width() / page.size.width(), target.height() / page.size.height());
    // Paper of another shape than the page: the page fitted and centred.
    const QSizeF fitted = page.size * scale;
    painter.save();
    painter.translate(target.left() + (target.width() - fitted.width()) / 2,
                      target.top() + (target.height() - fitted.height()) / 2);
    painter.scale(scale, scale);
    paintPage(painter, page);
    painter.restore();
}

QImage renderPage(const Page &page, double dotsPerInch)
{
    // Device pixels per report unit; e.g. a page 800 units wide at dotsPerInch equal to
    // kUnitsPerInch gives 800 pixels, at twice that 1600.
    const double scale = dotsPerInch / kUnitsPerInch;
    QImage image((page.size * scale).toSize(), QImage::Format_RGB32);
    // Stores the resolution in the image, in dots per metre; 96 dpi gives qRound(3779.5) = 3780.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    // paintPage draws no background, so white has to be filled first.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPage(painter, page);
    return image;
}

void paintReport(QPagedPaintDevice &device, const PreparedReport &report, int first, int last)
{
    const int count = report.pageCount();
    // Clamps the range to the report; with 5 pages, first 0 and last 9 paint pages 1 to 5, and
    // last 0 means page 5.
    first = std::max(1, first);
    last = last <= 0 ? count : std::min(last, count);
    // An empty range returns before begin, so the device is never started.
    if (first > last)
        return;
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(messageText(msg::kPrinterNotWritable));
    for (int n = first; n <= last; ++n) {
        // The device starts on a fresh page, so newPage is needed only before the second and later
        // pages.
        if (n > first && !device.newPage())
            throw Error(messageText(msg::kPrinterNoNewPage));
        paintPageInto(painter, report.pages[n - 1], QRectF(0, 0, device.width(), device.height()));
    }
    // A failing end is reported as well.
    if (!painter.end())
        throw Error(messageText(msg::kPrinterNotFinished));
}

} // namespace hvq::report
