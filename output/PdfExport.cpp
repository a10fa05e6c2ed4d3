/*
 * Turns each prepared page into a PDF page through PoDoFo's streamed document, which writes
 * through a buffered stream onto the export file. write() walks the pages in order, and a
 * PageWriter for each page turns every item into content-stream operators. Text takes simple
 * code-page fonts from a shared FontTable, and characters that no code page holds go to
 * PdfUnicodeFonts. Text widths come from font metrics at 1000 px, the same numbers written into
 * the font dictionaries, so alignment matches what viewers lay out. Both font tables live across
 * all pages, and the Unicode one is finished after the last page and before the document closes.
 */
#include "PdfExport.h"

#include "output/CodePages.h"
#include "output/GlyphNames.h"
#include "output/PdfUnicodeFonts.h"
#include "platform/ExportFile.h"
#include "platform/TerminationSignals.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <podofo/podofo.h>
#include <streambuf>
#include <tuple>

namespace hvq
{

namespace
{

using namespace PoDoFo;

// Converts report units to PDF points at 72 per inch; used both for page sizes and for the content
// stream's base matrix.
constexpr double kPointsPerUnit = 72.0 / report::kUnitsPerInch;
constexpr double kGapX = 2; // text insets, as the page painter draws them
constexpr double kGapY = 1;
constexpr int kJpegQuality = 95;
// A gradient is drawn as this many solid bands, each in the colour at its band's midpoint.
constexpr int kGradientStripes = 32;
// Resolution at which vector pictures are rasterised before being stored as JPEG.
constexpr double kVectorDpi = 192;

// A std::streambuf over the export file, for PoDoFo's output device, which
// also seeks back while writing.
class FileStreamBuf : public std::streambuf
{
public:
    // Output collects in a 64 KiB buffer and reaches the export file only when the buffer fills,
    // on sync, or before any seek.
    explicit FileStreamBuf(ExportFile &file) : m_file(file)
    {
        setp(m_buffer, m_buffer + sizeof m_buffer);
    }

protected:
    // Called when the buffer is full: empties it to the file, then stores the pending character
    // unless it is EOF, which only forces the flush.
    int_type overflow(int_type c) override
    {
        flush();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        flush();
        return 0;
    }
    // Flushes first, so the device position counts every byte written. The target is then taken
    // from the start, the current device position or the device size, and a failed seek reports -1
    // as streams expect.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        flush();
        QIODevice &d = m_file.device();
        const qint64 base = dir == std::ios_base::beg   ? 0
                            : dir == std::ios_base::cur ? d.pos()
                                                        : d.size();
        if (!d.seek(base + off))
            return pos_type(off_type(-1));
        return pos_type(d.pos());
    }
    // An absolute position is a seek from the beginning.
    pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, mode);
    }

private:
    // Writes out whatever lies between the buffer start and the put pointer, then resets the put
    // area to the whole buffer.
    void flush()
    {
        if (pptr() > pbase())
            m_file.write(pbase(), pptr() - pbase());
        setp(m_buffer, m_buffer + sizeof m_buffer);
    }

    ExportFile &m_file;
    char m_buffer[1 << 16];
};

