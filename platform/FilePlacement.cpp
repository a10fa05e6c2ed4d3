/*
 * Decides where the program's shared files and database live. An installed layout keeps the
 * database in the user's data folder and ships an empty one in share/hvq; anything else is
 * portable, with everything in the executable's folder. provideDatabase creates the user's copy
 * from the shipped one when it is missing.
 */
#include "FilePlacement.h"
#include "platform/lang/Messages.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace hvq
{

namespace
{

const QString kDatabaseName = QStringLiteral("HVQBASE.fb");

QString withSlash(QString folder)
{
    // Adds the slash only when missing: "/usr/share/hvq" becomes "/usr/share/hvq/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

FilePlacement placeFiles(const QString &executableFolder, const QString &dataHome)
{
    const QDir program(QFileInfo(executableFolder).absoluteFilePath());
    const QDir shared(QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/hvq"))));
    // A database beside the executable keeps the layout portable even in a bin folder that has
    // share/hvq beside it.
    const bool installed = program.dirName() == QLatin1String("bin") && shared.exists() &&
                           !program.exists(kDatabaseName);
    if (!installed)
        return portablePlacement(executableFolder);
    const QDir data(QDir(dataHome).absoluteFilePath(QStringLiteral("hvq")));
    // Folder, the user's database, then the shipped database; the portable placement leaves the
    // last one empty.
    return {withSlash(shared.absolutePath()), data.absoluteFilePath(kDatabaseName),
            shared.absoluteFilePath(kDatabaseName)};
}

FilePlacement portablePlacement(const QString &folder)
{
    const QDir program(QFileInfo(folder).absoluteFilePath());
    return {withSlash(program.absolutePath()), program.absoluteFilePath(kDatabaseName), {}};
}

FilePlacement currentFilePlacement()
{
    return placeFiles(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

void provideDatabase(const FilePlacement &placement)
{
    // Nothing to do for a portable placement or when the user's database already exists.
    if (!placement.installed() || QFileInfo::exists(placement.databaseFile))
        return;
    const QString target = QDir::toNativeSeparators(placement.databaseFile);
    const QString folder = QFileInfo(placement.databaseFile).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(
            messageText(msg::kDataFolderNotCreated).arg(QDir::toNativeSeparators(folder), target));
    QFile delivered(placement.deliveredDatabase);
    if (!delivered.exists())
        throw Error(messageText(msg::kEmptyDatabaseMissing)
                        .arg(QDir::toNativeSeparators(placement.deliveredDatabase)));
    // Copied under a temporary name and renamed, so that a failed copy never
    // leaves a damaged database where the next start would open it.
    const QString partial = placement.databaseFile + QStringLiteral(".new");
    // A leftover from an earlier failed attempt goes first, since QFile::copy does not overwrite
    // an existing file.
    QFile::remove(partial);
    if (!delivered.copy(partial)) {
        const QString reason = delivered.errorString();
        QFile::remove(partial);
        throw Error(
            messageText(msg::kEmptyDatabaseNotCopied)
                .arg(QDir::toNativeSeparators(placement.deliveredDatabase), target, reason));
    }
    // The delivered file is read-only for the user; the copy is theirs.
    QFile copy(partial);
    // Owner may read and write, the group may read, others get nothing.
    copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // QFile::rename does not overwrite, so a database that appeared meanwhile makes it fail, which
    // the existence check below accepts.
    if (!copy.rename(placement.databaseFile)) {
        const QString reason = copy.errorString();
        QFile::remove(partial);
        if (QFileInfo::exists(placement.databaseFile))
            return; // another start of the program set it up meanwhile
        throw Error(messageText(msg::kDatabaseNotSetUp).arg(target, reason));
    }
}

} // namespace hvq
