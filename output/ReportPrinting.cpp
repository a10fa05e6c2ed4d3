/*
 * Sets a printer to the paper of a prepared report and prints its pages once the user accepts the
 * print dialog. printWithDialog fits the printer first, so the dialog opens on the matching paper,
 * then paints the chosen page range under a wait cursor.
 */
#include "output/ReportPrinting.h"

#include "platform/report/PagePainter.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace hvq
{

void fitPrinterToReport(QPrinter &printer, const report::PreparedReport &report)
{
    printer.setFullPage(true);
    // An empty report only switches the printer to full page and keeps its current paper.
    if (report.isEmpty())
        return;
    const report::Page &first = report.pages.front();
    const QSizeF mm(first.size.width() / report::kUnitsPerMm,
                    first.size.height() / report::kUnitsPerMm);
    // A standard paper when the size is one (printers know A4 by name).
    const QPageSize matched(QPageSize::id(mm, QPageSize::Millimeter, QPageSize::FuzzyMatch));
    // Fuzzy matching turns a nearly standard size into the named paper; a size without a match
    // becomes a custom page of the exact millimetres.
    const QPageSize paper =
        matched.id() == QPageSize::Custom ? QPageSize(mm, QPageSize::Millimeter) : matched;
    printer.setPageLayout(QPageLayout(
        paper, mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF()));
}

bool printWithDialog(QPrinter &printer, const report::PreparedReport &report, QWidget *parent)
{
    fitPrinterToReport(printer, report);
    QPrintDialog dialog(&printer, parent);
    // At least 1, so an empty report still gives the dialog a valid range.
    dialog.setMinMax(1, std::max(1, report.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every exit, also when paintReport throws.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    report::paintReport(printer, report, printer.fromPage(), printer.toPage());
    return true;
}

} // namespace hvq
