/*
 * Parses the readable measurement list into the meter's history reply. Each line loses its comment
 * and outer whitespace, is split into 6 or 7 fields, parsed into a HistoryRecord and encoded. The
 * first problem is thrown as an Error naming the line, counted from 1. Range checks are left to
 * encodeHistoryRecord, whose reason becomes the message.
 */
#include "meter/MeasurementList.h"

#include "meter/HistoryRecord.h"
#include "platform/Error.h"

#include <QRegularExpression>

namespace hvq
{

const char *const measurementListFormat =
    "One measurement a line, fields separated by spaces or tabs:\n"
    "  date (YYYY-MM-DD, 1999 to 2126)  time (HH:MM:SS, even seconds)\n"
    "  moisture (percent, 0 to 6553.5)  temperature (degrees C, -3276.8 to 3276.7)\n"
    "  species code (1 to 512)  sample number (0 to 127)  [raw value, 0 to 16777215]\n"
    "'#' starts a comment; blank lines are skipped. Example:\n"
    "  2024-05-17 14:37:22 15.3 -2.5 3 5\n";

namespace
{

// Every parse failure leaves through here, so the message always starts with the line number.
[[noreturn]] void fail(int line, const QString &reason)
{
    throw Error(QStringLiteral("line %1: %2").arg(line).arg(reason));
}

double number(const QString &field, int line, const char *what)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (!ok)
        fail(line, QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1StringView(what), field));
    return value;
}

int integer(const QString &field, int line, const char *what)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    if (!ok)
        fail(line,
             QStringLiteral("%1 \"%2\" is not a whole number").arg(QLatin1StringView(what), field));
    return value;
}

} // namespace

QByteArray historyFromMeasurementList(const QByteArray &text)
{
    // Built once. A run of spaces and tabs counts as one separator, so aligned columns split
    // cleanly.
    static const QRegularExpression separators(QStringLiteral("[ \\t]+"));
    QByteArray history;
    int lineNumber = 0;
    // Lines are counted even when skipped, so reported numbers match the text. A trailing carriage
    // return is removed by the trim below.
    for (const QByteArray &raw : text.split('\n')) {
        ++lineNumber;
        QString line = QString::fromUtf8(raw);
        // A '#' anywhere on the line cuts off the rest.
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(separators);
        if (fields.size() != 6 && fields.size() != 7)
            fail(lineNumber, QStringLiteral("expected 6 or 7 fields, found %1").arg(fields.size()));

        HistoryRecord r;
        r.date = QDate::fromString(fields[0], QStringLiteral("yyyy-MM-dd"));
        if (!r.date.isValid())
            fail(lineNumber, QStringLiteral("date \"%1\" is not YYYY-MM-DD").arg(fields[0]));
        // Odd seconds pass this parse; the encoder refuses them later with its own reason.
        r.time = QTime::fromString(fields[1], QStringLiteral("HH:mm:ss"));
        if (!r.time.isValid())
            fail(lineNumber, QStringLiteral("time \"%1\" is not HH:MM:SS").arg(fields[1]));
        r.moisture = number(fields[2], lineNumber, "moisture");
        r.temperature = number(fields[3], lineNumber, "temperature");
        r.speciesCode = integer(fields[4], lineNumber, "species code");
        r.sampleNumber = integer(fields[5], lineNumber, "sample number");
        if (fields.size() == 7) {
            bool ok = false;
            // Values above 16777215 pass here and are refused by the encoder.
            r.rawValue = fields[6].toUInt(&ok);
            if (!ok)
                fail(lineNumber,
                     QStringLiteral("raw value \"%1\" is not a whole number").arg(fields[6]));
        }
        QString error;
        const auto bytes = encodeHistoryRecord(r, &error);
        if (!bytes)
            fail(lineNumber, error);
        history.append(*bytes);
    }
    // The terminator is appended even for a list with no records, so empty text yields just "*".
    history.append('*');
    return history;
}

} // namespace hvq
