#pragma once

#include <QString>
#include <type_traits>

namespace hvq
{

class Database;

// A transaction over several statements of the connection: every statement
// run while it is active joins it. It commits when `commit` is called and
// rolls back when it is left without that, by an exception or an early
// return, so a multi-row change is stored whole or not at all.
class Transaction
{
public:
    explicit Transaction(Database &database); // begins; throws DatabaseError
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Commits all done so far and ends the transaction. Throws DatabaseError;
    // the work is then rolled back.
    void commit();
    // Commits all done so far and goes on in a new transaction.
    void commitAndContinue();
    bool isActive() const { return m_active; }
    Database &database() const { return m_database; }

private:
    Database &m_database;
    bool m_active = false;
    int m_savepoints = 0;
    friend class Savepoint;
};

// A point inside a Transaction to fall back to: when it is left without
// `release`, everything done since it was set is undone and the rest of the
// transaction stays.
class Savepoint
{
public:
    explicit Savepoint(Transaction &transaction); // throws DatabaseError
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void release();

private:
    Transaction &m_transaction;
    QString m_name;
    bool m_open = true;
};

// Runs `work` in a Transaction and commits when it returns; an exception
// rolls everything back and goes on to the caller.
template <typename Work> auto inTransaction(Database &database, Work &&work)
{
    Transaction transaction(database);
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        transaction.commit();
    } else {
        auto result = work();
        transaction.commit();
        return result;
    }
}

} // namespace hvq
