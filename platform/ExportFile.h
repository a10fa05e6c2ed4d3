#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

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

// The file a program writes (an export, a picture, a prepared report),
// written so that a failure never passes for success and never costs the
// file it was to replace.
//
// Everything goes to a seekable staging file first; every write is checked
// and commit() syncs the staging file to the disk before it takes the
// target's place, so a full disk ("No space left on device") is reported
// while the old file is still whole. Where the target goes:
// - a regular file, new or existing (also through a symbolic link, which
//   stays a link): the staging file lies beside it and is renamed over it;
// - "-": standard output, written at commit();
// - an existing file that is not a regular one (a FIFO, a device node):
//   opened and written at commit(), never replaced.
// The staging file is removed when the object ends without commit(). Every
// failure throws FileWriteError naming the target and the system's reason.
class ExportFile
{
public:
    explicit ExportFile(const QString &fileName);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    void write(const QByteArray &bytes);
    void write(const char *data, qint64 size);
    // The staging file, for writers that seek (zip, PDF). Its failures
    // are the ExportFile's: check them with checkDevice().
    QIODevice &device();
    // Throws the staging file's first failure, if any.
    void checkDevice() const;
    // Syncs the staging file to the disk (the step that fails on a full
    // disk) and ends writing; throws WorkStopped instead after a
    // termination signal, so a stopped program keeps the old file. Writers of several files finish
    // all before committing any.
    void finish();
    // finish(), then puts the content in place.
    void commit();
    const QString &fileName() const { return m_fileName; }
    // The target is standard output, a FIFO or a device, not a file that
    // is replaced.
    bool isStream() const;
    [[noreturn]] void fail() const;

private:
    class Staging;
    QString m_fileName;
    std::unique_ptr<Staging> m_staging;
};

} // namespace hvq
