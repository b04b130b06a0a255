// Calendar queries: month lengths, day of the year, day of the week.
#include "VYN_internal.h"

#include "platform/timer/calendar_internal.h"

namespace {

constexpr int kDaysInMonth[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

// Month length for a month known to be valid.
int MonthLength(int year, int month)
{
    if (month == 2 && vyn::calendar::IsLeapYear(year)) {
        return 29;
    }
    return kDaysInMonth[month - 1];
}

// -1 with the error set when the date is not a valid calendar day.
bool CheckDate(int year, int month, int day)
{
    const int length = VYN_GetDaysInMonth(year, month);
    if (length < 0) {
        return false;
    }
    if (day < 1 || day > length) {
        VYN_SetError("Day out of range [1-%i], requested: %i", length, day);
        return false;
    }
    return true;
}

} // namespace

int VYN_GetDaysInMonth(int year, int month)
{
    if (month < 1 || month > 12) {
        VYN_SetError("Month out of range [1-12], requested: %i", month);
        return -1;
    }
    return MonthLength(year, month);
}

int VYN_GetDayOfYear(int year, int month, int day)
{
    if (!CheckDate(year, month, day)) {
        return -1;
    }
    int day_of_year = day - 1;
    for (int m = 1; m < month; ++m) {
        day_of_year += MonthLength(year, m);
    }
    return day_of_year;
}

int VYN_GetDayOfWeek(int year, int month, int day)
{
    if (!CheckDate(year, month, day)) {
        return -1;
    }
    // 1970-01-01 was a Thursday (4); floor modulo for dates before it.
    const int64_t days = vyn::calendar::DaysFromCivil(year, month, day) + 4;
    const int64_t weekday = days % 7;
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}
