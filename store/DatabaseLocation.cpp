/*
 * Turns a location typed by the user into a host, port and path, and back into the text the client
 * library and messages use.
 */
#include "DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace hvq
{

QString DatabaseLocation::connectionString() const
{
    if (!onServer())
        return path;
    // Example: host "db", port 3051 and path "/x.fdb" give "db/3051:/x.fdb"; with port 0 they give
    // "db:/x.fdb".
    return port > 0 ? QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(path)
                    : QStringLiteral("%1:%2").arg(host, path);
}

QString DatabaseLocation::displayName() const
{
    return onServer() ? connectionString() : QDir::toNativeSeparators(path);
}

DatabaseLocation parseDatabaseLocation(const QString &text)
{
    // A host name or address (IPv6 in brackets), an optional port, a colon,
    // then a non-empty path; one letter before the colon would be a drive.
    static const QRegularExpression server(
        QStringLiteral(R"(^([A-Za-z0-9][A-Za-z0-9._-]+|\[[0-9A-Fa-f:.]+\])(?:/(\d{1,5}))?:(.+)$)"));
    const QString trimmed = text.trimmed();
    const bool plainFile = trimmed.startsWith(QLatin1Char('/')) ||
                           trimmed.startsWith(QLatin1Char('.')) ||
                           trimmed.startsWith(QLatin1Char('~'));
    if (!plainFile) {
        const QRegularExpressionMatch m = server.match(trimmed);
        if (m.hasMatch()) {
            const int port = m.captured(2).toInt();
            // A written port outside 1 to 65535, such as 0 or 70000, makes the whole text a local
            // file instead.
            if (m.captured(2).isEmpty() || (port > 0 && port < 65536))
                return {m.captured(1), port, m.captured(3)};
        }
    }
    QString file = trimmed;
    // Only "~" and "~/..." are expanded; "~user" is left as it is and becomes relative to the
    // current folder.
    if (file == QLatin1String("~") || file.startsWith(QLatin1String("~/")))
        file = QDir::homePath() + file.mid(1);
    return {{}, 0, QFileInfo(file).absoluteFilePath()};
}

} // namespace hvq
