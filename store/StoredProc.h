#pragma once

#include "store/Database.h"

#include <QStringList>
#include <QVariant>

namespace hvq
{

// An executable stored procedure called with its inputs by position. Each
// call is committed on its own; the output, if the procedure has one, is
// read afterwards, and an empty output reads as 0.
class StoredProc
{
public:
    StoredProc(Database &database, QString name, QStringList inputs, QString output = {});

    const QString &name() const { return m_name; }
    const QStringList &inputs() const { return m_inputs; }

    // Throws Error with the engine's text when the call fails.
    QVariant execute(const QVector<QVariant> &inputs);

private:
    Database &m_database;
    QString m_name;
    QStringList m_inputs;
    QString m_output;
    QString m_sql;
};

} // namespace hvq
