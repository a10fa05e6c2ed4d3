#pragma once

#include <QByteArray>
#include <QString>

namespace hvq
{

// The readable form of a meter history, one measurement a line:
//
//   # date     time     moisture temperature species sample [raw]
//   2024-05-17 14:37:22 15.3     -2.5        3       5      197121
//
// Fields are separated by spaces or tabs; '#' starts a comment; blank lines
// are skipped. Seconds must be even (the meter keeps two-second steps);
// moisture and temperature are rounded to tenths; the raw value (0 to
// 16777215) is optional and 0 when left out.
extern const char *const measurementListFormat;

// The history reply for a list: its records in order and the final "*".
// Throws hvq::Error "line N: reason" for a line that does not fit.
QByteArray historyFromMeasurementList(const QByteArray &text);

} // namespace hvq
