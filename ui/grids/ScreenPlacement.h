#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace hvq
{

// Top-left corner for a window of the given size that wants to sit at
// topLeft, moved left and up just enough to lie wholly inside area (and
// never past its left or top edge).
QPoint keepOnScreen(QPoint topLeft, QSize size, const QRect &area);

// Part of a window that must lie on one screen for the user to see and
// grab it (or all of a smaller window).
inline constexpr QSize kMinVisiblePart{120, 60};

// Whether a window placed at `placement` shows at least kMinVisiblePart on
// one of the screen areas, starting no higher than that screen's top, so
// that its title bar is not out of reach above it.
bool isVisibleOnScreens(const QRect &placement, const QList<QRect> &areas);

// The area of `areas` that shows the most of `placement` (the first one
// when none shows any of it); an empty rectangle when there is no area.
QRect areaShowing(const QRect &placement, const QList<QRect> &areas);

// `placement` made to lie wholly inside `area`: no larger than the area
// (nor smaller than `minimum`), moved left and up just enough.
QRect fitOntoArea(const QRect &placement, const QRect &area, QSize minimum);

// The available areas of the screens now attached.
QList<QRect> availableScreenAreas();

} // namespace hvq
