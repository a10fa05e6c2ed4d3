#pragma once

#include "platform/Error.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace hvq
{

// Where the embedded engine and the database file are, and who connects.
struct ConnectionSettings {
    QString databaseFile;
    QString engineLibrary = QStringLiteral(HVQ_FIREBIRD_ENGINE);
    QString userName = QStringLiteral("sysdba");
    QString password = QStringLiteral("tolvarine");
};

// The database file is held by another process: the embedded engine lets
// one process at a time open a file, so another HVQ program has it open.
class DatabaseInUseError : public Error
{
public:
    using Error::Error;
};

// Rows returned by one statement, with the column names and types.
struct ResultSet {
    QStringList fieldNames; // upper case, as the engine names them
    QVector<QMetaType> fieldTypes;
    QVector<QVector<QVariant>> rows;

    int fieldIndex(const QString &name) const; // -1 when absent
};

// The one connection to the embedded Firebird engine. Every statement runs
// in a transaction of its own that is committed as soon as it succeeded and
// rolled back otherwise: nothing is ever held open between statements.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Connects; throws Error with a clear text when the engine or the file is
    // missing or the file is not a database, and DatabaseInUseError when
    // another process holds the file. Nothing is created or altered.
    void open(const ConnectionSettings &settings);
    bool isOpen() const;
    QString databaseFile() const { return m_settings.databaseFile; }

    // Runs one statement with positional ("?") parameters and returns what it
    // selected (or the output row of EXECUTE PROCEDURE). Throws Error.
    ResultSet run(const QString &sql, const QVector<QVariant> &parameters = {});

    // Called around every statement, e.g. to show a busy pointer.
    using BusyHook = std::function<void(bool busy)>;
    static void setBusyHook(BusyHook hook);

private:
    QString m_connectionName;
    ConnectionSettings m_settings;
};

} // namespace hvq
