// The user's preferred date order and clock style, read from the C library's locale.
#include "VYN_internal.h"

#include <langinfo.h>

#include "platform/timer/calendar_internal.h"

namespace {

// Calls decide(letter) for each conversion letter of a strftime layout until it returns true.
template <class Decide>
void ScanConversions(const char *layout, Decide decide)
{
    if (!layout) {
        return;
    }
    for (const char *p = layout; *p; ++p) {
        if (*p != '%') {
            continue;
        }
        ++p;
        // Flags, width and the E/O modifiers come before the letter.
        while (*p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#' || *p == 'E' || *p == 'O' ||
               (*p >= '1' && *p <= '9')) {
            // Without this skip, "%-d" would be judged by its '-' and decide nothing.
            ++p;
        }
        // A layout that ends inside a conversion stops here, before the loop's ++p could step past
        // the terminator.
        if (!*p) {
            return;
        }
        // "%%" is a literal percent sign; p already stands on its second character, so the loop
        // does not take that one as a new conversion.
        if (*p != '%' && decide(*p)) {
            return;
        }
    }
}

} // namespace

void VYN_ParseDateFormatPreference(const char *layout, VYN_DateFormat *dateFormat)
{
    // Only the first deciding letter counts: "%d.%m.%Y" stops at d and gives day first, while "%a
    // %m/%d" passes over a and stops at m.
    ScanConversions(layout, [dateFormat](char letter) {
        switch (letter) {
        // D is short for %m/%d/%y, so it counts as month first.
        case 'D': case 'b': case 'h': case 'm':
            *dateFormat = VYN_DATE_FORMAT_MMDDYYYY;
            return true;
        case 'C': case 'F': case 'Y': case 'y':
            *dateFormat = VYN_DATE_FORMAT_YYYYMMDD;
            return true;
        case 'd': case 'e':
            *dateFormat = VYN_DATE_FORMAT_DDMMYYYY;
            return true;
        default:
            return false;
        }
    });
}

void VYN_ParseTimeFormatPreference(const char *layout, VYN_TimeFormat *timeFormat)
{
    ScanConversions(layout, [timeFormat](char letter) {
        switch (letter) {
        case 'H': case 'T': case 'k':
            *timeFormat = VYN_TIME_FORMAT_24HR;
            return true;
        case 'I': case 'l': case 'r':
            *timeFormat = VYN_TIME_FORMAT_12HR;
            return true;
        default:
            return false;
        }
    });
}

bool VYN_GetDateTimeLocalePreferences(VYN_DateFormat *dateFormat, VYN_TimeFormat *timeFormat)
{
    // These defaults survive when the locale's layout holds no deciding conversion.
    VYN_DateFormat date = VYN_DATE_FORMAT_YYYYMMDD;
    VYN_TimeFormat time = VYN_TIME_FORMAT_24HR;
    // A later nl_langinfo call may overwrite the returned string, so each layout is parsed before
    // the next is fetched. The answer follows the locale chosen with setlocale; the "C" locale
    // gives month first and 24-hour time.
    VYN_ParseDateFormatPreference(nl_langinfo(D_FMT), &date);
    VYN_ParseTimeFormatPreference(nl_langinfo(T_FMT), &time);
    if (dateFormat) {
        *dateFormat = date;
    }
    if (timeFormat) {
        *timeFormat = time;
    }
    return true;
}
