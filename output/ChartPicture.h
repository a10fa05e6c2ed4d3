#pragma once

#include <QPicture>
#include <QSize>

class QCustomPlot;

namespace hvq
{

// The chart as it stands (view, title, legend, series) drawn as a vector
// picture whose bounding rectangle is (0, 0) to the given size. The size is
// in report units, 1/96 inch, which the picture takes as its pixels; a
// report object of that size shows the chart without scaling. An empty size
// gives an empty picture. The widget itself is not repainted or resized.
//
// QPainter::drawPicture scales the picture from its 96 dots per inch to the
// device's own (a printer's 600, say): draw it with the painter in device
// units, not also scaled to report units, or it comes out scaled twice.
QPicture chartPicture(QCustomPlot &chart, QSize sizeInReportUnits);

} // namespace hvq
