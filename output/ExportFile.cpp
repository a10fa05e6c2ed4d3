/*
 * Opens, writes and commits an export file, turning each failure into FileWriteError with the file
 * name and a reason. The constructor checks the folder and the name before opening. Every write
 * must write all its bytes, and commit reports its failure the same way.
 */
#include "ExportFile.h"
#include "platform/lang/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace hvq
{

// The error text uses the fixed pattern. message() fills another pattern, such as a translated
// one, with the same native path and reason.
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

ExportFile::ExportFile(const QString &fileName) : m_fileName(fileName), m_file(fileName)
{
    const QFileInfo info(fileName);
    // The reason names the missing folder, not just the file.
    if (!info.absoluteDir().exists())
        throw FileWriteError(
            fileName,
            messageText(msg::kFolderMissing).arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.isDir())
        throw FileWriteError(fileName, messageText(msg::kIsAFolder));
    if (!m_file.open(QIODevice::WriteOnly))
        fail();
}

void ExportFile::write(const QByteArray &bytes)
{
    write(bytes.constData(), bytes.size());
}

void ExportFile::write(const char *data, qint64 size)
{
    // A short write counts as a failure, not only an error return.
    if (m_file.write(data, size) != size)
        fail();
}

void ExportFile::commit()
{
    if (!m_file.commit())
        fail();
}

void ExportFile::fail() const
{
    // The reason is the file's own error string.
    throw FileWriteError(m_fileName, m_file.errorString());
}

} // namespace hvq
