#pragma once

#include "output/ResultsTable.h"
#include "platform/ExportFile.h"

#include <QByteArray>

namespace hvq
{

// The results table as CSV for scripts and databases (RFC 4180): "," between
// fields, CR LF line ends, UTF-8 without a byte-order mark, a header of fixed
// English column names whatever the language, ISO 8601 times, numbers with a
// decimal point and one decimal, marks 0 or 1. A field with a comma, a quote
// or a line break is quoted, quotes doubled, line breaks kept.
class CsvTable
{
public:
    static inline const QByteArray kHeader =
        QByteArrayLiteral("meter,sample,species_code,species,name,measured_at,moisture,temperature,"
                          "sample_marked,result_marked\r\n");

    // Opens the file (see ExportFile: "-" is standard output) and writes the
    // header. Throws FileWriteError.
    explicit CsvTable(const QString &fileName);

    void add(const ResultsTableRow &row);
    // Writes what is left, makes it durable and puts the file in place.
    // Throws FileWriteError; the file named is then left as it was.
    void commit();

    static QByteArray field(const QString &text);
    static QByteArray number(const std::optional<double> &value);
    // ISO 8601 without a zone: 2025-03-05T14:37:22.
    static QByteArray isoTime(const QDateTime &time);

private:
    void flushBuffer();

    ExportFile m_file;
    QByteArray m_buffer;
};

} // namespace hvq
