/*
 * Computes header placement from the geometries captured at construction, which are taken as the
 * design positions, so it must be built while the widgets still stand at their designed places.
 * shiftFor gives how far the block slides left for a width, and anchoredRect pins each
 * right-anchored control to the right margin. fits checks that those controls clear every block
 * control and every non-value fixed control by kGap. apply moves the block, shortens the value
 * labels and places the anchored controls.
 */
#include "HeaderLayout.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace hvq
{

namespace
{
bool overlapVertically(const QRect &a, const QRect &b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}
} // namespace

HeaderLayout::HeaderLayout(Pieces pieces) : m_values(std::move(pieces.values))
{
    int left = std::numeric_limits<int>::max();
    int right = 0;
    for (QWidget *w : pieces.block) {
        m_block.append({w, w->geometry()});
        left = std::min(left, w->x());
        right = std::max(right, w->geometry().right() + 1);
    }
    for (QWidget *w : pieces.fixed)
        m_fixed.append({w, w->geometry()});
    for (QWidget *w : pieces.rightAnchored)
        m_anchored.append({w, w->geometry()});
    // Example: a block from x 300 to a right edge of 900, with leftLimit 200, gives a full width
    // of 910, a maximum shift of 100, and a first minimum candidate of 810.
    m_fullWidth = right + kRightMargin;
    m_maxShift = std::max(0, left - pieces.leftLimit);
    m_minimumWidth = m_fullWidth - m_maxShift;
    // The right-anchored controls come closer as the window narrows: widen
    // until they clear every control that cannot shorten.
    while (!fits(m_minimumWidth))
        ++m_minimumWidth;
}

bool HeaderLayout::isValue(const QWidget *widget) const
{
    return std::any_of(m_values.begin(), m_values.end(),
                       [widget](const QLabel *v) { return v == widget; });
}

int HeaderLayout::shiftFor(int width) const
{
    // With full width 910 and maximum shift 100: width 850 gives -60, 700 gives -100, 1000 gives
    // 0.
    return std::clamp(width - m_fullWidth, -m_maxShift, 0);
}

QRect HeaderLayout::anchoredRect(const Placed &p, int width) const
{
    return {width - kRightMargin - p.design.width(), p.design.y(), p.design.width(),
            p.design.height()};
}

int HeaderLayout::valueWidth(const Placed &value, int width) const
{
    // The label ends at its design right edge, or kGap before the first anchored control sharing
    // its rows, whichever lies further left; zero when that control begins before the label.
    const int x = value.design.x();
    int limit = x + value.design.width();
    for (const Placed &a : m_anchored) {
        const QRect r = anchoredRect(a, width);
        if (overlapVertically(r, value.design))
            limit = std::min(limit, r.x() - kGap);
    }
    return std::max(0, limit - x);
}

bool HeaderLayout::fits(int width) const
{
    const int shift = shiftFor(width);
    const auto clears = [&](const QRect &anchored, const QRect &other) {
        return !anchored.intersects(other.adjusted(-kGap, 0, kGap, 0));
    };
    for (const Placed &a : m_anchored) {
        const QRect r = anchoredRect(a, width);
        for (const Placed &b : m_block)
            if (!clears(r, b.design.translated(shift, 0)))
                return false;
        for (const Placed &f : m_fixed)
            if (!isValue(f.widget) && !clears(r, f.design))
                return false;
    }
    return true;
}

void HeaderLayout::apply(int width) const
{
    const int shift = shiftFor(width);
    for (const Placed &b : m_block)
        b.widget->setGeometry(b.design.translated(shift, 0));
    for (const Placed &f : m_fixed)
        if (isValue(f.widget))
            f.widget->resize(valueWidth(f, width), f.design.height());
    for (const Placed &a : m_anchored)
        a.widget->setGeometry(anchoredRect(a, width));
}

} // namespace hvq
