/*
 * Turns the XML report template into a ReportTemplate. readTemplateFile reads at most one byte
 * past kMaxTemplateBytes and hands the bytes to readTemplate, which runs a single Reader over
 * them. The Reader walks the <report> element's page, style and band children and each band's
 * text, picture and gradient objects, using small attribute helpers that throw ContentError for
 * bad values. Reader::read turns each ContentError into an Error that names the file, the line and
 * the element. Named styles are looked up while objects are read, so a style must come before the
 * text objects that use it, and object names must be unique across the whole template.
 */
#include "TemplateReader.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>

namespace hvq::report
{

namespace
{

// An error inside the document; the reader adds file, line and element.
struct ContentError {
    // Holds only the message; Reader::read adds the position when it rethrows it as Error, so
    // helpers can throw it without knowing where the stream stands.
    QString text;
};

// Returns an empty string for an absent attribute, so callers that must tell absent from empty ask
// hasAttr first.
QString attr(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

bool hasAttr(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().hasAttribute(QLatin1String(name));
}

// An absent attribute returns `fallback` unchecked. A present one must parse and be finite and at
// least zero, so "-3" and "abc" throw, while "0" passes and callers that need a positive value
// check it themselves.
double number(const QXmlStreamReader &xml, const char *name, double fallback)
{
    if (!hasAttr(xml, name))
        return fallback;
    bool ok = false;
    const double value = attr(xml, name).toDouble(&ok);
    if (!ok)
        throw ContentError{QStringLiteral("the attribute \"%1\" is not a number: \"%2\"")
                               .arg(QLatin1String(name), attr(xml, name))};
    // Every number of a template is a position, a size or a width.
    if (!std::isfinite(value) || value < 0)
        throw ContentError{
            QStringLiteral("the attribute \"%1\" must be a number of zero or more, not \"%2\"")
                .arg(QLatin1String(name), attr(xml, name))};
    return value;
}

// The zero fallback handed to number is never used, because presence is checked first.
double requiredNumber(const QXmlStreamReader &xml, const char *name)
{
    if (!hasAttr(xml, name))
        throw ContentError{
            QStringLiteral("the attribute \"%1\" is missing").arg(QLatin1String(name))};
    return number(xml, name, 0);
}

// Only the exact lowercase words count, so "True" or "1" throws instead of being read as a flag.
bool flag(const QXmlStreamReader &xml, const char *name, bool fallback)
{
    if (!hasAttr(xml, name))
        return fallback;
    const QString v = attr(xml, name);
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false"))
        return false;
    throw ContentError{QStringLiteral("the attribute \"%1\" must be true or false, not \"%2\"")
                           .arg(QLatin1String(name), v)};
}

// An attribute that is present but empty, or not a form QColor::fromString accepts, throws. Only
// an absent attribute yields `fallback`, which may be an invalid QColor.
QColor colour(const QXmlStreamReader &xml, const char *name, const QColor &fallback)
{
    if (!hasAttr(xml, name))
        return fallback;
    const QColor c = QColor::fromString(attr(xml, name));
    if (!c.isValid())
        throw ContentError{QStringLiteral("the attribute \"%1\" is not a colour: \"%2\"")
                               .arg(QLatin1String(name), attr(xml, name))};
    return c;
}

// The rectangle is in report units, relative to the band.
QRectF objectRect(const QXmlStreamReader &xml)
{
    // One attribute after the other, so a message names the first missing one.
    const double left = requiredNumber(xml, "left");
    const double top = requiredNumber(xml, "top");
    const double width = requiredNumber(xml, "width");
    const double height = requiredNumber(xml, "height");
    const QRectF r(left, top, width, height);
    if (r.width() < 0 || r.height() < 0)
        throw ContentError{QStringLiteral("width and height must not be negative")};
    return r;
}

// An absent kind attribute reaches here as an empty string and is reported as an unknown band
// kind.
BandKind bandKind(const QString &name)
{
    for (BandKind k : {BandKind::ReportTitle, BandKind::MasterData, BandKind::Header,
                       BandKind::DetailData, BandKind::PageFooter})
        if (bandKindName(k) == name)
            return k;
    throw ContentError{QStringLiteral("unknown band kind \"%1\"").arg(name)};
}

// Reads the font attributes over a base style.
TextStyle readStyle(const QXmlStreamReader &xml, TextStyle style)
{
    if (hasAttr(xml, "font"))
        style.family = attr(xml, "font");
    // The size falls back to the base style's size. number accepts zero, so size="0" is rejected
    // by the check below rather than by number.
    style.pixelSize = number(xml, "size", style.pixelSize);
    if (style.pixelSize <= 0)
        throw ContentError{QStringLiteral("the font size must be positive")};
    style.bold = flag(xml, "bold", style.bold);
    style.italic = flag(xml, "italic", style.italic);
    style.underline = flag(xml, "underline", style.underline);
    style.color = colour(xml, "color", style.color);
    return style;
}

// Combines exactly one horizontal and one vertical flag, defaulting to left and top. For example,
// halign="right" valign="center" gives AlignRight | AlignVCenter.
Qt::Alignment alignment(const QXmlStreamReader &xml)
{
    Qt::Alignment a;
    const QString h = hasAttr(xml, "halign") ? attr(xml, "halign") : QStringLiteral("left");
    if (h == QLatin1String("left"))
        a |= Qt::AlignLeft;
    else if (h == QLatin1String("center"))
        a |= Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        a |= Qt::AlignRight;
    else
        throw ContentError{
            QStringLiteral("halign must be left, center or right, not \"%1\"").arg(h)};
    const QString v = hasAttr(xml, "valign") ? attr(xml, "valign") : QStringLiteral("top");
    if (v == QLatin1String("top"))
        a |= Qt::AlignTop;
    else if (v == QLatin1String("center"))
        a |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom"))
        a |= Qt::AlignBottom;
    else
        throw ContentError{
            QStringLiteral("valign must be top, center or bottom, not \"%1\"").arg(v)};
    return a;
}

// The frame attribute is a space-separated list of sides. "none" adds nothing and does not clear
// the others, so "none left" frames the left side only. Width and colour keep the FrameLines
// defaults when their attributes are absent.
FrameLines frame(const QXmlStreamReader &xml)
{
    FrameLines f;
    const QStringList sides = attr(xml, "frame").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &side : sides) {
        if (side == QLatin1String("all"))
            f.left = f.top = f.right = f.bottom = true;
        else if (side == QLatin1String("left"))
            f.left = true;
        else if (side == QLatin1String("top"))
            f.top = true;
        else if (side == QLatin1String("right"))
            f.right = true;
        else if (side == QLatin1String("bottom"))
            f.bottom = true;
        else if (side != QLatin1String("none"))
            throw ContentError{QStringLiteral("unknown frame side \"%1\"").arg(side)};
    }
    f.width = number(xml, "frame-width", f.width);
    f.color = colour(xml, "frame-color", f.color);
    return f;
}

// number-format wins when both formats are given. The pattern allows digits, then optionally one
// point and more digits: "#.0", "0.00" and "###" pass, while "#,##0" and "0." throw. The regular
// expression also matches an empty string, hence the separate isEmpty test.
DisplayFormat displayFormat(const QXmlStreamReader &xml)
{
    DisplayFormat f;
    if (hasAttr(xml, "number-format")) {
        f.kind = DisplayFormat::Kind::Number;
        f.pattern = attr(xml, "number-format");
        static const QRegularExpression valid(QStringLiteral("^[#0]*(\\.[#0]+)?$"));
        if (f.pattern.isEmpty() || !valid.match(f.pattern).hasMatch())
            throw ContentError{
                QStringLiteral("unsupported number format \"%1\" (use # and 0 with one point)")
                    .arg(f.pattern)};
        // An absent or empty decimal-separator keeps the default point; it is read only for number
        // formats.
        const QString sep = attr(xml, "decimal-separator");
        if (sep.size() > 1)
            throw ContentError{QStringLiteral("the decimal separator must be one character")};
        if (sep.size() == 1)
            f.decimalSeparator = sep.front();
    } else if (hasAttr(xml, "date-format")) {
        f.kind = DisplayFormat::Kind::DateTime;
        // The date pattern is stored as given and is not checked here.
        f.pattern = attr(xml, "date-format");
    }
    return f;
}

// readElementText consumes the element through its end tag, so the caller must not skip it again.
// A file attribute wins over embedded base64 text, and with neither the result is a null QImage. A
// relative path is taken beside the template: "logo.png" in a template read from "/t/a.xml"
// becomes "/t/logo.png". Resource paths starting ":/" and absolute paths are used as given.
QImage readPicture(QXmlStreamReader &xml, const QString &templateFile)
{
    const QString file = attr(xml, "file");
    const QString embedded = xml.readElementText().trimmed();
    QImage image;
    if (!file.isEmpty()) {
        const QString path = file.startsWith(QLatin1String(":/")) || QFileInfo(file).isAbsolute()
                                 ? file
                                 : QFileInfo(templateFile).absoluteDir().filePath(file);
        if (!image.load(path))
            throw ContentError{QStringLiteral("the picture file \"%1\" cannot be read").arg(path)};
    } else if (!embedded.isEmpty()) {
        if (!image.loadFromData(QByteArray::fromBase64(embedded.toLatin1())))
            throw ContentError{QStringLiteral("the embedded picture cannot be read")};
    }
    return image;
}

// Used once per template: it owns the stream reader, the template being built and the object names
// seen so far.
class Reader
{
public:
    Reader(const QByteArray &bytes, const QString &fileName) : m_xml(bytes)
    {
        m_result.fileName = fileName;
    }

