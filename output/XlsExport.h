#pragma once

#include "platform/report/ExportFilter.h"

#include <QString>

namespace hvq
{

// How the spreadsheet program is run for the XLS export.
struct SpreadsheetConverter {
    QString program = QStringLiteral("soffice");
    int timeoutMs = 120000;
};

// The data of the report as an Excel 97 (BIFF8) workbook, written by the
// spreadsheet program: the grid is written as ODS into a temporary folder,
// LibreOffice Calc converts it headless with a private, temporary user
// profile (a LibreOffice the user has open neither blocks nor takes over the
// conversion) within a time limit, and the result, once checked to be a
// workbook, replaces the chosen file.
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

} // namespace hvq
