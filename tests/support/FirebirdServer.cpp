#include "FirebirdServer.h"

#include "TestProgramDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace hvq::test
{

namespace
{

constexpr int startAttempts = 3;
constexpr int listenTimeoutMs = 20000;
constexpr int stopGraceMs = 500;
constexpr int isqlTimeoutMs = 60000;
constexpr qsizetype tailLength = 2000;

// The package's server writes its log here whatever its root folder is.
constexpr QLatin1StringView packageLog("/var/log/firebird/firebird3.0.log");

// The package's folder of engine plugins, character sets and messages, which
// lies under the multiarch library folder.
QString findPackageFolder()
{
    QStringList candidates;
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &sub : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << lib.filePath(sub + QStringLiteral("/firebird/3.0"));
    candidates << QStringLiteral("/usr/lib/firebird/3.0");
    for (const QString &candidate : std::as_const(candidates)) {
        if (QFileInfo::exists(candidate + QStringLiteral("/plugins/libEngine12.so")))
            return candidate;
    }
    return {};
}

QString findProgram(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    return path;
}

QString isqlProgram()
{
    const QString isql = findProgram(QStringLiteral("isql-fb"));
    return isql.isEmpty() ? findProgram(QStringLiteral("isql")) : isql;
}

// A port nobody listens on right now; the server binds it moments later.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

bool acceptsConnections(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

QString sqlString(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// Runs isql on the given script; returns its output, or throws with it.
QString runIsql(const QProcessEnvironment &environment, const QStringList &arguments,
                const QByteArray &script)
{
    const QString isql = isqlProgram();
    if (isql.isEmpty())
        throw std::runtime_error("isql-fb is not installed (package firebird3.0-utils)");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(isql, arguments);
    process.write(script);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(isqlTimeoutMs);
    if (!finished)
        process.kill();
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error(
            QStringLiteral("isql failed (%1): %2")
                .arg(finished ? QStringLiteral("exit code %1").arg(process.exitCode())
                              : QStringLiteral("no answer in %1 s").arg(isqlTimeoutMs / 1000),
                     output)
                .toStdString());
    }
    return output;
}

QString tail(const QString &text)
{
    return text.size() > tailLength ? QStringLiteral("...") + text.right(tailLength) : text;
}

} // namespace

FirebirdServer::FirebirdServer()
{
    const QString binary = findProgram(QStringLiteral("firebird"));
    const QString packageFolder = findPackageFolder();
    if (binary.isEmpty() || packageFolder.isEmpty()) {
        m_error =
            QStringLiteral("the Firebird server is not installed (package firebird3.0-server)");
        return;
    }
    if (!m_root.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder: %1").arg(m_root.errorString());
        return;
    }
    if (!prepareRoot(packageFolder) || !createSecurityDatabase())
        return;
    m_server.setProgram(binary);
    m_server.setProcessEnvironment(serverEnvironment());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes or is killed by its time limit must not leave a
    // server behind holding its port.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        if (startOnFreePort())
            return;
        // Another program may have taken the port between probe and bind.
    }
}

FirebirdServer::~FirebirdServer()
{
    stop();
    // The links lead into the package's folder: remove them as links before
    // the folder is removed, so that nothing behind them is ever touched.
    if (m_root.isValid()) {
        for (const QFileInfo &entry :
             QDir(m_root.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.isSymLink())
                QFile::remove(entry.filePath());
        }
    }
}

bool FirebirdServer::isRunning() const
{
    return m_port != 0 && m_server.state() == QProcess::Running;
}

QString FirebirdServer::folder() const
{
    return m_root.filePath(QStringLiteral("data"));
}

QString FirebirdServer::connectionString(const QString &file) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(file);
}

QString FirebirdServer::createDatabase(const QString &name) const
{
    // The same definitions, in the same order, as the delivered database.
    QByteArray definitions;
    for (const char *part : {"resources/db/schema.sql", "resources/db/procedures.sql"}) {
        QFile file(sourcePath(QLatin1String(part)));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": " +
                                     file.errorString().toStdString());
        definitions += file.readAll();
    }
    const QString database = connectionString(QDir(folder()).filePath(name));
    const QString create =
        QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 "
                       "DEFAULT CHARACTER SET UTF8;\n")
            .arg(sqlString(database), sqlString(userName()), sqlString(password()));

    // A client like any other: the machine's client configuration, and a
    // lock folder of its own in case the embedded engine gets loaded.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD"));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"),
                       m_root.filePath(QStringLiteral("client-lock")));
    runIsql(environment,
            {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
             QStringLiteral("UTF8")},
            create.toUtf8() + definitions);
    return database;
}

