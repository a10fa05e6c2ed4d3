/*
 * Turns report pages into plain text. simpleTextLines sorts the non-blank text items by their top
 * edge and merges tops closer than 1 mm into one line. It places each text at a character column
 * taken from its left, centre or right edge, then collapses runs of blank columns.
 * SimpleTextExportFilter writes each page's lines in the system code page, ending each line with
 * CR LF. It checks for a stop request before each page and commits the file only after the last
 * page.
 */
#include "SimpleTextExport.h"

#include "output/CodePages.h"
#include "platform/ExportFile.h"
#include "platform/TerminationSignals.h"

#include <map>

namespace hvq
{

namespace
{

// One character cell: about the average width of the report's 16 px text.
constexpr double kCharWidth = 7;
constexpr double kRowTolerance = 1 * report::kUnitsPerMm;

} // namespace

QStringList simpleTextLines(const report::Page &page)
{
    // The map keeps tops in ascending order, so lines come out top to bottom. Items with exactly
    // the same top keep their page order.
    std::map<double, QVector<const report::PageItem *>> byTop;
    for (const report::PageItem &item : page.items)
        if (item.kind == report::ItemKind::Text && !item.text.trimmed().isEmpty())
            byTop[item.rect.top()].append(&item);
    QStringList lines;
    double rowTop = 0;
    bool first = true;
    for (const auto &[top, items] : byTop) {
        // A row is anchored at its first top. Tops of 0, 0.5 and 0.9 mm share one line, while 1.2
        // mm starts a new line.
        if (first || top - rowTop >= kRowTolerance) {
            lines.append(QString());
            rowTop = top;
            first = false;
        }
        QString &line = lines.last();
        for (const report::PageItem *item : items) {
            QString text = item->text.simplified();
            // A left edge at 70 px gives column 10. A 4-character centred text whose centre is at
            // 70 px starts at column 8, and right-aligned text ends at its right edge's column.
            int column = qRound(item->rect.left() / kCharWidth);
            if (item->alignment & Qt::AlignHCenter)
                column = qRound(item->rect.center().x() / kCharWidth) - text.size() / 2;
            else if (item->alignment & Qt::AlignRight)
                column = qRound(item->rect.right() / kCharWidth) - text.size();
            // On a line that already holds text, the new text starts at least one space after its
            // end. Texts in a row never overwrite each other, even when their columns would
            // overlap.
            column = std::max(column, line.trimmed().isEmpty() ? 0 : int(line.size()) + 1);
            if (line.size() < column)
                line += QString(column - line.size(), QLatin1Char(' '));
            line.replace(column, text.size(), text);
        }
    }
    // Columns blank on every line, in runs, become one (none at the start).
    int width = 0;
    for (const QString &l : std::as_const(lines))
        width = std::max(width, int(l.size()));
    QVector<bool> keep(width, true);
    bool previousBlank = true;
    for (int c = 0; c < width; ++c) {
        bool blank = true;
        for (const QString &l : std::as_const(lines))
            if (c < l.size() && l[c] != QLatin1Char(' '))
                blank = false;
        // A column is dropped when both it and the one before it are blank. Column 0 counts as
        // following a blank, so all leading blank columns go and "a   b" becomes "a b".
        keep[c] = !(blank && previousBlank);
        previousBlank = blank;
    }
    for (QString &l : lines) {
        QString cut;
        for (int c = 0; c < l.size(); ++c)
            if (keep[c])
                cut += l[c];
        // A line left with only spaces becomes empty, and removeAll then drops it.
        l = cut.trimmed().isEmpty() ? QString() : cut;
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    }
    lines.removeAll(QString());
    return lines;
}

QString SimpleTextExportFilter::title() const
{
    return QStringLiteral("Plain text (whole pages)");
}

QString SimpleTextExportFilter::fileFilter() const
{
    return QStringLiteral("Plain text (*.txt)");
}

QString SimpleTextExportFilter::defaultSuffix() const
{
    return QStringLiteral("txt");
}

void SimpleTextExportFilter::write(const report::PreparedReport &report,
                                   const QString &fileName) const
{
    const CodePage page = systemCodePage();
    ExportFile file(fileName);
    for (const report::Page &p : report.pages) {
        TerminationSignals::stopPoint();
        QByteArray bytes;
        for (const QString &line : simpleTextLines(p))
            bytes += encodeCodePage(line, page) + "\r\n";
        file.write(bytes);
    }
    file.commit();
}

} // namespace hvq
