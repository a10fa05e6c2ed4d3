#pragma once

#include "output/CodePages.h"
#include "output/DataGrid.h"
#include "platform/report/ExportFilter.h"

namespace hvq
{

// One cell's text as the semicolon text writes it: control characters
// removed, then quoted when it holds ";" or a double quote.
QString csvCellText(const QString &text);
// One grid row as a line, without its line end: each cell's text followed by
// ";" and one more ";" per further column it spans; the last ";" dropped.
QString csvLine(const GridRow &row);

// The data of the report as semicolon-separated text: the data-band texts
// on the grid, one line per grid row, lines ended by CR LF, 8-bit text in
// the code page of the system locale, no byte-order mark.
class CsvExportFilter : public report::ExportFilter
{
public:
    QString title() const override;
    QString fileFilter() const override;
    QString defaultSuffix() const override;
    void write(const report::PreparedReport &report, const QString &fileName) const override;
};

} // namespace hvq
