#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace hvq::report
{

// The largest template file read: room for embedded pictures, and a bound
// on what one export reads into memory.
inline constexpr qint64 kMaxTemplateBytes = 8 * 1024 * 1024;

// Reads a report template file (our XML format, see resources/program/
// README-templates.md). Throws hvq::Error naming the file, and for a damaged
// template the line and element and what is wrong; a file larger than
// kMaxTemplateBytes counts as damaged, and so does a position, size or
// width that is negative, infinite or not a number.
ReportTemplate readTemplateFile(const QString &fileName);

// The same from bytes; `fileName` names it in messages and picture files
// are found beside it.
ReportTemplate readTemplate(const QByteArray &xml, const QString &fileName);

// Splits a text object's content into literals and [expressions]; throws
// hvq::Error (without position) for an unknown or unclosed expression.
QVector<TextPart> parseTextExpressions(const QString &content);

} // namespace hvq::report
