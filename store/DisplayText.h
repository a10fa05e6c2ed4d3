#pragma once

#include "platform/lang/DateTexts.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace hvq
{

// Bits of WYNIKI.FLAGI that decorate the moisture and density texts.
namespace resultflags
{
constexpr int kDot = 1;      // appends " ."
constexpr int kAverage = 2;  // appends " avg"
constexpr int kBelow = 8;    // "<" before a moisture value
constexpr int kAbove = 16;   // ">" before a moisture value
constexpr int kNoValue = 64; // "---" instead of the value
} // namespace resultflags

// The value with one decimal, rounded to at most five significant digits,
// without digit grouping; more than five digits before the separator give
// the exponent form ("1.2346E+5").
QString fixedOneDecimalText(double value, const QLocale &locale);

// Display text of a result's moisture ("DANE1") or density ("DANE5"),
// decorated by the row's FLAGI. Empty value and empty flags count as 0.
QString FDQWynikiDANE1GetText(const QString &field, const QVariant &value, const QVariant &flags,
                              const QLocale &locale = QLocale());

// The pattern "#.0'°C'": one decimal, no digit before the separator for
// values under 1 in size (".4°C", "-.4°C"); empty value, empty text.
QString temperatureText(const QVariant &value, const QLocale &locale = QLocale());

// Regional short date and long time, without any time zone: meter times
// are plain wall-clock times. Empty value, empty text.
QString dateTimeText(const QVariant &value, const QLocale &locale = QLocale());
// The same with the month names of the chosen language.
QString dateTimeText(const QVariant &value, const DateTexts &texts);

} // namespace hvq