    // Requires a root <report version="1">. The line in a message is wherever the stream stood
    // when the error was thrown. For a stream-level XML error the element name is left out,
    // because the stream's current element then says nothing about the fault. m_result is moved
    // out, so read is called only once.
    ReportTemplate read()
    {
        try {
            if (!m_xml.readNextStartElement())
                throw ContentError{QStringLiteral("the file holds no report")};
            if (m_xml.name() != QLatin1String("report"))
                throw ContentError{QStringLiteral("the root element must be <report>")};
            if (attr(m_xml, "version") != QLatin1String("1"))
                throw ContentError{QStringLiteral("unsupported template version \"%1\"")
                                       .arg(attr(m_xml, "version"))};
            readReport();
            if (m_xml.hasError())
                throw ContentError{m_xml.errorString()};
        } catch (const ContentError &e) {
            const QString line = QString::number(m_xml.lineNumber());
            if (m_xml.hasError())
                throw Error(
                    messageText(msg::kTemplateDamagedAt).arg(m_result.fileName, line, e.text));
            throw Error(messageText(msg::kTemplateDamagedAtElement)
                            .arg(m_result.fileName, line, m_xml.name().toString(), e.text));
        }
        return std::move(m_result);
    }

private:
    // readNextStartElement returns false both at </report> and on a malformed stream, hence the
    // error check after the loop.
    void readReport()
    {
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("page"))
                readPage();
            else if (name == QLatin1String("style"))
                readNamedStyle();
            else if (name == QLatin1String("band"))
                readBand();
            else
                throw ContentError{QStringLiteral("unknown element")};
        }
        if (m_xml.hasError())
            throw ContentError{m_xml.errorString()};
    }

