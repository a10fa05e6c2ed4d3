/*
 * Tests the functions that turn stored values into grid texts: moisture and density with flag
 * decorations, numbers with five significant digits, temperatures without a leading zero, locale
 * date-times and sort clauses. Each function is given a fixed locale, C or Polish, so the expected
 * texts do not depend on the machine running the test. Table-driven cases list each input with its
 * expected text, and a failure prints the input.
 */
#include "store/DisplayText.h"
#include "store/SortClause.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace hvq;

namespace
{

const QLocale kC = QLocale::c();
const QLocale kPolish(QLocale::Polish, QLocale::Poland);

// Values come from single-precision columns.
QVariant fromFloat(float value)
{
    // Widening a float keeps its binary error. For example 0.35f becomes slightly less than 0.35,
    // just as a value read from such a column would.
    return QVariant(static_cast<double>(value));
}

} // namespace

TEST(ResultText, FlagsDecorateMoistureAndDensity)
{
    struct Case {
        const char *field;
        QVariant value;
        QVariant flags;
        const char *expected;
    };
    // For moisture (DANE1), 8 shows "<" and 16 shows ">". With both, as in 24, "<" wins, and "avg"
    // (2) wins over "<", as in 10. Flag 1 appends " .". Flag 64 replaces the number by "---" and
    // drops "avg" (66), but keeps " ." (65). For density (DANE5), "<" and ">" are never shown.
    const Case cases[] = {
        {"DANE1", fromFloat(14.27f), 0, "14.3%"},
        {"DANE1", fromFloat(14.27f), QVariant(), "14.3%"},
        {"DANE1", fromFloat(14.27f), 2, "14.3% avg"},
        {"DANE1", fromFloat(14.27f), 8, "<14.3%"},
        {"DANE1", fromFloat(14.27f), 24, "<14.3%"},
        {"DANE1", fromFloat(14.27f), 16, ">14.3%"},
        {"DANE1", fromFloat(14.27f), 10, "14.3% avg"},
        {"DANE1", fromFloat(14.27f), 1, "14.3% ."},
        {"DANE1", fromFloat(14.27f), 3, "14.3% avg ."},
        {"DANE1", fromFloat(14.27f), 9, "<14.3% ."},
        {"DANE1", fromFloat(14.27f), 64, "---"},
        {"DANE1", fromFloat(14.27f), 65, "--- ."},
        {"DANE1", fromFloat(14.27f), 66, "---"},
        {"DANE1", QVariant(), 0, "0.0%"},
        {"DANE1", fromFloat(0.04f), 0, "0.0%"},
        {"DANE1", fromFloat(-0.04f), 0, "0.0%"},
        {"DANE1", fromFloat(15.3f), 0, "15.3%"},
        {"DANE1", fromFloat(14.25f), 0, "14.3%"}, // exact half: away from zero
        {"DANE5", fromFloat(76.5f), 8, "76.5kg/hl"},
        {"DANE5", fromFloat(76.5f), 16, "76.5kg/hl"},
        {"DANE5", fromFloat(76.5f), 2, "76.5kg/hl avg"},
        {"DANE5", fromFloat(76.5f), 65, "--- ."},
        {"DANE5", 0.0, QVariant(), "0.0kg/hl"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FDQWynikiDANE1GetText(QString::fromLatin1(c.field), c.value, c.flags, kC),
                  QString::fromUtf8(c.expected))
            << c.field << " " << c.value.toDouble() << " flags " << c.flags.toInt();
}

TEST(ResultText, FiveSignificantDigitsThenExponentForm)
{
    struct Case {
        double value;
        const char *c;
        const char *polish;
    };
    // Up to five digits before the point, one decimal is always shown, even where that exceeds
    // five significant digits ("12346.0"). Past 99999.x the exponent form keeps up to five
    // significant digits and drops trailing zeros: 123456.7 gives "1.2346E+5", and 1e9 gives
    // "1E+9".
    const Case cases[] = {
        {1234.56, "1234.6", "1234,6"},   // no digit grouping
        {9999.96, "10000.0", "10000,0"}, // five digits leave no room for a decimal
        {12345.67, "12346.0", "12346,0"},
        {-12345.67, "-12346.0", "-12346,0"},
        {99999.4, "99999.0", "99999,0"},
        {99999.96, "1E+5", "1E+5"}, // rounds up to six digits
        {123456.7, "1.2346E+5", "1,2346E+5"},
        {-123456.7, "-1.2346E+5", "-1,2346E+5"},
        {1.0e9, "1E+9", "1E+9"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fixedOneDecimalText(c.value, kC), QString::fromLatin1(c.c)) << c.value;
        EXPECT_EQ(fixedOneDecimalText(c.value, kPolish), QString::fromLatin1(c.polish)) << c.value;
    }
    // A decoration wraps the exponent form too, with the Polish decimal comma.
    EXPECT_EQ(FDQWynikiDANE1GetText("DANE1", 123456.7, 8, kPolish), QStringLiteral("<1,2346E+5%"));
    EXPECT_EQ(FDQWynikiDANE1GetText("DANE1", fromFloat(14.27f), 0, kPolish),
              QStringLiteral("14,3%"));
}

TEST(TemperatureText, OneDecimalWithoutLeadingZero)
{
    struct Case {
        QVariant value;
        const char *c;
        const char *polish;
    };
    // Temperatures round to one decimal. A result with magnitude below 1 drops its leading zero,
    // and a negative result that rounds to zero loses its sign.
    const Case cases[] = {
        {fromFloat(21.46f), "21.5°C", "21,5°C"},
        {fromFloat(0.5f), ".5°C", ",5°C"},
        {fromFloat(0.4f), ".4°C", ",4°C"},
        {fromFloat(-0.4f), "-.4°C", "-,4°C"},
        {-3.0, "-3.0°C", "-3,0°C"},
        {fromFloat(-12.35f), "-12.4°C", "-12,4°C"},
        {fromFloat(0.35f), ".3°C", ",3°C"}, // the float lies just below .35
        {0.0, ".0°C", ",0°C"},
        {fromFloat(-0.04f), ".0°C", ",0°C"}, // no negative zero
        {fromFloat(0.96f), "1.0°C", "1,0°C"},
        {1234.5, "1234.5°C", "1234,5°C"},
        {QVariant(), "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(temperatureText(c.value, kC), QString::fromUtf8(c.c)) << c.value.toDouble();
        EXPECT_EQ(temperatureText(c.value, kPolish), QString::fromUtf8(c.polish))
            << c.value.toDouble();
    }
}

TEST(DateTimeText, RegionalShortDateAndLongTimeWithoutZone)
{
    const QVariant when = QDateTime(QDate(2024, 5, 17), QTime(14, 37, 22));
    EXPECT_EQ(dateTimeText(when, kPolish), QStringLiteral("17.05.2024 14:37:22"));
    EXPECT_EQ(dateTimeText(when, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("17.05.24 14:37:22"));
    const QString us = dateTimeText(when, QLocale(QLocale::English, QLocale::UnitedStates));
    // The US check looks only at both ends, so the kind of space before "PM" does not matter.
    EXPECT_TRUE(us.startsWith(QStringLiteral("5/17/24 2:37:22"))) << us.toStdString();
    EXPECT_TRUE(us.endsWith(QStringLiteral("PM"))) << us.toStdString();
    // A wall-clock time inside the spring gap of Europe/Warsaw.
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0)), kPolish),
              QStringLiteral("31.03.2024 02:30:00"));
    EXPECT_EQ(dateTimeText(QVariant(), kPolish), QString());
}

TEST(SortClause, DirectionWordsWithSpacesAndMarkColumnsRefused)
{
    // Each clause ends in a space after "asc" or "desc". A field equal to the mark field passed in
    // gives nullopt: here REZI2 for samples and REZI1 for results.
    EXPECT_EQ(sortClause("OPIS", false, kSampleMarkField), QStringLiteral("OPIS desc "));
    EXPECT_EQ(sortClause("NAZWA_LONG", true, kSampleMarkField), QStringLiteral("NAZWA_LONG asc "));
    EXPECT_EQ(sortClause("DANE1", true, kResultMarkField), QStringLiteral("DANE1 asc "));
    // The sample number is REZI1 of the samples, a sort key there.
    EXPECT_EQ(sortClause("REZI1", true, kSampleMarkField), QStringLiteral("REZI1 asc "));
    EXPECT_EQ(sortClause("REZI2", true, kSampleMarkField), std::nullopt);
    EXPECT_EQ(sortClause("REZI1", false, kResultMarkField), std::nullopt);
}
