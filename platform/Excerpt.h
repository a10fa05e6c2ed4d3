#pragma once

#include <QString>
#include <QStringView>

namespace hvq
{

// Offending text as an error message quotes it: at most about kExcerptLength
// characters, a longer text cut with "…" and its full length, so that a
// damaged file of megabytes on one line makes a message of one line.
inline constexpr qsizetype kExcerptLength = 80;
QString excerpt(QStringView text);

} // namespace hvq