    // Each attribute overrides the current value, which starts at 210 × 297 mm with 10 mm margins,
    // so a second <page> element starts from the first one's values. Landscape only sets the flag
    // and does not swap the size. Margins must leave room: a width of 100 with left 60 and right
    // 40 gives 100 ≤ 100 and throws.
    void readPage()
    {
        PageSettings &p = m_result.page;
        p.size = QSizeF(number(m_xml, "width", p.size.width()),
                        number(m_xml, "height", p.size.height()));
        p.margins = QMarginsF(
            number(m_xml, "left", p.margins.left()), number(m_xml, "top", p.margins.top()),
            number(m_xml, "right", p.margins.right()), number(m_xml, "bottom", p.margins.bottom()));
        const QString o = attr(m_xml, "orientation");
        if (!o.isEmpty() && o != QLatin1String("portrait") && o != QLatin1String("landscape"))
            throw ContentError{QStringLiteral("orientation must be portrait or landscape")};
        p.landscape = o == QLatin1String("landscape");
        if (p.size.width() <= p.margins.left() + p.margins.right() ||
            p.size.height() <= p.margins.top() + p.margins.bottom())
            throw ContentError{QStringLiteral("the margins leave no room on the page")};
        // Child content of <page> is ignored; skipping moves the stream to </page> so readReport's
        // loop continues with the next sibling.
        m_xml.skipCurrentElement();
    }

