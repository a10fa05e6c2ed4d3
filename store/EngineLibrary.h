#pragma once

#include <QString>
#include <QStringList>

namespace hvq
{

// The embedded Firebird engine is a plugin of the client library, installed
// with the server core package in a folder that depends on the machine's
// architecture; it is looked for when the program runs.
inline const QString kEngineLibraryName = QStringLiteral("libEngine12.so");

// The folders where an installed Firebird 3 keeps its plugins, most
// specific first: $FIREBIRD/plugins when set, the multiarch folders, then
// the plain one.
QStringList engineFolders();

// The first of folders holding the engine library, as a full path; empty
// when none does.
QString findEngineLibrary(const QStringList &folders = engineFolders());

} // namespace hvq
