/*
 * Drives the main window's report button and the preview window end to end. The tests cover
 * per-language previews, a missing template, a database failure the window recovers from, export,
 * navigation, PDF printing, saving and reopening prepared reports, and landscape page set-up. seed
 * writes marked samples and results straight into the window's database. Modal previews are
 * checked through whilePreviewOpen, which must be queued before the click that opens the preview,
 * since that click returns only after the preview closes. PDFs are checked with pdfinfo and
 * pdftotext through run.
 */
#include "../app/WindowFixture.h"
#include "output/MeasurementReport.h"
#include "output/TfrxPreviewForm.h"
#include "platform/Error.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PreparedReportFile.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::test;

namespace
{

void choose(LangFlagsCombo &combo, int position)
{
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice, so
    // the signal is raised by hand and processEvents lets its handlers run.
    combo.setCurrentIndex(position);
    Q_EMIT combo.activated(position);
    QCoreApplication::processEvents();
}

// Marked samples with marked results, straight into the window's database.
void seed(TMainUniHVQForm &form, int samples, int resultsEach)
{
    DataModule &data = form.data();
    for (int s = 1; s <= samples; ++s) {
        // Each sample is added through the stored procedure, and its id is read back for the mark
        // and the results.
        const int id = data.FDSP_AddObiekt
                           .execute({22, s, QString(), QStringLiteral("Wheat %1").arg(s),
                                     QStringLiteral("Field %1").arg(s), s})
                           .toInt();
        data.FDConnection1.run(
            QStringLiteral("update OBIEKTY set REZI2 = 1 where IDOB = %1").arg(id));
        // Results are 10 minutes apart, with values rising by 0.1 from 14.0; the PDF text check
        // looks for the first one.
        for (int r = 0; r < resultsEach; ++r)
            data.FDSP_AddWynik.execute({id,
                                        QDateTime(QDate(2024, 9, 1), QTime(8, 0)).addSecs(r * 600),
                                        14.0 + r * 0.1, 18.5, 0, 0.0, 1, QString(), 0, 0});
    }
}

// Runs `check` on the preview while it is open, then closes it.
void whilePreviewOpen(const std::function<void(TfrxPreviewForm &)> &check, bool &ran)
{
    // A delay of 0 runs once control reaches an event loop, which is the open preview's own loop
    // when the next call opens it modally. check is copied into the lambda, but ran is captured by
    // reference and must outlive the timer. If no preview is visible when the timer fires, nothing
    // happens and ran stays false.
    QTimer::singleShot(0, [check, &ran] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<TfrxPreviewForm *>(w);
                preview && preview->isVisible()) {
                QCoreApplication::processEvents();
                check(*preview);
                ran = true;
                // Closing the preview lets the click that opened it return.
                preview->accept();
                return;
            }
    });
}

QToolButton *buttonOf(TfrxPreviewForm &p, const char *action)
{
    // Expects the toolbar and the action under these object names; the result is null if the
    // action's widget is not a QToolButton.
    auto *bar = p.findChild<QToolBar *>("ToolBar1");
    return qobject_cast<QToolButton *>(bar->widgetForAction(p.findChild<QAction *>(action)));
}

void saveShot(QWidget &w, const QString &name)
{
    // Screenshots for a person to look at, when asked for.
    const QString folder = qEnvironmentVariable("HVQ_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        w.grab().save(folder + QLatin1Char('/') + name);
}

class FakeFilter : public report::ExportFilter
{
public:
    QString title() const override { return QStringLiteral("Fake format"); }
    QString fileFilter() const override { return QStringLiteral("Fake (*.fake)"); }
    QString defaultSuffix() const override { return QStringLiteral("fake"); }
    void write(const report::PreparedReport &report, const QString &fileName) const override
    {
        QSaveFile f(fileName);
        f.open(QIODevice::WriteOnly);
        // Writes the page count as decimal text, so a 3-page report gives the file content 3,
        // which the PDF test reads back.
        f.write(QByteArray::number(report.pageCount()));
        f.commit();
    }
};

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // Returns stdout only; it is empty if the program cannot be started.
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportButton, OpensTheModalMaximizedPreviewAtFullSizeInTheChosenLanguage)
{
    Window w;
    w.show();
    ASSERT_TRUE(w.form->form().btnRaport->isEnabled());
    seed(*w.form, 3, 40);
    // Index i matches language i in the combo; language 5 also checks the print action's text.
    const QStringList pageTexts{"Page %1 of %2",
                                QString::fromUtf8("Strona %1 z %2"),
                                "Seite %1 von %2",
                                "Page %1 sur %2",
                                QString::fromUtf8("Página %1 de %2"),
                                QString::fromUtf8("Страница %1 из %2"),
                                "Pagina %1 di %2"};
    for (int language = 0; language < 7; ++language) {
        choose(w.form->LangFlagsCombo1(), language);
        ASSERT_EQ(w.form->GetActLangNbr(), language);
        bool ran = false;
        whilePreviewOpen(
            [&](TfrxPreviewForm &p) {
                EXPECT_TRUE(p.isModal());
                EXPECT_TRUE(p.windowState() & Qt::WindowMaximized);
                EXPECT_EQ(p.previewWidget().zoomMode(), QPrintPreviewWidget::CustomZoom);
                EXPECT_DOUBLE_EQ(p.previewWidget().zoomFactor(), 1.0);
                EXPECT_EQ(p.pageCount(), 3);
                EXPECT_EQ(p.pageText().toStdString(),
                          pageTexts[language].arg(1).arg(3).toStdString());
                EXPECT_FALSE(p.findChild<QAction *>("actPrint")->text().isEmpty());
                if (language == 5) {
                    EXPECT_EQ(p.findChild<QAction *>("actPrint")->text(),
                              QString::fromUtf8("Печать"));
                }
                // The main window's export filters are offered.
                EXPECT_TRUE(buttonOf(p, "actExport")->isEnabled());
                saveShot(p, QStringLiteral("preview_%1.png").arg(language));
            },
            ran);
        // Opens the modal preview; the queued check runs inside it and closes it.
        w.form->form().btnRaport->click();
        EXPECT_TRUE(ran) << language;
        const report::PreparedReport &r = w.form->measurementReport().frxReport1.preparedReport();
        ASSERT_EQ(r.pageCount(), 3);
        // The prepared report must come from the chosen language's template file.
        EXPECT_EQ(r.templateName, w.dir.file(reportTemplateName(language)));
    }
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
}