    // A named style builds on a default TextStyle, not on another named style. A repeated name
    // replaces the earlier entry in the map, but only for text objects read after it.
    void readNamedStyle()
    {
        const QString name = attr(m_xml, "name");
        if (name.isEmpty())
            throw ContentError{QStringLiteral("a style needs a name")};
        m_result.styles.insert(name, readStyle(m_xml, TextStyle()));
        m_xml.skipCurrentElement();
    }

    // The kind and height are required, and data bands also need a source. Only one band of each
    // kind is allowed; the band is appended after its objects, so the duplicate check sees earlier
    // bands only. Every child element is read as an object until </band>.
    void readBand()
    {
        TemplateBand band;
        band.kind = bandKind(attr(m_xml, "kind"));
        band.name = attr(m_xml, "name");
        band.height = requiredNumber(m_xml, "height");
        band.source = attr(m_xml, "source");
        if (isDataBand(band.kind) && band.source.isEmpty())
            throw ContentError{QStringLiteral("a data band needs a source")};
        if (m_result.band(band.kind))
            throw ContentError{QStringLiteral("a second %1 band").arg(bandKindName(band.kind))};
        while (m_xml.readNextStartElement())
            band.objects.append(readObject());
        m_result.bands.append(std::move(band));
    }

    // The line is taken at the start tag so later messages can point at the object. The name is
    // checked before the element kind, so an unknown element without a name is reported as missing
    // a name.
    TemplateObject readObject()
    {
        TemplateObject o;
        o.line = static_cast<int>(m_xml.lineNumber());
        o.name = attr(m_xml, "name");
        if (o.name.isEmpty())
            throw ContentError{QStringLiteral("an object needs a name")};
        if (m_names.contains(o.name))
            throw ContentError{QStringLiteral("the object name \"%1\" is used twice").arg(o.name)};
        m_names.insert(o.name);
        const auto kind = m_xml.name();
        if (kind != QLatin1String("text") && kind != QLatin1String("picture") &&
            kind != QLatin1String("gradient"))
            throw ContentError{QStringLiteral("unknown element")};
        o.rect = objectRect(m_xml);
        // For text objects, the style attribute picks a named base, and the object's own font
        // attributes then override it field by field.
        if (kind == QLatin1String("text")) {
            o.kind = ItemKind::Text;
            TextStyle base;
            if (hasAttr(m_xml, "style")) {
                const QString styleName = attr(m_xml, "style");
                if (!m_result.styles.contains(styleName))
                    throw ContentError{QStringLiteral("unknown style \"%1\"").arg(styleName)};
                base = m_result.styles.value(styleName);
            }
            o.style = readStyle(m_xml, base);
            o.alignment = alignment(m_xml);
            o.frame = frame(m_xml);
            o.fill = colour(m_xml, "fill", QColor());
            o.wordWrap = flag(m_xml, "wrap", false);
            o.growWidth = flag(m_xml, "grow-width", false);
            o.format = displayFormat(m_xml);
            // parseTextExpressions throws Error without a position; rethrowing it as ContentError
            // lets read add the file, line and element.
            try {
                o.parts = parseTextExpressions(m_xml.readElementText());
            } catch (const Error &e) {
                throw ContentError{e.text()};
            }
        } else if (kind == QLatin1String("picture")) {
            o.kind = ItemKind::Picture;
            o.keepAspect = flag(m_xml, "keep-aspect", false);
            o.image = readPicture(m_xml, m_result.fileName);
        } else if (kind == QLatin1String("gradient")) {
            o.kind = ItemKind::Gradient;
            // Both ends default to white, and a missing direction means vertical.
            o.gradientStart = colour(m_xml, "start", Qt::white);
            o.gradientEnd = colour(m_xml, "end", Qt::white);
            const QString d = attr(m_xml, "direction");
            if (!d.isEmpty() && d != QLatin1String("vertical") && d != QLatin1String("horizontal"))
                throw ContentError{QStringLiteral("direction must be vertical or horizontal")};
            o.gradientVertical = d != QLatin1String("horizontal");
            m_xml.skipCurrentElement();
        } else {
            throw ContentError{QStringLiteral("unknown element")};
        }
        return o;
    }

