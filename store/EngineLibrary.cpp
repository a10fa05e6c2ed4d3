/*
 * Builds an ordered list of folders where a Firebird 3 engine plugin may be installed, then
 * returns the first folder's full path to the engine library file, so the engine is found when the
 * program runs.
 */
#include "EngineLibrary.h"

#include <QDir>
#include <QFileInfo>

namespace hvq
{

QStringList engineFolders()
{
    QStringList folders;
    const QString root = qEnvironmentVariable("FIREBIRD");
    if (!root.isEmpty())
        folders << QDir(root).filePath(QStringLiteral("plugins"));
    // The build machine's architecture first, then any other the machine
    // has (a package built elsewhere still finds its engine).
    folders << QStringLiteral("/usr/lib/" HVQ_LIBRARY_ARCHITECTURE "/firebird/3.0/plugins");
    const QDir lib(QStringLiteral("/usr/lib"));
    const QStringList arches = lib.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs);
    for (const QString &arch : arches) {
        const QString folder = lib.filePath(arch + QStringLiteral("/firebird/3.0/plugins"));
        // The build architecture's folder is already listed, so its glob match is skipped rather
        // than searched twice.
        if (!folders.contains(folder))
            folders << folder;
    }
    folders << QStringLiteral("/usr/lib/firebird/3.0/plugins");
    return folders;
}

QString findEngineLibrary(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QFileInfo engine(QDir(folder).filePath(kEngineLibraryName));
        if (engine.isFile())
            return engine.absoluteFilePath();
    }
    // An empty path means no folder held the file; callers must check before loading.
    return {};
}

} // namespace hvq