// Formats a PDF number with at most three decimals and no trailing zeros: 1.5 gives "1.500" and
// then "1.5", 2 gives "2", and -0.0001 becomes "-0.000", which ends as "0", so no negative zero is
// written.
QByteArray num(double v)
{
    QByteArray text = QByteArray::number(v, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

// Three components in 0..1, as the rg and RG operators take them.
QByteArray colour(const QColor &c)
{
    return num(c.redF()) + ' ' + num(c.greenF()) + ' ' + num(c.blueF());
}

// Rectangle operands with the top as y; the page's flipped matrix makes that the visual top edge.
QByteArray rect(const QRectF &r)
{
    return num(r.left()) + ' ' + num(r.top()) + ' ' + num(r.width()) + ' ' + num(r.height()) +
           " re";
}

PdfName pdfName(const QByteArray &name)
{
    return PdfName(name.constData());
}

// Font name as PDF viewers look non-embedded TrueType fonts up.
QByteArray baseFontName(const report::TextStyle &style)
{
    QByteArray name = style.family.toLatin1();
    // Spaces are removed and the style suffix is joined with a comma, so family "Times New Roman"
    // in bold becomes TimesNewRoman,Bold.
    name.replace(' ', "");
    if (style.bold && style.italic)
        name += ",BoldItalic";
    else if (style.bold)
        name += ",Bold";
    else if (style.italic)
        name += ",Italic";
    return name;
}

// A copy of the style's font at the given pixel size; used at 1000 px so that metrics come out in
// thousandths of an em.
QFont unitFont(const report::TextStyle &style, double pixelSize)
{
    report::TextStyle s = style;
    s.pixelSize = pixelSize;
    return s.font();
}

// The pages' fonts: one simple font per family, weight, slant and code page,
// kept until the document ends (font dictionaries are written at the end).
class FontTable
{
public:
    explicit FontTable(PdfStreamedDocument &doc) : m_doc(doc) {}

    struct Font {
        QByteArray resourceName;
        PdfReference reference;
        QFontMetricsF metrics; // at 1000 px: widths in text-space thousandths
    };

    // Returns the cached font for the style's family, bold, italic and code page, creating its
    // objects on first use. Size and colour are not part of the key, so one font serves every
    // size. The returned reference stays valid because std::map does not move its elements.
    const Font &font(const report::TextStyle &style, CodePage page)
    {
        const auto key = std::make_tuple(style.family, style.bold, style.italic, page);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.emplace(key, create(style, page)).first;
        return it->second;
    }

private:
    // Builds the descriptor and the TrueType font dictionary. Widths cover codes 32 to 255, each
    // the rounded advance of the character that code stands for on this page, or 0 where the page
    // leaves the code unassigned.
    Font create(const report::TextStyle &style, CodePage page)
    {
        const QFontMetricsF metrics(unitFont(style, 1000));
        PdfVecObjects &objects = *m_doc.GetObjects();
        const QByteArray base = baseFontName(style);

        PdfObject *descriptor = objects.CreateObject("FontDescriptor");
        PdfDictionary &d = descriptor->GetDictionary();
        d.AddKey("FontName", pdfName(base));
        // Flag 32 marks a non-symbolic font, and 64 adds italic.
        d.AddKey("Flags", static_cast<pdf_int64>(style.italic ? 32 + 64 : 32)); // non-symbolic
        PdfArray bbox;
        // The box spans fixed horizontal extents, and vertically the font's descent and ascent,
        // each widened by 100 thousandths.
        for (const double v : {-600.0, -metrics.descent() - 100, 2000.0, metrics.ascent() + 100})
            bbox.push_back(PdfObject(static_cast<pdf_int64>(v)));
        d.AddKey("FontBBox", bbox);
        d.AddKey("ItalicAngle", static_cast<pdf_int64>(style.italic ? -12 : 0));
        d.AddKey("Ascent", static_cast<pdf_int64>(metrics.ascent()));
        d.AddKey("Descent", static_cast<pdf_int64>(-metrics.descent()));
        d.AddKey("CapHeight", static_cast<pdf_int64>(metrics.capHeight()));
        d.AddKey("StemV", static_cast<pdf_int64>(style.bold ? 140 : 80));

        PdfObject *font = objects.CreateObject("Font");
        PdfDictionary &f = font->GetDictionary();
        f.AddKey("Subtype", PdfName("TrueType"));
        f.AddKey("BaseFont", pdfName(base));
        f.AddKey("FirstChar", static_cast<pdf_int64>(32));
        f.AddKey("LastChar", static_cast<pdf_int64>(255));
        PdfArray widths;
        for (int code = 32; code < 256; ++code) {
            const char16_t c = codePageChar(page, static_cast<unsigned char>(code));
            widths.push_back(PdfObject(
                static_cast<pdf_int64>(c == 0 ? 0 : qRound(metrics.horizontalAdvance(QChar(c))))));
        }
        f.AddKey("Widths", widths);
        f.AddKey("FontDescriptor", descriptor->Reference());
        // Page 1252 is WinAnsi itself and needs no differences.
        if (page == CodePage::Windows1252) {
            f.AddKey("Encoding", PdfName("WinAnsiEncoding"));
        } else {
            // The bytes where this page differs from WinAnsi, named by
            // their characters' glyph names.
            PdfArray differences;
            // expected holds the code that would continue the last entry. A code equal to it
            // appends only a glyph name; any other code starts a new entry with its number first.
            // For example, differing codes 0x8A, 0x8B and 0x8E give [138 /n1 /n2 142 /n3].
            int expected = -1;
            for (int code = 0x80; code < 0x100; ++code) {
                const char16_t c = codePageChar(page, static_cast<unsigned char>(code));
                if (c == 0 || c == codePageChar(CodePage::Windows1252, code))
                    continue;
                if (code != expected)
                    differences.push_back(PdfObject(static_cast<pdf_int64>(code)));
                differences.push_back(pdfName(glyphName(c)));
                expected = code + 1;
            }
            PdfObject *encoding = objects.CreateObject("Encoding");
            encoding->GetDictionary().AddKey("BaseEncoding", PdfName("WinAnsiEncoding"));
            encoding->GetDictionary().AddKey("Differences", differences);
            f.AddKey("Encoding", encoding->Reference());
        }
        // The resource name is numbered before the new font is inserted into the map, so the first
        // font is F1, the second F2, and so on.
        return {"F" + QByteArray::number(static_cast<int>(m_fonts.size()) + 1), font->Reference(),
                metrics};
    }

    PdfStreamedDocument &m_doc;
    std::map<std::tuple<QString, bool, bool, CodePage>, Font> m_fonts;
};

// A run of a text line that one code page can hold, or (unicode) text that
// none of them holds.
struct Run {
    CodePage page;
    QByteArray bytes;
    bool unicode = false;
    QString text;
};

// Splits a line into runs. A character joins the current run when that run's page holds it;
// otherwise it starts a new run on the first page, in the order 1252, 1250, 1251, that holds it.
// Characters held by no page collect into unicode runs, whose page field is unused. Control
// characters below 32 are dropped. Latin letters followed by a letter only 1251 holds give a 1252
// run, then a 1251 run that later ASCII also joins.
QVector<Run> codePageRuns(const QString &line)
{
    static const CodePage order[] = {CodePage::Windows1252, CodePage::Windows1250,
                                     CodePage::Windows1251};
    QVector<Run> runs;
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        if (c < 32)
            continue;
        const bool anyPage = std::any_of(std::begin(order), std::end(order),
                                         [c](CodePage p) { return codePageByte(p, c) >= 0; });
        if (!anyPage) {
            if (runs.isEmpty() || !runs.last().unicode)
                runs.append({CodePage::Windows1252, {}, true, {}});
            runs.last().text += ch;
            continue;
        }
        if (!runs.isEmpty() && !runs.last().unicode && codePageByte(runs.last().page, c) >= 0) {
            runs.last().bytes.append(static_cast<char>(codePageByte(runs.last().page, c)));
            continue;
        }
        CodePage page = CodePage::Windows1252;
        for (const CodePage candidate : order)
            if (codePageByte(candidate, c) >= 0) {
                page = candidate;
                break;
            }
        runs.append({page, QByteArray(1, static_cast<char>(codePageByte(page, c))), false, {}});
    }
    return runs;
}

// Writes one page's content stream and its resources.
class PageWriter
{
public:
    // Holds references only: the document, both font tables and the page must outlive it, and
    // finish() must be called once, after the last item, to store the content.
    PageWriter(PdfStreamedDocument &doc, FontTable &fonts, PdfUnicodeFonts &unicode, PdfPage &page,
               double heightUnits)
        : m_doc(doc), m_fonts(fonts), m_unicode(unicode), m_page(page)
    {
        // Report units with the origin at the paper's top-left, y down.
        m_content += num(kPointsPerUnit) + " 0 0 " + num(-kPointsPerUnit) + " 0 " +
                     num(heightUnits * kPointsPerUnit) + " cm\n";
    }

    // Items are drawn in the order given, so later items paint over earlier ones.
    void item(const report::PageItem &item)
    {
        switch (item.kind) {
        case report::ItemKind::Text:
            text(item);
            break;
        case report::ItemKind::Picture:
            picture(item);
            break;
        case report::ItemKind::Gradient:
            gradient(item);
            break;
        }
    }

    // Sets the accumulated operators as the page's contents with no filters, so the stream stays
    // uncompressed.
    void finish()
    {
        m_page.GetContents()->GetStream()->Set(m_content.constData(), m_content.size(),
                                               TVecFilters());
    }

private:
    void fill(const QRectF &r, const QColor &c)
    {
        m_content += colour(c) + " rg " + rect(r) + " f\n";
    }

    // The order matters: the fill goes down first, then the text over it, then the frame lines
    // over both.
    void text(const report::PageItem &item)
    {
        if (item.fill.isValid())
            fill(item.rect, item.fill);
        if (!item.text.isEmpty())
            textLines(item);
        if (item.frame.any()) {
            const QRectF r = item.rect;
            // 2 J gives projecting square caps, so lines on adjacent sides meet at the corners
            // instead of leaving a notch.
            m_content += num(item.frame.width) + " w 2 J " + colour(item.frame.color) + " RG\n";
            const auto line = [this](QPointF a, QPointF b) {
                m_content += num(a.x()) + ' ' + num(a.y()) + " m " + num(b.x()) + ' ' + num(b.y()) +
                             " l S\n";
            };
            if (item.frame.left)
                line(r.topLeft(), r.bottomLeft());
            if (item.frame.top)
                line(r.topLeft(), r.topRight());
            if (item.frame.right)
                line(r.topRight(), r.bottomRight());
            if (item.frame.bottom)
                line(r.bottomLeft(), r.bottomRight());
        }
    }

    void textLines(const report::PageItem &item)
    {
        const QRectF inner = item.rect.adjusted(kGapX, kGapY, -kGapX, -kGapY);
        const QFont font = item.style.font();
        const QFontMetricsF fm(font);
        QStringList lines;
        QString text = item.text;
        // Without word wrap, newlines become spaces and the whole text is one line. With it, each
        // paragraph is broken by QTextLayout at the inner width, and each resulting line is
        // trimmed.
        if (!item.wordWrap) {
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines << text;
        } else {
            for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
                QTextLayout layout(paragraph, font);
                layout.beginLayout();
                for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine())
                    l.setLineWidth(inner.width());
                layout.endLayout();
                for (int i = 0; i < layout.lineCount(); ++i) {
                    const QTextLine l = layout.lineAt(i);
                    lines << paragraph.mid(l.textStart(), l.textLength()).trimmed();
                }
            }
        }
        // Vertical alignment moves the whole block: 3 lines of height 12 in a box 50 tall, when
        // centred, start (50 - 36) / 2 = 7 below the top.
        const double lineHeight = fm.height();
        const double total = lineHeight * lines.size();
        double top = inner.top();
        if (item.alignment & Qt::AlignVCenter)
            top += (inner.height() - total) / 2;
        else if (item.alignment & Qt::AlignBottom)
            top += inner.height() - total;

        // Fonts are selected at size 1 and scaled by this pixel size in the text matrix, whose
        // negative y scale undoes the page's flip so glyphs stand upright.
        const double size = item.style.pixelSize;
        m_content += "BT " + colour(item.style.color) + " rg\n";
        for (int i = 0; i < lines.size(); ++i) {
            const QVector<Run> runs = codePageRuns(lines[i]);
            double width = 0;
            // Run widths are in thousandths of an em, so an advance total of 2500 at size 10 gives
            // 25 units. That width drives horizontal alignment and the underline's length.
            for (const Run &run : runs)
                width += runWidth(item.style, run) * size / 1000;
            double x = inner.left();
            if (item.alignment & Qt::AlignHCenter)
                x += (inner.width() - width) / 2;
            else if (item.alignment & Qt::AlignRight)
                x += inner.width() - width;
            // Each line's baseline sits one ascent below that line's top.
            const double baseline = top + i * lineHeight + fm.ascent();
            m_content +=
                num(size) + " 0 0 " + num(-size) + ' ' + num(x) + ' ' + num(baseline) + " Tm\n";
            for (const Run &run : runs) {
                // A unicode run brings its own operators and may use several fonts, each of which
                // is registered as a page resource.
                if (run.unicode) {
                    const PdfUnicodeFonts::Run u =
                        m_unicode.run(run.text, item.style.bold, item.style.italic);
                    for (const auto &[name, reference] : u.fonts)
                        useResource("Font", name, *reference);
                    m_content += u.operators;
                    continue;
                }
                const FontTable::Font &f = m_fonts.font(item.style, run.page);
                useResource("Font", f.resourceName, f.reference);
                // The run's bytes are written as a hex string, so bytes such as parentheses or a
                // backslash need no escaping.
                m_content += '/' + f.resourceName + " 1 Tf <" + run.bytes.toHex() + "> Tj\n";
            }
            if (item.style.underline) {
                // Drawn after the text object, below.
                m_underlines.append(QLineF(x, baseline + fm.underlinePos(), x + width,
                                           baseline + fm.underlinePos()));
            }
        }
        m_content += "ET\n";
        // Underlines are stroked after ET because path operators are not allowed inside a text
        // object. The list is then cleared, so the next item starts empty.
        for (const QLineF &l : std::as_const(m_underlines))
            m_content += num(fm.lineWidth()) + " w " + colour(item.style.color) + " RG " +
                         num(l.x1()) + ' ' + num(l.y1()) + " m " + num(l.x2()) + ' ' + num(l.y2()) +
                         " l S\n";
        m_underlines.clear();
    }

    // Sums the rounded advances from the 1000 px metrics, the same rounding as the font's Widths
    // array, so the computed width matches what viewers lay out.
    double runWidth(const report::TextStyle &style, const Run &run)
    {
        if (run.unicode)
            return m_unicode.run(run.text, style.bold, style.italic).width;
        const FontTable::Font &f = m_fonts.font(style, run.page);
        double width = 0;
        for (const char b : run.bytes)
            width += qRound(f.metrics.horizontalAdvance(
                QChar(codePageChar(run.page, static_cast<unsigned char>(b)))));
        return width;
    }

    void gradient(const report::PageItem &item)
    {
        // Stripes: every viewer draws them, unlike some shadings.
        const QRectF r = item.rect;
        for (int i = 0; i < kGradientStripes; ++i) {
            // Each stripe takes the colour at its centre: stripe 0 of 32 uses t = 1/64.
            const double t = (i + 0.5) / kGradientStripes;
            const auto mix = [t](double a, double b) { return a + (b - a) * t; };
            const QColor c =
                QColor::fromRgbF(mix(item.gradientStart.redF(), item.gradientEnd.redF()),
                                 mix(item.gradientStart.greenF(), item.gradientEnd.greenF()),
                                 mix(item.gradientStart.blueF(), item.gradientEnd.blueF()));
            // Stripes are 0.2 units longer than their share, so neighbours overlap and no hairline
            // gap shows. The intersection trims the last stripe to the item's rectangle.
            const QRectF stripe =
                item.gradientVertical
                    ? QRectF(r.left(), r.top() + r.height() * i / kGradientStripes, r.width(),
                             r.height() / kGradientStripes + 0.2)
                    : QRectF(r.left() + r.width() * i / kGradientStripes, r.top(),
                             r.width() / kGradientStripes + 0.2, r.height());
            fill(stripe.intersected(r), c);
        }
    }

    void picture(const report::PageItem &item)
    {
        QImage image = item.image;
        QRectF target = item.rect;
        // A vector picture is rasterised at kVectorDpi onto white, its bounding rectangle
        // stretched to fill the image. An empty bounding rectangle, or a null image, draws
        // nothing.
        if (item.vector) {
            const QRectF bounds = item.vector->boundingRect();
            if (bounds.isEmpty())
                return;
            const double scale = kVectorDpi / report::kUnitsPerInch;
            image = QImage((item.rect.size() * scale).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.scale(image.width() / bounds.width(), image.height() / bounds.height());
            p.translate(-bounds.topLeft());
            p.drawPicture(0, 0, *item.vector);
        }
        if (image.isNull())
            return;
        // Fits the image inside the target and centres it: a 200 by 100 image in a 100 by 100 box
        // becomes 100 by 50, placed 25 units below the box top.
        if (item.keepAspect) {
            QSizeF size = image.size();
            size.scale(target.size(), Qt::KeepAspectRatio);
            target = QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
        }
        // Converted to 8-bit RGB, matching the DeviceRGB colour space and 8 bits per component
        // declared below; any alpha is dropped.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kJpegQuality);
        if (!writer.write(rgb))
            return; // no JPEG writer: the picture is left out rather than the page
        PdfObject *xobject = m_doc.GetObjects()->CreateObject("XObject");
        PdfDictionary &d = xobject->GetDictionary();
        d.AddKey("Subtype", PdfName("Image"));
        d.AddKey("Width", static_cast<pdf_int64>(rgb.width()));
        d.AddKey("Height", static_cast<pdf_int64>(rgb.height()));
        d.AddKey("ColorSpace", PdfName("DeviceRGB"));
        d.AddKey("BitsPerComponent", static_cast<pdf_int64>(8));
        d.AddKey("Filter", PdfName("DCTDecode"));
        PdfMemoryInputStream data(jpeg.constData(), jpeg.size());
        // Set as raw data, so the JPEG bytes are stored as they are under DCTDecode rather than
        // being encoded again.
        xobject->GetStream()->SetRawData(&data, jpeg.size());
        // Image names count up per page writer, so they are unique within the page's resources.
        const QByteArray name = "Im" + QByteArray::number(++m_images);
        useResource("XObject", name, xobject->Reference());
        // Maps the unit square onto the target. The negative height, with the bottom edge as
        // origin, keeps the image upright under the flipped page matrix.
        m_content += "q " + num(target.width()) + " 0 0 " + num(-target.height()) + ' ' +
                     num(target.left()) + ' ' + num(target.bottom()) + " cm /" + name + " Do Q\n";
    }

    // Adds a resource to the page only once, keyed by kind and name, so a font used by many runs
    // appears once in the page's resource dictionary.
    void useResource(const char *kind, const QByteArray &name, const PdfReference &reference)
    {
        const QByteArray key = QByteArray(kind) + '/' + name;
        if (m_resources.contains(key))
            return;
        m_resources.append(key);
        m_page.AddResource(pdfName(name), reference, PdfName(kind));
    }

    PdfStreamedDocument &m_doc;
    FontTable &m_fonts;
    PdfUnicodeFonts &m_unicode;
    PdfPage &m_page;
    // Operators for the whole page, handed to the page by finish().
    QByteArray m_content;
    QByteArrayList m_resources;
    // Underlines of the current text item, gathered inside the text object and drawn after it.
    QVector<QLineF> m_underlines;
    int m_images = 0;
};

} // namespace

