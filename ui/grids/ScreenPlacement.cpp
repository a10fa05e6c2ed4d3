#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace hvq
{

QPoint keepOnScreen(QPoint topLeft, QSize size, const QRect &area)
{
    const int x =
        std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - size.width()));
    const int y =
        std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - size.height()));
    return {x, y};
}

bool isVisibleOnScreens(const QRect &placement, const QList<QRect> &areas)
{
    if (!placement.isValid())
        return false;
    const QSize needed = kMinVisiblePart.boundedTo(placement.size());
    return std::any_of(areas.begin(), areas.end(), [&](const QRect &area) {
        const QRect shown = placement.intersected(area);
        return placement.top() >= area.top() && shown.width() >= needed.width() &&
               shown.height() >= needed.height();
    });
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace hvq
