/*
 * Builds one export filter for each export format that has a filter factory, all sharing one
 * cancel flag, and runs the two export buttons through them. The PDF export loads and prepares the
 * report itself and writes it with the PDF filter. The data export loads the language template,
 * checks for marked samples and for the type's spreadsheet program, prepares the report and writes
 * it through the chosen filter, optionally inside a caller's runner. The named filter members are
 * picked from the same list by format id, so m_filters, declared before them, must be built first.
 */
#include "ReportExports.h"

#include "output/ExportFormats.h"
#include "output/MeasurementReport.h"
#include "platform/Error.h"
#include "store/DataModule.h"

#include <cstring>

namespace hvq
{

ReportExports::Filters
ReportExports::makeFilters(const std::shared_ptr<std::atomic<bool>> &cancelled)
{
    // The lambda holds its own copy of the shared pointer, so the flag outlives this call and
    // every filter polls the same atomic that cancelConversion sets.
    const auto cancelRequested = [cancelled] { return cancelled->load(); };
    Filters filters;
    // Formats without a makeFilter get no entry, so filter() throws for them.
    for (const ExportFormat &format : exportFormats())
        if (format.makeFilter)
            filters.emplace_back(&format, format.makeFilter(cancelRequested));
    return filters;
}

std::shared_ptr<const report::ExportFilter> ReportExports::filterWithId(const char *id) const
{
    for (const auto &[format, filter] : m_filters)
        if (std::strcmp(format->id, id) == 0)
            return filter;
    return nullptr;
}

ReportExports::ReportExports(MeasurementReport &report, DataModule &data)
    : frxPDFExport1(filterWithId("pdf")), frxCSVExport1(filterWithId("txt")),
      frxODSExport1(filterWithId("ods")), frxXLSExport1(filterWithId("xls")),
      frxSimpleTextExport1(filterWithId("text")), m_report(report), m_data(data)
{
    for (const auto &[format, filter] : m_filters)
        if (format->inPreview)
            m_report.frxReport1.exportFilters().add(filter);
}

const report::ExportFilter &ReportExports::filter(const ExportFormat &format) const
{
    for (const auto &[known, filter] : m_filters)
        if (known == &format)
            return *filter;
    throw Error(QStringLiteral("No export filter for the format %1.").arg(format.idText()));
}

void ReportExports::exportPdf(const QString &fileName)
{
    const report::PreparedReport &prepared = m_report.loadAndPrepare();
    frxPDFExport1->write(prepared, fileName);
}

DataExportOutcome ReportExports::exportData(DataFileType type, const QString &fileName,
                                            SpreadsheetPrograms programs,
                                            const WriteRunner &runWrite)
{
    m_report.LoadLanguageReport();
    if (m_data.FDQfrxObiekty.isEmpty())
        return DataExportOutcome::NoObjects;
    const report::ExportFilter *filter = nullptr;
    switch (type) {
    case DataFileType::Xls:
        if (!programs.excel)
            return DataExportOutcome::NoExcel;
        filter = frxXLSExport1.get();
        break;
    case DataFileType::Ods:
        if (!programs.calc)
            return DataExportOutcome::NoCalc;
        filter = frxODSExport1.get();
        break;
    case DataFileType::Text:
        filter = frxCSVExport1.get();
        break;
    }
    m_report.frxReport1.prepareReport();
    const report::PreparedReport &prepared = m_report.frxReport1.preparedReport();
    // Cleared before each write so that a cancel left over from an earlier conversion does not
    // stop this one.
    m_conversionCancelled->store(false);
    // Captures locals and arguments by reference, so runWrite has to run it before exportData
    // returns.
    const auto write = [&] { filter->write(prepared, fileName); };
    if (runWrite)
        runWrite(write);
    else
        write();
    return DataExportOutcome::Written;
}

} // namespace hvq