QString PdfExportFilter::title() const
{
    return QStringLiteral("PDF file");
}

QString PdfExportFilter::fileFilter() const
{
    return QStringLiteral("Acrobat Reader (*.pdf)");
}

QString PdfExportFilter::defaultSuffix() const
{
    return QStringLiteral("pdf");
}

// Pages are built and written one at a time, and the font tables outlive the loop so fonts are
// shared across pages. The Unicode fonts are finished after the last page has registered its
// glyphs and before Close writes the end of the document. The stream is then flushed, so the last
// buffered bytes reach the file before commit.
void PdfExportFilter::write(const report::PreparedReport &report, const QString &fileName) const
{
    ExportFile file(fileName);
    try {
        FileStreamBuf buffer(file);
        std::ostream stream(&buffer);
        PdfOutputDevice device(&stream);
        PdfStreamedDocument doc(&device, ePdfVersion_1_7);
        doc.GetInfo()->SetAuthor(PdfString("FastReport"));
        doc.GetInfo()->SetSubject(PdfString("FastReport PDF export"));
        FontTable fonts(doc);
        PdfUnicodeFonts unicode(doc);
        for (const report::Page &page : report.pages) {
            TerminationSignals::stopPoint();
            PdfPage *pdfPage = doc.CreatePage(PdfRect(0, 0, page.size.width() * kPointsPerUnit,
                                                      page.size.height() * kPointsPerUnit));
            // The page height in units feeds the matrix that flips y.
            PageWriter writer(doc, fonts, unicode, *pdfPage, page.size.height());
            for (const report::PageItem &item : page.items)
                writer.item(item);
            writer.finish();
        }
        unicode.finish();
        doc.Close();
        stream.flush();
    } catch (const PdfError &e) {
        file.checkDevice(); // a failed write is the cause, with its reason
        throw FileWriteError(fileName,
                             QStringLiteral("PDF error: %1")
                                 .arg(QString::fromUtf8(PdfError::ErrorMessage(e.GetError()))));
    }
    // A write that failed inside the stream (a full disk) is seen here,
    // with the system's reason.
    file.commit();
}

} // namespace hvq
