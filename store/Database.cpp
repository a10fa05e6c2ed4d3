#include "Database.h"
#include "platform/lang/Messages.h"

#include "DatabaseHeader.h"
#include "DatabaseLocation.h"
#include "EngineLibrary.h"
#include "LockFolder.h"
#include "ServerProbe.h"
#include "platform/Error.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <optional>

namespace hvq
{

namespace
{

Database::BusyHook &busyHook()
{
    static Database::BusyHook hook;
    return hook;
}

class BusyScope
{
public:
    BusyScope()
    {
        if (busyHook())
            busyHook()(true);
    }
    ~BusyScope()
    {
        if (busyHook())
            busyHook()(false);
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// The engine keeps its lock files in one folder; the default one belongs to
// whoever created it first, so every user gets a private folder of their own.
void ensureLockFolder()
{
    qputenv("FIREBIRD_LOCK", QFile::encodeName(prepareEngineLockFolder()));
}

DatabaseError toDatabaseError(const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return DatabaseError(errorText(error), numeric ? code : 0);
}

// The driver hands TIMESTAMPs out as local times; one inside a
// daylight-saving gap is invalid there but keeps its fields.
QVariant zoneFree(const QVariant &value)
{
    if (value.typeId() != QMetaType::QDateTime || value.isNull())
        return value;
    const QDateTime local = value.toDateTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

// The engine's answer when another process (another engine instance) has
// the file open; its own wording names neither the cause nor a remedy.
bool isHeldByAnotherProcess(const QSqlError &error)
{
    return errorText(error).contains(QLatin1String("already opened with engine instance"),
                                     Qt::CaseInsensitive);
}

} // namespace

bool DatabaseError::concernsOneStatement() const noexcept
{
    switch (m_sqlCode) {
    case -803: // a unique or primary key
    case -530: // a foreign key
    case -625: // a value that must not be empty
    case -297: // a check constraint
    case -836: // an exception raised by a procedure or trigger
    case -413: // a value that does not convert
    case -303: // likewise, for a literal
    case -802: // arithmetic overflow or text too long
        return true;
    default:
        return false;
    }
}

int ResultSet::fieldIndex(const QString &name) const
{
    return static_cast<int>(fieldNames.indexOf(name.toUpper()));
}

Database::Database()
    : m_connectionName(QStringLiteral("hvq-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::close()
{
    m_transactionActive = false;
    m_statements.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isValid())
        db.close();
}

void Database::setBusyHook(BusyHook hook)
{
    busyHook() = std::move(hook);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

bool Database::onServer() const
{
    return parseDatabaseLocation(m_settings.location).onServer();
}

namespace
{

// A local file needs the embedded engine and a readable file; a server
// database needs neither here.
void checkLocalPieces(const ConnectionSettings &settings, const DatabaseLocation &location)
{
    if (settings.engineLibrary.isEmpty()) {
        const QStringList folders = engineFolders();
        if (findEngineLibrary(folders).isEmpty())
            throw Error(messageText(msg::kEngineMissingIn)
                            .arg(kEngineLibraryName, folders.join(QStringLiteral(", "))));
    } else if (!QFileInfo::exists(settings.engineLibrary)) {
        throw Error(
            messageText(msg::kEngineMissing).arg(QDir::toNativeSeparators(settings.engineLibrary)));
    }
    const QFileInfo file(location.path);
    if (!file.exists())
        throw Error(messageText(msg::kDatabaseFileMissing).arg(location.displayName()));
    if (!file.isFile() || !file.isReadable())
        throw Error(messageText(msg::kDatabaseFileUnreadable).arg(location.displayName()));
    // In the engine's own words, with the reason it would not give.
    if (const QString problem = databaseHeaderProblem(location.path); !problem.isEmpty())
        throw DatabaseError(
            messageText(msg::kDatabaseNotValid).arg(location.displayName(), location.path, problem),
            0);
}

// The port a Firebird server listens on unless told otherwise.
constexpr int kFirebirdPort = 3050;

// "host", or "host (port N)" when the location names a port.
QString serverName(const DatabaseLocation &location)
{
    return location.port > 0 ? QStringLiteral("%1 (port %2)").arg(location.host).arg(location.port)
                             : location.host;
}

QString withoutFinalStop(QString text)
{
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The client's answer when no server answers at the address: nothing
// listens there, the name does not resolve, or the network is down.
bool isServerUnreachable(const QSqlError &error)
{
    const QString text = errorText(error);
    return text.contains(QLatin1String("Unable to complete network request"),
                         Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Failed to establish a connection"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Failed to locate host machine"), Qt::CaseInsensitive);
}

} // namespace

void Database::open(const ConnectionSettings &settings)
{
    m_settings = settings;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw Error(messageText(msg::kDriverMissing));
    const DatabaseLocation location = parseDatabaseLocation(settings.location);
    if (!location.onServer())
        checkLocalPieces(settings, location);
    else if (BusyScope busy;
             !serverAnswersWithin(location.host, location.port > 0 ? location.port : kFirebirdPort,
                                  settings.serverAnswerTimeout))
        throw DatabaseError(
            messageText(msg::kServerSilent)
                .arg(serverName(location))
                .arg(static_cast<double>(settings.serverAnswerTimeout.count()) / 1000.0)
                .arg(location.displayName()),
            0);

    ensureLockFolder();
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    db.close();
    db.setDatabaseName(location.connectionString());
    db.setUserName(settings.userName);
    db.setPassword(settings.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    BusyScope busy;
    const bool opened = db.open();
    // The engine sets signal handlers of its own when it first connects.
    TerminationSignals::reassert();
    if (opened)
        return;
    const QSqlError error = db.lastError();
    if (isHeldByAnotherProcess(error))
        throw DatabaseInUseError(messageText(msg::kDatabaseInUse).arg(location.displayName()));
    if (location.onServer() && isServerUnreachable(error))
        throw DatabaseError(messageText(msg::kServerUnreachable)
                                .arg(serverName(location), location.displayName(),
                                     withoutFinalStop(errorText(error))),
                            toDatabaseError(error).sqlCode());
    throw DatabaseError(
        messageText(msg::kDatabaseNotOpened).arg(location.displayName(), errorText(error)),
        toDatabaseError(error).sqlCode());
}

QSqlDatabase Database::connection() const
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        throw Error(messageText(msg::kDatabaseNotOpen));
    return db;
}

void Database::begin()
{
    m_statements.clear();
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw toDatabaseError(db.lastError());
    m_transactionActive = true;
}

void Database::commit()
{
    QSqlDatabase db = connection();
    m_transactionActive = false;
    m_statements.clear();
    if (!db.commit()) {
        const DatabaseError error = toDatabaseError(db.lastError());
        db.rollback();
        throw error;
    }
}

void Database::rollback() noexcept
{
    m_transactionActive = false;
    m_statements.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen())
        db.rollback();
}

ResultSet Database::run(const QString &sql, const QVector<QVariant> &parameters)
{
    QSqlDatabase db = connection();
    BusyScope busy;
    const bool ownTransaction = !m_transactionActive;
    if (ownTransaction && !db.transaction())
        throw toDatabaseError(db.lastError());
    ResultSet result;
    std::optional<DatabaseError> failure;
    {
        // Inside a transaction a statement is prepared once and run again
        // with new values (an import runs the same four statements for
        // every record); a prepared query is tied to its transaction, so
        // the cache goes with it.
        std::optional<QSqlQuery> single;
        QSqlQuery *statement = nullptr;
        if (m_transactionActive) {
            std::unique_ptr<QSqlQuery> &cached = m_statements[sql];
            if (!cached) {
                auto fresh = std::make_unique<QSqlQuery>(db);
                fresh->setForwardOnly(true);
                if (fresh->prepare(sql))
                    cached = std::move(fresh);
                else
                    failure = toDatabaseError(fresh->lastError());
            }
            statement = cached.get();
            if (!statement)
                m_statements.erase(sql);
        } else {
            single.emplace(db);
            single->setForwardOnly(true);
            if (single->prepare(sql))
                statement = &*single;
            else
                failure = toDatabaseError(single->lastError());
        }
        if (statement) {
            QSqlQuery &query = *statement;
            for (int i = 0; i < parameters.size(); ++i)
                query.bindValue(i, parameters[i]);
            if (!query.exec()) {
                failure = toDatabaseError(query.lastError());
            } else if (query.isSelect() && query.record().count() > 0) {
                const QSqlRecord record = query.record();
                const int columns = record.count();
                // The output row of EXECUTE PROCEDURE is fetched once; the
                // driver would hand it out again and again.
                const bool singleRow =
                    sql.trimmed().startsWith(QLatin1String("execute"), Qt::CaseInsensitive);
                for (int c = 0; c < columns; ++c) {
                    result.fieldNames << record.fieldName(c).toUpper();
                    result.fieldTypes << record.field(c).metaType();
                }
                while (query.next()) {
                    QVector<QVariant> row(columns);
                    for (int c = 0; c < columns; ++c)
                        row[c] = zoneFree(query.value(c));
                    result.rows.push_back(std::move(row));
                    if (singleRow)
                        break;
                }
                if (query.lastError().isValid())
                    failure = toDatabaseError(query.lastError());
            }
            query.finish();
        }
    }
    if (failure) {
        // Inside a Transaction the engine has already undone the failed
        // statement alone; the transaction's owner decides about the rest.
        if (ownTransaction)
            db.rollback();
        throw *failure;
    }
    if (ownTransaction && !db.commit()) {
        const DatabaseError error = toDatabaseError(db.lastError());
        db.rollback();
        throw error;
    }
    return result;
}

void Database::forEachRow(const QString &sql, const QVector<QVariant> &parameters,
                          const RowVisitor &row)
{
    QSqlDatabase db = connection();
    BusyScope busy;
    const bool ownTransaction = !m_transactionActive;
    if (ownTransaction && !db.transaction())
        throw toDatabaseError(db.lastError());
    try {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw toDatabaseError(query.lastError());
        for (int i = 0; i < parameters.size(); ++i)
            query.bindValue(i, parameters[i]);
        if (!query.exec())
            throw toDatabaseError(query.lastError());
        const int columns = query.record().count();
        QVector<QVariant> values(columns);
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                values[c] = zoneFree(query.value(c));
            row(values);
        }
        if (query.lastError().isValid())
            throw toDatabaseError(query.lastError());
        query.finish();
    } catch (...) {
        if (ownTransaction)
            db.rollback();
        throw;
    }
    if (ownTransaction && !db.commit()) {
        const DatabaseError error = toDatabaseError(db.lastError());
        db.rollback();
        throw error;
    }
}

void Database::runDefinition(const QString &sql)
{
    QSqlDatabase db = connection();
    BusyScope busy;
    const bool ownTransaction = !m_transactionActive;
    if (ownTransaction && !db.transaction())
        throw toDatabaseError(db.lastError());
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        const DatabaseError error = toDatabaseError(query.lastError());
        if (ownTransaction)
            db.rollback();
        throw error;
    }
    query.finish();
    if (ownTransaction && !db.commit()) {
        const DatabaseError error = toDatabaseError(db.lastError());
        db.rollback();
        throw error;
    }
}

} // namespace hvq
