#pragma once

#include <QString>
#include <optional>

namespace hvq
{

// Mark columns, never sort keys of their lists.
inline const QString kSampleMarkField = QStringLiteral("REZI2");
inline const QString kResultMarkField = QStringLiteral("REZI1");

// "FIELD asc " or "FIELD desc " for the re-read of a list; nothing when the
// field is the list's mark field, which refuses the sort.
std::optional<QString> sortClause(const QString &field, bool ascending, const QString &markField);

} // namespace hvq
