#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace hvq
{
class DataSet;
}

namespace hvq::report
{

// A named data source that templates address ([name."FIELD"]): a cursor
// over rows with fields by column name.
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

// A data source over one of the program's data sets, with the engine's
// next-record event: it runs after every move to a further row (not for
// the move to the first row).
class DataSetSource : public ReportDataSource
{
public:
    DataSetSource(QString name, DataSet &data) : m_name(std::move(name)), m_data(data) {}

    void setOnNext(std::function<void()> handler) { m_onNext = std::move(handler); }
    DataSet &dataSet() const { return m_data; }

    QString name() const override { return m_name; }
    void first() override;
    void next() override;
    bool eof() const override;
    bool hasField(const QString &field) const override;
    QVariant value(const QString &field) const override;

private:
    QString m_name;
    DataSet &m_data;
    std::function<void()> m_onNext;
};

} // namespace hvq::report
