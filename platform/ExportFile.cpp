#include "ExportFile.h"
#include "platform/lang/Messages.h"

#include "platform/TerminationSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvq
{

namespace
{

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes every byte; 0, or the errno of the failure.
int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

// fsync where the file can be synced: pipes, terminals and some devices
// cannot, which is no failure.
int syncFile(int fd)
{
    if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP)
        return 0;
    return errno;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

FileWriteError::FileWriteError(QString fileName, QString reason)
    : Error(QString::fromLatin1(kFileWriteFailedText)
                .arg(QDir::toNativeSeparators(fileName), reason)),
      m_fileName(std::move(fileName)), m_reason(std::move(reason))
{
}

QString FileWriteError::message(const QString &pattern) const
{
    return QString(pattern).arg(QDir::toNativeSeparators(m_fileName), m_reason);
}

// The staging file: a plain descriptor behind QIODevice, so that every
// write reaches the system at once and its failure is seen with its reason
// (QFile's buffer would report a full disk only at a flush that QSaveFile's
// commit does not check).
class ExportFile::Staging : public QIODevice
{
public:
    enum class Target { Replaced, StandardOutput, Stream };

    Target kind = Target::Replaced;
    QString target; // the file replaced or written at commit
    QString path;   // the staging file
    int fd = -1;
    int firstError = 0;
    bool finished = false;
    bool renamed = false;

    ~Staging() override
    {
        if (fd >= 0)
            ::close(fd);
        if (!renamed && !path.isEmpty())
            ::unlink(encoded(path).constData());
    }

    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override
    {
        if (::lseek(fd, pos, SEEK_SET) < 0) {
            record(errno);
            return false;
        }
        return QIODevice::seek(pos);
    }
    qint64 size() const override
    {
        struct stat st {
        };
        return fd >= 0 && ::fstat(fd, &st) == 0 ? st.st_size : 0;
    }
    void record(int error)
    {
        if (firstError != 0)
            return;
        firstError = error;
        setErrorString(systemReason(error));
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        for (;;) {
            const ssize_t n = ::read(fd, data, static_cast<size_t>(maxSize));
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                record(errno);
                return -1;
            }
        }
    }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (firstError != 0)
            return -1;
        if (const int error = writeAll(fd, data, size)) {
            record(error);
            return -1;
        }
        return size;
    }
};

ExportFile::ExportFile(const QString &fileName)
    : m_fileName(fileName), m_staging(std::make_unique<Staging>())
{
    Staging &s = *m_staging;
    QString folder = QDir::tempPath();
    QString stagingName = QStringLiteral("hvq-export");
    mode_t keptMode = 0;
    if (fileName == QLatin1String("-")) {
        s.kind = Staging::Target::StandardOutput;
    } else {
        const QFileInfo info(fileName);
        s.target = fileName;
        struct stat st {
        };
        if (::stat(encoded(fileName).constData(), &st) == 0) { // through links
            if (S_ISDIR(st.st_mode))
                throw FileWriteError(fileName, messageText(msg::kIsAFolder));
            if (!S_ISREG(st.st_mode)) {
                s.kind = Staging::Target::Stream; // "/dev/stdout" too
            } else {
                keptMode = st.st_mode & 07777;
                if (info.isSymLink()) // the link stays; the file it names is replaced
                    s.target = info.canonicalFilePath();
            }
        } else if (errno != ENOENT) {
            throw FileWriteError(fileName, systemReason(errno));
        } else if (info.isSymLink()) {
            s.target = info.absoluteDir().absoluteFilePath(info.symLinkTarget());
        }
        if (s.kind == Staging::Target::Replaced) {
            const QFileInfo targetInfo(s.target);
            folder = targetInfo.absolutePath();
            if (!QDir(folder).exists())
                throw FileWriteError(fileName,
                                     messageText(msg::kFolderMissing)
                                         .arg(QDir::toNativeSeparators(info.absolutePath())));
            stagingName = QLatin1Char('.') + targetInfo.fileName();
        }
    }
    // A fresh name, made with O_EXCL: never another program's file.
    for (int attempt = 0; s.fd < 0; ++attempt) {
        s.path = QStringLiteral("%1/%2.%3.part")
                     .arg(folder, stagingName)
                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        s.fd = ::open(encoded(s.path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (s.fd < 0) {
            const int error = errno;
            if (error != EEXIST || attempt > 100) {
                s.path.clear();
                throw FileWriteError(fileName, systemReason(error));
            }
        }
    }
    // A replaced file keeps its permissions; a new one gets the umask's.
    if (keptMode != 0 && ::fchmod(s.fd, keptMode) != 0)
        throw FileWriteError(fileName, systemReason(errno));
    s.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

ExportFile::~ExportFile() = default;

void ExportFile::write(const QByteArray &bytes)
{
    write(bytes.constData(), bytes.size());
}

void ExportFile::write(const char *data, qint64 size)
{
    if (m_staging->write(data, size) != size)
        fail();
}

QIODevice &ExportFile::device()
{
    return *m_staging;
}

void ExportFile::checkDevice() const
{
    if (m_staging->firstError != 0)
        fail();
}

bool ExportFile::isStream() const
{
    return m_staging->kind != Staging::Target::Replaced;
}

void ExportFile::finish()
{
    Staging &s = *m_staging;
    if (s.finished)
        return;
    // The last safe point: a stop request keeps the old file.
    TerminationSignals::stopPoint();
    checkDevice();
    if (const int error = syncFile(s.fd)) {
        s.record(error);
        fail();
    }
    if (s.kind == Staging::Target::Replaced) {
        // Closed now: a writer of many files holds no descriptor per file.
        s.close();
        const int fd = s.fd;
        s.fd = -1;
        if (::close(fd) != 0) {
            s.record(errno);
            fail();
        }
    }
    s.finished = true;
}

void ExportFile::commit()
{
    finish();
    Staging &s = *m_staging;
    if (s.kind == Staging::Target::Replaced) {
        if (::rename(encoded(s.path).constData(), encoded(s.target).constData()) != 0) {
            s.record(errno);
            fail();
        }
        s.renamed = true;
        // The new name on the disk too; the content is there already, so a
        // folder that cannot be synced is no failure of the file.
        const int folder = ::open(encoded(QFileInfo(s.target).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return;
    }
    const bool own = s.kind == Staging::Target::Stream;
    const int out = own ? ::open(encoded(s.target).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY)
                        : STDOUT_FILENO;
    if (out < 0) {
        s.record(errno);
        fail();
    }
    int error = ::lseek(s.fd, 0, SEEK_SET) < 0 ? errno : 0;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = ::read(s.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : syncFile(out);
            break;
        }
        error = writeAll(out, buffer, n);
    }
    if (own && ::close(out) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        s.record(error);
        fail();
    }
}

void ExportFile::fail() const
{
    throw FileWriteError(m_fileName, m_staging->firstError != 0
                                         ? systemReason(m_staging->firstError)
                                         : m_staging->errorString());
}

} // namespace hvq
