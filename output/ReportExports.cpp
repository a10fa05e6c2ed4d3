#include "ReportExports.h"

#include "output/MeasurementReport.h"
#include "output/OdsExport.h"
#include "output/SimpleTextExport.h"
#include "output/XlsExport.h"
#include "store/DataModule.h"

namespace hvq
{

ReportExports::ReportExports(MeasurementReport &report, DataModule &data)
    : frxPDFExport1(std::make_shared<PdfExportFilter>()),
      frxCSVExport1(std::make_shared<CsvExportFilter>()),
      frxODSExport1(std::make_shared<OdsExportFilter>()),
      frxXLSExport1(std::make_shared<XlsExportFilter>(SpreadsheetConverter{
          .cancelRequested = [cancelled = m_conversionCancelled] { return cancelled->load(); }})),
      frxSimpleTextExport1(std::make_shared<SimpleTextExportFilter>()), m_report(report),
      m_data(data)
{
    // The preview offers the same filters.
    for (const auto &filter :
         {frxPDFExport1, frxXLSExport1, frxODSExport1, frxCSVExport1, frxSimpleTextExport1})
        m_report.frxReport1.exportFilters().add(filter);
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
    m_conversionCancelled->store(false);
    const auto write = [&] { filter->write(prepared, fileName); };
    if (runWrite)
        runWrite(write);
    else
        write();
    return DataExportOutcome::Written;
}

} // namespace hvq
