/*
 * Previews a prepared report in a QPrintPreviewWidget, which repaints by calling paintPages with
 * the form's high-resolution printer. A toolbar offers printing, opening and saving prepared
 * reports, exporting through the report's export filters, zooming and paging. ShowPreparedReport
 * sets up each showing: it refills the export menus, sizes the printer's paper to the first page,
 * resets the zoom and runs the dialog modally. Actions that can throw Error run through
 * runGuarded, which passes the message to the showError callback instead of letting it propagate.
 */
#include "TfrxPreviewForm.h"

#include "platform/Error.h"
#include "platform/lang/LangManClient.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hvq
{

namespace
{
constexpr double kZoomStep = 1.25;
const QString kPreparedSuffix = QStringLiteral("hvqprep");
} // namespace

TfrxPreviewForm::TfrxPreviewForm(report::Report &report, LangManEngine &engine,
                                 std::function<void(const QString &)> showError, QWidget *parent)
    : QDialog(parent), m_report(report), m_showError(std::move(showError)),
      m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(tr("Preview"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // With full page on, the report's page coordinates start at the paper's corner rather than
    // inside the printer margins.
    m_printer.setFullPage(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(m_toolbar);
    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("PreviewPages"));
    layout->addWidget(m_preview, 1);
    // The preview calls paintPages whenever it needs the pages drawn, for example on
    // updatePreview. Each previewChanged signal refreshes the page label.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &TfrxPreviewForm::paintPages);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this,
            &TfrxPreviewForm::updateNavigation);
    buildToolbar();

    m_langClient = new LangManClient(engine, this);
    // The initial m_pageOfText and m_preparedFilter values are passed as the defaults. Each
    // callback replaces its field when the language's text arrives.
    m_langClient->addEntry(
        QStringLiteral("msgPageOf.text"),
        [this](const QString &text) {
            m_pageOfText = text;
            updateNavigation();
        },
        m_pageOfText);
    m_langClient->addEntry(
        QStringLiteral("msgPreparedFilter.text"),
        [this](const QString &text) { m_preparedFilter = text; }, m_preparedFilter);
}

TfrxPreviewForm::~TfrxPreviewForm() = default;

QAction *TfrxPreviewForm::addAction(const char *name, const QString &design, const QString &icon,
                                    void (TfrxPreviewForm::*slot)())
{
    // A theme icon is used when one exists, with the program's own SVG as the fallback. Some
    // callers then set a style icon over it.
    auto *action = new QAction(QIcon::fromTheme(icon, ownIcon(icon)), design, this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, slot);
    m_toolbar->addAction(action);
    return action;
}

QIcon TfrxPreviewForm::ownIcon(const QString &themeName)
{
    // The program's own pictures where the desktop has no icon theme.
    static const QHash<QString, QString> own{
        {QStringLiteral("document-print"), QStringLiteral("print")},
        {QStringLiteral("zoom-in"), QStringLiteral("zoom-in")},
        {QStringLiteral("zoom-out"), QStringLiteral("zoom-out")},
        {QStringLiteral("zoom-original"), QStringLiteral("zoom-reset")},
        {QStringLiteral("zoom-fit-width"), QStringLiteral("page-width")},
        {QStringLiteral("zoom-fit-best"), QStringLiteral("whole-page")},
        {QStringLiteral("document-page-setup"), QStringLiteral("page-setup")},
        {QStringLiteral("document-export"), QStringLiteral("export")},
        {QStringLiteral("quick-export"), QStringLiteral("quick-export")},
    };
    const QString file = own.value(themeName);
    // A theme name with no own picture gives a null icon.
    return file.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/images/icons/%1.svg").arg(file));
}

void TfrxPreviewForm::fitToolbar()
{
    // Icons with their texts when the window has room for them all.
    // Otherwise icons, with texts for as many of the most used buttons as
    // fit; every text is also the button's tooltip. The page number stays
    // text. Hidden, the toolbar does not measure its buttons afresh: the
    // showing fits it.
    if (!isVisible())
        return;
    // The toolbar always starts from the full layout. A window that has grown can then show every
    // text again.
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (m_toolbar->sizeHint().width() <= width())
        return;
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    static const char *const mostUsed[] = {"actPrint",      "actExport",    "actClose",
                                           "actPageSetup",  "actWholePage", "actPageWidth",
                                           "actQuickExport"};
    // Texts are turned back on one button at a time, in order of use. The first button that
    // overflows goes back to icon only and stops the loop. With room for three texts, Print,
    // Export and Close get them and the rest stay icons.
    for (const char *name : mostUsed) {
        auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(
            findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly)));
        if (!button)
            continue;
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (m_toolbar->sizeHint().width() > width()) {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            return;
        }
    }
}

void TfrxPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitToolbar();
}

void TfrxPreviewForm::showEvent(QShowEvent *event)
{
    // The buttons know their sizes once polished for showing.
    QDialog::showEvent(event);
    fitToolbar();
}

void TfrxPreviewForm::buildToolbar()
{
    const auto standard = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    addAction("actPrint", tr("Print"), QStringLiteral("document-print"),
              &TfrxPreviewForm::actPrintExecute);
    addAction("actOpen", tr("Open"), QStringLiteral("document-open"),
              &TfrxPreviewForm::actOpenExecute)
        ->setIcon(standard(QStyle::SP_DialogOpenButton));
    addAction("actSave", tr("Save"), QStringLiteral("document-save"),
              &TfrxPreviewForm::actSaveExecute)
        ->setIcon(standard(QStyle::SP_DialogSaveButton));

    const auto menuButton = [this](const char *name, const QString &text, QMenu *&menu) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        menu = new QMenu(this);
        action->setMenu(menu);
        m_toolbar->addAction(action);
        // InstantPopup opens the menu on any click, because these buttons have no action of their
        // own.
        auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(action));
        button->setPopupMode(QToolButton::InstantPopup);
        return button;
    };
    m_exportButton = menuButton("actExport", tr("Export"), m_exportMenu);
    m_exportButton->defaultAction()->setIcon(QIcon::fromTheme(
        QStringLiteral("document-export"), ownIcon(QStringLiteral("document-export"))));
    m_quickExportButton = menuButton("actQuickExport", tr("Quick export"), m_quickExportMenu);
    m_quickExportButton->defaultAction()->setIcon(ownIcon(QStringLiteral("quick-export")));
    m_toolbar->addSeparator();
    addAction("actZoomIn", tr("Zoom in"), QStringLiteral("zoom-in"),
              &TfrxPreviewForm::actZoomInExecute);
    addAction("actZoomOut", tr("Zoom out"), QStringLiteral("zoom-out"),
              &TfrxPreviewForm::actZoomOutExecute);
    addAction("actZoom100", tr("100 %"), QStringLiteral("zoom-original"),
              &TfrxPreviewForm::actZoom100Execute);
    addAction("actPageWidth", tr("Page width"), QStringLiteral("zoom-fit-width"),
              &TfrxPreviewForm::actPageWidthExecute);
    addAction("actWholePage", tr("Whole page"), QStringLiteral("zoom-fit-best"),
              &TfrxPreviewForm::actWholePageExecute);
    addAction("actPageSetup", tr("Page setup"), QStringLiteral("document-page-setup"),
              &TfrxPreviewForm::actPageSetupExecute);
    m_toolbar->addSeparator();
    addAction("actFirstPage", tr("First page"), QStringLiteral("go-first"),
              &TfrxPreviewForm::actFirstPageExecute)
        ->setIcon(standard(QStyle::SP_MediaSkipBackward));
    addAction("actPriorPage", tr("Previous page"), QStringLiteral("go-previous"),
              &TfrxPreviewForm::actPriorPageExecute)
        ->setIcon(standard(QStyle::SP_ArrowLeft));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("LabPage"));
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    m_toolbar->addWidget(m_pageLabel);
    addAction("actNextPage", tr("Next page"), QStringLiteral("go-next"),
              &TfrxPreviewForm::actNextPageExecute)
        ->setIcon(standard(QStyle::SP_ArrowRight));
    addAction("actLastPage", tr("Last page"), QStringLiteral("go-last"),
              &TfrxPreviewForm::actLastPageExecute)
        ->setIcon(standard(QStyle::SP_MediaSkipForward));
    m_toolbar->addSeparator();
    m_fittedNote = new QLabel(this);
    m_fittedNote->setObjectName(QStringLiteral("LabFitted"));
    m_fittedNote->setText(tr("The report keeps its page size: it prints fitted and centred on "
                             "this paper."));
    m_fittedNote->setWordWrap(true);
    m_fittedNote->setContentsMargins(8, 0, 8, 0);
    m_fittedNote->hide();
    auto *close = new QAction(tr("Close"), this);
    close->setObjectName(QStringLiteral("actClose"));
    close->setIcon(standard(QStyle::SP_DialogCloseButton));
    connect(close, &QAction::triggered, this, &QDialog::accept);
    m_toolbar->addAction(close);
    // Below the toolbar, so that it never pushes buttons out of it.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_fittedNote);
    // A text changed with the language may no longer fit, or fit again.
    for (QAction *action : m_toolbar->actions())
        connect(action, &QAction::changed, this, [this] {
            // Several texts can change at once when the language switches. m_fitPending folds them
            // into one fit, run on the next event-loop pass after every change has been applied.
            if (!m_fitPending) {
                m_fitPending = true;
                QTimer::singleShot(0, this, [this] {
                    m_fitPending = false;
                    fitToolbar();
                });
            }
        });
}

