#pragma once

#include "output/DataGrid.h"
#include "platform/report/ExportFilter.h"

namespace hvq
{

// How the grid goes onto sheets.
struct SheetLayout {
    bool oneSheet = false;   // every page's rows on one sheet, else a sheet a page
    bool backgrounds = true; // cell backgrounds written
};

// The data of the report as an OpenDocument spreadsheet: the data-band
// texts on the grid, one sheet per page, empty rows left out, cell
// backgrounds (a band's gradient gives the colour behind the text), each
// column as wide as its widest text, creator "FastReport", language "en".
// Written with QuaZip: the entry "mimetype" first and stored, then
// manifest, meta, styles and content, the content streamed page by page.
class OdsExportFilter : public report::ExportFilter
{
public:
    explicit OdsExportFilter(SheetLayout layout = {});
    QString title() const override;
    QString fileFilter() const override;
    QString defaultSuffix() const override;
    void write(const report::PreparedReport &report, const QString &fileName) const override;
    // Writes the spreadsheet into an open device (tests, the XLS filter).
    void writeTo(const report::PreparedReport &report, QIODevice &device,
                 const QString &fileName) const;

private:
    SheetLayout m_layout;
};

// The width, in inches, that each grid column needs for its widest text,
// with a small margin; a text spanning columns widens the last of them.
QVector<double> gridColumnWidths(const QVector<QVector<GridRow>> &pages, int columnCount);

} // namespace hvq
