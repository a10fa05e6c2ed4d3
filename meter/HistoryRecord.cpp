/*
 * Converts between a HistoryRecord and its 13-byte little-endian layout. The layout is 3 bytes of
 * raw value, then 16-bit words for the packed date, the packed time, moisture tenths, signed
 * temperature tenths, and sample number with species index. Decoding turns away dates and times
 * that do not exist. Encoding checks every field against the width it is packed into before
 * writing any byte.
 */
#include "meter/HistoryRecord.h"

#include <cmath>

namespace hvq
{

namespace
{

// Low byte first: bytes 0x34, 0x12 give 0x1234. The caller must ensure at + 1 is inside the view.
std::uint16_t word(QByteArrayView bytes, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// Writes low byte then high byte, the order word reads back.
void putWord(QByteArray &bytes, std::uint16_t value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}

// Stores the reason only when the caller gave somewhere to put it.
std::optional<QByteArray> refuse(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<HistoryRecord> decodeHistoryRecord(QByteArrayView bytes)
{
    if (bytes.size() != HistoryRecord::size)
        return std::nullopt;
    HistoryRecord r;
    // The 24-bit raw value, least significant byte first.
    r.rawValue = static_cast<std::uint8_t>(bytes[0]) |
                 (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[1])) << 8) |
                 (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[2])) << 16);

    // Day in bits 0-4, month in bits 5-8, years after 1999 in bits 9-15. Example: 2024-05-17 packs
    // as (25 << 9) | (5 << 5) | 17 = 12977.
    const std::uint16_t dateWord = word(bytes, 3);
    const int day = dateWord & 0x1F;
    const int month = (dateWord >> 5) & 0x0F;
    const int year = 1999 + (dateWord >> 9);
    const std::uint16_t timeWord = word(bytes, 5);
    // Seconds are stored halved. Example: 14:37:22 packs as (14 << 11) | (37 << 5) | 11 = 29867.
    const int seconds = (timeWord & 0x1F) * 2;
    const int minutes = (timeWord >> 5) & 0x3F;
    const int hours = timeWord >> 11;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hours, minutes, seconds))
        return std::nullopt;
    r.date = QDate(year, month, day);
    r.time = QTime(hours, minutes, seconds);

    r.moisture = word(bytes, 7) / 10.0;
    // Read as signed so that 0xFFE7 becomes -25, which is -2.5 degrees.
    r.temperature = static_cast<std::int16_t>(word(bytes, 9)) / 10.0;
    const std::uint16_t last = word(bytes, 11);
    // The low 9 bits hold species index 0-511, and the top 7 bits hold the sample number. Example:
    // sample 5, species code 3 is (5 << 9) | 2 = 1026.
    r.speciesCode = (last & 0x1FF) + 1;
    r.sampleNumber = last >> 9;
    return r;
}

bool isWithinMeterRange(const HistoryRecord &record)
{
    // No lower moisture bound is needed, since a decoded moisture comes from an unsigned word and
    // is never negative.
    return record.moisture <= 100.0 && record.temperature >= -40.0 && record.temperature <= 80.0;
}

std::optional<QByteArray> encodeHistoryRecord(const HistoryRecord &r, QString *error)
{
    if (r.rawValue > 0xFFFFFF)
        return refuse(error, QStringLiteral("raw value above 16777215"));
    if (!r.date.isValid() || r.date.year() < 1999 || r.date.year() > 2126)
        return refuse(error, QStringLiteral("date outside 1999 to 2126"));
    // Milliseconds and odd seconds have no place in the two-second field.
    if (!r.time.isValid() || r.time.second() % 2 != 0 || r.time.msec() != 0)
        return refuse(error, QStringLiteral("time must have even whole seconds"));
    const double moistureTenths = std::round(r.moisture * 10.0);
    // The negated test also turns away NaN, which fails every comparison.
    if (!(moistureTenths >= 0 && moistureTenths <= 65535))
        return refuse(error, QStringLiteral("moisture outside 0 to 6553.5"));
    const double temperatureTenths = std::round(r.temperature * 10.0);
    if (!(temperatureTenths >= -32768 && temperatureTenths <= 32767))
        return refuse(error, QStringLiteral("temperature outside -3276.8 to 3276.7"));
    if (r.speciesCode < 1 || r.speciesCode > 512)
        return refuse(error, QStringLiteral("species code outside 1 to 512"));
    if (r.sampleNumber < 0 || r.sampleNumber > 127)
        return refuse(error, QStringLiteral("sample number outside 0 to 127"));

    QByteArray bytes;
    bytes.reserve(HistoryRecord::size);
    bytes.append(static_cast<char>(r.rawValue & 0xFF));
    bytes.append(static_cast<char>((r.rawValue >> 8) & 0xFF));
    bytes.append(static_cast<char>((r.rawValue >> 16) & 0xFF));
    // The year offset fits its 7 bits because the year was checked against 2126, which is 1999 +
    // 127.
    putWord(bytes, static_cast<std::uint16_t>(((r.date.year() - 1999) << 9) |
                                              (r.date.month() << 5) | r.date.day()));
    putWord(bytes, static_cast<std::uint16_t>((r.time.hour() << 11) | (r.time.minute() << 5) |
                                              (r.time.second() / 2)));
    putWord(bytes, static_cast<std::uint16_t>(moistureTenths));
    // Through int16 so a negative temperature is written in two's complement, which decoding's
    // signed read reverses.
    putWord(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(temperatureTenths)));
    putWord(bytes, static_cast<std::uint16_t>((r.sampleNumber << 9) | (r.speciesCode - 1)));
    return bytes;
}

} // namespace hvq
