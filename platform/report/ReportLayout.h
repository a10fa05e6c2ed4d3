#pragma once

#include "platform/report/Report.h"

namespace hvq::report
{

struct LayoutInput {
    const ReportTemplate &definition;
    std::function<ReportDataSource *(const QString &)> source;
    const BeforePrintHandler &beforePrint;
    QDateTime now;
    // The print date in the report's language.
    DateTexts dates;
};

// Walks the data sources and lays the bands out into pages: report title
// once, then per master row that has detail rows the master band, the
// detail header and the detail rows; a page breaks where the next band does
// not fit above the page footer, and the header is not repeated on a
// continued page. Page numbers are resolved once all pages exist.
PreparedReport layOutReport(const LayoutInput &input);

} // namespace hvq::report