bool FirebirdServer::prepareRoot(const QString &packageFolder)
{
    const QDir root(m_root.path());
    for (const char *sub : {"data", "lock", "client-lock", "tmp"}) {
        if (!root.mkpath(QLatin1String(sub))) {
            m_error = QStringLiteral("cannot create %1").arg(root.filePath(QLatin1String(sub)));
            return false;
        }
    }
    // The server takes its configuration and messages from its root folder;
    // plugins and character sets come from the package.
    for (const char *shared : {"plugins", "intl", "firebird.msg", "plugins.conf"}) {
        const QString name = QLatin1String(shared);
        const QString target = packageFolder + QLatin1Char('/') + name;
        if (QFileInfo::exists(target) && !QFile::link(target, root.filePath(name))) {
            m_error = QStringLiteral("cannot link %1 into %2").arg(target, root.path());
            return false;
        }
    }
    QFile databases(root.filePath(QStringLiteral("databases.conf")));
    if (!databases.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(databases.fileName());
        return false;
    }
    return true;
}

QProcessEnvironment FirebirdServer::serverEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), m_root.path());
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
    environment.insert(QStringLiteral("FIREBIRD_TMP"), m_root.filePath(QStringLiteral("tmp")));
    environment.remove(QStringLiteral("ISC_USER"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    return environment;
}

bool FirebirdServer::createSecurityDatabase()
{
    // The port is not known yet; the configuration is written again with it.
    QFile conf(m_root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(conf.fileName());
        return false;
    }
    const QString security = m_root.filePath(QStringLiteral("security3.fdb"));
    conf.write(QStringLiteral("SecurityDatabase = %1\n").arg(security).toUtf8());
    conf.close();
    // The embedded engine creates the users table of the SRP manager on the
    // first user it adds.
    const QString script = QStringLiteral("CREATE DATABASE %1;\n"
                                          "CREATE USER %2 PASSWORD %3 USING PLUGIN Srp;\n"
                                          "COMMIT;\n")
                               .arg(sqlString(security), userName(), sqlString(password()));
    try {
        runIsql(serverEnvironment(), {QStringLiteral("-q"), QStringLiteral("-user"), userName()},
                script.toUtf8());
    } catch (const std::exception &e) {
        m_error = QStringLiteral("cannot create the security database: %1")
                      .arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

bool FirebirdServer::startOnFreePort()
{
    m_port = freePort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free TCP port on 127.0.0.1");
        return false;
    }
    QFile conf(m_root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1").arg(conf.fileName());
        m_port = 0;
        return false;
    }
    conf.write(QStringLiteral("ServerMode = Super\n"
                              "RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2\n"
                              "AuthServer = Srp\n"
                              "UserManager = Srp\n")
                   .arg(m_port)
                   .arg(m_root.filePath(QStringLiteral("security3.fdb")))
                   .toUtf8());
    conf.close();

    m_server.start();
    if (!m_server.waitForStarted()) {
        m_error =
            QStringLiteral("cannot start %1: %2").arg(m_server.program(), m_server.errorString());
        m_port = 0;
        return false;
    }
    if (waitUntilListening())
        return true;
    stop();
    m_port = 0;
    return false;
}

bool FirebirdServer::waitUntilListening()
{
    const QDeadlineTimer deadline(listenTimeoutMs);
    while (!deadline.hasExpired()) {
        if (acceptsConnections(m_port))
            return true;
        // Returns early when the server exits, e.g. because the port was taken.
        if (m_server.waitForFinished(50) || m_server.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("%1 exited with code %2 before listening on port %3\n%4")
                          .arg(m_server.program())
                          .arg(m_server.exitCode())
                          .arg(m_port)
                          .arg(outputTail());
            return false;
        }
    }
    m_error = QStringLiteral("%1 did not listen on 127.0.0.1:%2 within %3 s\n%4")
                  .arg(m_server.program())
                  .arg(m_port)
                  .arg(listenTimeoutMs / 1000)
                  .arg(outputTail());
    return false;
}

void FirebirdServer::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // SIGTERM stops the server in about a tenth of a second, but a third to
    // a half of the time it is lost and the server keeps running. Everything
    // it leaves (databases, lock files) is in its root folder, which is
    // removed anyway, so it is killed after a short grace.
    m_server.terminate();
    if (!m_server.waitForFinished(stopGraceMs)) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

QString FirebirdServer::outputTail()
{
    m_serverOutput += QString::fromLocal8Bit(m_server.readAll());
    QString text = QStringLiteral("server output: %1").arg(tail(m_serverOutput.trimmed()));
    QFile log(packageLog);
    if (log.open(QIODevice::ReadOnly)) {
        if (log.size() > tailLength)
            log.seek(log.size() - tailLength);
        text += QStringLiteral("\n%1 (shared by all servers): %2")
                    .arg(log.fileName(), QString::fromLocal8Bit(log.readAll()).trimmed());
    }
    return text;
}

} // namespace hvq::test
