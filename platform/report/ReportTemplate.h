#pragma once

#include "platform/report/PageModel.h"

#include <QMap>
#include <QString>
#include <QVector>
#include <optional>

namespace hvq::report
{

// A piece of a text object's content: literal text or an expression in
// square brackets.
struct TextPart {
    enum class Kind { Literal, Field, Date, Time, Page, TotalPages };
    Kind kind = Kind::Literal;
    QString text;   // the literal
    QString source; // Field: data source name
    QString field;  // Field: column name
};

// How field values are turned into text ("#.0", "dd.mm.yyyy hh:mm").
struct DisplayFormat {
    enum class Kind { None, Number, DateTime };
    Kind kind = Kind::None;
    QString pattern;
    QChar decimalSeparator = QLatin1Char('.');
};

struct TemplateObject {
    ItemKind kind = ItemKind::Text;
    QString name;
    QRectF rect;  // within the band, report units
    int line = 0; // line of the object in the template, for messages

    // Text
    QVector<TextPart> parts;
    TextStyle style;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool growWidth = false;
    FrameLines frame;
    QColor fill;
    DisplayFormat format;

    // Picture
    QImage image;
    bool keepAspect = false;

    // Gradient
    QColor gradientStart;
    QColor gradientEnd;
    bool gradientVertical = true;

    bool usesPageNumbers() const;
};

struct TemplateBand {
    BandKind kind = BandKind::ReportTitle;
    QString name;
    double height = 0;
    QString source; // data bands: the data source they walk
    QVector<TemplateObject> objects;
};

struct PageSettings {
    QSizeF size{210 * kUnitsPerMm, 297 * kUnitsPerMm};
    QMarginsF margins{10 * kUnitsPerMm, 10 * kUnitsPerMm, 10 * kUnitsPerMm, 10 * kUnitsPerMm};
    bool landscape = false;
};

// A report definition as read from a template file.
struct ReportTemplate {
    QString fileName; // where it was read from, for messages
    PageSettings page;
    QMap<QString, TextStyle> styles;
    QVector<TemplateBand> bands; // in template order

    const TemplateBand *band(BandKind kind) const;
    bool isEmpty() const { return bands.isEmpty(); }
};

} // namespace hvq::report
