/*
 * Checks the FirebirdServer test fixture. It starts a Firebird server of its own on a port other
 * than the default, creates databases in its folder and serves them to QIBASE connections, which
 * Connection opens and later unregisters. Two fixtures must run together on different ports and
 * folders. Destroying one must close its port and delete its folder while the other keeps running.
 * A connection to a port where nothing listens must fail with a non-empty error text.
 */
#include "support/FirebirdServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using hvq::test::FirebirdServer;

namespace
{

// A QIBASE connection that is closed and unregistered when it goes away.
class Connection
{
public:
    // Registers a QIBASE connection under m_name with the fixture's user and password and opens it
    // at once; the outcome and the error text are kept, so a failed open can be reported by the
    // test. Each object needs its own name, since addDatabase with a name already in use replaces
    // the earlier connection.
    Connection(const QString &name, const QString &database, const FirebirdServer &server)
        : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
        db.setDatabaseName(database);
        db.setUserName(server.userName());
        db.setPassword(server.password());
        m_open = db.open();
        m_error = db.lastError().text();
    }
    ~Connection()
    {
        // Passing false fetches the registered connection without opening it again; it is closed
        // before its name is removed.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would remove the same connection name a second time when it is destroyed.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    // Hands back the registered connection without reopening it; no handle is kept in the object.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// Returns -1 when the query fails or yields no row, so a broken connection is never mistaken for a
// count; a newly created database is expected to hold 1 device.
int deviceCount(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select count(*) from KRVDEVICES")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool acceptsConnections(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    // Returns true only if a TCP connection completes within 500 ms.
    return socket.waitForConnected(500);
}

} // namespace

TEST(FirebirdServerFixture, ServesTheSchemaToTwoConnectionsAtOnce)
{
    const FirebirdServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // 3050 is Firebird's default port; the fixture must use another one so that it does not
    // collide with an installed server.
    EXPECT_NE(server.port(), 3050);

    const QString database = server.createDatabase(QStringLiteral("shared.fb"));
    // createDatabase returns the connection string for the file in the server's folder, and the
    // file itself must exist.
    EXPECT_EQ(database, server.connectionString(QDir(server.folder()).filePath("shared.fb")));
    EXPECT_TRUE(QFileInfo::exists(QDir(server.folder()).filePath("shared.fb")));

    const Connection first(QStringLiteral("first"), database, server);
    const Connection second(QStringLiteral("second"), database, server);
    ASSERT_TRUE(first.isOpen()) << first.error().toStdString();
    ASSERT_TRUE(second.isOpen()) << second.error().toStdString();
    EXPECT_EQ(deviceCount(first.database()), 1);
    EXPECT_EQ(deviceCount(second.database()), 1);
}

// Test programs run in parallel: each server has its own port and folder,
// and leaves neither behind.
TEST(FirebirdServerFixture, TwoServersRunSideBySideAndLeaveNothingBehind)
{
    QElapsedTimer timer;
    timer.start();
    auto one = std::make_unique<FirebirdServer>();
    const qint64 startMs = timer.elapsed();
    auto two = std::make_unique<FirebirdServer>();
    ASSERT_TRUE(one->isRunning()) << one->error().toStdString();
    ASSERT_TRUE(two->isRunning()) << two->error().toStdString();
    EXPECT_NE(one->port(), two->port());
    EXPECT_NE(one->folder(), two->folder());

    const QString database = two->createDatabase(QStringLiteral("two.fb"));
    const Connection connection(QStringLiteral("two"), database, *two);
    ASSERT_TRUE(connection.isOpen()) << connection.error().toStdString();
    EXPECT_EQ(deviceCount(connection.database()), 1);

    const int port = one->port();
    const QString folder = one->folder();
    timer.restart();
    // Destroying the first fixture stops its server; the time this takes is printed together with
    // the start time.
    one.reset();
    const qint64 stopMs = timer.elapsed();
    EXPECT_FALSE(acceptsConnections(port));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(two->isRunning());
    std::cout << "server start " << startMs << " ms, stop " << stopMs << " ms" << std::endl;
}

TEST(FirebirdServerFixture, ConnectionToAPortNobodyListensOnFailsWithAMessage)
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port; closing the probe afterwards leaves that port
    // with no listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("none"));
    db.setDatabaseName(QStringLiteral("127.0.0.1/%1:/nowhere/HVQBASE.fb").arg(port));
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(QStringLiteral("tolvarine"));
    QElapsedTimer timer;
    timer.start();
    const bool opened = db.open();
    const qint64 elapsedMs = timer.elapsed();
    const QString error = db.lastError().text();
    // The handle is dropped before removeDatabase, so that no QSqlDatabase still refers to "none"
    // when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("none"));

    EXPECT_FALSE(opened);
    EXPECT_FALSE(error.trimmed().isEmpty());
    std::cout << "refused after " << elapsedMs << " ms: " << error.toStdString() << std::endl;
}
