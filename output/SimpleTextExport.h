#pragma once

#include "platform/report/ExportFilter.h"

#include <QStringList>

namespace hvq
{

// A page's texts laid out as plain lines of characters: every text at the
// column of its left edge, one line per row of tops; no frames, empty lines
// left out, runs of columns empty on every line cut to one.
QStringList simpleTextLines(const report::Page &page);

// Whole pages as plain text (the preview's text export): the lines of every
// page, ended by CR LF, 8-bit in the code page of the system locale.
class SimpleTextExportFilter : public report::ExportFilter
{
public:
    QString title() const override;
    QString fileFilter() const override;
    QString defaultSuffix() const override;
    void write(const report::PreparedReport &report, const QString &fileName) const override;
};

} // namespace hvq
