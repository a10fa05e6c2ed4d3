#include "output/TWykresForm.h"

#include "output/ChartPicture.h"
#include "output/ChartTickers.h"
#include "output/QCustomPlotInclude.h"
#include "platform/Fonts.h"
#include "platform/lang/LangManClient.h"
#include "platform/lang/LangManEngine.h"
#include "ui_WykresForm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTimeZone>

namespace hvq
{

namespace
{

constexpr int kPanelHeight = 104;
const QColor kWindowColour(204, 231, 248);
const QColor kPanelColour(237, 237, 237);
const QColor kPanelBorder(128, 64, 64);
constexpr int kTitlePixels = 21;
constexpr int kLegendPixels = 19;
constexpr int kAxisLabelPixels = 16;
constexpr int kSeriesWidth = 3;
constexpr double kMarkerSize = 9.0;
// A wide line symbol in the legend rather than a square.
const QSize kLegendSymbol(48, 18);

QFont tahoma(int pixels)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    return font;
}

// Keeps a layout row or column at its minimum size.
constexpr double kMinimalStretch = 0.001;

} // namespace

TWykresForm::TWykresForm(LangManEngine &engine, QWidget *mainWindow)
    : QDialog(mainWindow), m_ui(std::make_unique<Ui::WykresForm>())
{
    registerTahoma();
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(tahoma(16));
    // Colours through palettes: a style sheet would cut the font inheritance.
    QPalette window = palette();
    window.setColor(QPalette::Window, kWindowColour);
    setPalette(window);
    setAutoFillBackground(true);
    QPalette panel = m_ui->Shape1->palette();
    panel.setColor(QPalette::Window, kPanelColour);
    panel.setColor(QPalette::WindowText, kPanelBorder); // the plain frame's colour
    m_ui->Shape1->setPalette(panel);
    m_ui->Shape1->setAutoFillBackground(true);

    buildChart();
    buildPictureDialog();
    connectButtons();
    placeComponents();
    new LangManClient(engine, this);
    // Month names of the time axis follow the language.
    const auto dateNames = [this, &engine] {
        m_timeTicker->setDateTexts(DateTexts(languageLocale(engine.currentIso())));
        m_chart->replot();
    };
    dateNames();
    connect(&engine, &LangManEngine::languageChanged, this, dateNames);
}

TWykresForm::~TWykresForm() = default;

void TWykresForm::buildChart()
{
    m_chart = new QCustomPlot(this);
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_chart->setBackground(kPanelColour);
    m_chart->axisRect()->setBackground(Qt::white);

    // Title, then the legend, above the plotting area; both keep their
    // minimum height.
    QCPLayoutGrid &layout = *m_chart->plotLayout();
    layout.insertRow(0);
    m_title = new QCPTextElement(m_chart, QString(), tahoma(kTitlePixels));
    m_title->setTextColor(Qt::black);
    m_title->setMargins(QMargins(0, 0, 0, 0));
    layout.addElement(0, 0, m_title);

    QCPLegend &legend = *m_chart->legend;
    m_chart->axisRect()->insetLayout()->take(&legend);
    auto *legendRow = new QCPLayoutGrid;
    layout.insertRow(1);
    layout.addElement(1, 0, legendRow);
    // Empty cells either side centre the legend at its own width.
    legendRow->addElement(0, 0, new QCPLayoutElement(m_chart));
    legendRow->addElement(0, 1, &legend);
    legendRow->addElement(0, 2, new QCPLayoutElement(m_chart));
    legendRow->setColumnStretchFactor(1, kMinimalStretch);
    layout.setRowStretchFactor(0, kMinimalStretch);
    layout.setRowStretchFactor(1, kMinimalStretch);
    legend.setVisible(true);
    legend.setFont(tahoma(kLegendPixels));
    legend.setIconSize(kLegendSymbol);
    legend.setBrush(Qt::white);

    m_series = m_chart->addGraph(m_chart->xAxis, m_chart->yAxis);
    m_series->setObjectName(QStringLiteral("SeriesH"));
    m_series->setPen(QPen(Qt::blue, kSeriesWidth));
    m_series->setLineStyle(QCPGraph::lsLine);
    m_series->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangle, QPen(Qt::blue, 1.5),
                                              QBrush(Qt::blue), kMarkerSize));

    m_timeTicker = QSharedPointer<TimeTicker>::create();
    m_timeTicker->setTimeZone(QTimeZone::utc()); // keys are wall-clock times
    m_chart->xAxis->setTicker(m_timeTicker);
    m_chart->xAxis->setTickLabelFont(tahoma(kAxisLabelPixels));
    m_chart->yAxis->setTicker(QSharedPointer<MoistureTicker>::create());
    m_chart->yAxis->setTickLabelFont(tahoma(kAxisLabelPixels));
    // Only the bottom and left axes: the series uses no other.
    m_chart->xAxis2->setVisible(false);
    m_chart->yAxis2->setVisible(false);

    // A 3-px line through thousands of points: joins drawn the fast way keep
    // a redraw quick (measured by bench/chart).
    m_chart->setPlottingHint(QCP::phFastPolylines, true);

    // Dragging a rectangle inside the plotting area zooms into it.
    m_chart->setSelectionRectMode(QCP::srmZoom);
}

