#pragma once

#include "platform/report/ExportFilter.h"

#include <QString>
#include <functional>

namespace hvq
{

// How the spreadsheet program is run for the XLS export.
struct SpreadsheetConverter {
    QString program = QStringLiteral("soffice");
    int timeoutMs = 120000;
    // Polled about ten times a second while the conversion runs, on the
    // converting thread; true cancels it (the caller may set what it reads
    // from another thread, say an atomic flag behind a Cancel button). A
    // termination signal cancels it too.
    std::function<bool()> cancelRequested;
};

// The data of the report as an Excel 97 (BIFF8) workbook, written by the
// spreadsheet program: the grid goes onto one sheet (every page's rows in
// order, no empty rows, no cell backgrounds, columns as wide as their
// texts) as ODS in a temporary folder, LibreOffice Calc converts it
// headless with a private, temporary user profile (a LibreOffice the user
// has open neither blocks nor takes over the conversion) within a time
// limit, and the result, once checked to be a workbook, replaces the chosen
// file. The spreadsheet program runs in a process group of its own, which
// is ended and waited for when the conversion ends, fails, passes its limit
// or is cancelled; the temporary folder goes with it. A cancelled
// conversion throws WorkStopped.
class XlsExportFilter : public report::ExportFilter
{
public:
    explicit XlsExportFilter(SpreadsheetConverter converter = {});
    QString title() const override;
    QString fileFilter() const override;
    QString defaultSuffix() const override;
    void write(const report::PreparedReport &report, const QString &fileName) const override;

private:
    SpreadsheetConverter m_converter;
};

// At most a few lines of a program's output, each cut short, for a message.
QString programOutputExcerpt(const QByteArray &output);

} // namespace hvq
