#pragma once

#include "platform/report/ReportDataSource.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace hvq
{

class DataSet;

// A report data source over one of the program's data sets, with the
// engine's next-record event: it runs after every move to a further row (not
// for the move to the first row).
class DataSetSource : public report::ReportDataSource
{
public:
    DataSetSource(QString name, DataSet &data) : m_name(std::move(name)), m_data(data) {}

    void setOnNext(std::function<void()> handler) { m_onNext = std::move(handler); }
    // The field's value is made from the current row by `text` instead of
    // read as stored (a name shown in the chosen language, say).
    using FieldText = std::function<QVariant(const DataSet &data)>;
    void setFieldText(const QString &field, FieldText text);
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
    QHash<QString, FieldText> m_fieldTexts; // by upper-case field name
};

} // namespace hvq
