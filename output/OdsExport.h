#pragma once

#include "platform/report/ExportFilter.h"

namespace hvq
{

// The data of the report as an OpenDocument spreadsheet: the data-band
// texts on the grid, one sheet per page, empty rows left out, cell
// backgrounds (a band's gradient gives the colour behind the text), creator
// "FastReport", language "en". Written with QuaZip: the entry "mimetype"
// first and stored, then manifest, meta, styles and content, the content
// streamed page by page.
class OdsExportFilter : public report::ExportFilter
{
public:
    QString title() const override;
    QString fileFilter() const override;
    QString defaultSuffix() const override;
    void write(const report::PreparedReport &report, const QString &fileName) const override;
    // Writes the spreadsheet into an open device (tests, the XLS filter).
    void writeTo(const report::PreparedReport &report, QIODevice &device,
                 const QString &fileName) const;
};

} // namespace hvq
