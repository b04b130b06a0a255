// VYN_Time <-> VYN_DateTime conversion and the wall clock.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

#include "VYN.h"

namespace {

// Converts between a signed 64-bit count of nanoseconds since 1970-01-01 UTC and broken-down
// dates, and checks both directions against known instants. MakeDate builds the inputs and
// expected values for the tables. Three kinds of outcome are told apart: a valid date is stored
// and reported as success, a malformed one fails and leaves the output alone, and one beyond the
// 64-bit range fails but still stores a clamped value. The last tests cover the wall clock and the
// locale's date and time formats.
constexpr int64_t kNs = 1000000000;

// The weekday is not a parameter and stays 0 from the value initialisation, so tests that need it
// keep it separately.
VYN_DateTime MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int nanosecond = 0, int utc_offset = 0)
{
    VYN_DateTime dt{};
    dt.year = year;
    dt.month = month;
    dt.day = day;
    dt.hour = hour;
    dt.minute = minute;
    dt.second = second;
    dt.nanosecond = nanosecond;
    dt.utc_offset = utc_offset;
    return dt;
}

TEST(DateTime, FieldLayoutIsNineInt32InOrder)
{
    // Nine fields of 4 bytes with no padding; the offsets below then fix their order, up to
    // utc_offset at 8 * 4 = 32.
    static_assert(sizeof(VYN_DateTime) == 9 * sizeof(int32_t));
    EXPECT_EQ(offsetof(VYN_DateTime, year), 0u);
    EXPECT_EQ(offsetof(VYN_DateTime, month), 4u);
    EXPECT_EQ(offsetof(VYN_DateTime, day), 8u);
    EXPECT_EQ(offsetof(VYN_DateTime, hour), 12u);
    EXPECT_EQ(offsetof(VYN_DateTime, minute), 16u);
    EXPECT_EQ(offsetof(VYN_DateTime, second), 20u);
    EXPECT_EQ(offsetof(VYN_DateTime, nanosecond), 24u);
    EXPECT_EQ(offsetof(VYN_DateTime, day_of_week), 28u);
    EXPECT_EQ(offsetof(VYN_DateTime, utc_offset), 32u);
}

TEST(DateTime, OneNanosecondBeforeTheEpoch)
{
    VYN_DateTime dt{};
    // Has to round down, not towards zero: -1 ns is second -1 plus 999999999 ns, so the nanosecond
    // field never goes negative.
    ASSERT_TRUE(VYN_TimeToDateTime(-1, &dt, false)) << VYN_GetError();
    EXPECT_EQ(dt.year, 1969);
    EXPECT_EQ(dt.month, 12);
    EXPECT_EQ(dt.day, 31);
    EXPECT_EQ(dt.hour, 23);
    EXPECT_EQ(dt.minute, 59);
    EXPECT_EQ(dt.second, 59);
    EXPECT_EQ(dt.nanosecond, 999999999);
    EXPECT_EQ(dt.day_of_week, 3);
    EXPECT_EQ(dt.utc_offset, 0);
}

TEST(DateTime, KnownInstantsInUtc)
{
    struct Case {
        VYN_Time ticks;
        VYN_DateTime expected;
        // Kept beside the date because MakeDate leaves day_of_week at 0.
        int day_of_week;
    };
    // The third instant ends one nanosecond before March 1, 2024. The last one, -1000000001 ns,
    // splits into second -2 plus 999999999 ns and so falls at 23:59:58.
    const Case cases[] = {
        { 0, MakeDate(1970, 1, 1), 4 },
        { 951782400 * kNs + 5, MakeDate(2000, 2, 29, 0, 0, 0, 5), 2 },
        { 1709251199 * kNs + 999999999, MakeDate(2024, 2, 29, 23, 59, 59, 999999999), 4 },
        { -2208988800 * kNs, MakeDate(1900, 1, 1), 1 },
        { -kNs - 1, MakeDate(1969, 12, 31, 23, 59, 58, 999999999), 3 },
    };
    for (const Case &c : cases) {
        VYN_DateTime dt{};
        ASSERT_TRUE(VYN_TimeToDateTime(c.ticks, &dt, false)) << VYN_GetError();
        EXPECT_EQ(dt.year, c.expected.year) << c.ticks;
        EXPECT_EQ(dt.month, c.expected.month) << c.ticks;
        EXPECT_EQ(dt.day, c.expected.day) << c.ticks;
        EXPECT_EQ(dt.hour, c.expected.hour) << c.ticks;
        EXPECT_EQ(dt.minute, c.expected.minute) << c.ticks;
        EXPECT_EQ(dt.second, c.expected.second) << c.ticks;
        EXPECT_EQ(dt.nanosecond, c.expected.nanosecond) << c.ticks;
        EXPECT_EQ(dt.day_of_week, c.day_of_week) << c.ticks;

        VYN_Time back = 0;
        // The input's day_of_week is 0 whatever the date, so the result has to come from the other
        // fields.
        ASSERT_TRUE(VYN_DateTimeToTime(&c.expected, &back)) << VYN_GetError();
        EXPECT_EQ(back, c.ticks);
    }
}

