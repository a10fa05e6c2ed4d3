/*
 * Turns field values into display text. displayText chooses formatNumber or formatDateTime by the
 * format's kind, and falls back to the value's plain text when the value does not convert.
 * formatNumber rounds to the pattern's fraction length, then trims zeros. formatDateTime walks the
 * pattern's runs of letters.
 */
#include "DisplayFormatText.h"

#include <algorithm>
#include <cmath>

namespace hvq::report
{

QString formatNumber(double value, const QString &pattern, QChar decimalSeparator)
{
    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? pattern : pattern.left(point);
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    // Every character after the point counts toward decimals, but only '0' toward the minimum:
    // "#.0#" gives 2 decimals, at least 1.
    const int decimals = static_cast<int>(fraction.size());
    const int minDecimals = static_cast<int>(fraction.count(QLatin1Char('0')));
    const int minWholeDigits = static_cast<int>(whole.count(QLatin1Char('0')));

    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    // A value that rounds to zero prints without a sign.
    const bool negative = value < 0 && std::any_of(digits.begin(), digits.end(), [](QChar c) {
                              return c >= QLatin1Char('1') && c <= QLatin1Char('9');
                          });
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? digits : digits.left(dot);
    QString fracPart = dot < 0 ? QString() : digits.mid(dot + 1);
    // Zeros beyond the minimum are dropped: 2.5 with "#.##" gives "2.50", then "2.5".
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // Leading zeros are stripped, then padded back to the count of '0' before the point. So "#.0"
    // prints 0.5 as ".5", while "0.0" gives "0.5".
    qsizetype zeros = 0;
    while (zeros < intPart.size() && intPart.at(zeros) == QLatin1Char('0'))
        ++zeros;
    intPart.remove(0, zeros);
    while (intPart.size() < minWholeDigits)
        intPart.prepend(QLatin1Char('0'));
    QString text = intPart;
    if (!fracPart.isEmpty())
        text += decimalSeparator + fracPart;
    // Both parts can end up empty: 0 with "#.#" gives "0.0", the fraction chops to "" and the "0"
    // integer part is stripped.
    if (text.isEmpty())
        text = QStringLiteral("0");
    return negative ? QLatin1Char('-') + text : text;
}

QString formatDateTime(const QDateTime &value, const QString &pattern)
{
    QString out;
    bool afterHour = false;
    int i = 0;
    const auto run = [&](QChar c) {
        int n = 0;
        while (i + n < pattern.size() && pattern.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < pattern.size()) {
        const QChar c = pattern.at(i).toLower();
        // Only runs of d, m, y, h, n, s, matched case-insensitively, are fields. Every other
        // character is copied as it stands.
        const int n =
            (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') ? run(c) : 0;
        if (n == 0) {
            out += pattern.at(i++);
            continue;
        }
        // yy prints the year modulo 100, and three or more y print the full year. A field run of
        // one letter prints without padding.
        const QDate d = value.date();
        const QTime t = value.time();
        if (c == 'd')
            out += n >= 2 ? two(d.day()) : QString::number(d.day());
        else if (c == 'y')
            out += n >= 3 ? QString::number(d.year()) : two(d.year() % 100);
        else if (c == 'h')
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
        else if (c == 'n' || (c == 'm' && afterHour))
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
        else if (c == 'm')
            out += n >= 2 ? two(d.month()) : QString::number(d.month());
        else if (c == 's')
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
        // Literal characters skip this line through continue, so afterHour survives a separator:
        // in "hh:mm" the mm still means minutes.
        afterHour = c == 'h';
        i += n;
    }
    return out;
}

QString displayText(const QVariant &value, const DisplayFormat &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (format.kind) {
    case DisplayFormat::Kind::Number: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok)
            return formatNumber(v, format.pattern, format.decimalSeparator);
        break;
    }
    case DisplayFormat::Kind::DateTime:
        // A value that converts to an invalid date-time falls through to its plain text.
        if (value.canConvert<QDateTime>() && value.toDateTime().isValid())
            return formatDateTime(value.toDateTime(), format.pattern);
        break;
    case DisplayFormat::Kind::None:
        break;
    }
    // Unformatted doubles and floats print with up to 7 significant digits, e.g. 1.0/3 becomes
    // "0.3333333".
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 7);
    return value.toString();
}

} // namespace hvq::report
