// "Print chart" and "Export to picture" in the real program: the chart
// template loaded into the report object, the chart drawn into its picture
// object, printed through the print dialog or saved as JPEG.

#include "ChartSeed.h"
#include "dialogs/DialogTestSupport.h"
#include "output/JpegExport.h"
#include "output/MeasurementReport.h"
#include "output/QCustomPlotInclude.h"
#include "output/TWykresForm.h"
#include "platform/report/PagePainter.h"
#include "store/DataModule.h"
#include "tests/app/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImageReader>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hvq;
using test::Window;

namespace
{

const QDateTime kFirst(QDate(2025, 3, 1), QTime(8, 0));
const QString kTemplate = QStringLiteral("KorvHVQchart.fr3");

struct ChartProgram {
    Window w;
    QTemporaryDir out;
    explicit ChartProgram(bool withSample = true)
    {
        if (withSample) {
            DataModule raw;
            raw.connect(w.dir.file(QStringLiteral("HVQBASE.fb")));
            test::seedSample(raw.FDConnection1, 1, QStringLiteral("Field 4"),
                             QStringLiteral("Wheat"), kFirst, 90, 24 * 60);
        }
        w.show();
    }
    TWykresForm &chart() { return w.form->WykresForm(); }
    report::Report &report() { return w.form->measurementReport().frxReport1; }
    QString outFile(const QString &name) const { return out.filePath(name); }
    QStringList written() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }

    // Opens the chart as the user does and runs `whileOpen` inside it;
    // afterwards closes it.
    void withChartOpen(const std::function<void()> &whileOpen)
    {
        // Once: a repeating answerer would run again inside the dialogs
        // that `whileOpen` opens.
        int opened = 0;
        QTimer::singleShot(0, &chart(), [&] {
            ++opened;
            whileOpen();
            chart().done(1);
        });
        w.form->form().JvBitBtn1->click();
        ASSERT_EQ(opened, 1);
    }
};

// Runs `act` on the next modal dialog of type T once it is shown (within
// two seconds); returns at once.
template <typename T> void onNextDialog(std::function<void(T &)> act)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        const bool found = dialog && dialog->isVisible();
        if (!found && clock->elapsed() < 2000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (found)
            act(*dialog);
    });
    timer->start(5);
}

// Answers the picture dialog with `file` (empty: cancelled), after checking
// it is set up as the user should meet it.
void answerPicture(TWykresForm &chart, const QString &file, int *asked = nullptr)
{
    chart.setPictureFileQuestion([file, asked](QFileDialog &d) {
        if (asked)
            ++*asked;
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d.nameFilters(), QStringList{QStringLiteral("JPEG Image File (*.jpg)")});
        EXPECT_EQ(d.defaultSuffix(), QStringLiteral("jpg"));
        EXPECT_TRUE(d.testOption(QFileDialog::DontConfirmOverwrite));
        return file;
    });
}

const report::PageItem *itemNamed(const report::PreparedReport &r, const QString &name)
{
    for (const report::Page &p : r.pages)
        for (const report::PageItem &i : p.items)
            if (i.objectName == name)
                return &i;
    return nullptr;
}

int bluePixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.blue() > 180 && c.red() < 80 && c.green() < 80 ? 1 : 0;
        }
    return n;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The picture is the whole page of the chart template at 96 dpi, with the
// chart as the window shows it in "PictureChart"; a bare name gets ".jpg"
// and a one-page template gives a single file. The window stays open.
TEST(ChartPrint, ExportToPictureSavesTheWholeChartPageAsOneJpeg)
{
    ChartProgram p;
    bool stillOpen = false;
    p.withChartOpen([&] {
        p.chart().button("BitBtn2")->click(); // zoomed in: the picture shows it too
        answerPicture(p.chart(), p.outFile(QStringLiteral("trend")));
        p.chart().button("BitBtn1")->click();
        stillOpen = p.chart().isVisible();
    });
    EXPECT_TRUE(p.w.errors.isEmpty()) << p.w.errors.join('\n').toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(p.chart().pictureFileName(), p.outFile(QStringLiteral("trend.jpg")));
    EXPECT_EQ(p.written(), QStringList{QStringLiteral("trend.jpg")});

    const report::PreparedReport &prepared = p.report().preparedReport();
    EXPECT_EQ(prepared.pageCount(), 1);
    EXPECT_TRUE(prepared.templateName.endsWith(kTemplate)) << prepared.templateName.toStdString();
    const report::PageItem *chart = itemNamed(prepared, QStringLiteral("PictureChart"));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->vector);
    EXPECT_EQ(chart->vector->boundingRect(),
              QRect(0, 0, qRound(chart->rect.width()), qRound(chart->rect.height())));

    QImageReader reader(p.outFile(QStringLiteral("trend.jpg")));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    const QSize page = (prepared.pages.front().size).toSize();
    EXPECT_EQ(image.size(), page) << "A4 landscape at 96 dpi";
    EXPECT_GT(image.width(), image.height());
    EXPECT_NEAR(image.dotsPerMeterX(), 3780, 1); // 96 dpi, rounded either way
    EXPECT_NEAR(image.dotsPerMeterY(), 3780, 1);
    const QRect chartArea = chart->rect.toRect();
    EXPECT_GT(bluePixels(image, chartArea), 1000) << "the series in the chart's place";
    EXPECT_LT(bluePixels(image, QRect(0, 0, image.width(), chartArea.top())), 50)
        << "nothing of the chart above its object";
    QDir().mkpath(QStringLiteral(HVQ_BINARY_DIR "screenshots"));
    QFile::remove(QStringLiteral(HVQ_BINARY_DIR "screenshots/chart_page.jpg"));
    QFile::copy(p.outFile(QStringLiteral("trend.jpg")),
                QStringLiteral(HVQ_BINARY_DIR "screenshots/chart_page.jpg"));
}

