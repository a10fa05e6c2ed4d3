#include "LockFolder.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace hvq
{

namespace
{

QString refusal(const QString &folder, const QString &reason)
{
    return messageText(msg::kLockFolderUnusable).arg(QDir::toNativeSeparators(folder), reason);
}

// Why a folder that exists is not private to this user; empty when it is.
QString whyNotPrivate(const struct stat &state)
{
    if (S_ISLNK(state.st_mode))
        return messageText(msg::kLockIsLink);
    if (!S_ISDIR(state.st_mode))
        return messageText(msg::kLockNotFolder);
    if (state.st_uid != ::geteuid())
        return messageText(msg::kLockOtherUser).arg(state.st_uid);
    if (state.st_mode & (S_IWGRP | S_IWOTH))
        return messageText(msg::kLockOthersWrite);
    return {};
}

// A usable $XDG_RUNTIME_DIR: an absolute path to a folder of this user that
// no one else may write to.
bool isPrivateRuntimeFolder(const QByteArray &path)
{
    struct stat state = {};
    return path.startsWith('/') && ::lstat(path.constData(), &state) == 0 &&
           whyNotPrivate(state).isEmpty();
}

} // namespace

QString preparePrivateFolder(const QString &parent, const QString &name)
{
    const QString folder = parent + QLatin1Char('/') + name;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(refusal(folder, QString::fromLocal8Bit(std::strerror(errno))));
    // Checked after making it too: a folder of that name may have been there.
    struct stat state = {};
    if (::lstat(path.constData(), &state) != 0)
        throw Error(refusal(folder, QString::fromLocal8Bit(std::strerror(errno))));
    if (const QString why = whyNotPrivate(state); !why.isEmpty())
        throw Error(refusal(folder, why));
    return folder;
}

QString prepareEngineLockFolder()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return qEnvironmentVariable("FIREBIRD_LOCK");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (isPrivateRuntimeFolder(runtime))
        return preparePrivateFolder(QFile::decodeName(runtime), QStringLiteral("hvq-firebird"));
    return preparePrivateFolder(QDir::tempPath(),
                                QStringLiteral("hvq-firebird-%1").arg(::getuid()));
}

} // namespace hvq
