/*
 * Maps between the language numbers 0 to 6, in the engine's fixed positions, and their ISO codes;
 * English stands for anything outside the table.
 */
#include "platform/lang/LanguageNumber.h"

#include <array>

namespace hvq
{

int GetActLangNbr(const QString &isoCode)
{
    static constexpr std::array<const char *, 7> codes{"en", "pl", "de", "fr", "es", "ru", "it"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (isoCode == QLatin1String(codes[i]))
            return static_cast<int>(i);
    }
    return 0;
}

QString languageIsoCode(int languageNumber)
{
    static const char *const codes[] = {"en", "pl", "de", "fr", "es", "ru", "it"};
    // Any number out of range, negative included, selects entry 0.
    return QLatin1String(codes[languageNumber >= 0 && languageNumber < 7 ? languageNumber : 0]);
}

} // namespace hvq
