/*
 * Lays the data-band texts of a prepared report on a coarse grid for the spreadsheet exports.
 * gridColumns clusters the left edges from all pages into shared columns once. gridRows then
 * groups one page's texts into rows by top edge and places each text in a column with its span.
 * Each cell gets the text's own fill, or else the colour of a gradient behind it.
 */
#include "DataGrid.h"

#include <algorithm>
#include <map>

namespace hvq
{

namespace
{

bool isDataText(const report::PageItem &item)
{
    return item.dataBand && item.kind == report::ItemKind::Text;
}

// The colour a gradient of the same band shows behind the middle of a text,
// for spreadsheets that cannot draw gradients.
QColor backgroundBehind(const report::Page &page, const report::PageItem &text)
{
    if (text.fill.isValid())
        return text.fill;
    const QPointF centre = text.rect.center();
    // The first gradient of the same band instance that contains the text's centre decides the
    // colour. Without one, the colour stays invalid, meaning no background.
    for (const report::PageItem &item : page.items) {
        if (item.kind != report::ItemKind::Gradient || item.bandInstance != text.bandInstance ||
            !item.rect.contains(centre))
            continue;
        // t is the text centre's position across the gradient, 0 at its start edge and 1 at its
        // end. The size is at least 1, so a flat gradient divides by 1, not 0.
        const double t = item.gradientVertical
                             ? (centre.y() - item.rect.top()) / std::max(item.rect.height(), 1.0)
                             : (centre.x() - item.rect.left()) / std::max(item.rect.width(), 1.0);
        // Mixes each channel linearly and rounds: start red 0, end red 200 and t 0.25 give 50.
        const auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
        const QColor &s = item.gradientStart;
        const QColor &e = item.gradientEnd;
        return QColor(mix(s.red(), e.red()), mix(s.green(), e.green()), mix(s.blue(), e.blue()));
    }
    return {};
}

} // namespace

GridColumns gridColumns(const report::PreparedReport &report)
{
    QVector<double> edges;
    for (const report::Page &page : report.pages)
        for (const report::PageItem &item : page.items)
            if (isDataText(item))
                edges.append(item.rect.left());
    // Sorted so that each column starts at the leftmost edge of its cluster.
    std::sort(edges.begin(), edges.end());
    GridColumns columns;
    for (const double edge : edges)
        if (columns.lefts.isEmpty() || edge - columns.lefts.last() >= kGridColumnTolerance)
            columns.lefts.append(edge);
    return columns;
}

QVector<GridRow> gridRows(const report::Page &page, const GridColumns &columns)
{
    const auto columnOf = [&columns](double left) {
        // Picks the last column whose left edge is at most half a tolerance right of the text's
        // left edge. A text left of every column goes to column 0.
        const auto it = std::upper_bound(columns.lefts.begin(), columns.lefts.end(),
                                         left + kGridColumnTolerance / 2);
        return std::max(0, static_cast<int>(it - columns.lefts.begin()) - 1);
    };
    // Texts by top edge; tops within the tolerance of a row's first top join it.
    std::map<double, QVector<const report::PageItem *>> byTop;
    // The map orders the texts by exact top; texts with equal tops keep page order.
    for (const report::PageItem &item : page.items)
        if (isDataText(item))
            byTop[item.rect.top()].append(&item);
    QVector<QVector<const report::PageItem *>> rowItems;
    double rowTop = 0;
    for (const auto &[top, items] : byTop) {
        // A top at least the row tolerance below the row's first top starts a new row.
        if (rowItems.isEmpty() || top - rowTop >= kGridRowTolerance) {
            rowItems.append(QVector<const report::PageItem *>());
            rowTop = top;
        }
        rowItems.last() += items;
    }

    QVector<GridRow> rows;
    rows.reserve(rowItems.size());
    for (const auto &items : rowItems) {
        GridRow row;
        for (const report::PageItem *item : items) {
            GridCell cell;
            cell.column = columnOf(item->rect.left());
            // Further columns whose left edge the text reaches past.
            int last = cell.column;
            // A text whose right edge passes the next column's left edge by more than half a
            // tolerance also spans that column, and so on for each further column.
            while (last + 1 < columns.count() &&
                   columns.lefts[last + 1] < item->rect.right() - kGridColumnTolerance / 2)
                ++last;
            cell.columnSpan = last - cell.column + 1;
            cell.text = item->text;
            cell.background = backgroundBehind(page, *item);
            cell.style = item->style;
            // Only the horizontal part of the alignment is kept.
            cell.alignment = item->alignment & Qt::AlignHorizontal_Mask;
            row.cells.append(cell);
        }
        // Stable, so texts in the same column keep top-to-bottom order.
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const GridCell &a, const GridCell &b) { return a.column < b.column; });
        rows.append(row);
    }
    return rows;
}

} // namespace hvq