void TfrxPreviewForm::fillExportMenus()
{
    m_exportMenu->clear();
    m_quickExportMenu->clear();
    for (const auto &filter : m_report.exportFilters().filters()) {
        const report::ExportFilter *f = filter.get();
        // Each menu entry captures a raw pointer to its filter. The menus are cleared and rebuilt
        // on every showing, so an entry always refers to the current filter list.
        m_exportMenu->addAction(f->title(), this, [this, f] { exportWithDialog(*f, false); });
        m_quickExportMenu->addAction(f->title(), this, [this, f] { exportWithDialog(*f, true); });
    }
    // With no export filters, both export buttons are disabled rather than opening empty menus.
    const bool any = !m_report.exportFilters().isEmpty();
    m_exportButton->setEnabled(any);
    m_quickExportButton->setEnabled(any);
}

int TfrxPreviewForm::ShowPreparedReport()
{
    fillExportMenus();
    matchPrinterToReport();
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // Zoom is set to a custom factor of 1.0 so every showing starts at 100 % rather than at the
    // last fit mode.
    m_preview->setZoomFactor(1.0);
    refresh();
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

void TfrxPreviewForm::matchPrinterToReport()
{
    const report::PreparedReport &r = m_report.preparedReport();
    // An empty report leaves the printer's paper unchanged.
    if (r.isEmpty())
        return;
    const report::Page &first = r.pages.front();
    const QSizeF mm(first.size.width() / report::kUnitsPerMm,
                    first.size.height() / report::kUnitsPerMm);
    // Paper sizes are named upright; the orientation turns them.
    const QSizeF upright(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height()));
    const QPageSize size(QPageSize::id(upright, QPageSize::Millimeter, QPageSize::FuzzyMatch));
    // When no standard size matches, a custom size of the page's exact dimensions is used.
    const QPageSize exact =
        size.id() == QPageSize::Custom ? QPageSize(upright, QPageSize::Millimeter) : size;
    m_printer.setPageLayout(QPageLayout(
        exact, mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF()));
}

void TfrxPreviewForm::refresh()
{
    m_preview->updatePreview();
    updateNavigation();
}

void TfrxPreviewForm::paintPages(QPrinter *printer)
{
    try {
        // Errors while painting are shown rather than thrown, because this slot is called from
        // inside the preview widget.
        report::paintReport(*printer, m_report.preparedReport());
    } catch (const Error &e) {
        m_showError(e.text());
    }
}

int TfrxPreviewForm::currentPage() const
{
    return m_preview->currentPage();
}

int TfrxPreviewForm::pageCount() const
{
    return m_preview->pageCount();
}

QString TfrxPreviewForm::pageText() const
{
    return m_pageLabel->text();
}

void TfrxPreviewForm::updateNavigation()
{
    // Without pages the preview still calls its current page 1.
    const int count = m_preview->pageCount();
    // m_pageLabel is null until buildToolbar has run. The min keeps an empty preview, which still
    // reports page 1, showing page 0 of 0.
    if (m_pageLabel)
        m_pageLabel->setText(
            m_pageOfText.arg(std::min(m_preview->currentPage(), count)).arg(count));
}

void TfrxPreviewForm::runGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        m_showError(e.text());
    }
}

void TfrxPreviewForm::printTo(QPrinter &printer)
{
    // QPrinter gives 0 for both page bounds when the user chose no range. Both are passed to
    // paintReport as given.
    report::paintReport(printer, m_report.preparedReport(), printer.fromPage(), printer.toPage());
}

