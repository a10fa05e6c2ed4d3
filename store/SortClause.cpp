/*
 * The mark field is matched case-insensitively, so "rezi1" is refused just like "REZI1".
 */
#include "SortClause.h"

namespace hvq
{

std::optional<QString> sortClause(const QString &field, bool ascending, const QString &markField)
{
    if (field.compare(markField, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return field + (ascending ? QStringLiteral(" asc ") : QStringLiteral(" desc "));
}

} // namespace hvq
