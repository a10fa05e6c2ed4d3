#pragma once

#include <QByteArray>
#include <QString>

namespace hvq
{

// The 8-bit Windows code pages of the exported text files, which
// spreadsheets open with the page of the system's locale.
enum class CodePage {
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1257,
};

// The page of a locale name ("pl_PL.UTF-8", "sr_RS@latin", "C") by its
// language: 1250 Central European (pl cs sk hu ro hr sl bs sq, Serbian in
// Latin), 1251 Cyrillic (ru uk be bg mk, Serbian), 1253 Greek, 1254
// Turkish, 1257 Baltic (lt lv et), 1252 for the rest and for C and POSIX.
CodePage codePageForLocale(const QString &locale);
// The page of the system locale, whatever the interface language: the
// first of LC_ALL, LC_CTYPE and LANG that is set.
CodePage systemCodePage();
int codePageNumber(CodePage page);

// The character of a byte in the page; 0 for the few bytes the page leaves
// undefined.
char16_t codePageChar(CodePage page, unsigned char byte);
// The byte of a character in the page, or -1 when the page lacks it.
int codePageByte(CodePage page, char16_t c);
// Characters the page lacks become '?'.
QByteArray encodeCodePage(const QString &text, CodePage page);

} // namespace hvq