void TfrxPreviewForm::actPrintExecute()
{
    QPrintDialog dialog(&m_printer, this);
    // An empty report still gets the valid range 1 to 1.
    dialog.setMinMax(1, std::max(1, m_report.preparedReport().pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runGuarded([this] { printTo(m_printer); });
    QApplication::restoreOverrideCursor();
}

void TfrxPreviewForm::actPageSetupExecute()
{
    QPageSetupDialog dialog(&m_printer, this);
    if (dialog.exec() == QDialog::Accepted)
        usePrinterPaper();
}

void TfrxPreviewForm::usePrinterPaper()
{
    const QPageLayout chosen = m_printer.pageLayout();
    // fullRect in millimetres follows the orientation, so a landscape A4 gives 297 × 210.
    const QSizeF mm = chosen.fullRect(QPageLayout::Millimeter).size(); // as oriented
    const QSizeF paper(mm.width() * report::kUnitsPerMm, mm.height() * report::kUnitsPerMm);
    bool relaidOut = false;
    runGuarded([&] {
        // relayOutForPaper reports whether the pages were laid out again for this paper. A thrown
        // Error leaves relaidOut false, so the form takes the fitted branch.
        relaidOut =
            m_report.relayOutForPaper(paper, chosen.orientation() == QPageLayout::Landscape);
    });
    if (relaidOut) {
        // Pages laid out again take their new size from the report, so the printer is matched to
        // them again.
        matchPrinterToReport();
        m_fittedNote->hide();
    } else {
        // The pages keep their size: printed fitted and centred on the paper.
        m_printer.setPageLayout(chosen);
        m_fittedNote->setVisible(!m_report.preparedReport().isEmpty());
    }
    refresh();
}

void TfrxPreviewForm::savePreparedTo(const QString &fileName)
{
    report::savePreparedReport(m_report.preparedReport(), fileName);
}

void TfrxPreviewForm::openPreparedFrom(const QString &fileName)
{
    // The loaded report replaces the current one. The paper is then matched to its first page and
    // the preview redrawn.
    m_report.setPreparedReport(report::loadPreparedReport(fileName));
    matchPrinterToReport();
    refresh();
}

void TfrxPreviewForm::exportTo(const report::ExportFilter &filter, const QString &fileName)
{
    filter.write(m_report.preparedReport(), fileName);
}

namespace
{
QString withSuffix(const QString &fileName, const QString &suffix)
{
    // The suffix is added only to a name with no extension. "results" becomes "results.txt", and
    // "results.csv" is kept as it is.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QLatin1Char('.') + suffix : fileName;
}
} // namespace

void TfrxPreviewForm::actOpenExecute()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), m_lastFolder, m_preparedFilter);
    if (file.isEmpty())
        return;
    // The folder is remembered for the next open, save or export dialog.
    m_lastFolder = QFileInfo(file).absolutePath();
    runGuarded([&] { openPreparedFrom(file); });
}

void TfrxPreviewForm::actSaveExecute()
{
    const QString file =
        QFileDialog::getSaveFileName(this, QString(), m_lastFolder, m_preparedFilter, nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return;
    m_lastFolder = QFileInfo(file).absolutePath();
    // A saved prepared report gets the hvqprep suffix when none was typed. Replacing an existing
    // file is never confirmed here.
    runGuarded([&] { savePreparedTo(withSuffix(file, kPreparedSuffix)); });
}

void TfrxPreviewForm::exportWithDialog(const report::ExportFilter &filter, bool quick)
{
    // Quick export skips the question before replacing a file.
    const QString file = QFileDialog::getSaveFileName(
        this, QString(), m_lastFolder, filter.fileFilter(), nullptr,
        quick ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options());
    if (file.isEmpty())
        return;
    m_lastFolder = QFileInfo(file).absolutePath();
    // The wait cursor stays only for the write itself. runGuarded catches Error, so
    // restoreOverrideCursor still runs after a failed export.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runGuarded([&] { exportTo(filter, withSuffix(file, filter.defaultSuffix())); });
    QApplication::restoreOverrideCursor();
}

void TfrxPreviewForm::actZoomInExecute()
{
    // Each step multiplies or divides the zoom factor by 1.25.
    m_preview->zoomIn(kZoomStep);
}
void TfrxPreviewForm::actZoomOutExecute()
{
    m_preview->zoomOut(kZoomStep);
}
void TfrxPreviewForm::actZoom100Execute()
{
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_preview->setZoomFactor(1.0);
}
void TfrxPreviewForm::actPageWidthExecute()
{
    m_preview->fitToWidth();
}
void TfrxPreviewForm::actWholePageExecute()
{
    m_preview->fitInView();
}
void TfrxPreviewForm::actFirstPageExecute()
{
    m_preview->setCurrentPage(1);
    // The label is refreshed here because page changes are not among the preview signals connected
    // in the constructor.
    updateNavigation();
}
void TfrxPreviewForm::actPriorPageExecute()
{
    // The page is clamped to page 1 at the start and to pageCount at the end, so the previous and
    // next buttons never move past either end.
    m_preview->setCurrentPage(std::max(1, m_preview->currentPage() - 1));
    updateNavigation();
}
void TfrxPreviewForm::actNextPageExecute()
{
    m_preview->setCurrentPage(std::min(m_preview->pageCount(), m_preview->currentPage() + 1));
    updateNavigation();
}
void TfrxPreviewForm::actLastPageExecute()
{
    m_preview->setCurrentPage(m_preview->pageCount());
    updateNavigation();
}

} // namespace hvq