// Cancelling the picture dialog or the print dialog does nothing: no file,
// no message, the report object as it was.
TEST(ChartPrint, CancelledDialogsLeaveNothing)
{
    ChartProgram p;
    p.chart().showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    QPrinter &printer = p.w.form->chartPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(p.outFile(QStringLiteral("chart.pdf")));
    int dialogs = 0;
    // The real dialog, cancelled.
    onNextDialog<QFileDialog>([&](QFileDialog &d) {
        ++dialogs;
        d.selectFile(p.outFile(QStringLiteral("never.jpg")));
        d.reject();
    });
    p.chart().button("BitBtn1")->click();
    EXPECT_TRUE(p.report().preparedReport().isEmpty()) << "nothing prepared";
    EXPECT_FALSE(p.report().definition().fileName.endsWith(kTemplate)) << "no template loaded";

    onNextDialog<QPrintDialog>([&](QPrintDialog &d) {
        ++dialogs;
        d.reject();
    });
    p.chart().button("btnPrint")->click();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(p.written(), QStringList());
    EXPECT_TRUE(p.w.errors.isEmpty()) << p.w.errors.join('\n').toStdString();
}

// Printed through the print dialog (to a PDF file here), the chart stays
// vectors and text: no picture in the PDF but the logo, and the title,
// legend and axis labels are text.
TEST(ChartPrint, PrintedChartStaysVectorInThePdf)
{
    ChartProgram p;
    const QString pdf = p.outFile(QStringLiteral("chart.pdf"));
    QPrinter &printer = p.w.form->chartPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    int printDialogs = 0;
    p.withChartOpen([&] {
        onNextDialog<QPrintDialog>([&](QPrintDialog &d) {
            ++printDialogs;
            d.accept();
        });
        p.chart().button("btnPrint")->click();
    });
    ASSERT_TRUE(p.w.errors.isEmpty()) << p.w.errors.join('\n').toStdString();
    EXPECT_EQ(printDialogs, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    QDir().mkpath(QStringLiteral(HVQ_BINARY_DIR "screenshots"));
    QFile::remove(QStringLiteral(HVQ_BINARY_DIR "screenshots/chart_print.pdf"));
    QFile::copy(pdf, QStringLiteral(HVQ_BINARY_DIR "screenshots/chart_print.pdf"));
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(images.size(), 2) << images.join('\n').toStdString();
    EXPECT_EQ(images.size() - 2, 1) << "only the logo is a picture:\n"
                                    << images.join('\n').toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Field 4, Wheat"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Moisture"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b1[0-9]%"))))
        << "moisture labels: " << text.toStdString();
}

// The chart template missing: the file error, nothing printed or saved, the
// chart window still open. Without "PictureChart" the page is saved without
// the chart.
TEST(ChartPrint, MissingTemplateIsAnErrorAndTheWindowStaysOpen)
{
    ChartProgram p;
    p.w.dir.removeFile(kTemplate);
    bool stillOpen = false;
    p.withChartOpen([&] {
        onNextDialog<QPrintDialog>([&](QPrintDialog &d) {
            ADD_FAILURE() << "no print dialog without a template";
            d.reject();
        });
        p.chart().button("btnPrint")->click();
        answerPicture(p.chart(), p.outFile(QStringLiteral("chart.jpg")));
        p.chart().button("BitBtn1")->click();
        stillOpen = p.chart().isVisible();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(p.w.errors.size(), 2);
    for (const QString &error : p.w.errors)
        EXPECT_TRUE(error.contains(p.w.dir.file(kTemplate))) << error.toStdString();
    EXPECT_EQ(p.written(), QStringList());

    p.w.errors.clear();
    QFile original(test::sourcePath(QStringLiteral("resources/program/") + kTemplate));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    p.w.dir.writeFile(kTemplate, original.readAll().replace("\"PictureChart\"", "\"Other\""));
    p.chart().showContent(currentSampleChart(p.w.form->data()), QStringLiteral("Moisture"));
    answerPicture(p.chart(), p.outFile(QStringLiteral("chart.jpg")));
    p.chart().button("BitBtn1")->click();
    EXPECT_TRUE(p.w.errors.isEmpty()) << p.w.errors.join('\n').toStdString();
    const QImage image(p.outFile(QStringLiteral("chart.jpg")));
    ASSERT_FALSE(image.isNull()) << p.chart().pictureFileName().toStdString();
    EXPECT_LT(bluePixels(image, image.rect()), 50) << "no chart drawn";
}

// A picture file that cannot be written: the error names it; with no sample
// at all the page is still saved, with an empty chart.
TEST(ChartPrint, UnwritablePictureNamesTheFileAndNoSampleStillSaves)
{
    ChartProgram p(false);
    // A folder has the chosen name: no file can be written there.
    const QString unwritable = p.outFile(QStringLiteral("chart.jpg"));
    ASSERT_TRUE(QDir().mkpath(unwritable));
    p.withChartOpen([&] {
        EXPECT_EQ(p.chart().title()->text(), QStringLiteral(", "));
        answerPicture(p.chart(), unwritable);
        p.chart().button("BitBtn1")->click();
    });
    ASSERT_EQ(p.w.errors.size(), 1) << p.chart().pictureFileName().toStdString();
    EXPECT_TRUE(p.w.errors.front().contains(unwritable)) << p.w.errors.front().toStdString();

    p.w.errors.clear();
    p.withChartOpen([&] {
        answerPicture(p.chart(), p.outFile(QStringLiteral("empty.jpg")));
        p.chart().button("BitBtn1")->click();
    });
    EXPECT_TRUE(p.w.errors.isEmpty()) << p.w.errors.join('\n').toStdString();
    EXPECT_EQ(p.written(), QStringList{QStringLiteral("empty.jpg")});
}

// The before-print handler leaves every other report alone, and the preview
// offers the JPEG export for the measurement report as well.
TEST(ChartPrint, MeasurementReportIsUntouchedAndOffersJpeg)
{
    ChartProgram p;
    p.w.form->data().FDConnection1.run(QStringLiteral("update OBIEKTY set REZI2 = 1"));
    const report::PreparedReport &prepared = p.w.form->measurementReport().loadAndPrepare();
    ASSERT_FALSE(prepared.isEmpty());
    for (const report::Page &page : prepared.pages)
        for (const report::PageItem &item : page.items)
            EXPECT_FALSE(item.vector) << item.objectName.toStdString();
    bool offered = false;
    for (const auto &filter : p.report().exportFilters().filters())
        if (filter->defaultSuffix() == QLatin1String("jpg")) {
            offered = true;
            filter->write(prepared, p.outFile(QStringLiteral("report.jpg")));
        }
    EXPECT_TRUE(offered);
    EXPECT_EQ(QImage(p.outFile(QStringLiteral("report.jpg"))).size(),
              prepared.pages.front().size.toSize());
}

// The chart is a vector picture on the page: on a printer's resolution it
// keeps the place and size of its object, as on the screen.
TEST(ChartPrint, VectorPictureKeepsItsPlaceOnAPrinterPage)
{
    report::Page page;
    page.size = QSizeF(400, 300);
    report::PageItem item;
    item.kind = report::ItemKind::Picture;
    item.objectName = QStringLiteral("PictureChart");
    item.rect = QRectF(50, 40, 200, 100);
    auto picture = std::make_shared<QPicture>();
    {
        QPainter painter(picture.get());
        painter.fillRect(QRect(0, 0, 200, 100), Qt::black);
    }
    picture->setBoundingRect(QRect(0, 0, 200, 100));
    item.vector = picture;
    page.items.append(item);

    for (const int dpi : {96, 300, 600}) {
        const double scale = dpi / 96.0;
        QImage image((page.size * scale).toSize(), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            report::paintPageInto(painter, page, QRectF(QPointF(0, 0), QSizeF(image.size())));
        }
        QRect black;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    black |= QRect(x, y, 1, 1);
        const QRectF expected(item.rect.topLeft() * scale, item.rect.size() * scale);
        EXPECT_NEAR(black.left(), expected.left(), 2) << dpi << " dpi";
        EXPECT_NEAR(black.top(), expected.top(), 2) << dpi << " dpi";
        EXPECT_NEAR(black.right() + 1, expected.right(), 2) << dpi << " dpi";
        EXPECT_NEAR(black.bottom() + 1, expected.bottom(), 2) << dpi << " dpi";
    }
}
