/*
 * Holds the fixed table of export formats and answers every lookup built on it: the --format
 * lookup, the save dialogs' format lists and filter strings, and the ids of one content. Each
 * lookup walks the table in order and filters by content and by the onCommandLine and saveTitle
 * columns. The pointers returned point into the static array, so they stay valid for the whole
 * run.
 */
#include "output/ExportFormats.h"

#include "output/CsvExport.h"
#include "output/JpegExport.h"
#include "output/OdsExport.h"
#include "output/PdfExport.h"
#include "output/SimpleTextExport.h"
#include "output/XlsExport.h"

#include <array>

namespace hvq
{

namespace
{

using CancelHook = std::function<bool()>;

// Has the makeFilter pointer's signature, so one table column can hold every maker; the cancel
// hook is ignored, so these filters never see it.
template <typename Filter> std::shared_ptr<const report::ExportFilter> make(const CancelHook &)
{
    return std::make_shared<Filter>();
}

// Only the xls maker passes the hook on, to the spreadsheet converter that polls it during a long
// conversion.
std::shared_ptr<const report::ExportFilter> makeXls(const CancelHook &cancelRequested)
{
    return std::make_shared<XlsExportFilter>(
        SpreadsheetConverter{.cancelRequested = cancelRequested});
}

constexpr auto kNoData = DataFileType::Text;
constexpr auto kNoTable = ResultsTableFormat::Csv;

// clang-format off
const std::array kFormats{
    //          id      suffix  content                       save dialog          command line, stdout, preview
    ExportFormat{"pdf",  "pdf",  ExportContent::Report,       "Acrobat Reader",   true,  true,  true,  kNoData,            kNoTable,                 make<PdfExportFilter>},
    ExportFormat{"xls",  "xls",  ExportContent::ReportData,   "Microsoft Excel",  true,  true,  true,  DataFileType::Xls,  kNoTable,                 makeXls},
    ExportFormat{"ods",  "ods",  ExportContent::ReportData,   "Open Office Calc", true,  true,  true,  DataFileType::Ods,  kNoTable,                 make<OdsExportFilter>},
    ExportFormat{"txt",  "txt",  ExportContent::ReportData,   "Text file",        true,  true,  true,  DataFileType::Text, kNoTable,                 make<CsvExportFilter>},
    ExportFormat{"text", "txt",  ExportContent::Report,       "",                 false, false, true,  kNoData,            kNoTable,                 make<SimpleTextExportFilter>},
    ExportFormat{"jpg",  "jpg",  ExportContent::Report,       "",                 true,  true,  true,  kNoData,            kNoTable,                 make<JpegExportFilter>},
    ExportFormat{"csv",  "csv",  ExportContent::ResultsTable, "",                 true,  true,  false, kNoData,            ResultsTableFormat::Csv,  nullptr},
    ExportFormat{"xlsx", "xlsx", ExportContent::ResultsTable, "",                 true,  false, false, kNoData,            ResultsTableFormat::Xlsx, nullptr},
};
// clang-format on

} // namespace

std::span<const ExportFormat> exportFormats()
{
    return kFormats;
}

// Only formats offered on the command line match, compared without case, and the first match wins;
// "text" therefore gives null although it is in the table.
const ExportFormat *exportFormatOf(const QString &id)
{
    for (const ExportFormat &format : kFormats)
        if (format.onCommandLine && id.compare(QLatin1String(format.id), Qt::CaseInsensitive) == 0)
            return &format;
    return nullptr;
}

QVector<const ExportFormat *> saveDialogFormats(ExportContent content)
{
    QVector<const ExportFormat *> formats;
    for (const ExportFormat &format : kFormats)
        if (format.content == content && *format.saveTitle != '\0')
            formats << &format;
    return formats;
}

// Title and pattern alternate, joined by '|': ReportData gives three title and "*.xls", "*.ods",
// "*.txt" pairs, six parts in all; a content with no titled format gives an empty string.
QString saveDialogFilter(ExportContent content)
{
    QStringList parts;
    for (const ExportFormat *format : saveDialogFormats(content))
        parts << QLatin1String(format->saveTitle)
              << QStringLiteral("*.") + QLatin1String(format->suffix);
    return parts.join(QLatin1Char('|'));
}

// Report yields pdf and jpg, since "text" is left out; ResultsTable yields csv and xlsx.
QStringList commandLineIds(ExportContent content)
{
    QStringList ids;
    for (const ExportFormat &format : kFormats)
        if (format.onCommandLine && format.content == content)
            ids << format.idText();
    return ids;
}

} // namespace hvq
