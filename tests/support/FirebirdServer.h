#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace hvq::test
{

// A private Firebird server for tests of shared databases: a child process of
// the test with its own root folder, configuration, security database (SYSDBA
// with the program's default password), lock folder and TCP port on
// 127.0.0.1. Nothing of the machine's own server is used, so test programs
// can run side by side. The test process's environment is left alone.
class FirebirdServer
{
public:
    // Starts the server and waits until its port accepts connections.
    FirebirdServer();
    // Stops the server and removes its folder with every database in it.
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    bool isRunning() const;
    // Why the server did not start, with the end of its output and log.
    QString error() const { return m_error; }

    int port() const { return m_port; }
    QString userName() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return QStringLiteral("tolvarine"); }
    // A folder for database files the server may create and open.
    QString folder() const;
    // "127.0.0.1/<port>:<file>", the name a client connects to.
    QString connectionString(const QString &file) const;

    // Creates folder()/name on the server with the program's schema, as the
    // build makes the delivered database, and returns its connection string.
    // Throws std::runtime_error with isql's output when that fails.
    QString createDatabase(const QString &name) const;

private:
    bool prepareRoot(const QString &packageFolder);
    bool createSecurityDatabase();
    bool startOnFreePort();
    bool waitUntilListening();
    void stop();
    QString outputTail();
    QProcessEnvironment serverEnvironment() const;

    QTemporaryDir m_root;
    QProcess m_server;
    int m_port = 0;
    QString m_error;
    QString m_serverOutput;
};

} // namespace hvq::test
