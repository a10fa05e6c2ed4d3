#pragma once

#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QVariant>

namespace hvq::report
{

// "#.0"-style number patterns: digits after the point as many as '#' and
// '0' there (at least as many as '0'), digits before the point at least as
// many as '0' there; so "#.0" prints 0.5 as ".5", 0 as ".0", -2 as "-2.0".
QString formatNumber(double value, const QString &pattern, QChar decimalSeparator);

// Date-time patterns of the form "dd.mm.yyyy hh:nn": d, dd, m, mm, yy, yyyy,
// h, hh, n, nn, s, ss; "m"/"mm" right after an hour means minutes.
QString formatDateTime(const QDateTime &value, const QString &pattern);

// A field value as text: null is empty; the format applies when it fits
// the value's type, else the value's plain text.
QString displayText(const QVariant &value, const DisplayFormat &format);

} // namespace hvq::report
