#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>

namespace hvq
{

// One measurement of the meter's history, as its 13-byte record holds it.
struct HistoryRecord {
    static constexpr qsizetype size = 13;

    std::uint32_t rawValue = 0; // 24 bits
    QDate date;                 // 1999 to 2126
    QTime time;                 // even seconds, milliseconds 0
    double moisture = 0;        // percent; tenths on the meter, 0 to 6553.5
    double temperature = 0;     // degrees Celsius; tenths, -3276.8 to 3276.7
    int speciesCode = 1;        // species index + 1: 1 to 512
    int sampleNumber = 0;       // 0 to 127

    // The measurement time as the meter's clock showed it, without a zone
    // (held in UTC, so that no daylight-saving rule moves or voids it).
    QDateTime dateTime() const { return QDateTime(date, time, Qt::UTC); }
};

// Decodes one record; nullopt when it is not 13 bytes or its date or time
// does not exist (month 0 or 13-15, day 0 or past the month's end, hour
// 24-31, minute 60-63, seconds 60 or 62).
std::optional<HistoryRecord> decodeHistoryRecord(QByteArrayView bytes);

// Whether the record's values lie within what the meter can measure:
// moisture up to 100 %, temperature from -40 to +80 degrees Celsius. A
// decoded record always has a date and time that exist. Values outside are
// what a record shifted by a lost byte decodes to.
bool isWithinMeterRange(const HistoryRecord &record);

// Encodes a record; nullopt with the reason in `error` when a field does not
// fit (odd seconds, out-of-range values).
std::optional<QByteArray> encodeHistoryRecord(const HistoryRecord &record,
                                              QString *error = nullptr);

} // namespace hvq
