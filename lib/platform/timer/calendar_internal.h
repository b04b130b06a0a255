// Calendar arithmetic shared by the date conversions.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_time.h"

namespace vyn::calendar {

inline bool IsLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || (year % 400 == 0);
}

// Days since 1970-01-01 in the proleptic Gregorian calendar (400-year eras of 146 097
// days, years counted from March so that the leap day ends the year). 64-bit throughout:
// any int32 year is in range.
inline int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= (month <= 2) ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t year_of_era = year - era * 400;                                   // [0, 399]
    const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // [0, 365]
    const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

} // namespace vyn::calendar

// Reads a strftime-style layout: the first conversion that names the month, year or day
// decides the date order (or the hour decides 12/24-hour time). Leaves the output alone when
// no deciding conversion is present. Exposed for tests.
void VYN_ParseDateFormatPreference(const char *layout, VYN_DateFormat *dateFormat);
void VYN_ParseTimeFormatPreference(const char *layout, VYN_TimeFormat *timeFormat);
