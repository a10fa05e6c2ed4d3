#pragma once

#include <QByteArray>
#include <QString>

namespace hvq
{

// The 8-bit Windows code pages of the exported text files: spreadsheets on
// the users' machines open them with the page of the interface language.
enum class CodePage { Windows1250, Windows1251, Windows1252 };

// 1250 for Polish, 1251 for Russian, 1252 for every other language number.
CodePage codePageForLanguage(int languageNumber);
int codePageNumber(CodePage page);

// The character of a byte in the page; 0 for the few bytes the page leaves
// undefined.
char16_t codePageChar(CodePage page, unsigned char byte);
// The byte of a character in the page, or -1 when the page lacks it.
int codePageByte(CodePage page, char16_t c);
// Characters the page lacks become '?'.
QByteArray encodeCodePage(const QString &text, CodePage page);

} // namespace hvq
