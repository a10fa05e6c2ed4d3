/*
 * Checks the text the report engine shows for numbers, dates and cell values: '#'-style number
 * patterns with a chosen decimal separator, day-month-year patterns, and how a display format
 * treats null values and values of another type.
 */
#include "platform/report/DisplayFormatText.h"

#include <gtest/gtest.h>

using namespace hvq::report;

TEST(NumberFormat, HashPointZeroPrintsNoLeadingZeroAndOneDecimal)
{
    // #.0 rounds to one decimal and drops the zero before the point; a value that rounds to zero
    // loses its minus sign, so -0.04 gives .0 while -0.5 keeps -.5.
    const struct {
        double value;
        const char *expected;
    } cases[] = {
        {0.5, ".5"},
        {0.0, ".0"},
        {-2.0, "-2.0"},
        {15.3, "15.3"},
        {-0.5, "-.5"},
        {14.96, "15.0"},
        {-0.04, ".0"},
        {100.0, "100.0"},
        {0.04, ".0"},
        // single-precision values as the engine returns them
        {static_cast<double>(15.3f), "15.3"},
        {static_cast<double>(0.1f), ".1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatNumber(c.value, QStringLiteral("#.0"), QLatin1Char('.')),
                  QString::fromLatin1(c.expected))
            << c.value;
}

TEST(NumberFormat, OtherPatternsAndSeparators)
{
    EXPECT_EQ(formatNumber(0.5, QStringLiteral("0.00"), QLatin1Char(',')), QStringLiteral("0,50"));
    EXPECT_EQ(formatNumber(2.25, QStringLiteral("#.##"), QLatin1Char('.')), QStringLiteral("2.25"));
    // #.## drops trailing zeros, so 2.5 stays 2.5; a lone # rounds to a whole number yet prints 0
    // for 0.2, where #.0 prints .0.
    EXPECT_EQ(formatNumber(2.5, QStringLiteral("#.##"), QLatin1Char('.')), QStringLiteral("2.5"));
    EXPECT_EQ(formatNumber(7.6, QStringLiteral("#"), QLatin1Char('.')), QStringLiteral("8"));
    EXPECT_EQ(formatNumber(0.2, QStringLiteral("#"), QLatin1Char('.')), QStringLiteral("0"));
}

TEST(DateFormat, DayMonthYearFourSpacesHoursMinutes)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 4, 9));
    // The same mm gives the month 03 after the day and the minutes 04 after the hour; single
    // letters drop leading zeros, and nn also means minutes.
    EXPECT_EQ(formatDateTime(t, QStringLiteral("dd.mm.yyyy    hh:mm")),
              QStringLiteral("05.03.2024    07:04"));
    EXPECT_EQ(formatDateTime(t, QStringLiteral("d.m.yy h:nn:ss")),
              QStringLiteral("5.3.24 7:04:09"));
    const QDateTime evening(QDate(2024, 12, 31), QTime(23, 59));
    EXPECT_EQ(formatDateTime(evening, QStringLiteral("dd.mm.yyyy    hh:mm")),
              QStringLiteral("31.12.2024    23:59"));
}

TEST(DisplayText, NullIsEmptyAndFormatsFitTheirType)
{
    DisplayFormat number{DisplayFormat::Kind::Number, QStringLiteral("#.0"), QLatin1Char('.')};
    // A null value shows as an empty string, a string ignores the number format, and an int under
    // a default format prints as a plain number.
    EXPECT_EQ(displayText(QVariant(), number), QString());
    EXPECT_EQ(displayText(QVariant(0.5), number), QStringLiteral(".5"));
    EXPECT_EQ(displayText(QVariant(QStringLiteral("abc")), number), QStringLiteral("abc"));
    EXPECT_EQ(displayText(QVariant(12), DisplayFormat()), QStringLiteral("12"));
}
