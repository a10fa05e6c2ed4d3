#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hvq::test
{

// A minimal valid .lng text for one language, with optional extra lines.
QByteArray lngText(const QString &name, const QString &iso, const QString &extra = {});

// A folder of .lng files written by the test.
class LangFolder
{
public:
    LangFolder();
    QString path() const { return m_dir.path(); }
    void write(const QString &fileName, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

// Collects the warnings Qt would print on standard error while it lives.
class WarningCatcher
{
public:
    WarningCatcher();
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;
    const QStringList &warnings() const;
};

} // namespace hvq::test
