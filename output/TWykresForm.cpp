/*
 * Shows one sample's moisture readings, and optionally their temperatures, as a QCustomPlot time
 * chart placed under a fixed-height button panel. The constructor builds the chart, the picture
 * dialog and the button connections, then ties the hint text and the axis month names to the
 * language engine. showContent loads the points into both graphs and resets the view. Each view
 * button reads the three axis ranges into a ChartAxes, changes it with a free function and writes
 * it back with a single replot. Printing and picture export are handed to the callback set by
 * setPrintChart.
 */
#include "output/TWykresForm.h"

#include "output/ChartPicture.h"
#include "output/ChartTickers.h"
#include "output/QCustomPlotInclude.h"
#include "platform/Fonts.h"
#include "platform/lang/LangManClient.h"
#include "platform/lang/LangManEngine.h"
#include "ui_WykresForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QTimeZone>
#include <QToolTip>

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
const QColor kTemperatureColour(214, 39, 40);
constexpr int kTemperatureWidth = 2;
constexpr double kTemperatureMarkerSize = 7.0;
// How near the pointer must come to a point for its tip, in pixels.
constexpr double kTipDistance = 8.0;
constexpr int kHintPixels = 19;
constexpr double kMarkerSize = 9.0;
// A wide line symbol in the legend rather than a square.
const QSize kLegendSymbol(48, 18);

// Returns a Tahoma font sized in pixels rather than points, so text keeps the same size on screens
// of any DPI.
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
    // The font is registered before the form is set up and before any tahoma() font is built.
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

    // The chart must exist before placeComponents sizes it. It must also exist before the language
    // callbacks below, which use m_hint and m_chart.
    buildChart();
    buildPictureDialog();
    connectButtons();
    placeComponents();
    auto *client = new LangManClient(engine, this);
    client->addEntry(
        QStringLiteral("msgNoMarkedResults.text"),
        [this](const QString &text) {
            m_hint->setText(text);
            m_chart->replot();
        },
        QStringLiteral("No marked results to show"));
    // Month names of the time axis follow the language.
    const auto dateNames = [this, &engine] {
        m_timeTicker->setDateTexts(DateTexts(languageLocale(engine.currentIso())));
        m_chart->replot();
    };
    // Run once now so the axis has date texts before the first language change. After that it runs
    // again on each languageChanged signal.
    dateNames();
    connect(&engine, &LangManEngine::languageChanged, this, dateNames);
}

QCheckBox *TWykresForm::cbTemperature() const
{
    return m_ui->cbTemperature;
}

