#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace hvq::report
{

// Reads a report template file (our XML format, see resources/program/
// README-templates.md). Throws hvq::Error naming the file, and for a damaged
// template the line and element and what is wrong.
ReportTemplate readTemplateFile(const QString &fileName);

// The same from bytes; `fileName` names it in messages and picture files
// are found beside it.
ReportTemplate readTemplate(const QByteArray &xml, const QString &fileName);

// Splits a text object's content into literals and [expressions]; throws
// hvq::Error (without position) for an unknown or unclosed expression.
QVector<TextPart> parseTextExpressions(const QString &content);

} // namespace hvq::report