    QXmlStreamReader m_xml;
    ReportTemplate m_result;
    QSet<QString> m_names;
};

} // namespace

// Splits content into literals and bracketed expressions. "Page [Page] of [TotalPages]" gives
// Literal "Page ", Page, Literal " of ", TotalPages. [src."col"] gives a Field with source "src"
// and field "COL": the column is upper-cased and the source is kept. Expressions are trimmed, so
// "[ Date ]" works. A second "[" before the closing "]" becomes part of the expression and is
// rejected, while a lone "]" outside brackets stays literal. Empty content yields no parts.
QVector<TextPart> parseTextExpressions(const QString &content)
{
    QVector<TextPart> parts;
    int pos = 0;
    while (pos < content.size()) {
        const int open = content.indexOf(QLatin1Char('['), pos);
        if (open < 0) {
            parts.append({TextPart::Kind::Literal, content.mid(pos), {}, {}});
            break;
        }
        if (open > pos)
            parts.append({TextPart::Kind::Literal, content.mid(pos, open - pos), {}, {}});
        const int close = content.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            throw Error(QStringLiteral("the expression \"%1\" has no closing bracket")
                            .arg(content.mid(open)));
        const QString expr = content.mid(open + 1, close - open - 1).trimmed();
        static const QRegularExpression field(QStringLiteral("^(\\w+)\\.\"(\\w+)\"$"));
        TextPart part;
        if (expr == QLatin1String("Date"))
            part.kind = TextPart::Kind::Date;
        else if (expr == QLatin1String("Time"))
            part.kind = TextPart::Kind::Time;
        else if (expr == QLatin1String("Page") || expr == QLatin1String("Page#"))
            part.kind = TextPart::Kind::Page;
        else if (expr == QLatin1String("TotalPages") || expr == QLatin1String("TotalPages#"))
            part.kind = TextPart::Kind::TotalPages;
        else if (const auto m = field.match(expr); m.hasMatch()) {
            part.kind = TextPart::Kind::Field;
            part.source = m.captured(1);
            part.field = m.captured(2).toUpper();
        } else
            throw Error(QStringLiteral("unknown expression [%1]").arg(expr));
        parts.append(part);
        pos = close + 1;
    }
    return parts;
}

// The temporary Reader is used for exactly one read.
ReportTemplate readTemplate(const QByteArray &xml, const QString &fileName)
{
    return Reader(xml, fileName).read();
}

// Reading kMaxTemplateBytes + 1 bytes detects an oversized file without loading all of it. The
// message reports the larger of the file's size and the bytes read, in bytes and in megabytes with
// one decimal, with the limit in whole megabytes (8). A read error is checked only after the size
// test.
ReportTemplate readTemplateFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(messageText(msg::kFileNotOpened).arg(fileName, file.errorString()));
    // Read no more than a template can be, whatever the file claims.
    const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    if (bytes.size() > kMaxTemplateBytes) {
        const qint64 size = std::max<qint64>(file.size(), bytes.size());
        throw Error(messageText(msg::kTemplateTooLarge)
                        .arg(fileName)
                        .arg(size)
                        .arg(QString::number(size / 1048576.0, 'f', 1))
                        .arg(kMaxTemplateBytes / 1048576));
    }
    if (file.error() != QFileDevice::NoError)
        throw Error(messageText(msg::kFileNotRead).arg(fileName, file.errorString()));
    return readTemplate(bytes, fileName);
}

} // namespace hvq::report
