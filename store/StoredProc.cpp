/*
 * Wraps an executable stored procedure call. The constructor builds the statement once, with one
 * '?' per declared input, so inputs A and B give "execute procedure P(?, ?)". execute checks the
 * count of values, runs the statement through the database, and reads the named output from the
 * first row.
 */
#include "StoredProc.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

namespace hvq
{

StoredProc::StoredProc(Database &database, QString name, QStringList inputs, QString output)
    : m_database(database), m_name(std::move(name)), m_inputs(std::move(inputs)),
      m_output(std::move(output))
{
    QStringList marks;
    for (qsizetype i = 0; i < m_inputs.size(); ++i)
        marks << QStringLiteral("?");
    m_sql =
        QStringLiteral("execute procedure %1(%2)").arg(m_name, marks.join(QStringLiteral(", ")));
}

QVariant StoredProc::execute(const QVector<QVariant> &inputs)
{
    if (inputs.size() != m_inputs.size())
        throw Error(
            messageText(msg::kProcedureInputs).arg(m_name).arg(m_inputs.size()).arg(inputs.size()));
    const ResultSet result = m_database.run(m_sql, inputs);
    // With no output name, the result is an empty QVariant rather than 0.
    if (m_output.isEmpty())
        return {};
    const int column = result.fieldIndex(m_output);
    // A missing row, a missing column or a null value all read as 0.
    if (result.rows.isEmpty() || column < 0 || result.rows.front()[column].isNull())
        return 0;
    return result.rows.front()[column];
}

} // namespace hvq
