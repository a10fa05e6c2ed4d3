/*
 * Gives each test a private copy of the program folder. The plain files are copied into a
 * temporary folder, with the delivered database swapped in for HVQBASE.fb. The class then hands
 * out paths into that copy and helpers that overwrite or delete files in it. The folder and
 * everything copied into it are removed with the object.
 */
#include "TestProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace hvq::test
{

TestProgramDir::TestProgramDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QDir program(QStringLiteral(HVQ_PROGRAM_DIR));
    const auto entries = program.entryInfoList(QDir::Files);
    for (const QFileInfo &info : entries) {
        if (info.isExecutable() && info.suffix().isEmpty())
            continue; // the program itself and its tools
        // The program folder's database may hold a developer's downloads;
        // tests start from the delivered one.
        const QString source = info.fileName() == QLatin1String("HVQBASE.fb")
                                   ? QStringLiteral(HVQ_DELIVERED_DATABASE)
                                   : info.absoluteFilePath();
        const QString target = m_dir.filePath(info.fileName());
        if (!QFile::copy(source, target))
            throw std::runtime_error("cannot copy " + info.fileName().toStdString());
        // Each copy gets owner read and write, so a test can overwrite or remove it even when the
        // source file was read-only.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }
}

QString TestProgramDir::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TestProgramDir::file(const QString &name) const
{
    return m_dir.filePath(name);
}

void TestProgramDir::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

void TestProgramDir::removeFile(const QString &name) const
{
    // The result is ignored, so removing a file that is not there passes silently.
    QFile::remove(file(name));
}

QString sourcePath(const QString &relative)
{
    // This is plain concatenation, so the separator must come either from HVQ_SOURCE_DIR or from
    // the start of `relative`.
    return QStringLiteral(HVQ_SOURCE_DIR) + relative;
}

} // namespace hvq::test
