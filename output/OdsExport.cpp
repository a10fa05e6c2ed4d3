/*
 * Writes a prepared report as an OpenDocument spreadsheet. Each page is first turned into grid
 * rows; the distinct cell looks become shared automatic styles, and column widths are fitted to
 * the texts. Then a zip package is written in this order: mimetype, manifest, meta, styles,
 * content. write wraps writeTo in an ExportFile that is committed only after success, while
 * writeTo can target any device. The layout chooses whether backgrounds are kept and whether all
 * pages go into one sheet or each page gets its own.
 */
#include "OdsExport.h"

#include "output/DataGrid.h"
#include "platform/ExportFile.h"
#include "platform/TerminationSignals.h"
#include "platform/lang/Messages.h"

#include <QFontMetricsF>

#include <QXmlStreamWriter>
#include <map>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <tuple>

namespace hvq
{

namespace
{

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kMeta = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString kMimeType = QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");

// A cell's look; cells that look alike share one automatic style.
using CellLook = std::tuple<QRgb, bool, QString, bool, bool, int, int>;

// The size field holds tenths of a point, since a pixel at 96 dots per inch is 0.75 point: 16 px
// gives qRound(16 * 7.5) = 120, later written "12pt". With backgrounds off or an invalid colour,
// both colour and flag are zero, so such cells share a style whatever their colour.
CellLook lookOf(const GridCell &c, bool backgrounds)
{
    const bool background = backgrounds && c.background.isValid();
    return {background ? c.background.rgb() : 0u,
            background,
            c.style.family,
            c.style.bold,
            c.style.italic,
            qRound(c.style.pixelSize * 7.5),
            static_cast<int>(c.alignment)};
}

// One zip entry written from an XML writer.
class Entry
{
public:
    // Stored entries use method 0 and level 0; all others are deflated at level 6. A failed open
    // throws with the zip library's error code.
    Entry(QuaZip &zip, const QString &name, bool stored, const QString &fileName)
        : m_file(&zip), m_fileName(fileName)
    {
        QuaZipNewInfo info(name);
        if (!m_file.open(QIODevice::WriteOnly, info, nullptr, 0, stored ? 0 : Z_DEFLATED,
                         stored ? 0 : 6))
            throw FileWriteError(fileName,
                                 messageText(msg::kSpreadsheetNotBegun).arg(m_file.getZipError()));
    }
    QIODevice &device() { return m_file; }
    // QuaZipFile::close returns nothing, so the zip error code is read afterwards; a failure while
    // deflating or writing shows up here.
    void close()
    {
        m_file.close();
        if (m_file.getZipError() != 0)
            throw FileWriteError(m_fileName, messageText(msg::kZipError).arg(m_file.getZipError()));
    }

private:
    QuaZipFile m_file;
    QString m_fileName;
};

// XML cannot carry most control characters; tabs stay.
QString withoutControls(const QString &text)
{
    // Drops every code unit below 32 except tab; a carriage return left over from a CRLF line end
    // goes too.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 32 || c == QLatin1Char('\t'))
            clean.append(c);
    return clean;
}

// Lists the package root with the spreadsheet type, plus the three XML entries; only the root
// entry carries a version attribute, and the mimetype entry is not listed.
void writeManifest(QuaZip &zip, const QString &fileName)
{
    Entry entry(zip, QStringLiteral("META-INF/manifest.xml"), false, fileName);
    QXmlStreamWriter x(&entry.device());
    x.writeStartDocument();
    x.writeNamespace(kManifest, QStringLiteral("manifest"));
    x.writeStartElement(kManifest, QStringLiteral("manifest"));
    x.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.2"));
    const auto file = [&](const QString &path, const QString &type) {
        x.writeEmptyElement(kManifest, QStringLiteral("file-entry"));
        x.writeAttribute(kManifest, QStringLiteral("full-path"), path);
        x.writeAttribute(kManifest, QStringLiteral("media-type"), type);
        if (path == QLatin1String("/"))
            x.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.2"));
    };
    file(QStringLiteral("/"), kMimeType);
    file(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    file(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
    file(QStringLiteral("meta.xml"), QStringLiteral("text/xml"));
    x.writeEndDocument();
    entry.close();
}

// The creation date is written only for a valid time, as local time with no zone offset; the
// language is always "en".
void writeMeta(QuaZip &zip, const QString &fileName, const QDateTime &preparedAt)
{
    Entry entry(zip, QStringLiteral("meta.xml"), false, fileName);
    QXmlStreamWriter x(&entry.device());
    x.writeStartDocument();
    x.writeNamespace(kOffice, QStringLiteral("office"));
    x.writeNamespace(kMeta, QStringLiteral("meta"));
    x.writeNamespace(kDc, QStringLiteral("dc"));
    x.writeStartElement(kOffice, QStringLiteral("document-meta"));
    x.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeStartElement(kOffice, QStringLiteral("meta"));
    x.writeTextElement(kMeta, QStringLiteral("generator"), QStringLiteral("hvq-export"));
    x.writeTextElement(kMeta, QStringLiteral("initial-creator"), QStringLiteral("FastReport"));
    x.writeTextElement(kDc, QStringLiteral("creator"), QStringLiteral("FastReport"));
    x.writeTextElement(kDc, QStringLiteral("language"), QStringLiteral("en"));
    if (preparedAt.isValid())
        x.writeTextElement(kMeta, QStringLiteral("creation-date"),
                           preparedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    x.writeEndDocument();
    entry.close();
}

// The styles element is empty because every cell and column style is an automatic style in
// content.xml.
void writeStyles(QuaZip &zip, const QString &fileName)
{
    Entry entry(zip, QStringLiteral("styles.xml"), false, fileName);
    QXmlStreamWriter x(&entry.device());
    x.writeStartDocument();
    x.writeNamespace(kOffice, QStringLiteral("office"));
    x.writeNamespace(kStyle, QStringLiteral("style"));
    x.writeStartElement(kOffice, QStringLiteral("document-styles"));
    x.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeEmptyElement(kOffice, QStringLiteral("styles"));
    x.writeEndDocument();
    entry.close();
}

// The text's width in inches at 96 dots per inch, its longest line, in the
// cell's font or in DejaVu Sans, whichever is wider: a spreadsheet program
// without the template's font shows its fallback, DejaVu Sans on these
// systems, which runs wider than Tahoma.
double textWidth(const GridCell &cell)
{
    // Both fonts are measured on every line and the widest advance is kept; dividing by 96 turns
    // pixels into inches, so a 192-pixel line gives 2.0.
    QFont fallback = cell.style.font();
    fallback.setFamily(QStringLiteral("DejaVu Sans"));
    double widest = 0;
    for (const QFont &font : {cell.style.font(), fallback}) {
        const QFontMetricsF metrics(font);
        for (const QString &line : cell.text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest / 96.0;
}

} // namespace

// Columns start at the minimum and only grow. A cell starting past the last column is skipped, and
// a span running past it is cut there. Any shortfall goes to the cell's last column. For example,
// with widths 0.3 and 0.3, a single cell in column 0 needing 1.0 makes that column 1.0. A cell
// spanning both columns and needing 1.5 then finds 1.3 and adds 0.2 to column 1. A columnCount
// below 1 still gives one column.
QVector<double> gridColumnWidths(const QVector<QVector<GridRow>> &pages, int columnCount)
{
    constexpr double kMinimum = 0.3; // inches: an empty column stays visible
    constexpr double kMargin = 0.12; // the cell's inner space and a little air
    QVector<double> widths(std::max(columnCount, 1), kMinimum);
    const auto fit = [&](bool spanning) {
        for (const QVector<GridRow> &rows : pages)
            for (const GridRow &row : rows)
                for (const GridCell &cell : row.cells) {
                    if ((cell.columnSpan > 1) != spanning || cell.column >= widths.size())
                        continue;
                    const int last =
                        std::min<int>(cell.column + cell.columnSpan, widths.size()) - 1;
                    double have = 0;
                    for (int c = cell.column; c <= last; ++c)
                        have += widths[c];
                    const double need = textWidth(cell) + kMargin;
                    if (need > have)
                        widths[last] += need - have;
                }
    };
    fit(false); // single cells first: a spanning text widens only what they leave short
    fit(true);
    return widths;
}

OdsExportFilter::OdsExportFilter(SheetLayout layout) : m_layout(layout) {}

QString OdsExportFilter::title() const
{
    return QStringLiteral("OpenDocument spreadsheet");
}

QString OdsExportFilter::fileFilter() const
{
    return QStringLiteral("Open Office Calc (*.ods)");
}

QString OdsExportFilter::defaultSuffix() const
{
    return QStringLiteral("ods");
}

void OdsExportFilter::write(const report::PreparedReport &report, const QString &fileName) const
{
    // commit is reached only when writeTo returns without throwing; the catch below only adds the
    // device's reason before rethrowing.
    ExportFile file(fileName);
    try {
        writeTo(report, file.device(), fileName);
    } catch (const FileWriteError &) {
        file.checkDevice(); // the system's reason, where the file failed
        throw;
    }
    file.commit();
}

// All scanning of the pages, with a stop point per page, happens before the zip is opened.
void OdsExportFilter::writeTo(const report::PreparedReport &report, QIODevice &device,
                              const QString &fileName) const
{
    // One column set serves the whole report, so every page shares the same column positions; this
    // is what lets one width vector and one set of column styles serve every sheet.
    const GridColumns columns = gridColumns(report);
    QVector<QVector<GridRow>> pages;
    pages.reserve(report.pages.size());
    for (const report::Page &page : report.pages) {
        TerminationSignals::stopPoint();
        pages.append(gridRows(page, columns));
    }
    // The cell and column styles first: they precede the sheets.
    std::map<CellLook, QString> styles;
    for (const QVector<GridRow> &rows : pages)
        for (const GridRow &row : rows)
            for (const GridCell &cell : row.cells)
                styles.emplace(lookOf(cell, m_layout.backgrounds), QString());
    // emplace keeps each distinct look once, and names are given in the map's key order: three
    // cells with two distinct looks get ce1 and ce2.
    int n = 0;
    for (auto &[look, name] : styles)
        name = QStringLiteral("ce%1").arg(++n);
    const QVector<double> widths = gridColumnWidths(pages, columns.count());

    QuaZip zip(&device);
    // Otherwise zip.close would also close the caller's device, which ExportFile still uses to
    // commit or to report its error.
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdCreate))
        throw FileWriteError(fileName, messageText(msg::kZipError).arg(zip.getZipError()));
    {
        // The type first and stored, so that programs recognise the file.
        Entry mime(zip, QStringLiteral("mimetype"), true, fileName);
        mime.device().write(kMimeType.toLatin1());
        mime.close();
    }
    writeManifest(zip, fileName);
    writeMeta(zip, fileName, report.preparedAt);
    writeStyles(zip, fileName);

    Entry content(zip, QStringLiteral("content.xml"), false, fileName);
    QXmlStreamWriter x(&content.device());
    x.writeStartDocument();
    for (const auto &[uri, prefix] : {std::pair{kOffice, "office"},
                                      {kTable, "table"},
                                      {kText, "text"},
                                      {kStyle, "style"},
                                      {kFo, "fo"}})
        x.writeNamespace(uri, QLatin1String(prefix));
    x.writeStartElement(kOffice, QStringLiteral("document-content"));
    x.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    for (const auto &[look, name] : styles) {
        const auto &[rgb, hasBackground, family, bold, italic, size, alignment] = look;
        x.writeStartElement(kStyle, QStringLiteral("style"));
        x.writeAttribute(kStyle, QStringLiteral("name"), name);
        x.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
        x.writeEmptyElement(kStyle, QStringLiteral("table-cell-properties"));
        if (hasBackground)
            x.writeAttribute(kFo, QStringLiteral("background-color"), QColor(rgb).name());
        x.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
        // Centre is tested before right, and anything else, left or justified, falls to start;
        // AlignRight|AlignVCenter gives "end".
        x.writeAttribute(kFo, QStringLiteral("text-align"),
                         alignment & Qt::AlignHCenter ? QStringLiteral("center")
                         : alignment & Qt::AlignRight ? QStringLiteral("end")
                                                      : QStringLiteral("start"));
        x.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
        x.writeAttribute(kStyle, QStringLiteral("font-name"), family);
        x.writeAttribute(kFo, QStringLiteral("font-family"), family);
        x.writeAttribute(kFo, QStringLiteral("font-size"),
                         QString::number(size / 10.0) + QStringLiteral("pt"));
        if (bold)
            x.writeAttribute(kFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
        if (italic)
            x.writeAttribute(kFo, QStringLiteral("font-style"), QStringLiteral("italic"));
        x.writeEndElement();
    }
    // One column style per column, co1 upward, with the width in inches to three decimals, so 1.0
    // is written "1.000in".
    for (int c = 0; c < widths.size(); ++c) {
        x.writeStartElement(kStyle, QStringLiteral("style"));
        x.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("co%1").arg(c + 1));
        x.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-column"));
        x.writeEmptyElement(kStyle, QStringLiteral("table-column-properties"));
        x.writeAttribute(kStyle, QStringLiteral("column-width"),
                         QString::number(widths[c], 'f', 3) + QStringLiteral("in"));
        x.writeEndElement();
    }
    x.writeEndElement(); // automatic-styles
    x.writeStartElement(kOffice, QStringLiteral("body"));
    x.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
    // Opens a table and declares every column with its style; the table element stays open for the
    // caller's rows and its end.
    const auto startSheet = [&](const QString &name) {
        x.writeStartElement(kTable, QStringLiteral("table"));
        x.writeAttribute(kTable, QStringLiteral("name"), name);
        for (int c = 0; c < widths.size(); ++c) {
            x.writeEmptyElement(kTable, QStringLiteral("table-column"));
            x.writeAttribute(kTable, QStringLiteral("style-name"),
                             QStringLiteral("co%1").arg(c + 1));
        }
    };
    // Cells must arrive in column order. Gaps before a cell are filled with empty cells, and a
    // spanning cell is followed by its covered cells. For example, a cell at column 1 spanning 2,
    // followed by a cell at column 2, writes one empty cell, the spanning cell and one covered
    // cell, then sets next to 3, so the second cell is skipped.
    const auto writeRow = [&](const GridRow &row) {
        x.writeStartElement(kTable, QStringLiteral("table-row"));
        int next = 0;
        for (const GridCell &cell : row.cells) {
            if (cell.column < next)
                continue; // a text over a spanned position: kept out of the grid
            for (; next < cell.column; ++next)
                x.writeEmptyElement(kTable, QStringLiteral("table-cell"));
            x.writeStartElement(kTable, QStringLiteral("table-cell"));
            x.writeAttribute(kTable, QStringLiteral("style-name"),
                             styles.at(lookOf(cell, m_layout.backgrounds)));
            if (cell.columnSpan > 1)
                x.writeAttribute(kTable, QStringLiteral("number-columns-spanned"),
                                 QString::number(cell.columnSpan));
            x.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
            // Each line of the text becomes its own paragraph within the same cell.
            for (const QString &line : cell.text.split(QLatin1Char('\n')))
                x.writeTextElement(kText, QStringLiteral("p"), withoutControls(line));
            x.writeEndElement();
            for (int i = 1; i < cell.columnSpan; ++i)
                x.writeEmptyElement(kTable, QStringLiteral("covered-table-cell"));
            next = cell.column + cell.columnSpan;
        }
        x.writeEndElement(); // table-row
    };
    const auto emptyRow = [&] {
        // A sheet holds at least one row.
        x.writeStartElement(kTable, QStringLiteral("table-row"));
        x.writeEmptyElement(kTable, QStringLiteral("table-cell"));
        x.writeEndElement();
    };
    if (m_layout.oneSheet) {
        // The pages follow one another without a break or an empty row.
        startSheet(QStringLiteral("Report"));
        // Rows are counted across all pages, so the filler row appears only when the whole report
        // has none.
        bool any = false;
        for (const QVector<GridRow> &rows : pages)
            for (const GridRow &row : rows) {
                writeRow(row);
                any = true;
            }
        if (!any)
            emptyRow();
        x.writeEndElement(); // table
    } else {
        // Sheets are numbered from 1, and a page without rows still gets its sheet with a single
        // empty row.
        for (int p = 0; p < pages.size(); ++p) {
            TerminationSignals::stopPoint();
            startSheet(QStringLiteral("Page %1").arg(p + 1));
            if (pages[p].isEmpty())
                emptyRow();
            for (const GridRow &row : pages[p])
                writeRow(row);
            x.writeEndElement(); // table
        }
    }
    x.writeEndDocument();
    // The writer records a device failure without throwing, so it is checked once here, and the
    // device supplies the reason.
    if (x.hasError())
        throw FileWriteError(fileName, device.errorString());
    content.close();
    // Closing the zip writes its central directory; an error there is reported like any other
    // write failure.
    zip.close();
    if (zip.getZipError() != 0)
        throw FileWriteError(fileName, messageText(msg::kZipError).arg(zip.getZipError()));
}

} // namespace hvq
