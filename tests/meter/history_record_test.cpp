/*
 * Checks the 13-byte history record: decoding a worked example and the extreme of each field,
 * refusing impossible dates and times and records of the wrong length, and keeping wall-clock
 * times that a daylight-saving gap skips. The encoder must give back the same bytes and refuse
 * values outside each field's range. A text measurement list must turn into record bytes ending in
 * '*', and its errors must name the offending line.
 */
#include "meter/HistoryRecord.h"
#include "meter/MeasurementList.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace hvq
{
namespace
{

// Tests write records as hex text and turn them into the raw bytes the decoder takes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The record used throughout: raw 0x030201, 2024-05-17 14:37:22, moisture 15.3, temperature -2.5,
// sample 5 and species 3, as the first test checks.
const char *const workedExample = "010203B132AB749900E7FF020A";

TEST(HistoryRecord, DecodesTheWorkedExample)
{
    const auto r = decodeHistoryRecord(hex(workedExample));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rawValue, 0x030201u);
    EXPECT_EQ(r->dateTime(), QDateTime(QDate(2024, 5, 17), QTime(14, 37, 22), Qt::UTC));
    // Seconds are stored in two-second steps, so nothing finer than a second can appear.
    EXPECT_EQ(r->dateTime().time().msec(), 0);
    EXPECT_DOUBLE_EQ(r->moisture, 15.3);
    EXPECT_DOUBLE_EQ(r->temperature, -2.5);
    EXPECT_EQ(r->sampleNumber, 5);
    EXPECT_EQ(r->speciesCode, 3);
}

TEST(HistoryRecord, DecodesTheExtremesOfEachField)
{
    // raw FFFFFF, 2126-12-31 23:59:58, moisture FFFF, temperature 8000,
    // species index 511 and sample 127.
    const auto r = decodeHistoryRecord(hex("FFFFFF"
                                           "9FFF"
                                           "7DBF"
                                           "FFFF"
                                           "0080"
                                           "FFFF"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rawValue, 0xFFFFFFu);
    EXPECT_EQ(r->date, QDate(2126, 12, 31));
    EXPECT_EQ(r->time, QTime(23, 59, 58));
    EXPECT_DOUBLE_EQ(r->moisture, 6553.5);
    // Temperature is signed tenths, so 0x8000 stored low byte first is the lowest value -3276.8,
    // while moisture FFFF is unsigned tenths, 6553.5.
    EXPECT_DOUBLE_EQ(r->temperature, -3276.8);
    // The stored species index is one below the code, so index 511 becomes code 512.
    EXPECT_EQ(r->speciesCode, 512);
    EXPECT_EQ(r->sampleNumber, 127);
}

// Builds the date and time words of a record from their bit fields.
QByteArray withDateTime(int yearOffset, int month, int day, int hour, int minute, int halfSeconds)
{
    QByteArray b = hex(workedExample);
    // The year offset from 1999 sits from bit 9, the month from bit 5 and the day below: offset
    // 25, month 5, day 17 give 12800 + 160 + 17 = 12977 (0x32B1).
    const int date = (yearOffset << 9) | (month << 5) | day;
    // The hour sits from bit 11, the minute from bit 5 and half-seconds below: 14, 37 and 11 give
    // 28672 + 1184 + 11 = 29867 (0x74AB), that is 14:37:22.
    const int time = (hour << 11) | (minute << 5) | halfSeconds;
    // Each word is stored low byte first at offsets 3 to 6, replacing only the date and time of
    // the worked example.
    b[3] = static_cast<char>(date & 0xFF);
    b[4] = static_cast<char>(date >> 8);
    b[5] = static_cast<char>(time & 0xFF);
    b[6] = static_cast<char>(time >> 8);
    return b;
}

TEST(HistoryRecord, RefusesDatesAndTimesThatDoNotExist)
{
    // Each bad case pushes one field past its limit: month 0, 13 and 15, day 0 or past the month's
    // end, hour 24 and 31, minute 60 and 63, half-seconds 30 and 31; 29 half-seconds (58 s) is the
    // last valid value.
    const struct {
        int year, month, day, hour, minute, halfSeconds;
        bool valid;
    } cases[] = {
        {25, 5, 17, 14, 37, 11, true},   {25, 0, 17, 14, 37, 11, false},
        {25, 13, 17, 14, 37, 11, false}, {25, 15, 17, 14, 37, 11, false},
        {25, 5, 0, 14, 37, 11, false},   {25, 4, 31, 14, 37, 11, false},
        {25, 2, 29, 14, 37, 11, true},   {24, 2, 29, 14, 37, 11, false}, // 2024 leap, 2023 not
        {25, 2, 30, 14, 37, 11, false},  {25, 5, 17, 24, 0, 0, false},
        {25, 5, 17, 31, 0, 0, false},    {25, 5, 17, 23, 60, 0, false},
        {25, 5, 17, 23, 63, 0, false},   {25, 5, 17, 23, 59, 29, true},
        {25, 5, 17, 23, 59, 30, false},  {25, 5, 17, 23, 59, 31, false},
        {0, 1, 1, 0, 0, 0, true}, // 1999-01-01 00:00:00
    };
    for (const auto &c : cases) {
        const auto r = decodeHistoryRecord(
            withDateTime(c.year, c.month, c.day, c.hour, c.minute, c.halfSeconds));
        EXPECT_EQ(r.has_value(), c.valid) << 1999 + c.year << '-' << c.month << '-' << c.day << ' '
                                          << c.hour << ':' << c.minute << ':' << c.halfSeconds * 2;
    }
}

TEST(HistoryRecord, RefusesAnythingButThirteenBytes)
{
    // Twelve bytes and fourteen (with a trailing '*') are both refused; only exactly 13 decode.
    EXPECT_FALSE(decodeHistoryRecord(hex(workedExample).left(12)));
    EXPECT_FALSE(decodeHistoryRecord(hex(workedExample) + '*'));
}

TEST(HistoryRecord, SpringGapTimesStayValid)
{
    // Meter times are wall-clock times; the program pins its zone so a time
    // that Warsaw skips still exists.
    const auto r = decodeHistoryRecord(withDateTime(25, 3, 31, 2, 30, 0));
    // Offset 25 makes this 2024-03-31 02:30:00, a wall-clock time skipped by a daylight-saving
    // change.
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->dateTime().isValid());
    EXPECT_EQ(r->dateTime().time(), QTime(2, 30, 0));
}

TEST(HistoryRecord, EncoderRoundTripsAndRefusesWhatDoesNotFit)
{
    const auto example = decodeHistoryRecord(hex(workedExample));
    ASSERT_TRUE(example);
    EXPECT_EQ(encodeHistoryRecord(*example), hex(workedExample));

    // Applies one change to a copy of the example and reports whether it still encodes; an error
    // text must be set exactly when encoding fails.
    const auto changed = [&](auto change) {
        HistoryRecord r = *example;
        change(r);
        QString error;
        const bool encoded = encodeHistoryRecord(r, &error).has_value();
        EXPECT_EQ(encoded, error.isEmpty());
        return encoded;
    };
    // 14:37:23 has an odd second, which the half-second field cannot hold.
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.time = QTime(14, 37, 23); }));
    // Dates before 1999 or after 2126 fall outside the year offset's range of 0 to 127.
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.date = QDate(1998, 12, 31); }));
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.date = QDate(2127, 1, 1); }));
    // The bounds mirror the decoded extremes: moisture 0 to 6553.5, temperature from -3276.8 to
    // below 3276.8, species 1 to 512, sample up to 127 and a 24-bit raw value.
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.moisture = -0.1; }));
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.moisture = 6553.6; }));
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.temperature = 3276.8; }));
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.speciesCode = 0; }));
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.speciesCode = 513; }));
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.sampleNumber = 128; }));
    EXPECT_FALSE(changed([](HistoryRecord &r) { r.rawValue = 0x1000000; }));
    // The lowest temperature still fits, matching the decoded extreme.
    EXPECT_TRUE(changed([](HistoryRecord &r) { r.temperature = -3276.8; }));
}

