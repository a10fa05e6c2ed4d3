/*
 * Helpers of the template model: band kind names, the QFont of a text style, whether an object
 * prints page numbers and lookup of a band by kind.
 */
#include "ReportTemplate.h"

#include <algorithm>

namespace hvq::report
{

QString bandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("ReportTitle");
    case BandKind::MasterData:
        return QStringLiteral("MasterData");
    case BandKind::Header:
        return QStringLiteral("Header");
    case BandKind::DetailData:
        return QStringLiteral("DetailData");
    case BandKind::PageFooter:
        return QStringLiteral("PageFooter");
    }
    // A value outside the listed kinds gives an empty name.
    return {};
}

QFont TextStyle::font() const
{
    QFont f(family);
    // Pixel size is rounded and kept at least 1; e.g. 0.4 gives 1.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

bool TemplateObject::usesPageNumbers() const
{
    return std::any_of(parts.begin(), parts.end(), [](const TextPart &p) {
        return p.kind == TextPart::Kind::Page || p.kind == TextPart::Kind::TotalPages;
    });
}

const TemplateBand *ReportTemplate::band(BandKind kind) const
{
    const auto it = std::find_if(bands.begin(), bands.end(),
                                 [kind](const TemplateBand &b) { return b.kind == kind; });
    // The first band of that kind is returned; later ones of the same kind are never found here.
    return it == bands.end() ? nullptr : &*it;
}

} // namespace hvq::report
