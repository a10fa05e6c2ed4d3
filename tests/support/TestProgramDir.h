#pragma once

#include <QString>
#include <QTemporaryDir>

namespace hvq::test
{

// A fresh copy of the built program folder (database, species file, language
// files, templates; not the executables) in a temporary folder, so that every
// test works on its own database file.
class TestProgramDir
{
public:
    TestProgramDir();

    // Folder path with its trailing separator, like ProgramPath.
    QString path() const;
    QString file(const QString &name) const;
    bool isValid() const { return m_dir.isValid(); }

    // Replaces a file of the copy with the given bytes.
    void writeFile(const QString &name, const QByteArray &bytes) const;
    void removeFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

// Path of a file in the source tree, for fixtures.
QString sourcePath(const QString &relative);

} // namespace hvq::test