TEST(ReportButton, MissingTemplateShowsTheFileErrorAndNoPreview)
{
    Window w;
    w.show();
    choose(w.form->LangFlagsCombo1(), 5);
    // The Russian template is removed after choosing language 5, so the load fails on that file.
    w.dir.removeFile("KorvHVQrep_ru.fr3");
    bool ran = false;
    whilePreviewOpen([](TfrxPreviewForm &) {}, ran);
    w.form->form().btnRaport->click();
    QCoreApplication::processEvents();
    // No preview opened, and there is exactly one error, naming the missing template path.
    EXPECT_FALSE(ran);
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors.front().contains(w.dir.file("KorvHVQrep_ru.fr3")))
        << w.errors.front().toStdString();
}

TEST(ReportButton, DatabaseErrorIsShownAndTheWindowGoesOn)
{
    Window w;
    w.show();
    seed(*w.form, 2, 3);
    w.form->RefreshObiekty(QString());
    DataModule &data = w.form->data();
    // The engine refuses to read a marked sample: a column computed from
    // the mark divides by zero there.
    data.FDConnection1.run(
        QStringLiteral("alter table OBIEKTY add REPORT_FAULT computed by (1 / (REZI2 - 1))"));
    bool ran = false;
    whilePreviewOpen([](TfrxPreviewForm &) {}, ran);
    // Every seeded sample is marked, so reading them for the report hits the computed column and
    // fails.
    w.form->form().btnRaport->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors.front().contains(QStringLiteral("divide by zero"), Qt::CaseInsensitive))
        << w.errors.front().toStdString();

    // Nothing was left half done: the lists still follow the selection, and
    // once the engine reads again the report opens.
    data.FDQObiekty.setCurrentRow(1);
    EXPECT_EQ(data.FDQWyniki.rowCount(), 3);
    EXPECT_EQ(data.FDQWyniki.intValue(QStringLiteral("IDOB")),
              data.FDQObiekty.intValue(QStringLiteral("IDOB")));
    // Painting the main window after the failure must not add an error.
    w.form->grab();
    data.FDConnection1.run(QStringLiteral("alter table OBIEKTY drop REPORT_FAULT"));
    // ran is reused: it is still false here, and the second preview must set it.
    whilePreviewOpen([](TfrxPreviewForm &p) { EXPECT_EQ(p.pageCount(), 1); }, ran);
    w.form->form().btnRaport->click();
    EXPECT_TRUE(ran);
    // Still the single error from before: the second run added none.
    EXPECT_EQ(w.errors.size(), 1) << w.errors.join("\n").toStdString();
}

