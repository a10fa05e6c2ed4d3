#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <memory>

namespace hvq::report
{

// Lengths of templates and prepared pages are in report units: 1/96 inch.
constexpr double kUnitsPerInch = 96.0;
constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;

enum class BandKind { ReportTitle, MasterData, Header, DetailData, PageFooter };

// Master and detail bands carry the data; exports that keep only data read these.
constexpr bool isDataBand(BandKind kind)
{
    return kind == BandKind::MasterData || kind == BandKind::DetailData;
}
QString bandKindName(BandKind kind);

// Font of a text, with its size as a character height in pixels at 96 dpi
// (so in report units).
struct TextStyle {
    QString family = QStringLiteral("Tahoma");
    double pixelSize = 13;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    QFont font() const;
};

struct FrameLines {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 1;
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
};

enum class ItemKind { Text, Picture, Gradient };

// One positioned object of a prepared page. Every item knows the template
// object it came from and the band instance it was printed in, so exporters
// can keep only data bands and group items into rows by band.
struct PageItem {
    ItemKind kind = ItemKind::Text;
    QString objectName;
    QString bandName;
    BandKind band = BandKind::ReportTitle;
    bool dataBand = false;
    // Counts band instances over the whole report (0, 1, ...): items of one
    // printed band share it.
    int bandInstance = 0;
    // Page coordinates in report units, from the paper's top-left corner.
    QRectF rect;

    // Text: the final text (expressions resolved, formats applied).
    QString text;
    TextStyle style;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    FrameLines frame;
    QColor fill; // invalid: transparent

    // Picture: a raster image or a vector picture (one of them), drawn
    // stretched to the rectangle unless keepAspect.
    QImage image;
    std::shared_ptr<const QPicture> vector;
    bool keepAspect = false;

    // Gradient: from gradientStart to gradientEnd, top to bottom when vertical.
    QColor gradientStart;
    QColor gradientEnd;
    bool gradientVertical = true;
};

struct Page {
    QSizeF size;       // paper size in report units
    QMarginsF margins; // in report units
    bool landscape = false;
    QVector<PageItem> items;
};

// A prepared report: its pages in order, ready to draw, print or export.
struct PreparedReport {
    QVector<Page> pages;
    QString templateName; // file (or built-in name) it was prepared from
    QDateTime preparedAt;

    int pageCount() const { return static_cast<int>(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }
};

} // namespace hvq::report
