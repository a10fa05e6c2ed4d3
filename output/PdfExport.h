#pragma once

#include "platform/report/ExportFilter.h"

namespace hvq
{

// Whole pages as PDF 1.7, as printed: content streams uncompressed, fonts
// not embedded, pictures as JPEG (quality 95), no outline, no protection,
// Author "FastReport", Subject "FastReport PDF export". The fonts are
// simple fonts whose encodings follow the Windows code pages 1252, 1250 and
// 1251 (glyph differences on WinAnsi), so Western, Polish and Cyrillic text
// is drawn and extracted with the right letters; each text run takes the
// first page that holds all its characters. Pages are written one by one.
class PdfExportFilter : public report::ExportFilter
{
public:
    QString title() const override;
    QString fileFilter() const override;
    QString defaultSuffix() const override;
    void write(const report::PreparedReport &report, const QString &fileName) const override;
};

} // namespace hvq
