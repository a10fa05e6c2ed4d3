#include "platform/Excerpt.h"

namespace hvq
{

QString excerpt(QStringView text)
{
    if (text.size() <= kExcerptLength)
        return text.toString();
    // The cut keeps a surrogate pair whole.
    qsizetype cut = kExcerptLength - 1;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return QStringLiteral("%1… (%2 characters)").arg(text.left(cut)).arg(text.size());
}

} // namespace hvq
