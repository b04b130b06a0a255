// Integers to text in any radix 2-36, and the platform libc's number parsing.
#include "VYN_internal.h"

#include <stdlib.h>

namespace {

// Turns integers into text by repeated division and passes text-to-number conversion to the C
// library. The signed entry points widen to long long and share FormatSigned, which writes the
// sign and leaves the digits to FormatUnsigned, where the unsigned ones go directly. The functions
// receive no buffer length, so the caller must provide enough room: a 64-bit value in radix 2 can
// take 66 bytes with sign and terminator.
const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool RadixValid(char *str, int radix)
{
    if (radix < 2 || radix > 36) {
        // Radix 0 would divide by zero and radix 1 never terminate: write nothing instead.
        if (str) {
            *str = '\0';
        }
        VYN_SetInvalidParamError("radix");
        return false;
    }
    return true;
}

// Digits least significant first, then reversed in place.
char *FormatUnsigned(unsigned long long value, char *str, int radix)
{
    char *p = str;
    if (value == 0) {
        *p++ = '0';
    } else {
        while (value) {
            *p++ = kDigits[value % static_cast<unsigned>(radix)];
            value /= static_cast<unsigned>(radix);
        }
    }
    *p = '\0';
    // For 26 in radix 16 the loop writes 'A' (26 % 16 = 10) and then '1', and reversing "A1" gives
    // "1A".
    VYN_strrev(str);
    return str;
}

char *FormatSigned(long long value, char *str, int radix)
{
    if (!RadixValid(str, radix)) {
        return str;
    }
    // The minus sign is used in every radix, so -255 in radix 16 is "-FF" and not a two's
    // complement pattern. Passing str + 1 keeps the sign out of the reversal.
    if (value < 0) {
        *str = '-';
        // Negating in unsigned arithmetic keeps the most negative value intact.
        FormatUnsigned(0ULL - static_cast<unsigned long long>(value), str + 1, radix);
        return str;
    }
    return FormatUnsigned(static_cast<unsigned long long>(value), str, radix);
}

} // namespace

char *VYN_itoa(int value, char *str, int radix)
{
    return FormatSigned(value, str, radix);
}

char *VYN_uitoa(unsigned int value, char *str, int radix)
{
    // An invalid radix returns str holding an empty string, with the error already set by
    // RadixValid.
    return RadixValid(str, radix) ? FormatUnsigned(value, str, radix) : str;
}

char *VYN_ltoa(long value, char *str, int radix)
{
    return FormatSigned(value, str, radix);
}

char *VYN_ultoa(unsigned long value, char *str, int radix)
{
    return RadixValid(str, radix) ? FormatUnsigned(value, str, radix) : str;
}

char *VYN_lltoa(long long value, char *str, int radix)
{
    return FormatSigned(value, str, radix);
}

char *VYN_ulltoa(unsigned long long value, char *str, int radix)
{
    return RadixValid(str, radix) ? FormatUnsigned(value, str, radix) : str;
}

// Gives 0 for text without a number, the same as for "0"; VYN_strtol with endp can tell the two
// apart.
int VYN_atoi(const char *str)
{
    return atoi(str);
}

double VYN_atof(const char *str)
{
    return atof(str);
}

long VYN_strtol(const char *str, char **endp, int base)
{
    return strtol(str, endp, base);
}

// Text with a minus sign is accepted and wraps around, so "-1" gives the largest unsigned long.
unsigned long VYN_strtoul(const char *str, char **endp, int base)
{
    return strtoul(str, endp, base);
}

long long VYN_strtoll(const char *str, char **endp, int base)
{
    return strtoll(str, endp, base);
}

unsigned long long VYN_strtoull(const char *str, char **endp, int base)
{
    return strtoull(str, endp, base);
}

double VYN_strtod(const char *str, char **endp)
{
    return strtod(str, endp);
}
