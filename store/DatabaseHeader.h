#pragma once

#include <QString>

namespace hvq
{

// Why the file at `path` cannot be a database of this engine (Firebird 3,
// on-disk structure 12), read from its header page and its length; empty
// when it may be one. A header whose page size the file contradicts makes
// the engine wait forever instead of failing, so it is checked before the
// engine is given the file.
QString databaseHeaderProblem(const QString &path);

} // namespace hvq