TEST(DateTime, RoundTripsAcrossTheRange)
{
    // The samples at 9223372035 seconds on either side of zero lie just inside the 64-bit limit of
    // about 9223372036.85 seconds.
    const VYN_Time samples[] = { 0, 1, -1, 86399 * kNs, 4102444800 * kNs + 123, -6213559680 * kNs,
                                 9223372035 * kNs, -9223372035 * kNs + 17, 1234567890123456789LL };
    for (const VYN_Time t : samples) {
        VYN_DateTime dt{};
        ASSERT_TRUE(VYN_TimeToDateTime(t, &dt, false)) << t;
        VYN_Time back = 0;
        ASSERT_TRUE(VYN_DateTimeToTime(&dt, &back)) << VYN_GetError();
        EXPECT_EQ(back, t);
    }
}

TEST(DateTime, LocalTimeCarriesItsOffset)
{
    const char *old_tz = getenv("TZ");
    // Copied because the setenv call below may invalidate the pointer that getenv returned.
    const std::string saved = old_tz ? old_tz : "";
    // POSIX counts TZ offsets as positive to the west, hence the minus sign for an eastern zone.
    setenv("TZ", "VYN-5:30", 1);  // 5 h 30 min east of UTC, no daylight saving
    tzset();

    VYN_DateTime dt{};
    ASSERT_TRUE(VYN_TimeToDateTime(0, &dt, true)) << VYN_GetError();
    // 5 * 3600 + 30 * 60 = 19800 seconds.
    EXPECT_EQ(dt.utc_offset, 19800);
    EXPECT_EQ(dt.year, 1970);
    EXPECT_EQ(dt.hour, 5);
    EXPECT_EQ(dt.minute, 30);
    // Preset to something other than the expected 0, so the check proves that a value was stored.
    VYN_Time back = -1;
    ASSERT_TRUE(VYN_DateTimeToTime(&dt, &back)) << VYN_GetError();
    EXPECT_EQ(back, 0);

    // The environment is shared by the whole process: the old zone is put back, or the variable
    // removed if it was not set, and tzset makes the C library read it again.
    if (old_tz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(DateTime, NullArgumentsAreInvalid)
{
    VYN_DateTime dt = MakeDate(2024, 1, 1);
    VYN_Time t = 0;
    EXPECT_FALSE(VYN_TimeToDateTime(0, nullptr, false));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dt' is invalid");
    EXPECT_FALSE(VYN_DateTimeToTime(nullptr, &t));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dt' is invalid");
    EXPECT_FALSE(VYN_DateTimeToTime(&dt, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'ticks' is invalid");
    EXPECT_FALSE(VYN_GetCurrentTime(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'ticks' is invalid");
}

TEST(DateTime, MalformedFieldsAreNamedInOrder)
{
    struct Case {
        VYN_DateTime dt;
        const char *message;
    };
    // Fields are checked from month down to nanosecond and only the first bad one is reported: the
    // first row has a wrong month, day and hour but names the month. The day limit follows the
    // month and year, so February gives 29 for 2024 and 28 for 2023.
    const Case cases[] = {
        { MakeDate(2024, 13, 40, 25), "Malformed VYN_DateTime: month out of range [1-12], current: 13" },
        { MakeDate(2024, 0, 1), "Malformed VYN_DateTime: month out of range [1-12], current: 0" },
        { MakeDate(2024, 2, 30), "Malformed VYN_DateTime: day of month out of range [1-29], current: 30" },
        { MakeDate(2023, 2, 29, -1), "Malformed VYN_DateTime: day of month out of range [1-28], current: 29" },
        { MakeDate(2024, 1, 0), "Malformed VYN_DateTime: day of month out of range [1-31], current: 0" },
        { MakeDate(2024, 1, 1, 24, 60), "Malformed VYN_DateTime: hour out of range [0-23], current: 24" },
        { MakeDate(2024, 1, 1, -1), "Malformed VYN_DateTime: hour out of range [0-23], current: -1" },
        { MakeDate(2024, 1, 1, 0, 60, 61), "Malformed VYN_DateTime: minute out of range [0-59], current: 60" },
        { MakeDate(2024, 1, 1, 0, -3), "Malformed VYN_DateTime: minute out of range [0-59], current: -3" },
        { MakeDate(2024, 1, 1, 0, 0, 61, -1), "Malformed VYN_DateTime: second out of range [0-60], current: 61" },
        { MakeDate(2024, 1, 1, 0, 0, -1), "Malformed VYN_DateTime: second out of range [0-60], current: -1" },
        { MakeDate(2024, 1, 1, 0, 0, 0, 1000000000),
          "Malformed VYN_DateTime: nanosecond out of range [0-999999999], current: 1000000000" },
        { MakeDate(2024, 1, 1, 0, 0, 0, -1),
          "Malformed VYN_DateTime: nanosecond out of range [0-999999999], current: -1" },
    };
    for (const Case &c : cases) {
        // An arbitrary marker that must survive the failed call.
        VYN_Time t = 12345;
        EXPECT_FALSE(VYN_DateTimeToTime(&c.dt, &t));
        EXPECT_STREQ(VYN_GetError(), c.message);
        EXPECT_EQ(t, 12345) << "a malformed date must not store a value";
    }
}

TEST(DateTime, LeapSecondIsAccepted)
{
    const VYN_DateTime dt = MakeDate(2016, 12, 31, 23, 59, 60);
    VYN_Time t = 0;
    ASSERT_TRUE(VYN_DateTimeToTime(&dt, &t)) << VYN_GetError();
    EXPECT_EQ(t, 1483228800 * kNs);  // the same instant as the next midnight
}

TEST(DateTime, OffsetIsSubtracted)
{
    // Local time minus offset gives UTC: 01:00 less 3600 s is midnight, and 19:00 plus 18000 s is
    // the midnight that begins January 1, so both name one instant.
    const VYN_DateTime east = MakeDate(2024, 1, 1, 1, 0, 0, 0, 3600);
    const VYN_DateTime west = MakeDate(2023, 12, 31, 19, 0, 0, 0, -18000);
    VYN_Time t = 0;
    ASSERT_TRUE(VYN_DateTimeToTime(&east, &t));
    EXPECT_EQ(t, 1704067200 * kNs);
    ASSERT_TRUE(VYN_DateTimeToTime(&west, &t));
    EXPECT_EQ(t, 1704067200 * kNs);
}

TEST(DateTime, ExtremeOffsetsDoNotOverflow)
{
    // utc_offset is not validated: any int32 must give the exact 64-bit answer.
    struct Case {
        VYN_DateTime dt;
        int64_t seconds;
    };
    // Subtracting INT32_MIN gives +2147483648, one more than an int32 can hold, so the sum must be
    // done in 64 bits. The last row goes below zero: 1704067200 - 2147483647 = -443416447 seconds.
    const Case cases[] = {
        { MakeDate(1970, 1, 1, 0, 0, 0, 0, INT32_MIN), 2147483648LL },
        { MakeDate(1970, 1, 1, 23, 59, 59, 0, INT32_MIN), 2147483648LL + 86399 },
        { MakeDate(1970, 1, 1, 0, 0, 0, 0, INT32_MAX), -2147483647LL },
        { MakeDate(2024, 1, 1, 0, 0, 0, 0, INT32_MAX), 1704067200LL - 2147483647LL },
    };
    for (const Case &c : cases) {
        VYN_Time t = 0;
        ASSERT_TRUE(VYN_DateTimeToTime(&c.dt, &t)) << VYN_GetError();
        EXPECT_EQ(t, c.seconds * kNs) << c.dt.utc_offset;
    }
}

TEST(DateTime, OutOfRangeDatesAreClampedAndStored)
{
    struct Case {
        VYN_DateTime dt;
        VYN_Time expected;
    };
    // Only the whole seconds are clamped, to 9223372035 on either side, and the nanosecond field
    // is then added: the 2263 row keeps its 7 and the 1600 row its 5. The limit leaves room for
    // 999999999 ns more without overflow.
    const Case cases[] = {
        { MakeDate(2263, 1, 1, 0, 0, 0, 7), 9223372035LL * kNs + 7 },
        { MakeDate(INT32_MAX, 12, 31, 23, 59, 59, 999999999), 9223372035LL * kNs + 999999999 },
        { MakeDate(1600, 1, 1, 0, 0, 0, 5), -9223372035LL * kNs + 5 },
        { MakeDate(INT32_MIN, 1, 1), -9223372035LL * kNs },
    };
    for (const Case &c : cases) {
        VYN_Time t = 0;
        // Returns false although a value is stored, so a caller cannot take failure to mean an
        // untouched output; the message tells the cases apart.
        EXPECT_FALSE(VYN_DateTimeToTime(&c.dt, &t));
        EXPECT_STREQ(VYN_GetError(), "Date out of range for VYN_Time representation; VYN_Time value clamped");
        EXPECT_EQ(t, c.expected) << c.dt.year;
    }
}

TEST(DateTime, CurrentTimeIsAfter2020)
{
    VYN_Time now = 0;
    ASSERT_TRUE(VYN_GetCurrentTime(&now)) << VYN_GetError();
    // The bound is 2020-01-01 00:00 UTC, so a machine whose clock is set earlier fails here.
    EXPECT_GT(now, 1577836800LL * kNs);
}

TEST(DateTime, LocalePreferencesAlwaysAnswer)
{
    // Preset to -1 so that an output left untouched is not mistaken for a format whose value is 0.
    VYN_DateFormat date = static_cast<VYN_DateFormat>(-1);
    VYN_TimeFormat time = static_cast<VYN_TimeFormat>(-1);
    EXPECT_TRUE(VYN_GetDateTimeLocalePreferences(&date, &time));
    // The test runs in the "C" locale: "%m/%d/%y" and "%H:%M:%S".
    EXPECT_EQ(date, VYN_DATE_FORMAT_MMDDYYYY);
    EXPECT_EQ(time, VYN_TIME_FORMAT_24HR);
    // Both outputs are optional, and leaving them out still counts as success.
    EXPECT_TRUE(VYN_GetDateTimeLocalePreferences(nullptr, nullptr));
}

} // namespace
