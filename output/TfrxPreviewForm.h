#pragma once

#include <QDialog>
#include <QIcon>
#include <QPrinter>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QToolBar;
class QToolButton;

namespace hvq
{

class LangManEngine;
class LangManClient;
namespace report
{
class Report;
class ExportFilter;
} // namespace report

// The report preview: the prepared pages of the report object in Qt's print
// preview with a toolbar of our own (print, open, save, export, quick
// export, zoom, page set-up, page navigation, close). Modal, maximized,
// at 100 %. Its texts follow the program's language.
class TfrxPreviewForm : public QDialog
{
    Q_OBJECT

public:
    // `showError` is the program's standard error box.
    TfrxPreviewForm(report::Report &report, LangManEngine &engine,
                    std::function<void(const QString &)> showError, QWidget *parent = nullptr);
    ~TfrxPreviewForm() override;

    // Shows the report object's prepared pages, maximized at 100 %, and
    // returns when the window is closed.
    int ShowPreparedReport();

    QPrintPreviewWidget &previewWidget() const { return *m_preview; }
    QPrinter &printer() { return m_printer; }
    int currentPage() const;
    int pageCount() const;
    QString pageText() const;

    // Operations behind the buttons, with the file or printer chosen.
    void printTo(QPrinter &printer);
    // After page set-up: the report laid out afresh on the printer's paper,
    // or, where its page cannot change, kept and printed fitted and centred,
    // which the window then says.
    void usePrinterPaper();
    QLabel *fittedNote() const { return m_fittedNote; }
    void savePreparedTo(const QString &fileName);
    void openPreparedFrom(const QString &fileName);
    void exportTo(const report::ExportFilter &filter, const QString &fileName);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static QIcon ownIcon(const QString &themeName);
    void fitToolbar();
    QAction *addAction(const char *name, const QString &design, const QString &icon,
                       void (TfrxPreviewForm::*slot)());
    void buildToolbar();
    void fillExportMenus();
    void paintPages(QPrinter *printer);
    void matchPrinterToReport();
    void refresh();
    void updateNavigation();
    void runGuarded(const std::function<void()> &action);

    void actPrintExecute();
    void actOpenExecute();
    void actSaveExecute();
    void actPageSetupExecute();
    void actZoomInExecute();
    void actZoomOutExecute();
    void actZoom100Execute();
    void actPageWidthExecute();
    void actWholePageExecute();
    void actFirstPageExecute();
    void actPriorPageExecute();
    void actNextPageExecute();
    void actLastPageExecute();
    void exportWithDialog(const report::ExportFilter &filter, bool quick);

    report::Report &m_report;
    std::function<void(const QString &)> m_showError;
    QPrinter m_printer;
    QToolBar *m_toolbar = nullptr;
    bool m_fitPending = false;
    QLabel *m_fittedNote = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_pageLabel = nullptr;
    QMenu *m_exportMenu = nullptr;
    QMenu *m_quickExportMenu = nullptr;
    QToolButton *m_exportButton = nullptr;
    QToolButton *m_quickExportButton = nullptr;
    QString m_pageOfText = QStringLiteral("Page %1 of %2");
    QString m_preparedFilter = QStringLiteral("Prepared report (*.hvqprep)");
    QString m_lastFolder;
    LangManClient *m_langClient = nullptr;
};

} // namespace hvq
