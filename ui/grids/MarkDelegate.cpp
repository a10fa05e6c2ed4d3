/*
 * Paints a mark cell with the style's normal item background and selection, then adds a single
 * check indicator without text. The box is placed by the cell's display alignment rather than the
 * style's default spot, and it is left out when the index has no check state.
 */
#include "MarkDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace hvq
{

void MarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    // Background and selection as in any other cell, without text or box.
    QStyleOptionViewItem background = opt;
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    background.text.clear();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    // An invalid CheckStateRole value means an empty cell: only the background is drawn.
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid())
        return;
    QStyleOptionViewItem box = opt;
    const QRect indicator =
        style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    // The style is used only for the indicator's size; its position comes from the alignment. For
    // example, a 13x13 box in a centred 31-pixel-wide cell sits 9 pixels from the left.
    box.rect = QStyle::alignedRect(opt.direction, opt.displayAlignment, indicator.size(), opt.rect);
    // Only Qt::Checked shows as ticked; partly checked and unchecked both draw an empty box.
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

} // namespace hvq
