/*
 * Builds CSV lines in one memory buffer and writes the buffer to the export file each time it
 * reaches 64 KiB, so the file gets a few large writes. The constructor puts the header in first,
 * and add appends one row per call. commit writes whatever is left and then commits the file.
 */
#include "output/CsvTable.h"

#include <cstdio>

namespace hvq
{

namespace
{
constexpr qsizetype kBufferBytes = 1 << 16;
} // namespace

CsvTable::CsvTable(const QString &fileName) : m_file(fileName)
{
    // Leaves room for the flush threshold plus a row beyond it, since a row is appended before the
    // size is checked.
    m_buffer.reserve(kBufferBytes + 1024);
    m_buffer += kHeader;
}

QByteArray CsvTable::isoTime(const QDateTime &time)
{
    // By hand: this runs for every row of tables of hundreds of thousands.
    const QDate d = time.date();
    const QTime t = time.time();
    // The format gives 19 characters plus the terminator for four-digit years.
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", d.year(),
                                d.month(), d.day(), t.hour(), t.minute(), t.second());
    return QByteArray(text, n);
}

QByteArray CsvTable::field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // A field without a comma, quote, CR or LF is written bare; a,b is written as "a,b" in quotes.
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    bytes.replace('"', QByteArrayLiteral("\"\""));
    return '"' + bytes + '"';
}

QByteArray CsvTable::number(const std::optional<double> &value)
{
    if (!value)
        return {};
    QByteArray text = QByteArray::number(*value, 'f', 1);
    // A value such as -0.04 formats as -0.0 and is written as 0.0.
    if (text == "-0.0")
        text = "0.0";
    return text;
}

void CsvTable::add(const ResultsTableRow &row)
{
    QByteArray &b = m_buffer;
    b += field(row.meter);
    b += ',';
    b += QByteArray::number(row.sample);
    b += ',';
    b += QByteArray::number(row.speciesCode);
    b += ',';
    b += field(row.species);
    b += ',';
    b += field(row.name);
    b += ',';
    // An invalid time leaves the field empty between its commas.
    if (row.measuredAt.isValid())
        b += isoTime(row.measuredAt);
    b += ',';
    b += number(row.moisture);
    b += ',';
    b += number(row.temperature);
    b += ',';
    b += row.sampleMarked ? '1' : '0';
    b += ',';
    b += row.resultMarked ? '1' : '0';
    b += "\r\n";
    // Flushes once the buffer holds 65,536 bytes or more.
    if (b.size() >= kBufferBytes)
        flushBuffer();
}

void CsvTable::flushBuffer()
{
    m_file.write(m_buffer);
    m_buffer.clear();
}

void CsvTable::commit()
{
    flushBuffer();
    m_file.commit(); // on disk before it replaces the old file
}

} // namespace hvq
