#pragma once

#include <QPixmap>
#include <QString>

namespace hvq
{

// An SVG picture rendered sharply at size (device pixels included),
// keeping its proportions; a null pixmap when it cannot be read.
QPixmap svgPixmap(const QString &path, QSize size, qreal devicePixelRatio = 1.0);

} // namespace hvq
