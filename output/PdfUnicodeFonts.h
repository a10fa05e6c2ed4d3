#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace PoDoFo
{
class PdfDocument;
class PdfFont;
class PdfReference;
} // namespace PoDoFo

namespace hvq
{

// Text that none of the 8-bit code pages holds (Greek, Turkish, Arabic,
// Hebrew, Chinese, "≤", emoji): drawn with an embedded subset of DejaVu
// Sans, and of a fallback font for what DejaVu lacks (Chinese, emoji), each
// as a composite font (Type0 over CIDFontType2, Identity-H), with a
// ToUnicode map so that the text is found and copied as written. Each run
// is also marked with its text (ActualText) for characters the font lacks.
class PdfUnicodeFonts
{
public:
    explicit PdfUnicodeFonts(PoDoFo::PdfDocument &doc);
    ~PdfUnicodeFonts();
    PdfUnicodeFonts(const PdfUnicodeFonts &) = delete;
    PdfUnicodeFonts &operator=(const PdfUnicodeFonts &) = delete;

    struct Run {
        // The fonts the run shows its text in: resource name and object.
        std::vector<std::pair<QByteArray, const PoDoFo::PdfReference *>> fonts;
        // Content-stream operators that show the text (font size 1 set
        // before by the caller's text matrix).
        QByteArray operators;
        double width = 0; // in thousandths of the font size
    };
    // Throws hvq::Error when the font file cannot be used.
    Run run(const QString &text, bool bold, bool italic);

    // Embeds the used glyphs and writes the ToUnicode maps; call once,
    // before the document is closed.
    void finish();

private:
    struct Face;
    // A font file read for its characters and advances (at 1000 px);
    // invalid when not installed.
    const QRawFont &rawFont(const QByteArray &path);
    // The face of a font file; nullptr for an optional one not installed.
    Face *face(const QByteArray &path, bool bold, bool italic, bool required);

    PoDoFo::PdfDocument &m_doc;
    std::map<QByteArray, QRawFont> m_rawFonts;           // by font file
    std::map<QByteArray, std::unique_ptr<Face>> m_faces; // by font file
};

} // namespace hvq
