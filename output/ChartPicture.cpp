/*
 * Draws a chart widget into a QPicture at the requested size, using a QCPPainter set for vector
 * output. The picture's bounding rectangle is then set to that size.
 */
#include "output/ChartPicture.h"

#include "output/QCustomPlotInclude.h"

namespace hvq
{

QPicture chartPicture(QCustomPlot &chart, QSize sizeInReportUnits)
{
    QPicture picture;
    if (sizeInReportUnits.isEmpty())
        return picture;
    QCPPainter painter;
    // If the painter cannot begin on the picture, the empty picture is returned.
    if (!painter.begin(&picture))
        return picture;
    // Vector output: no pixmap caches of labels, no cosmetic-pen shortcuts.
    painter.setMode(QCPPainter::pmVectorized);
    // Each setMode call turns on one more mode, and both stay set for the drawing.
    painter.setMode(QCPPainter::pmNoCaching);
    chart.toPainter(&painter, sizeInReportUnits.width(), sizeInReportUnits.height());
    painter.end();
    // Set after end, so the rectangle is the full requested size rather than only what the drawing
    // covered.
    picture.setBoundingRect(QRect(QPoint(0, 0), sizeInReportUnits));
    return picture;
}

} // namespace hvq
