/*
 * Adapts a DataSet to the report engine's data source. A closed set reads as empty, and moves are
 * passed on to the set. Fields can be computed from the current row by registered functions
 * instead of read as stored.
 */
#include "DataSetSource.h"

#include "store/DataSet.h"

namespace hvq
{

void DataSetSource::first()
{
    if (m_data.isOpen())
        m_data.first();
}

void DataSetSource::next()
{
    if (!m_data.isOpen())
        return;
    m_data.next();
    // Runs after the move, so the handler sees the new row. The move to the first row goes through
    // first() and does not call it.
    if (!m_data.eof() && m_onNext)
        m_onNext();
}

bool DataSetSource::eof() const
{
    return !m_data.isOpen() || m_data.eof();
}

bool DataSetSource::hasField(const QString &field) const
{
    // Column names are known once the set has been opened.
    return m_data.fieldIndex(field) >= 0;
}

void DataSetSource::setFieldText(const QString &field, FieldText text)
{
    // Upper-cased, so field lookups ignore case. A second text for the same field replaces the
    // first.
    m_fieldTexts.insert(field.toUpper(), std::move(text));
}

QVariant DataSetSource::value(const QString &field) const
{
    const auto made = m_fieldTexts.constFind(field.toUpper());
    // The function runs only on an open set with a current row; otherwise the stored value is
    // returned.
    if (made != m_fieldTexts.cend() && m_data.isOpen() && m_data.currentRow() >= 0)
        return (*made)(m_data);
    return m_data.value(field);
}

} // namespace hvq
