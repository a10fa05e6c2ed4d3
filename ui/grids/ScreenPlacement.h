#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace hvq
{

// Top-left corner for a window of the given size that wants to sit at
// topLeft, moved left and up just enough to lie wholly inside area (and
// never past its left or top edge).
QPoint keepOnScreen(QPoint topLeft, QSize size, const QRect &area);

} // namespace hvq
