/*
 * Drives the chart window for the main window. show() builds the chart content from the current
 * sample's data and the two lexicon axis titles, then runs the chart window with exec(). print()
 * loads the chart template into the window's measurement report and prepares it, then either
 * exports the prepared pages as JPEG files or prints them through the print dialog.
 * fillChartObject puts the chart, drawn at the object's rounded size, into the template object
 * named for the picture. The QPrinter is made on first use and kept, so choices from one print
 * dialog carry over to the next.
 */
#include "app/ChartController.h"

#include "app/BesideTheWindow.h"
#include "app/MainUniHVQForm.h"
#include "output/ChartData.h"
#include "output/JpegExport.h"
#include "output/MeasurementReport.h"
#include "output/ReportPrinting.h"
#include "output/TWykresForm.h"
#include "platform/Error.h"
#include "platform/lang/DesignedLexicon.h"

#include <QPicture>
#include <QPrinter>

namespace hvq
{

namespace
{

// The designed lexicon's axis titles.
constexpr int kLexiconMoisture = 6;
constexpr int kLexiconTemperature = 5;

// The chart page printed and saved by the chart window, and its object that
// receives the chart.
const QString kChartTemplate = QStringLiteral("KorvHVQchart.fr3");
const QString kChartPictureObject = QStringLiteral("PictureChart");

} // namespace

ChartController::ChartController(TMainUniHVQForm &window) : m_window(window) {}

ChartController::~ChartController() = default;

void ChartController::show()
{
    TWykresForm &chart = m_window.WykresForm();
    // An Error while building the content goes to the error box, and the chart window is then not
    // opened at all.
    try {
        const DesignedLexicon &lexicon = m_window.DesignedLexicon1();
        chart.showContent(currentSampleChart(m_window.data(), m_window.speciesNamer()),
                          lexicon.item(kLexiconMoisture), lexicon.item(kLexiconTemperature));
    } catch (const Error &e) {
        m_window.showError(e.text());
        return;
    }
    chart.exec();
}

void ChartController::print(bool toJpeg)
{
    report::Report &report = m_window.measurementReport().frxReport1;
    TWykresForm &chart = m_window.WykresForm();
    try {
        {
            // The wait cursor covers only loading, preparing and JPEG export; its scope ends
            // before the print dialog, so the dialog shows the normal pointer.
            const WaitCursor wait;
            report.loadFromFile(m_window.ProgramPath() + kChartTemplate);
            report.prepareReport();
            if (toJpeg)
                exportJpegPages(report.preparedReport(), chart.pictureFileName());
        }
        if (!toJpeg)
            printWithDialog(printer(), report.preparedReport(), &chart);
    } catch (const Error &e) {
        m_window.showError(e.text());
    }
}

void ChartController::fillChartObject(report::PageItem &item) const
{
    if (item.objectName != kChartPictureObject)
        return;
    // The item's rectangle may hold fractional sizes, rounded here: 400.6 by 250.4 gives a 401 by
    // 250 picture.
    const QSize size(qRound(item.rect.width()), qRound(item.rect.height()));
    item.vector = std::make_shared<QPicture>(m_window.WykresForm().chartPicture(size));
}

QPrinter &ChartController::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

} // namespace hvq
