/*
 * Makes backups of a database in two ways. A local file is copied byte for byte while its
 * connection is closed, and a server database is backed up by running gbak against the server's
 * service manager. backupName and freeBackupName build a dated name in the database's own folder;
 * freeBackupName adds a counter until the name is unused. copyFile writes into a temporary
 * sibling, syncs it, and gives it the target's name only if that name is still free, so the target
 * appears complete or not at all. backUpDatabaseFile reopens the connection with the same settings
 * whether or not the copy throws.
 */
#include "DatabaseBackup.h"
#include "platform/lang/Messages.h"

#include "platform/Error.h"
#include "store/DatabaseLocation.h"
#include "store/LongStep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvq
{

QString backupName(const QString &path, int version, const QDateTime &when, bool onServer)
{
    const QFileInfo file(path);
    // completeBaseName drops only the last suffix, so "a.b.fb" keeps "a.b" as the base and "fb" as
    // the suffix; a file without a suffix gets no trailing dot.
    const QString suffix = onServer ? QStringLiteral("fbk") : file.suffix();
    const QString name = QStringLiteral("%1-schema%2-%3%4")
                             .arg(file.completeBaseName())
                             .arg(version)
                             .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                  suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    // Only '/' is looked for, and the folder part is kept exactly as written, so a relative path
    // gives a relative name and a path without a slash gives the bare name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

// The name is only checked, not reserved; copyFile still refuses a target that exists by the time
// it writes.
QString freeBackupName(const QString &path, int version, const QDateTime &when)
{
    const QString first = backupName(path, version, when, false);
    if (!QFileInfo::exists(first))
        return first;
    const QFileInfo named(first);
    const QString suffix = named.suffix();
    // chopped(size + 1) removes the suffix together with its dot, so the counter lands before the
    // suffix: "X-schemaN-T.fb" becomes "X-schemaN-T-2.fb", then "-3", and so on until a name is
    // free.
    const QString stem = suffix.isEmpty() ? first : first.chopped(suffix.size() + 1);
    for (int counter = 2;; ++counter) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(stem).arg(counter).arg(
            suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

namespace
{

// Turns an errno value into the system's message text, decoded from the local 8-bit encoding.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now, for the close's own error: some file systems report a
    // failed write only there.
    int close()
    {
        const int fd = m_fd;
        // m_fd is set to -1 before closing, so the destructor does not close the descriptor a
        // second time, even when this close fails.
        m_fd = -1;
        return ::close(fd);
    }

private:
    int m_fd;
};

// Writes all of `size` bytes, resuming after signals and short writes.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that returns zero while bytes remain would loop forever; it fails instead, and
        // errno is set to EIO so the caller's reason text is not empty.
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Gives `from` the name `to` unless a file of that name exists.
bool renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    // With RENAME_NOREPLACE the kernel refuses an existing target with EEXIST, so the check and
    // the rename are one step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Any other failure, EEXIST included, returns with errno kept for the caller's message.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the name was checked free before.
    struct stat existing = {};
    // lstat also counts a dangling symbolic link at the target as a taken name.
    if (::lstat(to.constData(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// The copy goes to a temporary file beside the target that takes the
// target's name only when every byte is written and on the disk.
void copyFile(const QString &source, const QString &target)
{
    const auto fail = [&](const QString &reason) {
        return Error(
            messageText(msg::kBackupNotWritten)
                .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(source), reason));
    };
    // This early check gives the clear "file exists" message before anything is opened or created.
    if (QFileInfo::exists(target))
        throw fail(messageText(msg::kBackupFileExists));
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    const Descriptor in(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw fail(systemReason(errno));
    struct stat sourceState = {};
    if (::fstat(in.get(), &sourceState) != 0)
        throw fail(systemReason(errno));

    // mkostemp replaces the six X characters in temporaryName in place, so the buffer must be
    // writable and keeps the real name for the unlink and the rename.
    QByteArray temporaryName = targetName + ".XXXXXX";
    Descriptor out(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (out.get() < 0)
        throw fail(systemReason(errno));
    // On any throw after the temporary file exists, this destructor unlinks it; kept becomes true
    // only after the rename has succeeded.
    struct RemoveUnlessKept {
        const QByteArray &name;
        bool kept = false;
        ~RemoveUnlessKept()
        {
            if (!kept)
                ::unlink(name.constData());
        }
    } temporary{temporaryName};
    // The copy holds the same data: no one may read it who may not read the
    // database.
    if (::fchmod(out.get(), sourceState.st_mode & 07777) != 0)
        throw fail(systemReason(errno));

    // A one-mebibyte buffer, left uninitialized because each read fills the part that is then
    // written.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in.get(), chunk.data(), static_cast<std::size_t>(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw fail(systemReason(errno));
        if (got == 0)
            break;
        if (!writeAll(out.get(), chunk.constData(), static_cast<std::size_t>(got)))
            throw fail(systemReason(errno));
    }
    // fsync comes before close so the data is on disk before the file gets its name; if fsync
    // fails, close is skipped here and the Descriptor destructor closes the file.
    if (::fsync(out.get()) != 0 || out.close() != 0)
        throw fail(systemReason(errno));
    // If the rename fails, the temporary file is still unlinked by RemoveUnlessKept's destructor.
    if (!renameWithoutReplacing(temporaryName, targetName))
        throw fail(errno == EEXIST ? messageText(msg::kBackupFileExists) : systemReason(errno));
    temporary.kept = true;
    // The new name itself reaches the disk with its folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const Descriptor directory(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failed folder sync is ignored: the copy already has its name and complete contents.
    if (directory.get() >= 0)
        ::fsync(directory.get());
}

} // namespace

void backUpDatabaseFile(Database &db, const QString &target)
{
    const ConnectionSettings settings = db.settings();
    const QString source = parseDatabaseLocation(settings.location).path;
    // The file is closed before copying, so the copy is taken from a file the connection is not
    // writing.
    db.close();
    try {
        runLongStep([&] { copyFile(source, target); }, messageText(msg::kBackingUp));
    } catch (...) {
        // The connection is reopened before the error goes on; if reopening itself throws, that
        // exception leaves instead of the copy's.
        db.open(settings);
        throw;
    }
    db.open(settings);
}

void backUpServerDatabase(const ConnectionSettings &settings, const QString &target)
{
    const DatabaseLocation location = parseDatabaseLocation(settings.location);
    // findExecutable searches the PATH; an empty result means the tool is not installed there.
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty())
        throw Error(messageText(msg::kBackupToolMissing).arg(location.displayName()));
    // The service manager is addressed on the same host and port as the database, e.g. host "db"
    // with port 3051 gives "db/3051:service_mgr".
    const QString serviceManager =
        DatabaseLocation{location.host, location.port, QStringLiteral("service_mgr")}
            .connectionString();
    QProcess process;
    // The password goes through the environment, not the command line that
    // every user may read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), settings.userName);
    environment.insert(QStringLiteral("ISC_PASSWORD"), settings.password);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -b asks for a backup and -se names the service manager; both the database path and the
    // target are paths as the server sees them.
    process.start(
        gbak, {QStringLiteral("-b"), QStringLiteral("-se"), serviceManager, location.path, target});
    // The tool gets at most thirty minutes; after that it is killed and reported as failed.
    const bool finished = process.waitForFinished(30 * 60 * 1000);
    if (!finished)
        process.kill();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // With the channels merged, this text holds the tool's error output as well; when the tool
        // printed nothing, Qt's own process error text is used.
        const QString words = QString::fromLocal8Bit(process.readAll()).trimmed();
        throw Error(messageText(msg::kServerBackupFailed)
                        .arg(location.displayName(), target,
                             words.isEmpty() ? process.errorString() : words));
    }
}

} // namespace hvq
