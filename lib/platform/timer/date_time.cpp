// Conversions between VYN_Time (ns since 1970 UTC) and broken-down calendar dates.
#include "VYN_internal.h"

#include <errno.h>
#include <time.h>

#include "platform/timer/calendar_internal.h"

namespace {

// Reads the wall clock and converts between nanosecond counts and calendar fields. One direction
// splits the count into whole seconds and a fraction and leaves the calendar work to the C
// library; the other validates the fields, counts days arithmetically and applies the UTC offset
// stored in the date, without consulting the time zone. Validation failures leave the output
// untouched, but a date beyond the range writes a clamped value and still reports an error.
constexpr int64_t kNsPerSecond = 1000000000;
// The largest whole second count whose nanosecond value (plus a fraction) fits VYN_Time.
constexpr int64_t kMaxSeconds = 9223372035;

} // namespace

bool VYN_GetCurrentTime(VYN_Time *ticks)
{
    if (!ticks) {
        return VYN_SetInvalidParamError("ticks");
    }
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return VYN_SetError("Failed to retrieve system time (%i)", errno);
    }
    *ticks = static_cast<VYN_Time>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
    return true;
}

bool VYN_TimeToDateTime(VYN_Time ticks, VYN_DateTime *dt, bool localTime)
{
    if (!dt) {
        return VYN_SetInvalidParamError("dt");
    }
    // Floor division: one nanosecond before the epoch is second -1, nanosecond 999999999.
    int64_t seconds = ticks / kNsPerSecond;
    // Division truncates toward zero, so -1500000000 gives -1 and -500000000, which the correction
    // turns into second -2 and nanosecond 500000000.
    int64_t nanoseconds = ticks % kNsPerSecond;
    if (nanoseconds < 0) {
        seconds -= 1;
        nanoseconds += kNsPerSecond;
    }

    const time_t tseconds = static_cast<time_t>(seconds);
    struct tm tm_value;
    errno = 0;
    const struct tm *result = localTime ? localtime_r(&tseconds, &tm_value) : gmtime_r(&tseconds, &tm_value);
    if (!result) {
        return VYN_SetError("VYN_DateTime conversion failed (%i)", errno);
    }
    dt->year = tm_value.tm_year + 1900;
    dt->month = tm_value.tm_mon + 1;
    dt->day = tm_value.tm_mday;
    dt->hour = tm_value.tm_hour;
    dt->minute = tm_value.tm_min;
    dt->second = tm_value.tm_sec;
    dt->nanosecond = static_cast<int32_t>(nanoseconds);
    dt->day_of_week = tm_value.tm_wday;
    // Seconds east of UTC, 0 for gmtime_r; VYN_DateTimeToTime subtracts it to get back to UTC.
    dt->utc_offset = static_cast<int32_t>(tm_value.tm_gmtoff);
    return true;
}

bool VYN_DateTimeToTime(const VYN_DateTime *dt, VYN_Time *ticks)
{
    if (!dt) {
        return VYN_SetInvalidParamError("dt");
    }
    if (!ticks) {
        return VYN_SetInvalidParamError("ticks");
    }
    // Checked before the month length is asked for, because VYN_GetDaysInMonth returns -1 for a
    // bad month and the day check would then report a meaningless range.
    if (dt->month < 1 || dt->month > 12) {
        return VYN_SetError("Malformed VYN_DateTime: month out of range [1-12], current: %i", dt->month);
    }
    const int month_length = VYN_GetDaysInMonth(dt->year, dt->month);
    if (dt->day < 1 || dt->day > month_length) {
        return VYN_SetError("Malformed VYN_DateTime: day of month out of range [1-%i], current: %i", month_length,
                            dt->day);
    }
    if (dt->hour < 0 || dt->hour > 23) {
        return VYN_SetError("Malformed VYN_DateTime: hour out of range [0-23], current: %i", dt->hour);
    }
    if (dt->minute < 0 || dt->minute > 59) {
        return VYN_SetError("Malformed VYN_DateTime: minute out of range [0-59], current: %i", dt->minute);
    }
    // 60 admits a leap second; it carries into the next minute, so 23:59:60 equals 00:00:00 of the
    // next day.
    if (dt->second < 0 || dt->second > 60) {
        return VYN_SetError("Malformed VYN_DateTime: second out of range [0-60], current: %i", dt->second);
    }
    if (dt->nanosecond < 0 || dt->nanosecond > 999999999) {
        return VYN_SetError("Malformed VYN_DateTime: nanosecond out of range [0-999999999], current: %i",
                            dt->nanosecond);
    }

    // 64-bit throughout: utc_offset is unchecked and may be any int32, so the time-of-day
    // bracket would overflow in 32 bits.
    const int64_t days = vyn::calendar::DaysFromCivil(dt->year, dt->month, dt->day);
    // With utc_offset 3600, 01:00 on 1970-01-01 gives 3600 - 3600 = 0, the epoch. The result may
    // be negative or exceed a day, which the sum with days absorbs.
    const int64_t time_of_day = static_cast<int64_t>(dt->hour) * 3600 + static_cast<int64_t>(dt->minute) * 60 +
                                dt->second - static_cast<int64_t>(dt->utc_offset);
    int64_t seconds = days * 86400 + time_of_day;

    bool in_range = true;
    // Clamping comes before the multiplication, which could otherwise overflow. The fraction is
    // still added afterwards: 9223372035 s plus 999999999 ns stays below the int64 maximum of
    // 9223372036854775807.
    if (seconds > kMaxSeconds) {
        seconds = kMaxSeconds;
        in_range = false;
    } else if (seconds < -kMaxSeconds) {
        seconds = -kMaxSeconds;
        in_range = false;
    }
    *ticks = seconds * kNsPerSecond + dt->nanosecond;
    if (!in_range) {
        return VYN_SetError("Date out of range for VYN_Time representation; VYN_Time value clamped");
    }
    return true;
}
