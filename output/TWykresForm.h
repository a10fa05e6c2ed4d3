#pragma once

#include "output/ChartAxes.h"
#include "output/ChartData.h"

#include <QDialog>
#include <QPicture>
#include <QSharedPointer>
#include <functional>
#include <memory>

class QCPGraph;
class QCPItemText;
class QCPTextElement;
class QCheckBox;
class QCustomPlot;
class QFileDialog;
class QPushButton;
namespace Ui
{
class WykresForm;
}

namespace hvq
{

class LangManEngine;
class TimeTicker;

// The trend chart window: moisture of one sample's marked results over time,
// with buttons that zoom, reset and move the view. Created once with the
// main window and shown modally for every opening; each opening replaces the
// points and resets the view.
class TWykresForm : public QDialog
{
    Q_OBJECT
public:
    TWykresForm(LangManEngine &engine, QWidget *mainWindow);
    ~TWykresForm() override;

    QCustomPlot *Chart1() const { return m_chart; }
    QCPGraph *SeriesH() const { return m_series; }
    // The temperature of the same results, on the right axis (°C), shown
    // while the "Temperature" box is ticked.
    QCPGraph *temperatureSeries() const { return m_temperatureSeries; }
    QCheckBox *cbTemperature() const;
    bool temperatureShown() const;
    // The hint shown instead of a curve when there is no marked result.
    QCPItemText *noPointsHint() const { return m_hint; }
    // The chart's title element.
    QCPTextElement *title() const { return m_title; }
    QPushButton *button(const char *name) const;

    // Steps of opening before the window is shown: the points, the title,
    // the legend texts, then the view reset.
    void showContent(const ChartContent &content, const QString &legendText,
                     const QString &temperatureText = QStringLiteral("Temperature"));

    // Both axes from the data: moisture 2 beyond the extremes, the last 30
    // days of time. Also the reset button.
    void RescaleAxis();

    // The current view of the chart, and setting one (redraws).
    ChartAxes axes() const;
    void setAxes(const ChartAxes &axes);

    void BitBtn2Click(); // zoom in
    void BitBtn3Click(); // zoom out
    void BitBtn4Click(); // reset
    void BitBtn5Click(); // curve left
    void BitBtn6Click(); // curve up
    void BitBtn7Click(); // curve right
    void BitBtn8Click(); // curve down
    // "Show all": every point in view, the value axes as the reset sets them.
    void btnShowAllClick();
    void cbTemperatureClick();

    // The text shown when the pointer rests on a point at this position in
    // the chart (its date and time, moisture and temperature); empty when no
    // point is near.
    QString pointTipAt(const QPointF &position) const;
    // "Print chart" and "Export to picture" hand the chart to the main
    // window's PrintChart, which prints the chart template or saves it as
    // a JPEG picture under pictureFileName().
    void setPrintChart(std::function<void(bool ToJPG)> printChart);
    void btnPrintClick();
    // Asks for the picture file; a cancelled dialog does nothing.
    void BitBtn1Click();
    // How SavePictureDialog1 is asked: returns the file chosen, or nothing
    // when cancelled. Runs the dialog modally unless replaced (tests answer
    // it without a file system dialog).
    using PictureFileQuestion = std::function<QString(QFileDialog &dialog)>;
    void setPictureFileQuestion(PictureFileQuestion question);
    // The file last chosen in SavePictureDialog1, with its extension.
    const QString &pictureFileName() const { return m_pictureFileName; }
    QFileDialog *SavePictureDialog1() const { return m_savePicture; }

    // For the report engine's before-print handler: the chart as shown, as a
    // vector picture of the given size in report units (see ChartPicture.h).
    QPicture chartPicture(QSize sizeInReportUnits) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildChart();
    void buildPictureDialog();
    void connectButtons();
    void changeView(void (*operation)(ChartAxes &));
    void placeComponents();
    void showTemperature(bool shown);

    std::unique_ptr<Ui::WykresForm> m_ui;
    // Owned through Qt parents (this window, the chart).
    QCustomPlot *m_chart = nullptr;
    QCPGraph *m_series = nullptr;
    QCPGraph *m_temperatureSeries = nullptr;
    QCPItemText *m_hint = nullptr;
    QString m_moistureText;
    QString m_temperatureText;
    QCPTextElement *m_title = nullptr;
    QSharedPointer<TimeTicker> m_timeTicker;
    QFileDialog *m_savePicture = nullptr;
    QVector<ChartPoint> m_points;
    std::function<void(bool)> m_printChart;
    PictureFileQuestion m_askPictureFile;
    QString m_pictureFileName;
};

} // namespace hvq
