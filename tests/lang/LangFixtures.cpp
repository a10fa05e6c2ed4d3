/*
 * Helpers for the language tests. lngText builds the text of a .lng file, and LangFolder writes
 * such files into a temporary folder, throwing std::runtime_error when that fails. WarningCatcher
 * swaps in a Qt message handler that records warning messages in one list shared by the whole
 * file, and restores the previous handler when it is destroyed.
 */
#include "LangFixtures.h"

#include <QFile>
#include <stdexcept>

namespace hvq::test
{

namespace
{
// Shared by every WarningCatcher, so constructing a new one clears what an earlier one collected.
QStringList caught;
QtMessageHandler previousHandler = nullptr;

void catchMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only warnings are recorded. Other message types are neither kept nor passed on to the
    // previous handler.
    if (type == QtWarningMsg)
        caught.append(message);
}
} // namespace

QByteArray lngText(const QString &name, const QString &iso, const QString &extra)
{
    // %2 fills both the ISO line and the flag path: iso "de" gives ISO=de and
    // Flag=:/images/flags/de.svg. An empty extra leaves a blank final line.
    return QStringLiteral("LANGUAGE_FILE\nName=%1\nISO=%2\nFlag=:/images/flags/%2.svg\n%3\n")
        .arg(name, iso, extra)
        .toUtf8();
}

LangFolder::LangFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

void LangFolder::write(const QString &fileName, const QByteArray &bytes) const
{
    QFile f(m_dir.filePath(fileName));
    // A short write counts as failure as well as a failed open, so a test never runs on a partly
    // written file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + fileName.toStdString());
}

WarningCatcher::WarningCatcher()
{
    caught.clear();
    // The handler it replaces is kept for the destructor to put back.
    previousHandler = qInstallMessageHandler(catchMessage);
}

WarningCatcher::~WarningCatcher()
{
    qInstallMessageHandler(previousHandler);
}

const QStringList &WarningCatcher::warnings() const
{
    return caught;
}

} // namespace hvq::test
