#include "ScreenPlacement.h"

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

} // namespace hvq
