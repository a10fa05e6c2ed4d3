/*
 * Renders an SVG file to a transparent pixmap at device resolution, fitted inside the requested
 * size with its proportions kept.
 */
#include "ui/dialogs/SvgPixmap.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace hvq
{

QPixmap svgPixmap(const QString &path, QSize size, qreal devicePixelRatio)
{
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QSizeF fitted = renderer.defaultSize();
    fitted.scale(QSizeF(size), Qt::KeepAspectRatio);
    // A 100x50 picture asked for at 36x36 with a ratio of 2 fits to 36x18 and becomes a 72x36
    // pixmap marked with ratio 2.
    QPixmap pixmap((fitted * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), fitted));
    return pixmap;
}

} // namespace hvq