void TWykresForm::buildPictureDialog()
{
    // One file type; a bare name gets ".jpg"; a file is replaced unasked.
    m_savePicture = new QFileDialog(this);
    m_savePicture->setObjectName(QStringLiteral("SavePictureDialog1"));
    m_savePicture->setAcceptMode(QFileDialog::AcceptSave);
    m_savePicture->setFileMode(QFileDialog::AnyFile);
    m_savePicture->setNameFilter(QStringLiteral("JPEG Image File (*.jpg)"));
    m_savePicture->setDefaultSuffix(QStringLiteral("jpg"));
    m_savePicture->setOption(QFileDialog::DontConfirmOverwrite);
    m_askPictureFile = [](QFileDialog &dialog) {
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QStringList chosen = dialog.selectedFiles();
        return chosen.isEmpty() ? QString() : chosen.front();
    };
}

void TWykresForm::setPictureFileQuestion(PictureFileQuestion question)
{
    m_askPictureFile = std::move(question);
}

void TWykresForm::connectButtons()
{
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &TWykresForm::BitBtn2Click);
    connect(m_ui->BitBtn3, &QPushButton::clicked, this, &TWykresForm::BitBtn3Click);
    connect(m_ui->BitBtn4, &QPushButton::clicked, this, &TWykresForm::BitBtn4Click);
    connect(m_ui->BitBtn5, &QPushButton::clicked, this, &TWykresForm::BitBtn5Click);
    connect(m_ui->BitBtn6, &QPushButton::clicked, this, &TWykresForm::BitBtn6Click);
    connect(m_ui->BitBtn7, &QPushButton::clicked, this, &TWykresForm::BitBtn7Click);
    connect(m_ui->BitBtn8, &QPushButton::clicked, this, &TWykresForm::BitBtn8Click);
    connect(m_ui->btnPrint, &QPushButton::clicked, this, &TWykresForm::btnPrintClick);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &TWykresForm::BitBtn1Click);
}

QPushButton *TWykresForm::button(const char *name) const
{
    return findChild<QPushButton *>(QLatin1String(name));
}

void TWykresForm::showContent(const ChartContent &content, const QString &legendText)
{
    m_points = content.points;
    QVector<double> keys;
    QVector<double> values;
    keys.reserve(m_points.size());
    values.reserve(m_points.size());
    for (const ChartPoint &p : m_points) {
        keys.append(p.key);
        values.append(p.moisture);
    }
    m_series->setData(keys, values, true); // the points come in ascending time
    m_title->setText(content.title);
    m_series->setName(legendText);
    m_chart->legend->setVisible(true);
    RescaleAxis();
}

void TWykresForm::RescaleAxis()
{
    ChartAxes view = axes();
    rescaleAxes(view, m_points, chartKey(QDateTime::currentDateTime()));
    setAxes(view);
}

ChartAxes TWykresForm::axes() const
{
    const QCPRange time = m_chart->xAxis->range();
    const QCPRange moisture = m_chart->yAxis->range();
    return {ChartAxis(time.lower, time.upper), ChartAxis(moisture.lower, moisture.upper)};
}

void TWykresForm::setAxes(const ChartAxes &view)
{
    m_chart->xAxis->setRange(view.bottom.minimum(), view.bottom.maximum());
    m_chart->yAxis->setRange(view.left.minimum(), view.left.maximum());
    m_chart->replot();
}

void TWykresForm::changeView(void (*operation)(ChartAxes &))
{
    ChartAxes view = axes();
    operation(view);
    setAxes(view);
}

void TWykresForm::BitBtn2Click()
{
    changeView([](ChartAxes &a) { zoomAxes(a, kZoomInPercent); });
}

void TWykresForm::BitBtn3Click()
{
    changeView([](ChartAxes &a) { zoomAxes(a, kZoomOutPercent); });
}

void TWykresForm::BitBtn4Click()
{
    RescaleAxis();
}

void TWykresForm::BitBtn5Click()
{
    changeView(moveCurveLeft);
}

void TWykresForm::BitBtn6Click()
{
    changeView(moveCurveUp);
}

void TWykresForm::BitBtn7Click()
{
    changeView(moveCurveRight);
}

void TWykresForm::BitBtn8Click()
{
    changeView(moveCurveDown);
}

void TWykresForm::setPrintChart(std::function<void(bool ToJPG)> printChart)
{
    m_printChart = std::move(printChart);
}

void TWykresForm::btnPrintClick()
{
    if (m_printChart)
        m_printChart(false);
}

void TWykresForm::BitBtn1Click()
{
    QString file = m_askPictureFile(*m_savePicture);
    if (file.isEmpty())
        return;
    // The dialog adds the suffix to what is typed; a name given otherwise
    // gets it here.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".jpg");
    m_pictureFileName = file;
    if (m_printChart)
        m_printChart(true);
}

QPicture TWykresForm::chartPicture(QSize sizeInReportUnits) const
{
    return hvq::chartPicture(*m_chart, sizeInReportUnits);
}

void TWykresForm::showEvent(QShowEvent *event)
{
    if (QWidget *owner = parentWidget()) {
        QRect mine = frameGeometry();
        mine.moveCenter(owner->window()->frameGeometry().center());
        move(mine.topLeft());
    }
    QDialog::showEvent(event);
}

void TWykresForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeComponents();
}

void TWykresForm::placeComponents()
{
    // The panel spans the width; the chart fills the rest of the window.
    m_ui->Shape1->setGeometry(0, 0, width(), kPanelHeight);
    m_chart->setGeometry(0, kPanelHeight, width(), std::max(0, height() - kPanelHeight));
}

} // namespace hvq
