#pragma once

#include "platform/report/PageModel.h"

#include <QString>
#include <QVector>
#include <memory>

namespace hvq::report
{

// A way to write prepared pages to a file (PDF, ODS, CSV, JPEG, ...). The
// preview's export menus list the filters of the report object's registry.
class ExportFilter
{
public:
    virtual ~ExportFilter() = default;
    // Menu text, e.g. "PDF file".
    virtual QString title() const = 0;
    // File dialog filter, e.g. "PDF file (*.pdf)", and the suffix given to a
    // name typed without one ("pdf").
    virtual QString fileFilter() const = 0;
    virtual QString defaultSuffix() const = 0;
    // Writes the whole report; throws hvq::Error naming the file and the
    // reason; never leaves a half-written file.
    virtual void write(const PreparedReport &report, const QString &fileName) const = 0;
};

class ExportFilterRegistry
{
public:
    // Filters are listed in the order added.
    void add(std::shared_ptr<const ExportFilter> filter) { m_filters.append(std::move(filter)); }
    const QVector<std::shared_ptr<const ExportFilter>> &filters() const { return m_filters; }
    bool isEmpty() const { return m_filters.isEmpty(); }

private:
    QVector<std::shared_ptr<const ExportFilter>> m_filters;
};

} // namespace hvq::report
