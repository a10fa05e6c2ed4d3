/*
 * Transaction pairs the database's begin with a commit, or with a rollback in its destructor.
 * Savepoint names each point from the transaction's counter, so points nested in one another get
 * distinct names, and it undoes its work unless it is released.
 */
#include "Transaction.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"
#include "store/Database.h"

namespace hvq
{

Transaction::Transaction(Database &database) : m_database(database)
{
    // Refuses to nest: a second Transaction on a connection already in one throws before it
    // begins.
    if (m_database.inTransaction())
        throw Error(messageText(msg::kTransactionActive));
    m_database.begin();
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active)
        m_database.rollback();
}

void Transaction::commit()
{
    if (!m_active)
        throw Error(messageText(msg::kTransactionEnded));
    // Cleared before the commit runs, so the destructor never rolls back once commit has been
    // tried, whether or not it threw.
    m_active = false;
    m_database.commit();
}

void Transaction::commitAndContinue()
{
    commit();
    m_database.begin();
    m_active = true;
}

Savepoint::Savepoint(Transaction &transaction)
    : m_transaction(transaction), m_name(QStringLiteral("HVQ_SP%1").arg(++transaction.m_savepoints))
{
    m_transaction.database().run(QStringLiteral("savepoint ") + m_name);
}

Savepoint::~Savepoint()
{
    // Nothing is undone after release, or once the transaction has ended.
    if (!m_open || !m_transaction.isActive())
        return;
    try {
        m_transaction.database().run(QStringLiteral("rollback to savepoint ") + m_name);
    } catch (const Error &) {
        // The connection itself failed; the transaction's owner sees that
        // on its next statement or its commit.
    }
    // Decrementing lets the next savepoint reuse this number.
    --m_transaction.m_savepoints;
}

void Savepoint::release()
{
    if (!m_open)
        return;
    m_open = false;
    // ONLY releases this savepoint alone and leaves any later ones in place.
    m_transaction.database().run(QStringLiteral("release savepoint ") + m_name +
                                 QStringLiteral(" only"));
    --m_transaction.m_savepoints;
}

} // namespace hvq
