/*
 * Holds the report definition, the data sources and the options, and turns them into prepared
 * pages. Loading replaces the definition; prepareReport bundles the definition, a source lookup,
 * the before-print handler, the print time and the date names for layOutReport and keeps the
 * result. relayOutForPaper changes the definition's paper and prepares again, putting the old
 * paper and pages back if that throws.
 */
#include "Report.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TemplateReader.h"

#include <QFile>

#include <algorithm>

namespace hvq::report
{

namespace
{
// A Qt resource path, so the built-in template is read from inside the program.
const QString kBuiltInName = QStringLiteral(":/report/builtin.fr3");
}

Report::Report()
{
    loadBuiltIn();
}

void Report::clear()
{
    // Only the definition is reset; sources, handlers and prepared pages are kept.
    m_definition = ReportTemplate();
}

void Report::loadFromFile(const QString &fileName)
{
    clear();
    m_definition = readTemplateFile(fileName);
}

void Report::loadBuiltIn()
{
    clear();
    m_definition = readTemplateFile(kBuiltInName);
}

void Report::addDataSource(ReportDataSource &source)
{
    // Only the pointer is stored, under the source's own name.
    m_sources.insert(source.name(), &source);
}

ReportDataSource *Report::dataSource(const QString &name) const
{
    return m_sources.value(name, nullptr);
}

void Report::prepareReport()
{
    // Old pages are dropped first, so a failure leaves no pages.
    m_prepared = PreparedReport();
    if (m_definition.isEmpty())
        throw Error(messageText(msg::kNoReportDefinition));
    // The lookup goes through this object, so layout sees the sources registered at that moment;
    // without a clock the current time is used.
    const LayoutInput input{m_definition, [this](const QString &name) { return dataSource(name); },
                            m_beforePrint, m_clock ? m_clock() : QDateTime::currentDateTime(),
                            DateTexts(m_dateNames)};
    m_prepared = layOutReport(input);
}

bool Report::relayOutForPaper(QSizeF paperSize, bool landscape)
{
    if (m_definition.isEmpty() || paperSize.isEmpty())
        return false;
    // Width needed is the rightmost edge of any object in any band, in band coordinates.
    double bandsWidth = 0;
    for (const TemplateBand &band : m_definition.bands)
        for (const TemplateObject &object : band.objects)
            bandsWidth = std::max(bandsWidth, object.rect.right());
    const QMarginsF &margins = m_definition.page.margins;
    constexpr double kTolerance = 0.5; // template lengths are rounded
    // E.g. paper 800 wide with margins 40 and 40 leaves 720; bands reaching 720.4 pass, 720.6 do
    // not.
    if (bandsWidth > paperSize.width() - margins.left() - margins.right() + kTolerance)
        return false;
    const PageSettings kept = m_definition.page;
    // Kept because prepareReport empties the prepared pages before it can fail.
    PreparedReport before = m_prepared;
    m_definition.page.size = paperSize;
    m_definition.page.landscape = landscape;
    try {
        prepareReport();
    } catch (...) {
        m_definition.page = kept;
        m_prepared = std::move(before);
        throw;
    }
    return true;
}

} // namespace hvq::report
