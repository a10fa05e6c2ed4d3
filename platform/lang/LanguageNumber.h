#pragma once

#include <QString>

namespace hvq
{

// The language number other parts use for their own per-language choices
// (banner, species names, report template, web site): "en" 0, "pl" 1,
// "de" 2, "fr" 3, "es" 4, "ru" 5, "it" 6, any other code (or none) 0.
// The code is compared exactly, case included.
int GetActLangNbr(const QString &isoCode);

// The ISO code of a language number; "en" for a number out of range.
QString languageIsoCode(int languageNumber);

} // namespace hvq
