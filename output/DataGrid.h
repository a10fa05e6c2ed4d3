#pragma once

#include "platform/report/PageModel.h"

#include <QColor>
#include <QString>
#include <QVector>

namespace hvq
{

// The rows and columns that the data exports (semicolon text, ODS, XLS) lay
// the texts of the report's data bands on. The grid is coarse: left edges
// closer than a few millimetres share a column, so the cells of one table
// column stay in one grid column even when their frames differ slightly.
struct GridCell {
    int column = 0;
    int columnSpan = 1;
    QString text;
    QColor background; // invalid: none
    report::TextStyle style;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct GridRow {
    QVector<GridCell> cells; // left to right
};

// Left edges of the grid columns over the whole report, in report units.
struct GridColumns {
    QVector<double> lefts;
    int count() const { return static_cast<int>(lefts.size()); }
};

// Left edges closer than this share a grid column.
constexpr double kGridColumnTolerance = 5 * report::kUnitsPerMm;
// Top edges closer than this share a grid row.
constexpr double kGridRowTolerance = 1 * report::kUnitsPerMm;

// The columns of every data-band text of the report.
GridColumns gridColumns(const report::PreparedReport &report);
// The rows of one page, top to bottom; only data-band texts take part, so a
// page without data gives no rows (empty rows are left out).
QVector<GridRow> gridRows(const report::Page &page, const GridColumns &columns);

} // namespace hvq