bool TWykresForm::temperatureShown() const
{
    return m_ui->cbTemperature->isChecked();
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
    // After the two inserts, row 0 holds the title, row 1 the legend, and row 2 the axis rect,
    // which takes the remaining height.
    layout.insertRow(0);
    m_title = new QCPTextElement(m_chart, QString(), tahoma(kTitlePixels));
    m_title->setTextColor(Qt::black);
    m_title->setMargins(QMargins(0, 0, 0, 0));
    layout.addElement(0, 0, m_title);

    QCPLegend &legend = *m_chart->legend;
    // The legend is taken out of the axis rect's inset layout, where it sits by default. It then
    // moves into its own row above the plot.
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

    // Temperatures use the right value axis, so their scale stays independent of moisture.
    m_temperatureSeries = m_chart->addGraph(m_chart->xAxis, m_chart->yAxis2);
    m_temperatureSeries->setObjectName(QStringLiteral("SeriesT"));
    m_temperatureSeries->setPen(QPen(kTemperatureColour, kTemperatureWidth));
    m_temperatureSeries->setLineStyle(QCPGraph::lsLine);
    m_temperatureSeries->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kTemperatureColour, 1.5), QBrush(Qt::white),
                        kTemperatureMarkerSize));

    m_hint = new QCPItemText(m_chart);
    m_hint->setClipToAxisRect(true);
    // With axis-rect ratio coordinates, (0.5, 0.5) keeps the hint centred in the plotting area
    // however the axes are zoomed.
    m_hint->position->setType(QCPItemPosition::ptAxisRectRatio);
    m_hint->position->setCoords(0.5, 0.5);
    m_hint->setPositionAlignment(Qt::AlignCenter);
    m_hint->setFont(tahoma(kHintPixels));
    m_hint->setColor(Qt::darkGray);
    m_hint->setVisible(false);

    m_timeTicker = QSharedPointer<TimeTicker>::create();
    m_timeTicker->setTimeZone(QTimeZone::utc()); // keys are wall-clock times
    m_chart->xAxis->setTicker(m_timeTicker);
    m_chart->xAxis->setTickLabelFont(tahoma(kAxisLabelPixels));
    m_chart->yAxis->setTicker(QSharedPointer<MoistureTicker>::create());
    m_chart->yAxis->setTickLabelFont(tahoma(kAxisLabelPixels));
    // The right axis only with the temperature series; never the top one.
    m_chart->xAxis2->setVisible(false);
    m_chart->yAxis2->setLabel(QStringLiteral("\u00B0C"));
    m_chart->yAxis2->setLabelFont(tahoma(kAxisLabelPixels));
    m_chart->yAxis2->setTickLabelFont(tahoma(kAxisLabelPixels));
    m_chart->yAxis2->setLabelColor(kTemperatureColour);
    m_chart->yAxis2->setTickLabelColor(kTemperatureColour);
    // The chart starts with the temperature graph hidden, the right axis hidden and no temperature
    // legend entry. showContent applies the checkbox state later.
    showTemperature(false);
    // Tooltips are produced in eventFilter from the nearest data point.
    m_chart->installEventFilter(this);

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
    // The default question runs the dialog modally and returns the first selected file. It returns
    // an empty string on cancel or when nothing is selected.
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
    connect(m_ui->btnShowAll, &QPushButton::clicked, this, &TWykresForm::btnShowAllClick);
    connect(m_ui->cbTemperature, &QCheckBox::clicked, this, &TWykresForm::cbTemperatureClick);
    connect(m_ui->btnPrint, &QPushButton::clicked, this, &TWykresForm::btnPrintClick);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &TWykresForm::BitBtn1Click);
}

QPushButton *TWykresForm::button(const char *name) const
{
    // Looks a button up by its object name among all descendants. The result is null when no
    // button has that name.
    return findChild<QPushButton *>(QLatin1String(name));
}

void TWykresForm::showContent(const ChartContent &content, const QString &legendText,
                              const QString &temperatureText)
{
    m_points = content.points;
    QVector<double> keys;
    QVector<double> values;
    QVector<double> temperatureKeys;
    QVector<double> temperatures;
    keys.reserve(m_points.size());
    values.reserve(m_points.size());
    // Temperatures go into separate key and value vectors, so a point without a temperature leaves
    // a gap on the graph instead of a zero.
    for (const ChartPoint &p : m_points) {
        keys.append(p.key);
        values.append(p.moisture);
        if (p.temperature) {
            temperatureKeys.append(p.key);
            temperatures.append(*p.temperature);
        }
    }
    // The points come in ascending time.
    m_series->setData(keys, values, true);
    m_temperatureSeries->setData(temperatureKeys, temperatures, true);
    m_title->setText(content.title);
    m_moistureText = legendText;
    m_temperatureText = temperatureText;
    // The legend texts are also kept in m_moistureText and m_temperatureText for the tooltip
    // lines.
    m_series->setName(legendText);
    m_temperatureSeries->setName(temperatureText);
    m_chart->legend->setVisible(true);
    // The "no marked results" hint shows only when there are no points.
    m_hint->setVisible(m_points.isEmpty());
    // Reapplied after setName so that the legend entry follows the checkbox for the new texts.
    // RescaleAxis then resets the view and replots.
    showTemperature(temperatureShown());
    RescaleAxis();
}

void TWykresForm::showTemperature(bool shown)
{
    m_temperatureSeries->setVisible(shown);
    m_chart->yAxis2->setVisible(shown);
    // The temperature graph's legend entry is added or removed together with the graph, so the
    // legend lists only visible graphs.
    if (shown)
        m_temperatureSeries->addToLegend();
    else
        m_temperatureSeries->removeFromLegend();
    m_chart->replot();
}

