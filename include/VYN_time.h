/* Calendar time and date conversion. */
#ifndef VYN_time_h_
#define VYN_time_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* Nanoseconds since 1970-01-01 00:00:00 UTC. */
typedef int64_t VYN_Time;

#define VYN_MAX_TIME ((VYN_Time)0x7FFFFFFFFFFFFFFFLL)
#define VYN_MIN_TIME ((VYN_Time)(-0x7FFFFFFFFFFFFFFFLL - 1))

/* A broken-down calendar time. */
typedef struct VYN_DateTime {
    int32_t year;        /* e.g. 2024 */
    int32_t month;       /* 1-12 */
    int32_t day;         /* 1-31 */
    int32_t hour;        /* 0-23 */
    int32_t minute;      /* 0-59 */
    int32_t second;      /* 0-60 (leap second) */
    int32_t nanosecond;  /* 0-999999999 */
    int32_t day_of_week; /* 0-6, 0 = Sunday */
    int32_t utc_offset;  /* seconds east of UTC */
} VYN_DateTime;

typedef enum VYN_DateFormat {
    VYN_DATE_FORMAT_YYYYMMDD = 0,
    VYN_DATE_FORMAT_DDMMYYYY = 1,
    VYN_DATE_FORMAT_MMDDYYYY = 2
} VYN_DateFormat;

typedef enum VYN_TimeFormat {
    VYN_TIME_FORMAT_24HR = 0,
    VYN_TIME_FORMAT_12HR = 1
} VYN_TimeFormat;

/* The user's preferred date and time layout; either pointer may be NULL. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetDateTimeLocalePreferences(VYN_DateFormat *dateFormat, VYN_TimeFormat *timeFormat);

extern VYN_DECLSPEC bool VYNCALL VYN_GetCurrentTime(VYN_Time *ticks);
extern VYN_DECLSPEC bool VYNCALL VYN_TimeToDateTime(VYN_Time ticks, VYN_DateTime *dt, bool localTime);
/* On a date beyond the representable range the clamped value is still stored and false returned. */
extern VYN_DECLSPEC bool VYNCALL VYN_DateTimeToTime(const VYN_DateTime *dt, VYN_Time *ticks);

/* Windows FILETIME: 100-nanosecond units since 1601-01-01. Either output pointer may be NULL. */
extern VYN_DECLSPEC void VYNCALL VYN_TimeToWindows(VYN_Time ticks, uint32_t *dwLowDateTime, uint32_t *dwHighDateTime);
extern VYN_DECLSPEC VYN_Time VYNCALL VYN_TimeFromWindows(uint32_t dwLowDateTime, uint32_t dwHighDateTime);

/* Proleptic Gregorian calendar; -1 with an error for an invalid month or day. */
extern VYN_DECLSPEC int VYNCALL VYN_GetDaysInMonth(int year, int month);
extern VYN_DECLSPEC int VYNCALL VYN_GetDayOfYear(int year, int month, int day);
extern VYN_DECLSPEC int VYNCALL VYN_GetDayOfWeek(int year, int month, int day);

#include "VYN_end_code.h"

#endif /* VYN_time_h_ */
