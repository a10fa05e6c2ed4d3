#pragma once

#include <QStyledItemDelegate>

namespace hvq
{

// Draws a mark cell as a lone check box placed by the cell's alignment
// (no box at all when the cell has no check state).
class MarkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace hvq