void TWykresForm::cbTemperatureClick()
{
    showTemperature(temperatureShown());
}

void TWykresForm::btnShowAllClick()
{
    ChartAxes view = axes();
    // Like RescaleAxis, this works from the current view, the points and the key of the current
    // time. The adjusted view is written back in one step.
    showAllAxes(view, m_points, chartKey(QDateTime::currentDateTime()));
    setAxes(view);
}

QString TWykresForm::pointTipAt(const QPointF &position) const
{
    const ChartPoint *nearest = nullptr;
    // A point counts only within 8 px of the pointer. Because the test is <=, a later point at the
    // same distance replaces an earlier one. With markers at 3 px and 5 px, the tip belongs to the
    // one at 3 px.
    double best = kTipDistance;
    const auto consider = [&](const ChartPoint &p, QCPGraph *graph, double value) {
        const QPointF at(graph->keyAxis()->coordToPixel(p.key),
                         graph->valueAxis()->coordToPixel(value));
        const double distance = QLineF(at, position).length();
        if (distance <= best) {
            best = distance;
            nearest = &p;
        }
    };
    for (const ChartPoint &p : m_points) {
        consider(p, m_series, p.moisture);
        // Temperature markers are hit-tested only while that graph is visible.
        if (p.temperature && temperatureShown())
            consider(p, m_temperatureSeries, *p.temperature);
    }
    if (!nearest)
        return {};
    const QLocale locale;
    // The tip gives the date and time in the default locale's short format, the moisture with one
    // decimal and a percent sign, and, when the point has a temperature, that value in °C.
    QString tip = locale.toString(wallClockOfKey(nearest->key), QLocale::ShortFormat);
    tip +=
        QStringLiteral("\n%1: %2%").arg(m_moistureText, locale.toString(nearest->moisture, 'f', 1));
    if (nearest->temperature)
        tip += QStringLiteral("\n%1: %2 \u00B0C")
                   .arg(m_temperatureText, locale.toString(*nearest->temperature, 'f', 1));
    return tip;
}

bool TWykresForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = pointTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, m_chart);
        // The tooltip event is consumed even when no tip is shown. An old tip is hidden once the
        // pointer leaves every point.
        return true;
    }
    return QDialog::eventFilter(watched, event);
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
    const QCPRange temperature = m_chart->yAxis2->range();
    // The ranges are read in the order bottom (time), left (moisture), right (temperature),
    // matching the order ChartAxes is built in.
    return {ChartAxis(time.lower, time.upper), ChartAxis(moisture.lower, moisture.upper),
            ChartAxis(temperature.lower, temperature.upper)};
}

void TWykresForm::setAxes(const ChartAxes &view)
{
    m_chart->xAxis->setRange(view.bottom.minimum(), view.bottom.maximum());
    m_chart->yAxis->setRange(view.left.minimum(), view.left.maximum());
    m_chart->yAxis2->setRange(view.right.minimum(), view.right.maximum());
    m_chart->replot();
}

// Takes a plain function pointer, so only captureless lambdas and free functions fit. That is why
// the zoom buttons pass constant percentages.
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
    // The file question may be replaced with setPictureFileQuestion. An empty answer means
    // cancelled and does nothing.
    QString file = m_askPictureFile(*m_savePicture);
    if (file.isEmpty())
        return;
    // The dialog adds the suffix to what is typed; a name given otherwise
    // gets it here.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".jpg");
    // The name is stored before the callback runs, because m_printChart(true) reads it through
    // pictureFileName(). Without a callback the name is kept but no picture is written.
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
    // Each showing centres the window on the owner's top-level window, using frame geometry so the
    // title bar is included.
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
    // The max(0, …) keeps a window shorter than the 104 px panel from giving the chart a negative
    // height.
    m_chart->setGeometry(0, kPanelHeight, width(), std::max(0, height() - kPanelHeight));
}

} // namespace hvq
