#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace hvq
{

// English pattern of the message for a file that cannot be written: %1 the
// file, %2 the reason. Windows show it translated.
inline constexpr const char *kFileWriteFailedText = "The file \"%1\" could not be written: %2";

// A file that could not be written, with the file and the reason apart so
// that windows can word the message in the user's language.
class FileWriteError : public Error
{
public:
    FileWriteError(QString fileName, QString reason);
    const QString &fileName() const { return m_fileName; }
    const QString &reason() const { return m_reason; }
    // The message in the given pattern (%1 file, %2 reason).
    QString message(const QString &pattern) const;

private:
    QString m_fileName;
    QString m_reason;
};

// An export's output file. Everything goes to a temporary file beside the
// target, which replaces the target only at commit(): a failed or abandoned
// export leaves no half-written file and keeps the file it was to replace.
// Every failure throws FileWriteError.
class ExportFile
{
public:
    explicit ExportFile(const QString &fileName);
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    void write(const QByteArray &bytes);
    void write(const char *data, qint64 size);
    void commit();
    QIODevice &device() { return m_file; }
    const QString &fileName() const { return m_fileName; }
    [[noreturn]] void fail() const;

private:
    QString m_fileName;
    QSaveFile m_file;
};

} // namespace hvq