TEST(Preview, PrintsToPdfTheSamePagesAndSavesAndOpensPreparedReports)
{
    Window w;
    w.show();
    seed(*w.form, 2, 60);
    MeasurementReport &report = w.form->measurementReport();
    report.loadAndPrepare();
    const int pages = report.frxReport1.preparedReport().pageCount();
    ASSERT_EQ(pages, 3);
    // Added last, so it must be the export menu's last entry.
    auto filter = std::make_shared<FakeFilter>();
    report.frxReport1.exportFilters().add(filter);

    TfrxPreviewForm preview(report.frxReport1, w.form->LangManEngine1(),
                            [&](const QString &t) { w.errors << t; });
    QTemporaryDir dir;
    bool ran = false;
    // Queued before ShowPreparedReport and run while the preview shows; ran confirms it fired
    // before that call returned.
    QTimer::singleShot(0, [&] {
        QCoreApplication::processEvents();
        // Export menus list the registered filters, the main window's and
        // the one added here last.
        QToolButton *exportButton = buttonOf(preview, "actExport");
        EXPECT_TRUE(exportButton->isEnabled());
        const QMenu *menu = exportButton->defaultAction()->menu();
        EXPECT_NE(menu, nullptr);
        if (menu) {
            // One menu entry per registered filter.
            EXPECT_EQ(menu->actions().size(), report.frxReport1.exportFilters().filters().size());
            EXPECT_EQ(menu->actions().constLast()->text(), "Fake format");
        }
        preview.exportTo(*filter, dir.filePath("x.fake"));

        // Navigation.
        preview.findChild<QAction *>("actLastPage")->trigger();
        EXPECT_EQ(preview.currentPage(), 3);
        EXPECT_EQ(preview.pageText().toStdString(), "Page 3 of 3");
        saveShot(preview, "preview_last.png");
        preview.findChild<QAction *>("actPriorPage")->trigger();
        EXPECT_EQ(preview.currentPage(), 2);
        preview.findChild<QAction *>("actFirstPage")->trigger();
        EXPECT_EQ(preview.currentPage(), 1);

        // Print to a PDF file through Qt's printing.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath("report.pdf"));
        // Full-page printing with the preview printer's layout, so the PDF pages follow that
        // layout.
        pdf.setFullPage(true);
        pdf.setPageLayout(preview.printer().pageLayout());
        preview.printTo(pdf);

        // Save, replace the pages, open again.
        preview.savePreparedTo(dir.filePath("saved.hvqprep"));
        // The report's pages are swapped for a single page, so 3 pages after opening proves they
        // came from the saved file.
        report::PreparedReport one;
        one.pages.append(report.frxReport1.preparedReport().pages.front());
        report.frxReport1.setPreparedReport(one);
        preview.openPreparedFrom(dir.filePath("saved.hvqprep"));
        EXPECT_EQ(preview.pageCount(), 3);
        ran = true;
        preview.accept();
    });
    preview.ShowPreparedReport();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();

    if (const QString shots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QFile::remove(shots + "/report.pdf");
        QFile::copy(dir.filePath("report.pdf"), shots + "/report.pdf");
        const report::PreparedReport &r = report.frxReport1.preparedReport();
        report::renderPage(r.pages[0], 96).save(shots + "/page1.png");
        report::renderPage(r.pages[1], 96).save(shots + "/page2.png");
    }
    QFile fake(dir.filePath("x.fake"));
    ASSERT_TRUE(fake.open(QIODevice::ReadOnly));
    EXPECT_EQ(fake.readAll(), "3");

    const QString info = run("pdfinfo", {dir.filePath("report.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+59[45].*x 84[12]")))
        << info.toStdString();
    const QString text = run("pdftotext", {"-layout", dir.filePath("report.pdf"), "-"});
    EXPECT_TRUE(text.contains("Measurement results"));
    EXPECT_TRUE(text.contains(QRegularExpression("Sample: 1\\s+Field 1")));
    EXPECT_TRUE(text.contains(QRegularExpression("01\\.09\\.2024\\s+08:00")));
    EXPECT_TRUE(text.contains("14.0 %"));
    EXPECT_TRUE(text.contains("Page 3 of 3"));
    // Measurement date appears once in each sample's header, so two samples give two; a header
    // repeated on later pages would raise the count.
    EXPECT_EQ(text.count("Measurement date"), 2); // one header per sample, none repeated
}

// Page set-up to landscape lays the shipped report out across the sheet:
// the pages turn, fewer rows fit on each, and the printed file is landscape.
TEST(Preview, LandscapePageSetupLaysTheReportOutAcross)
{
    Window w;
    w.show();
    seed(*w.form, 2, 60);
    MeasurementReport &report = w.form->measurementReport();
    report.loadAndPrepare();
    const int portraitPages = report.frxReport1.preparedReport().pageCount();
    TfrxPreviewForm preview(report.frxReport1, w.form->LangManEngine1(),
                            [&](const QString &t) { w.errors << t; });
    preview.resize(1000, 700);
    preview.show();

    preview.printer().setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, {}));
    // Landscape A4 is set on the preview's printer, and usePrinterPaper then lays the report out
    // again on it.
    preview.usePrinterPaper();
    QCoreApplication::processEvents();
    const report::PreparedReport &r = report.frxReport1.preparedReport();
    ASSERT_FALSE(r.pages.isEmpty());
    EXPECT_TRUE(r.pages.front().landscape);
    EXPECT_GT(r.pages.front().size.width(), r.pages.front().size.height());
    EXPECT_GT(r.pageCount(), portraitPages);
    // The note stays hidden because the report was laid out afresh rather than fitted.
    EXPECT_FALSE(preview.fittedNote()->isVisible());
    EXPECT_EQ(preview.pageCount(), r.pageCount());
    saveShot(preview, "preview_landscape_report.png");

    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath("landscape.pdf"));
    pdf.setFullPage(true);
    pdf.setPageLayout(preview.printer().pageLayout());
    preview.printTo(pdf);
    const QString info = run("pdfinfo", {dir.filePath("landscape.pdf")});
    // Width and height are swapped from the portrait check in the test above.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12].*x 59[45]")))
        << info.toStdString();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("\n").toStdString();
}
