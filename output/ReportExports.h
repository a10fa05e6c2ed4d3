#pragma once

#include "output/CsvExport.h"
#include "output/PdfExport.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace hvq
{

class DataModule;
struct ExportFormat;
class MeasurementReport;

// The file types of the data export, in the order of its save dialog.
enum class DataFileType { Xls = 0, Ods = 1, Text = 2 };

// What a data export did: written, or refused with the message it shows.
enum class DataExportOutcome {
    Written,
    NoObjects, // no marked sample: "No objects to report"
    NoExcel,   // XLS without its spreadsheet program
    NoCalc,    // ODS without its spreadsheet program
};

// Which spreadsheet types may be used, as found at start-up.
struct SpreadsheetPrograms {
    bool excel = false; // IsExcelExport
    bool calc = false;  // IsOpenOffExport
};

// The export filters of the measurement report (one for each report and
// data format of the export list, offered by the preview as the list says), with the checks and
// steps of the two export buttons; used by the main window and by hvq-export.
class ReportExports
{
public:
    ReportExports(MeasurementReport &report, DataModule &data);

    // Loads the language's template, prepares the report afresh and writes
    // every page as PDF. Throws hvq::Error (template, database, file).
    void exportPdf(const QString &fileName);
    // Loads the template; with no marked sample writes nothing; otherwise
    // checks the type's spreadsheet program, prepares the report and writes
    // its data as the chosen type (the type decides, not the name's
    // extension). Throws hvq::Error. `runWrite`, when given, runs the
    // writing of the prepared data (for XLS the spreadsheet program's
    // conversion, which may take long), say beside a window; it touches
    // neither the database nor widgets.
    using WriteRunner = std::function<void(const std::function<void()> &write)>;
    DataExportOutcome exportData(DataFileType type, const QString &fileName,
                                 SpreadsheetPrograms programs, const WriteRunner &runWrite = {});
    // Any thread: ends a running XLS conversion, which then throws
    // WorkStopped and leaves the chosen file as it was.
    void cancelConversion() { m_conversionCancelled->store(true); }
    // The filter of a format that writes prepared pages.
    const report::ExportFilter &filter(const ExportFormat &format) const;

private:
    using Filters =
        std::vector<std::pair<const ExportFormat *, std::shared_ptr<const report::ExportFilter>>>;
    static Filters makeFilters(const std::shared_ptr<std::atomic<bool>> &cancelled);
    std::shared_ptr<const report::ExportFilter> filterWithId(const char *id) const;

    // Shared with the XLS filter's converter, which polls it; made before
    // the filters.
    const std::shared_ptr<std::atomic<bool>> m_conversionCancelled =
        std::make_shared<std::atomic<bool>>(false);
    // One filter for each format of the export list that writes pages.
    const Filters m_filters = makeFilters(m_conversionCancelled);

public:
    const std::shared_ptr<const report::ExportFilter> frxPDFExport1;
    const std::shared_ptr<const report::ExportFilter> frxCSVExport1;
    const std::shared_ptr<const report::ExportFilter> frxODSExport1;
    const std::shared_ptr<const report::ExportFilter> frxXLSExport1;
    // Offered by the preview only.
    const std::shared_ptr<const report::ExportFilter> frxSimpleTextExport1;

private:
    MeasurementReport &m_report;
    DataModule &m_data;
};

} // namespace hvq
