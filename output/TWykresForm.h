#pragma once

#include "output/ChartAxes.h"
#include "output/ChartData.h"

#include <QDialog>
#include <QPicture>
#include <memory>

class QCPGraph;
class QCPTextElement;
class QCustomPlot;
class QPushButton;
namespace Ui
{
class WykresForm;
}

namespace hvq
{

class LangManEngine;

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
    // The chart's title element.
    QCPTextElement *title() const { return m_title; }
    QPushButton *button(const char *name) const;

    // Steps of opening before the window is shown: the points, the title,
    // the legend text, then the view reset.
    void showContent(const ChartContent &content, const QString &legendText);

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
    // "Print chart" and "Export to picture" go through the report engine's
    // chart template; until that is in place they do nothing.
    void btnPrintClick();
    void BitBtn1Click();

    // For the report engine's before-print handler: the chart as shown, as a
    // vector picture of the given size in report units (see ChartPicture.h).
    QPicture chartPicture(QSize sizeInReportUnits) const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildChart();
    void connectButtons();
    void changeView(void (*operation)(ChartAxes &));
    void placeComponents();

    std::unique_ptr<Ui::WykresForm> m_ui;
    // Owned through Qt parents (this window, the chart).
    QCustomPlot *m_chart = nullptr;
    QCPGraph *m_series = nullptr;
    QCPTextElement *m_title = nullptr;
    QVector<ChartPoint> m_points;
};

} // namespace hvq
