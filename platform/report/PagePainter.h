#pragma once

#include "platform/report/PageModel.h"

class QPainter;
class QPagedPaintDevice;

namespace hvq::report
{

// Draws a page in report units: the painter's transform must map one unit
// to 1/96 inch of the device (see paintPageInto). Nothing is drawn for the
// page background, so the device's own shows.
void paintPage(QPainter &painter, const Page &page);

// Draws the page scaled into the target rectangle (device coordinates),
// keeping its proportions, anchored top-left.
void paintPageInto(QPainter &painter, const Page &page, const QRectF &target);

// The page as a picture at the given resolution, on white.
QImage renderPage(const Page &page, double dotsPerInch = 96);

// Draws pages first..last (1-based, inclusive; 0 for last means the end) on
// a paged device whose painter spans the whole paper, one report page per
// paper page, each fitted to the paper. Throws hvq::Error when the device
// cannot be painted on.
void paintReport(QPagedPaintDevice &device, const PreparedReport &report, int first = 1,
                 int last = 0);

} // namespace hvq::report