TEST(MeasurementList, WritesRecordsAndTheFinalStar)
{
    // Seven fields carry the raw value too (197121 is 0x030201) and the blank line is skipped; the
    // last line shows that tabs, runs of spaces and a trailing '#' comment are accepted, with raw
    // left out.
    const QByteArray list = "# date time moisture temperature species sample raw\n"
                            "2024-05-17 14:37:22 15.3 -2.5 3 5 197121\n"
                            "\n"
                            "2024-05-17\t14:37:22   15.3  -2.5  3  5   # raw left out\n";
    const QByteArray history = historyFromMeasurementList(list);
    QByteArray withoutRaw = hex(workedExample);
    // A record without a raw value gets zero in its three raw bytes.
    withoutRaw[0] = withoutRaw[1] = withoutRaw[2] = '\0';
    EXPECT_EQ(history, hex(workedExample) + withoutRaw + '*');
    // A list holding only comments still yields the closing '*'.
    EXPECT_EQ(historyFromMeasurementList("# nothing\n"), "*");
}

TEST(MeasurementList, NamesTheLineThatDoesNotFit)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"2024-05-17 14:37:22 15.3 -2.5 3\n", "line 1: expected 6 or 7 fields, found 5"},
        {"\n2024-05-17 14:37:23 15.3 -2.5 3 5\n", "line 2: time must have even whole seconds"},
        {"2024-13-17 14:37:22 15.3 -2.5 3 5\n", "line 1: date \"2024-13-17\" is not YYYY-MM-DD"},
        {"2024-05-17 14:37:22 wet -2.5 3 5\n", "line 1: moisture \"wet\" is not a number"},
        {"2024-05-17 14:37:22 15.3 -2.5 0 5\n", "line 1: species code outside 1 to 512"},
    };
    for (const auto &c : cases) {
        try {
            historyFromMeasurementList(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error &e) {
            EXPECT_EQ(e.text(), QString::fromLatin1(c.message));
        }
    }
}

} // namespace
} // namespace hvq
