#pragma once

#include <QByteArray>

namespace hvq
{

// The Adobe Glyph List name of a character of the code pages 1250 and 1251
// that WinAnsi lacks ("Lslash", "afii10017"), else "uniXXXX". Viewers map
// these names to glyphs of the fonts they substitute for non-embedded ones;
// some substitutes know only the list's names.
QByteArray glyphName(char16_t c);

} // namespace hvq
