#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QLabel;
class QWidget;

namespace hvq
{

// Places the main window's header controls for the window's width. At the
// design width and above everything stays where it was designed, with the
// right-anchored controls (language selector, "Contact us") on the right
// edge. Narrower, the block of report buttons and date marking slides left,
// up to a limit (the banner's instructions lie to the left of it), and the
// meter's value labels end before the right-anchored controls; the captions
// stay where they are. Below minimumWidth() something would overlap.
class HeaderLayout
{
public:
    static constexpr int kRightMargin = 10;
    static constexpr int kGap = 8;

    struct Pieces {
        int leftLimit = 0;              // the block never slides past it
        QList<QWidget *> block;         // slides as one
        QList<QWidget *> fixed;         // stays
        QList<QLabel *> values;         // part of the fixed ones; may shorten
        QList<QWidget *> rightAnchored; // each at its design height
    };

    explicit HeaderLayout(Pieces pieces);

    int minimumWidth() const { return m_minimumWidth; }
    void apply(int width) const;

private:
    struct Placed {
        QWidget *widget;
        QRect design;
    };
    int shiftFor(int width) const;
    QRect anchoredRect(const Placed &p, int width) const;
    int valueWidth(const Placed &value, int width) const;
    bool fits(int width) const;
    bool isValue(const QWidget *widget) const;

    QList<Placed> m_block;
    QList<Placed> m_fixed;
    QList<Placed> m_anchored;
    QList<QLabel *> m_values;
    int m_fullWidth = 0;
    int m_maxShift = 0;
    int m_minimumWidth = 0;
};

} // namespace hvq
