#include "Database.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <unistd.h>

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
// whoever created it first, so every user gets a folder of their own.
void ensureLockFolder()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString folder = QDir::tempPath() + QStringLiteral("/hvq-firebird-%1").arg(getuid());
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

// The engine's answer when another process (another engine instance) has
// the file open; its own wording names neither the cause nor a remedy.
bool isHeldByAnotherProcess(const QSqlError &error)
{
    return errorText(error).contains(QLatin1String("already opened with engine instance"),
                                     Qt::CaseInsensitive);
}

} // namespace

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
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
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

void Database::open(const ConnectionSettings &settings)
{
    m_settings = settings;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw Error(
            QStringLiteral("The Firebird database driver of Qt (QIBASE) is not installed."));
    if (!QFileInfo::exists(settings.engineLibrary))
        throw Error(QStringLiteral("The embedded Firebird engine is missing: %1 not found.")
                        .arg(QDir::toNativeSeparators(settings.engineLibrary)));
    const QFileInfo file(settings.databaseFile);
    if (!file.exists())
        throw Error(QStringLiteral("The database file %1 does not exist.")
                        .arg(QDir::toNativeSeparators(settings.databaseFile)));
    if (!file.isFile() || !file.isReadable())
        throw Error(QStringLiteral("The database file %1 cannot be read.")
                        .arg(QDir::toNativeSeparators(settings.databaseFile)));

    ensureLockFolder();
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    db.close();
    db.setDatabaseName(file.absoluteFilePath());
    db.setUserName(settings.userName);
    db.setPassword(settings.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    BusyScope busy;
    if (db.open())
        return;
    if (isHeldByAnotherProcess(db.lastError()))
        throw DatabaseInUseError(
            QStringLiteral("The database %1 is in use by another HVQ program (hvq or hvq-import). "
                           "Close that program and try again.")
                .arg(QDir::toNativeSeparators(settings.databaseFile)));
    throw Error(
        QStringLiteral("The database %1 cannot be opened: %2")
            .arg(QDir::toNativeSeparators(settings.databaseFile), errorText(db.lastError())));
}

ResultSet Database::run(const QString &sql, const QVector<QVariant> &parameters)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        throw Error(QStringLiteral("The database is not open."));
    BusyScope busy;
    if (!db.transaction())
        throw Error(errorText(db.lastError()));
    ResultSet result;
    QString failure;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            failure = errorText(query.lastError());
        } else {
            for (int i = 0; i < parameters.size(); ++i)
                query.bindValue(i, parameters[i]);
            if (!query.exec()) {
                failure = errorText(query.lastError());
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
                        row[c] = query.value(c);
                    result.rows.push_back(std::move(row));
                    if (singleRow)
                        break;
                }
                if (query.lastError().isValid())
                    failure = errorText(query.lastError());
            }
        }
        query.finish();
    }
    if (!failure.isEmpty()) {
        db.rollback();
        throw Error(failure);
    }
    if (!db.commit())
        throw Error(errorText(db.lastError()));
    return result;
}

} // namespace hvq
