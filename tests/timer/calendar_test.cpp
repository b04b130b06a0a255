// Month lengths, day of the year and day of the week in the proleptic Gregorian calendar.
#include <gtest/gtest.h>

#include <string>

#include "VYN.h"

namespace {

// Compares three calendar functions with tables of known dates: month length, day of the year and
// day of the week. Valid dates must give the tabled numbers, while a bad month or day must give -1
// and an error that names the allowed range and the value passed. The tables lean on leap-year
// rules, year 0 and negative years, and a last test goes to the ends of the int range.
struct MonthCase {
    int year, month, days;
};

TEST(Calendar, DaysInMonth)
{
    // Years divisible by 100 are leap years only if 400 divides them too, so 1900, 2100 and -100
    // have 28 days in February, while 2000, 0 and -400 have 29.
    const MonthCase cases[] = {
        { 2023, 1, 31 }, { 2023, 2, 28 }, { 2024, 2, 29 }, { 1900, 2, 28 }, { 2000, 2, 29 }, { 2100, 2, 28 },
        { 2023, 4, 30 }, { 2023, 6, 30 }, { 2023, 9, 30 }, { 2023, 11, 30 }, { 2023, 12, 31 }, { 0, 2, 29 },
        { -4, 2, 29 }, { -100, 2, 28 }, { -400, 2, 29 },
    };
    for (const MonthCase &c : cases) {
        EXPECT_EQ(VYN_GetDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
}

TEST(Calendar, BadMonthIsReported)
{
    for (const int month : { 0, 13, -1, 1000 }) {
        VYN_ClearError();
        const std::string expected = "Month out of range [1-12], requested: " + std::to_string(month);
        EXPECT_EQ(VYN_GetDaysInMonth(2024, month), -1);
        EXPECT_EQ(std::string(VYN_GetError()), expected);
        EXPECT_EQ(VYN_GetDayOfYear(2024, month, 1), -1);
        EXPECT_EQ(std::string(VYN_GetError()), expected);
        EXPECT_EQ(VYN_GetDayOfWeek(2024, month, 1), -1);
        EXPECT_EQ(std::string(VYN_GetError()), expected);
    }
}

// The length is the real number of days in that month, used as the upper limit in the expected
// message.
struct DayCase {
    int year, month, day, length;
};

TEST(Calendar, BadDayIsReported)
{
    const DayCase cases[] = { { 2023, 2, 29, 28 }, { 2024, 2, 30, 29 }, { 2024, 1, 0, 31 }, { 2024, 4, 31, 30 },
                              { 2024, 1, -5, 31 } };
    for (const DayCase &c : cases) {
        const std::string expected =
            "Day out of range [1-" + std::to_string(c.length) + "], requested: " + std::to_string(c.day);
        EXPECT_EQ(VYN_GetDayOfYear(c.year, c.month, c.day), -1);
        EXPECT_EQ(std::string(VYN_GetError()), expected);
        EXPECT_EQ(VYN_GetDayOfWeek(c.year, c.month, c.day), -1);
        EXPECT_EQ(std::string(VYN_GetError()), expected);
    }
}

// Both results count from 0: January 1 is day 0 of its year, and Sunday is day 0 of the week.
struct DateCase {
    int year, month, day;
    int day_of_year;
    int day_of_week;
};

TEST(Calendar, DayOfYearAndWeek)
{
    // March 1 shows the leap day: 31 + 29 = 60 in 2024 but 31 + 28 = 59 in 2023. The rows for the
    // last day of year -1 and the first of year 0 are neighbours, so their weekdays go from 5 to
    // 6.
    const DateCase cases[] = {
        { 1970, 1, 1, 0, 4 },    { 1969, 12, 31, 364, 3 }, { 2000, 1, 1, 0, 6 },    { 2024, 2, 29, 59, 4 },
        { 2024, 3, 1, 60, 5 },   { 2023, 3, 1, 59, 3 },    { 2024, 12, 31, 365, 2 }, { 2023, 12, 31, 364, 0 },
        { 1900, 3, 1, 59, 4 },   { 1600, 3, 1, 60, 3 },    { 1, 1, 1, 0, 1 },        { 0, 1, 1, 0, 6 },
        { -1, 12, 31, 364, 5 },  { 2100, 12, 31, 364, 5 },
    };
    for (const DateCase &c : cases) {
        EXPECT_EQ(VYN_GetDayOfYear(c.year, c.month, c.day), c.day_of_year) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(VYN_GetDayOfWeek(c.year, c.month, c.day), c.day_of_week) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(Calendar, ExtremeYearsStayDefined)
{
    // Runs under the undefined-behaviour sanitizer: the arithmetic must not overflow.
    EXPECT_EQ(VYN_GetDaysInMonth(INT32_MAX, 12), 31);
    const int weekday_max = VYN_GetDayOfWeek(INT32_MAX, 12, 31);
    const int weekday_min = VYN_GetDayOfWeek(INT32_MIN, 1, 1);
    EXPECT_GE(weekday_max, 0);
    EXPECT_LE(weekday_max, 6);
    // A remainder taken from a negative day count can be negative in C++, which this lower bound
    // would catch.
    EXPECT_GE(weekday_min, 0);
    EXPECT_LE(weekday_min, 6);
    // December 31 is day 364 in a common year and 365 in a leap year; the check accepts both.
    EXPECT_GE(VYN_GetDayOfYear(INT32_MIN, 12, 31), 364);
}

} // namespace
