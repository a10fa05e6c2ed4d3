/*
 * Draws text that no code page holds, using identity-encoded PDF fonts loaded from fixed font
 * files, one face per file, embedded as subsets. run() picks a face for each character: the
 * style's own face, or else the first fallback file that has it. It returns the operators together
 * with the fonts they use and the text's width. Each face records the glyph ids it has shown, with
 * their text and advance. finish() must run once, after every page's runs and before the document
 * closes, to embed the subsets and write widths and ToUnicode maps.
 */
#include "PdfUnicodeFonts.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <QFile>
#include <QFont>
#include <QRawFont>
#include <algorithm>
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

// For what DejaVu Sans lacks: Chinese, Japanese and Korean, then emoji and
// other symbols (drawn in one colour). Used when installed.
const char *const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
};

// Four upper-case hex digits, the size of one two-byte code under identity encoding: 0x41 gives
// "0041".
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

// toUnicode and widths are filled as glyphs are shown, and finish() writes them out.
struct PdfUnicodeFonts::Face {
    PdfFont *font = nullptr;
    QByteArray resourceName;
    std::map<long, QString> toUnicode; // glyph id -> the text it shows
    std::map<long, double> widths;     // glyph id -> advance in thousandths
    QRawFont raw;                      // at 1000 px: advances in thousandths
};

PdfUnicodeFonts::PdfUnicodeFonts(PdfDocument &doc) : m_doc(doc) {}

PdfUnicodeFonts::~PdfUnicodeFonts() = default;

// Loads the raw font for a path once, at 1000 px. A missing file is cached as an invalid QRawFont,
// so later lookups neither retry nor fail.
const QRawFont &PdfUnicodeFonts::rawFont(const QByteArray &path)
{
    auto found = m_rawFonts.find(path);
    if (found == m_rawFonts.end()) {
        const QString file = QString::fromLocal8Bit(path);
        found =
            m_rawFonts
                .emplace(path, QFile::exists(file) ? QRawFont(file, 1000, QFont::PreferNoHinting)
                                                   : QRawFont())
                .first;
    }
    return found->second;
}

// Faces are cached by path. A missing file throws only for the required style face; a fallback
// just yields null. A font that PoDoFo cannot create, or that Qt cannot read, throws.
PdfUnicodeFonts::Face *PdfUnicodeFonts::face(const QByteArray &path, bool bold, bool italic,
                                             bool required)
{
    auto &slot = m_faces[path];
    if (slot)
        return slot.get();
    const QString file = QString::fromLocal8Bit(path);
    if (!QFile::exists(file)) {
        if (required)
            throw Error(messageText(msg::kFontMissing).arg(file));
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->raw = rawFont(path);
    face->font =
        m_doc.CreateFont(face->raw.familyName().toUtf8().constData(), bold, italic, false,
                         PdfEncodingFactory::GlobalIdentityEncodingInstance(),
                         PdfFontCache::eFontCreationFlags_Type1Subsetting, true, path.constData());
    if (!face->font || !face->raw.isValid())
        throw Error(messageText(msg::kFontUnusable).arg(file));
    // The slot is already in the map when this runs, so the first face is named U1.
    face->resourceName = "U" + QByteArray::number(static_cast<int>(m_faces.size()));
    slot = std::move(face);
    return slot.get();
}

// Consecutive characters with the same face form one segment, written as a single Tf and Tj. The
// whole output is wrapped in a span whose ActualText holds the original text, so copying it yields
// that text.
PdfUnicodeFonts::Run PdfUnicodeFonts::run(const QString &text, bool bold, bool italic)
{
    Face *const primary =
        face(QByteArray(kFontFolder) + fontFile(bold, italic), bold, italic, true);
    // The style's face, else the first fallback that has the character; a
    // fallback's font object is made only once it is needed.
    const auto faceFor = [&](char32_t code) {
        if (primary->raw.supportsCharacter(code))
            return primary;
        for (const char *fallback : kFallbackFonts) {
            const QRawFont &raw = rawFont(fallback);
            if (raw.isValid() && raw.supportsCharacter(code))
                return face(fallback, false, false, false);
        }
        // When no face has the character, the style's face is used; a resulting glyph id of 0 is
        // not recorded in the maps.
        return primary;
    };

    Run run;
    Face *current = nullptr;
    QString segment;
    QByteArray glyphs;
    QByteArray shown;
    // Registers the segment's characters for subsetting, appends its operators, and lists its font
    // once in the run's fonts.
    const auto endSegment = [&] {
        if (!current || segment.isEmpty())
            return;
        const QByteArray utf8 = segment.toUtf8();
        current->font->AddUsedSubsettingGlyphs(
            PdfString(reinterpret_cast<const pdf_utf8 *>(utf8.constData())),
            static_cast<long>(segment.size()));
        shown += '/' + current->resourceName + " 1 Tf <" + glyphs + "> Tj ";
        const auto used = std::find_if(run.fonts.begin(), run.fonts.end(), [&](const auto &f) {
            return f.first == current->resourceName;
        });
        if (used == run.fonts.end())
            run.fonts.emplace_back(current->resourceName, &current->font->GetObject()->Reference());
        segment.clear();
        glyphs.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString unit(text[i]);
        char32_t code = text[i].unicode();
        // A surrogate pair counts as one character: U+1F600 arrives as two UTF-16 units, is looked
        // up as one code point, and keeps both units as its text.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            unit += text[++i];
        }
        Face *const f = faceFor(code);
        if (f != current) {
            endSegment();
            current = f;
        }
        segment += unit;
        const long glyph = f->font->GetFontMetrics()->GetGlyphId(static_cast<long>(code));
        glyphs += hex4(static_cast<unsigned>(glyph));
        const QList<quint32> indexes = f->raw.glyphIndexesForString(unit);
        const double advance =
            indexes.isEmpty() ? 0 : f->raw.advancesForGlyphIndexes(indexes).value(0).x();
        run.width += advance;
        // Glyph 0 is skipped. For other glyphs the first text and advance recorded stay, since
        // emplace keeps an existing entry.
        if (glyph != 0) {
            f->toUnicode.emplace(glyph, unit);
            f->widths.emplace(glyph, advance);
        }
    }
    endSegment();
    // FEFF marks the ActualText string as UTF-16BE.
    run.operators = "/Span <</ActualText <FEFF" + utf16Hex(text) + ">>> BDC " + shown + "EMC\n";
    return run;
}

void PdfUnicodeFonts::finish()
{
    // Embeds each face's used glyphs, then adds its W array to the descendant CID font and
    // attaches a ToUnicode CMap.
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
                // Each glyph gets its own entry, [id [width]], with the width rounded to whole
                // thousandths.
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
        // The mappings go out in blocks of at most 100 per beginbfchar, the CMap limit: 250 glyphs
        // give blocks of 100, 100 and 50.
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
