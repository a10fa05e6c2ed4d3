#include "PageFlowFixture.h"
#include "output/TfrxPreviewForm.h"
#include "platform/lang/LangManEngine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::report;
using namespace hvq::test::pageflow;

namespace
{

// Left and right blank columns of the first page of a PDF, as poppler draws it.
std::pair<int, int> blankSides(const QString &pdf)
{
    QProcess render;
    render.start("pdftoppm",
                 {"-r", "20", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, pdf + ".page"});
    EXPECT_TRUE(render.waitForFinished(60000));
    QImage image(pdf + ".page.png");
    EXPECT_FALSE(image.isNull());
    const auto blankColumn = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 250)
                return false;
        return true;
    };
    int left = 0;
    while (left < image.width() && blankColumn(left))
        ++left;
    int right = 0;
    while (right < image.width() && blankColumn(image.width() - 1 - right))
        ++right;
    return {left, right};
}

} // namespace

// In the preview: landscape paper re-lays the report out; pages that cannot
// change (read back from a saved report) print fitted and centred on the
// landscape sheet, and the window says so.
TEST(PageFlow, PreviewPageSetupRelaysOrFitsAndCentres)
{
    QTemporaryDir dir;
    LangManEngine engine;
    Prepared p({{1, "A", 12}, {2, "B", 12}});
    TfrxPreviewForm preview(p.report, engine, [](const QString &) {});
    preview.resize(1000, 700);
    preview.show();

    QPrinter &printer = preview.printer();
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, {}));
    preview.usePrinterPaper();
    const Page &first = p.pages().pages.front();
    EXPECT_TRUE(first.landscape);
    EXPECT_GT(first.size.width(), first.size.height());
    EXPECT_FALSE(preview.fittedNote()->isVisible());
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(sheet.width(), 297, 1);
    EXPECT_NEAR(sheet.height(), 210, 1);
    const QString shots = qEnvironmentVariable("HVQ_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents(); // the toolbar's layout
        preview.grab().save(shots + "/preview_landscape.png");
    }

    // A portrait page without its template (read back from a saved report):
    // kept, fitted and centred. It is shaded all over, so that the paper
    // left blank shows where it went.
    PreparedReport kept;
    Page page;
    page.size = QSizeF(300, 400);
    PageItem shade;
    shade.kind = ItemKind::Gradient;
    shade.rect = QRectF(QPointF(0, 0), page.size);
    shade.gradientStart = shade.gradientEnd = QColor(0x80, 0x80, 0x80);
    page.items.append(shade);
    kept.pages.append(page);
    p.report.clear();
    p.report.setPreparedReport(kept);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, {}));
    preview.usePrinterPaper();
    EXPECT_TRUE(preview.fittedNote()->isVisible());
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath("fitted.pdf"));
    pdf.setPageLayout(printer.pageLayout());
    pdf.setFullPage(true);
    preview.printTo(pdf);
    const auto [left, right] = blankSides(dir.filePath("fitted.pdf"));
    // Blank on both sides alike, not pushed into the left part of the sheet.
    EXPECT_GT(left, 20);
    EXPECT_NEAR(left, right, 2);
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        preview.grab().save(shots + "/preview_fitted_and_centred.png");
    }
}
