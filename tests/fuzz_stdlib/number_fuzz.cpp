// Number parsing and formatting: the parsers agree with the C library, the formatters
// round-trip through the parsers for every radix, and no radix crashes.
#include "VYN.h"
#include "fuzz_input.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    int base = in.Byte() % 40;
    // Taken before the text, because Rest() uses up everything that is left.
    long long value = in.Take<long long>();
    std::string text = in.Rest();
    const char *s = text.c_str();

    char *end1 = nullptr, *end2 = nullptr;
    // C allows base 0 and 2 to 36; the others become 0, where the prefix of the text picks the
    // base.
    if (base == 1 || base > 36) {
        base = 0;
    }
    if (VYN_strtoll(s, &end1, base) != std::strtoll(s, &end2, base) || end1 != end2) {
        std::abort();
    }
    if (VYN_strtoull(s, &end1, base) != std::strtoull(s, &end2, base) || end1 != end2) {
        std::abort();
    }
    double a = VYN_strtod(s, &end1), b = std::strtod(s, &end2);
    // NaN is unequal even to itself, so two NaN results need their own test to count as agreement.
    if (end1 != end2 || (!(std::isnan(a) && std::isnan(b)) && a != b)) {
        std::abort();
    }
    (void)VYN_atoi(s);
    (void)VYN_atof(s);

    // The longest result is radix 2: 64 digits, a sign and the terminator, 66 characters.
    char buffer[80];
    for (int radix = 0; radix <= 40; ++radix) {
        VYN_lltoa(value, buffer, radix);
        // A radix outside 2 to 36 must leave an empty string.
        if (radix >= 2 && radix <= 36) {
            if (VYN_strtoll(buffer, nullptr, radix) != value) {
                std::abort();
            }
        } else if (buffer[0] != '\0') {
            std::abort();
        }
        VYN_ulltoa(static_cast<unsigned long long>(value), buffer, radix);
        VYN_itoa(static_cast<int>(value), buffer, radix);
    }
    return 0;
}
