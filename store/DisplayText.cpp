/*
 * Formats stored values for display: numbers with one decimal, switching to exponent form beyond
 * five whole digits; result values decorated by flag bits; temperatures without a leading zero;
 * and date-times without a zone. The number texts share a rule: round to tenths half away from
 * zero, show no digit grouping and never show a negative zero.
 */
#include "DisplayText.h"

#include <QDateTime>
#include <cmath>

namespace hvq
{

namespace
{

constexpr int kSignificantDigits = 5;

QLocale withoutGrouping(const QLocale &locale)
{
    QLocale plain = locale;
    // OmitGroupSeparator is added to the locale's own options, so 12345.6 never shows a thousands
    // separator.
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain;
}

// Half away from zero, as a pocket calculator rounds.
double roundToTenths(double value)
{
    return std::round(value * 10.0) / 10.0;
}

int digitsBeforeSeparator(double magnitude)
{
    // Counts whole digits: 0.5 gives 0, 9.9 gives 1, 99999.9 gives 5, 100000.0 gives 6.
    return magnitude < 1.0 ? 0 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
}

QString exponentText(double value, const QLocale &locale)
{
    // "1.2346e+05" -> mantissa without trailing zeros, exponent without padding.
    const QString raw = QString::number(value, 'e', kSignificantDigits - 1);
    const qsizetype e = raw.indexOf(QLatin1Char('e'));
    QString mantissa = raw.left(e);
    if (mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.')))
            mantissa.chop(1);
    }
    mantissa.replace(QLatin1Char('.'), locale.decimalPoint());
    mantissa.replace(QLatin1Char('-'), locale.negativeSign());
    const int exponent = raw.mid(e + 1).toInt();
    return mantissa + QStringLiteral("E") +
           (exponent < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QString::number(std::abs(exponent));
}

// Text of a number that is already rounded; never "-0.0".
QString fixedText(double rounded, const QLocale &locale)
{
    if (rounded == 0.0)
        rounded = 0.0; // drops the sign of a negative zero
    return withoutGrouping(locale).toString(rounded, 'f', 1);
}

} // namespace

QString fixedOneDecimalText(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return exponentText(value, locale);
    double rounded = roundToTenths(value);
    const int digits = digitsBeforeSeparator(std::fabs(rounded));
    if (digits > kSignificantDigits)
        return exponentText(value, locale);
    if (digits == kSignificantDigits) {
        // Five digits before the separator leave none for the decimal.
        rounded = std::round(value);
        // Example: 12345.67 rounds to 12345.7, which has five digits, so it is rounded to the
        // whole 12346 and shown as "12346.0"; 99999.6 rounds whole to 100000 and becomes "1E+5".
        if (digitsBeforeSeparator(std::fabs(rounded)) > kSignificantDigits)
            return exponentText(value, locale);
    }
    return fixedText(rounded, locale);
}

QString FDQWynikiDANE1GetText(const QString &field, const QVariant &value, const QVariant &flags,
                              const QLocale &locale)
{
    const bool moisture = field.compare(QLatin1String("DANE1"), Qt::CaseInsensitive) == 0;
    const bool density = field.compare(QLatin1String("DANE5"), Qt::CaseInsensitive) == 0;
    const double number = value.isNull() ? 0.0 : value.toDouble();
    const int flagBits = flags.isNull() ? 0 : flags.toInt();

    QString text = fixedOneDecimalText(number, locale);
    if (moisture)
        text += QStringLiteral("%");
    else if (density)
        text += QStringLiteral("kg/hl");

    // The branches are exclusive in this order: kNoValue replaces the whole text, unit included;
    // only then avg, then "<", then ">". kDot is added in every case, so DANE1 = 12.34 with flags
    // 9 gives "<12.3% .".
    if (flagBits & resultflags::kNoValue)
        text = QStringLiteral("---");
    else if (flagBits & resultflags::kAverage)
        text += QStringLiteral(" avg");
    else if ((flagBits & resultflags::kBelow) && moisture)
        text.prepend(QStringLiteral("<"));
    else if ((flagBits & resultflags::kAbove) && moisture)
        text.prepend(QStringLiteral(">"));

    if (flagBits & resultflags::kDot)
        text += QStringLiteral(" .");
    return text;
}

QString temperatureText(const QVariant &value, const QLocale &locale)
{
    if (value.isNull())
        return {};
    const double rounded = roundToTenths(value.toDouble());
    QString digits = fixedText(std::fabs(rounded), locale);
    // Example: -0.44 rounds to -0.4, "0.4" loses its zero and the sign comes back, giving "-.4°C";
    // -0.04 rounds to a negative zero, which is not below 0.0, giving ".0°C".
    if (std::fabs(rounded) < 1.0 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    const bool negative = rounded < 0.0;
    return (negative ? locale.negativeSign() : QString()) + digits + QStringLiteral("°C");
}

QString dateTimeText(const QVariant &value, const QLocale &locale)
{
    return dateTimeText(value, DateTexts(locale, locale));
}

QString dateTimeText(const QVariant &value, const DateTexts &texts)
{
    if (value.isNull())
        return {};
    // Stored times carry no zone; a local one inside a daylight-saving gap
    // is invalid as an instant but keeps its date and time.
    const QDateTime when = value.toDateTime();
    // A value that does not convert to a valid date and time gives empty text rather than a
    // malformed one.
    if (!when.date().isValid() || !when.time().isValid())
        return {};
    return texts.date(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           texts.timeWithoutZone(when.time());
}

} // namespace hvq
