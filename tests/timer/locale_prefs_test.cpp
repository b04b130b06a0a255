// Reading the date order and clock style from strftime layouts.
#include <gtest/gtest.h>

#include "VYN_internal.h"
#include "platform/timer/calendar_internal.h"

namespace {

// The first day, month or year field in a layout fixes the expected order. Weekday fields, flags
// and modifiers must be passed over: "%a %Od.%m" is day first because %a is skipped and %Od still
// counts as a day, and "%%d %Y" is year first because %% is a literal percent sign that leaves the
// d as plain text.
TEST(LocalePreferences, DateLayouts)
{
    struct Case {
        const char *layout;
        VYN_DateFormat expected;
    };
    const Case cases[] = {
        { "%m/%d/%y", VYN_DATE_FORMAT_MMDDYYYY },  { "%D", VYN_DATE_FORMAT_MMDDYYYY },
        { "%b %e, %Y", VYN_DATE_FORMAT_MMDDYYYY }, { "%d.%m.%Y", VYN_DATE_FORMAT_DDMMYYYY },
        { "%e/%h/%C%y", VYN_DATE_FORMAT_DDMMYYYY }, { "%Y-%m-%d", VYN_DATE_FORMAT_YYYYMMDD },
        { "%F", VYN_DATE_FORMAT_YYYYMMDD },        { "%Ey/%m/%d", VYN_DATE_FORMAT_YYYYMMDD },
        { "%a %Od.%m", VYN_DATE_FORMAT_DDMMYYYY },  { "%%d %Y", VYN_DATE_FORMAT_YYYYMMDD },
        { "%-d/%-m/%Y", VYN_DATE_FORMAT_DDMMYYYY },
    };
    for (const Case &c : cases) {
        // The start value is not one of the expected results, so a call that writes nothing fails
        // the comparison instead of passing by luck.
        VYN_DateFormat format = static_cast<VYN_DateFormat>(-1);
        VYN_ParseDateFormatPreference(c.layout, &format);
        EXPECT_EQ(format, c.expected) << c.layout;
    }
}

TEST(LocalePreferences, TimeLayouts)
{
    struct Case {
        const char *layout;
        VYN_TimeFormat expected;
    };
    // The hour field settles the style: %H, %k and %T mean 24 hours, %I, %l and %r mean 12. A
    // leading %p or an O modifier must not hide the hour field that follows.
    const Case cases[] = {
        { "%H:%M:%S", VYN_TIME_FORMAT_24HR }, { "%T", VYN_TIME_FORMAT_24HR },
        { "%k.%M", VYN_TIME_FORMAT_24HR },    { "%I:%M:%S %p", VYN_TIME_FORMAT_12HR },
        { "%r", VYN_TIME_FORMAT_12HR },       { "%p %l:%M", VYN_TIME_FORMAT_12HR },
        { "%OI:%M", VYN_TIME_FORMAT_12HR },
    };
    for (const Case &c : cases) {
        VYN_TimeFormat format = static_cast<VYN_TimeFormat>(-1);
        VYN_ParseTimeFormatPreference(c.layout, &format);
        EXPECT_EQ(format, c.expected) << c.layout;
    }
}

TEST(LocalePreferences, UndecidedLayoutsLeaveTheDefault)
{
    // None of these layouts holds a date or hour field: "%" and "%E" end before a conversion
    // letter, and "100%%" is only literal text. Both parsers must then leave the caller's value
    // alone.
    for (const char *layout : { "", "plain text", "%a %A", "%", "%E", "100%%" }) {
        VYN_DateFormat date = VYN_DATE_FORMAT_YYYYMMDD;
        VYN_TimeFormat time = VYN_TIME_FORMAT_24HR;
        VYN_ParseDateFormatPreference(layout, &date);
        VYN_ParseTimeFormatPreference(layout, &time);
        EXPECT_EQ(date, VYN_DATE_FORMAT_YYYYMMDD) << layout;
        EXPECT_EQ(time, VYN_TIME_FORMAT_24HR) << layout;
    }
    VYN_DateFormat date = VYN_DATE_FORMAT_DDMMYYYY;
    VYN_ParseDateFormatPreference(nullptr, &date);
    EXPECT_EQ(date, VYN_DATE_FORMAT_DDMMYYYY);
}

} // namespace
