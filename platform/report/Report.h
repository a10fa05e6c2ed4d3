#pragma once

#include "platform/lang/DateTexts.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/PageModel.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <functional>

namespace hvq::report
{

// Called for each object as it is printed, with the item it becomes; a
// handler may change the item (a picture object's image or vector picture,
// a text). The item's objectName, kind and rect (report units) say which
// object it is and how big.
using BeforePrintHandler = std::function<void(PageItem &item)>;

// The report object: holds one report definition at a time, the named data
// sources it may walk, the before-print event, the last prepared pages and
// the export filters offered for them. Texts are measured in the fonts Qt
// knows: a program registers the templates' fonts at its start.
class Report
{
public:
    Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Replaces the held definition by the template file. The definition is
    // emptied first, so a file that cannot be read leaves it empty; throws
    // hvq::Error naming the file.
    void loadFromFile(const QString &fileName);
    // The definition compiled into the program.
    void loadBuiltIn();
    void clear();
    const ReportTemplate &definition() const { return m_definition; }

    // Sources are not owned and must outlive their use; a source of the same
    // name is replaced.
    void addDataSource(ReportDataSource &source);
    ReportDataSource *dataSource(const QString &name) const;

    void setBeforePrint(BeforePrintHandler handler) { m_beforePrint = std::move(handler); }
    // The time [Date] and [Time] print; the system clock by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Month and day names of the print date (the regional pattern stays).
    void setDateNames(const QLocale &names) { m_dateNames = names; }

    // Lays out all pages afresh from the held definition, discarding pages
    // prepared before; throws hvq::Error (no pages kept) when the definition
    // is empty or names a source or field that does not exist.
    void prepareReport();
    const PreparedReport &preparedReport() const { return m_prepared; }
    // Lays the held definition out afresh on other paper (report units; the
    // template's margins kept). False, changing nothing, when there is no
    // definition or its bands are wider than that paper's printable width.
    bool relayOutForPaper(QSizeF paperSize, bool landscape);
    // Pages read back from a saved prepared report.
    void setPreparedReport(PreparedReport pages) { m_prepared = std::move(pages); }

    ExportFilterRegistry &exportFilters() { return m_exportFilters; }
    const ExportFilterRegistry &exportFilters() const { return m_exportFilters; }

private:
    ReportTemplate m_definition;
    QHash<QString, ReportDataSource *> m_sources;
    BeforePrintHandler m_beforePrint;
    std::function<QDateTime()> m_clock;
    QLocale m_dateNames;
    PreparedReport m_prepared;
    ExportFilterRegistry m_exportFilters;
};

} // namespace hvq::report
