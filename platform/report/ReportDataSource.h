#pragma once

#include <QString>
#include <QVariant>

namespace hvq::report
{

// A named data source that templates address ([name."FIELD"]): a cursor
// over rows with fields by column name. The engine knows rows only through
// this interface; whoever holds the data implements it.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;
    virtual QString name() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual bool hasField(const QString &field) const = 0;
    virtual QVariant value(const QString &field) const = 0;
};

} // namespace hvq::report
