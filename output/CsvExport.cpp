/*
 * Writes a prepared report as semicolon-separated text. gridColumns lays out the columns once over
 * all pages. Then each page's grid rows become lines, are encoded in the system code page and are
 * written page by page. The file is committed only after the last page.
 */
#include "CsvExport.h"

#include "platform/ExportFile.h"
#include "platform/TerminationSignals.h"

namespace hvq
{

QString csvCellText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    // Characters below 32, tabs and line breaks among them, are dropped, so a cell can never break
    // a line.
    for (const QChar c : text)
        if (c.unicode() >= 32)
            clean.append(c);
    if (!clean.contains(QLatin1Char(';')) && !clean.contains(QLatin1Char('"')))
        return clean;
    // Example: a"b;c becomes "a""b;c".
    clean.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + clean + QLatin1Char('"');
}

QString csvLine(const GridRow &row)
{
    QString line;
    for (const GridCell &cell : row.cells) {
        line += csvCellText(cell.text);
        // A cell spanning 2 columns adds ";;". Cells "A" (span 2) and "B" give "A;;B;", which the
        // chop turns into "A;;B".
        line += QString(cell.columnSpan, QLatin1Char(';'));
    }
    if (line.endsWith(QLatin1Char(';')))
        line.chop(1);
    return line;
}

QString CsvExportFilter::title() const
{
    return QStringLiteral("Text file (semicolons)");
}

QString CsvExportFilter::fileFilter() const
{
    return QStringLiteral("Text file (*.txt)");
}

QString CsvExportFilter::defaultSuffix() const
{
    return QStringLiteral("txt");
}

void CsvExportFilter::write(const report::PreparedReport &report, const QString &fileName) const
{
    const CodePage page = systemCodePage();
    const GridColumns columns = gridColumns(report);
    ExportFile file(fileName);
    for (const report::Page &p : report.pages) {
        // A termination request can stop the export between pages, before the file is committed.
        TerminationSignals::stopPoint();
        QByteArray bytes;
        for (const GridRow &row : gridRows(p, columns)) {
            bytes += encodeCodePage(csvLine(row), page);
            bytes += "\r\n";
        }
        file.write(bytes);
    }
    file.commit();
}

} // namespace hvq
