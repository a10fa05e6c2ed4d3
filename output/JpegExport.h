#pragma once

#include "platform/report/ExportFilter.h"
#include "platform/report/PageModel.h"

#include <QString>

namespace hvq
{

// Pictures of whole pages: 96 dots per inch (one pixel per report unit),
// written in the file, JPEG quality 90.
constexpr double kJpegDotsPerInch = 96.0;
constexpr int kJpegQuality = 90;

// The file of page `pageNumber` (1-based) when the user chose `fileName`:
// the first page takes the chosen name; further pages put "_<n>" before the
// suffix ("chart.jpg", "chart_2.jpg", "chart_3.jpg"), so a one-page report
// gives exactly the file chosen.
QString jpegPageFileName(const QString &fileName, int pageNumber);

// Writes every page of the report as its own JPEG picture, named by
// jpegPageFileName. An existing file is replaced. Every page is encoded
// before any file is touched, and each file is written under a temporary
// name first, so a failure leaves no half-written picture. Throws
// hvq::Error naming the file and the reason (also for a report without
// pages).
void exportJpegPages(const report::PreparedReport &report, const QString &fileName);

// The export filter offered by the preview's export menus.
class JpegExportFilter : public report::ExportFilter
{
public:
    QString title() const override;
    QString fileFilter() const override;
    QString defaultSuffix() const override;
    void write(const report::PreparedReport &report, const QString &fileName) const override;
};

} // namespace hvq
