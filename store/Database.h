#pragma once

#include "platform/Error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

namespace hvq
{

// Which database, through which engine, and who connects.
struct ConnectionSettings {
    // A database file, or a database on a Firebird server written
    // "host:/path" or "host/port:/path" (see DatabaseLocation.h).
    QString location;
    QString engineLibrary = {}; // empty: looked for where Firebird installs it
    // The embedded engine takes any name; a server checks them.
    QString userName = QStringLiteral("sysdba");
    QString password = QStringLiteral("tolvarine");
    // How long a server's host may take to answer a connection before the
    // program says it does not.
    std::chrono::milliseconds serverAnswerTimeout{10000};
};

// An error the engine raised, with its SQL code (0 when it gave none).
class DatabaseError : public Error
{
public:
    DatabaseError(const QString &text, int sqlCode) : Error(text), m_sqlCode(sqlCode) {}
    int sqlCode() const noexcept { return m_sqlCode; }
    // True when the engine refused this statement for its data (a key, a
    // constraint, a procedure's own exception, a value that does not convert):
    // the next statement may well succeed. False for errors of the database
    // as a whole (read-only, input/output, lost connection, damaged pages),
    // after which nothing more can be stored.
    bool concernsOneStatement() const noexcept;

private:
    int m_sqlCode;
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
// rolled back otherwise, unless a Transaction is active on the connection:
// then statements join it and it decides what is committed.
//
// TIMESTAMP values are wall-clock times without a zone: they are read as
// QDateTime in UTC (whose date() and time() are the stored fields) and bound
// by their date() and time(), so no daylight-saving rule ever shifts them.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Connects; throws Error with a clear text when the engine or the file is
    // missing, the file is not a database or the server cannot be reached
    // or refuses the user, and DatabaseInUseError when another process
    // holds the file. Nothing is created or altered.
    void open(const ConnectionSettings &settings);
    bool isOpen() const;
    // Ends the connection (an active Transaction is rolled back); open()
    // may connect again.
    void close();
    const ConnectionSettings &settings() const { return m_settings; }
    // The location as given to open().
    QString location() const { return m_settings.location; }
    bool onServer() const;

    // Runs one statement with positional ("?") parameters and returns what it
    // selected (or the output row of EXECUTE PROCEDURE). Throws
    // DatabaseError; a failed statement changes nothing.
    ResultSet run(const QString &sql, const QVector<QVariant> &parameters = {});

    // Runs one statement like run() and hands each selected row to `row` as
    // it is fetched, without holding the rows: for long read-outs (the
    // results table of an export). `row` may throw; the statement is then
    // abandoned and the exception goes on to the caller.
    using RowVisitor = std::function<void(const QVector<QVariant> &row)>;
    void forEachRow(const QString &sql, const QVector<QVariant> &parameters, const RowVisitor &row);

    // Runs a statement without parameters exactly as written: a definition
    // (a procedure body names its own parameters with ':', which must not be
    // taken for placeholders). Joins an active Transaction like run().
    void runDefinition(const QString &sql);

    // True while a Transaction spans the statements.
    bool inTransaction() const { return m_transactionActive; }

    // Called around every statement, e.g. to show a busy pointer.
    using BusyHook = std::function<void(bool busy)>;
    static void setBusyHook(BusyHook hook);

private:
    friend class Transaction;
    QSqlDatabase connection() const;
    void begin();
    void commit();
    void rollback() noexcept;

    QString m_connectionName;
    ConnectionSettings m_settings;
    bool m_transactionActive = false;
    // Statements prepared in the active transaction, by their text.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};

} // namespace hvq
