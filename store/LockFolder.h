#pragma once

#include <QString>

namespace hvq
{

// The folder where the embedded engine keeps its lock files, made ready:
// $FIREBIRD_LOCK when set (the user's own choice, used as given), else
// "hvq-firebird" in $XDG_RUNTIME_DIR when that is a private folder of the
// user, else "hvq-firebird-<uid>" in the temporary folder. A folder this
// function makes is private (0700). One found in a shared place must be a
// real folder (not a symbolic link), owned by the user and writable by no
// one else: another user could otherwise read or spoil the engine's locks,
// or block the programs. Throws Error naming the folder and the reason.
QString prepareEngineLockFolder();

// The checks and making of a folder in a shared place, for the above;
// `parent` holds it. Returns the folder or throws Error.
QString preparePrivateFolder(const QString &parent, const QString &name);

} // namespace hvq
