/*
 * Geometry helpers for placing windows on the available screen areas: clamping a corner so a
 * window fits, testing whether a placement is still reachable, choosing the screen showing most of
 * a placement and fitting it onto one area. fitOntoArea builds on keepOnScreen, and
 * availableScreenAreas supplies the list of areas that the others take.
 */
#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace hvq
{

QPoint keepOnScreen(QPoint topLeft, QSize size, const QRect &area)
{
    // Clamped to the far edge first, then to the near one, so a window wider than the area starts
    // at its left edge. For example, with an area at x 0 and 1920 wide and a window 400 wide, x
    // 1700 becomes 1520.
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
    // A window smaller than kMinVisiblePart must be shown whole. For example, a 100x40 window
    // needs 100x40 on one area.
    const QSize needed = kMinVisiblePart.boundedTo(placement.size());
    return std::any_of(areas.begin(), areas.end(), [&](const QRect &area) {
        const QRect shown = placement.intersected(area);
        return placement.top() >= area.top() && shown.width() >= needed.width() &&
               shown.height() >= needed.height();
    });
}

QRect areaShowing(const QRect &placement, const QList<QRect> &areas)
{
    QRect best = areas.isEmpty() ? QRect() : areas.front();
    qint64 bestShown = 0;
    for (const QRect &area : areas) {
        const QRect shown = placement.intersected(area);
        // The product is taken in 64 bits so very large rectangles cannot overflow int. An empty
        // intersection counts as 0, so the first area is kept when no area overlaps.
        const qint64 size = shown.isValid() ? qint64(shown.width()) * shown.height() : 0;
        if (size > bestShown) {
            bestShown = size;
            best = area;
        }
    }
    return best;
}

QRect fitOntoArea(const QRect &placement, const QRect &area, QSize minimum)
{
    // The minimum is applied after limiting to the area, so it wins. For example, 2000x900 on a
    // 1920x1040 area with a minimum of 300x200 gives 1920x900.
    const QSize size = placement.size().boundedTo(area.size()).expandedTo(minimum);
    return {keepOnScreen(placement.topLeft(), size, area), size};
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace hvq
