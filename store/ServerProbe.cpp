/*
 * Probes a host by opening a TCP connection and aborting it at once. Only a timeout gives false;
 * every other socket error, such as a refusal, gives true.
 */
#include "ServerProbe.h"

#include <QTcpSocket>

namespace hvq
{

bool serverAnswersWithin(const QString &host, int port, std::chrono::milliseconds timeout)
{
    QString name = host;
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2); // an IPv6 address as locations write it
    QTcpSocket socket;
    socket.connectToHost(name, static_cast<quint16>(port));
    if (socket.waitForConnected(static_cast<int>(timeout.count()))) {
        socket.abort();
        return true;
    }
    return socket.error() != QAbstractSocket::SocketTimeoutError;
}

} // namespace hvq
