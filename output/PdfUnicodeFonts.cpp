#include "PdfUnicodeFonts.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <cmath>
#include <podofo/podofo.h>

namespace hvq
{

using namespace PoDoFo;

namespace
{

const char *const kFontFolder = "/usr/share/fonts/truetype/dejavu/";

const char *fontFile(bool bold, bool italic)
{
    if (bold && italic)
        return "DejaVuSans-BoldOblique.ttf";
    if (bold)
        return "DejaVuSans-Bold.ttf";
    if (italic)
        return "DejaVuSans-Oblique.ttf";
    return "DejaVuSans.ttf";
}

QByteArray hex4(unsigned value)
{
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

// The text as UTF-16BE hex digits.
QByteArray utf16Hex(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        out += hex4(c.unicode());
    return out;
}

} // namespace

struct PdfUnicodeFonts::Face {
    PdfFont *font = nullptr;
    QByteArray resourceName;
    std::map<long, QString> toUnicode; // glyph id -> the text it shows
    std::map<long, double> widths;     // glyph id -> advance in thousandths
    QFontMetricsF metrics{QFont()};    // at 1000 px: widths in thousandths
};

PdfUnicodeFonts::PdfUnicodeFonts(PdfDocument &doc) : m_doc(doc) {}

PdfUnicodeFonts::~PdfUnicodeFonts() = default;

PdfUnicodeFonts::Face &PdfUnicodeFonts::face(bool bold, bool italic)
{
    auto &slot = m_faces[{bold, italic}];
    if (slot)
        return *slot;
    const QByteArray path = QByteArray(kFontFolder) + fontFile(bold, italic);
    if (!QFile::exists(QString::fromLocal8Bit(path)))
        throw Error(messageText(msg::kFontMissing).arg(QString::fromLocal8Bit(path)));
    auto face = std::make_unique<Face>();
    face->font = m_doc.CreateFont(
        "DejaVu Sans", bold, italic, false, PdfEncodingFactory::GlobalIdentityEncodingInstance(),
        PdfFontCache::eFontCreationFlags_Type1Subsetting, true, path.constData());
    if (!face->font)
        throw Error(messageText(msg::kFontUnusable).arg(QString::fromLocal8Bit(path)));
    QFont qfont(QStringLiteral("DejaVu Sans"));
    qfont.setPixelSize(1000);
    qfont.setBold(bold);
    qfont.setItalic(italic);
    face->metrics = QFontMetricsF(qfont);
    face->resourceName = "U" + QByteArray::number(static_cast<int>(m_faces.size()));
    slot = std::move(face);
    return *slot;
}

PdfUnicodeFonts::Run PdfUnicodeFonts::run(const QString &text, bool bold, bool italic)
{
    Face &f = face(bold, italic);
    const PdfFontMetrics &metrics = *f.font->GetFontMetrics();
    Run run;
    run.resourceName = f.resourceName;
    run.reference = &f.font->GetObject()->Reference();
    QByteArray glyphs;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString unit(text[i]);
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            unit += text[++i];
        }
        const long glyph = metrics.GetGlyphId(static_cast<long>(code));
        glyphs += hex4(static_cast<unsigned>(glyph));
        if (glyph != 0) {
            f.toUnicode.emplace(glyph, unit);
            f.widths.emplace(glyph, f.metrics.horizontalAdvance(unit));
        }
    }
    run.width = f.metrics.horizontalAdvance(text);
    const QByteArray utf8 = text.toUtf8();
    f.font->AddUsedSubsettingGlyphs(PdfString(reinterpret_cast<const pdf_utf8 *>(utf8.constData())),
                                    static_cast<long>(text.size()));
    run.operators = "/Span <</ActualText <FEFF" + utf16Hex(text) + ">>> BDC /" + f.resourceName +
                    " 1 Tf <" + glyphs + "> Tj EMC\n";
    return run;
}

void PdfUnicodeFonts::finish()
{
    for (auto &[style, face] : m_faces) {
        face->font->EmbedSubsetFont();
        // The glyphs' advances: without them viewers space every glyph a
        // whole em apart.
        PdfObject *descendants = face->font->GetObject()->GetIndirectKey("DescendantFonts");
        if (descendants && descendants->IsArray() && !descendants->GetArray().empty()) {
            const PdfObject &first = descendants->GetArray()[0];
            PdfObject *cidFont =
                first.IsReference() ? m_doc.GetObjects()->GetObject(first.GetReference()) : nullptr;
            if (cidFont && cidFont->IsDictionary()) {
                PdfArray widths;
                for (const auto &[glyph, advance] : face->widths) {
                    widths.push_back(PdfVariant(static_cast<pdf_int64>(glyph)));
                    PdfArray one;
                    one.push_back(PdfVariant(static_cast<pdf_int64>(std::lround(advance))));
                    widths.push_back(one);
                }
                cidFont->GetDictionary().AddKey("W", widths);
            }
        }
        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                          "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        auto it = face->toUnicode.begin();
        while (it != face->toUnicode.end()) {
            QByteArray block;
            int count = 0;
            for (; it != face->toUnicode.end() && count < 100; ++it, ++count)
                block += '<' + hex4(static_cast<unsigned>(it->first)) + "> <" +
                         utf16Hex(it->second) + ">\n";
            cmap += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        PdfObject *unicode = m_doc.GetObjects()->CreateObject();
        unicode->GetStream()->Set(cmap.constData(), cmap.size());
        face->font->GetObject()->GetDictionary().AddKey("ToUnicode", unicode->Reference());
    }
}

} // namespace hvq
