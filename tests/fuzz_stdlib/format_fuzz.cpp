// The formatter with fuzzed conversion directives whose arguments match their types,
// compared with the C library's output and its length in every buffer size.
#include "VYN.h"
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>

// Each pass of the loop spends input bytes on one directive, formats it with both libraries into
// separate buffers and aborts on the first difference. At least one byte goes per pass, so the
// loop ends, and reads past the end give zeros, so a pass begun on the last byte still completes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    static const char kFlags[] = "-+ #0";
    static const char kConversions[] = "diuxXoscfeEgGp%";
    while (!in.empty()) {
        std::string spec = "%";
        uint8_t flags = in.Byte();
        // Bits 0 to 4 pick from kFlags in order: 0x09 gives "%-#".
        for (int i = 0; i < 5; ++i) {
            if (flags & (1 << i)) {
                spec += kFlags[i];
            }
        }
        uint8_t width = in.Byte() % 40, precision = in.Byte() % 40;
        // A width of zero is left out, since a "0" here would read as a flag.
        if (width) {
            spec += std::to_string(width);
        }
        // The low bit decides whether there is a precision, the rest gives 0 to 19: 7 adds ".3", 1
        // adds ".0" and 6 adds nothing.
        if (precision & 1) {
            spec += "." + std::to_string(precision / 2);
        }
        char conversion = kConversions[in.Byte() % (sizeof(kConversions) - 1)];
        // Bit 0x20 lies above the five flag bits, so the length modifier is chosen independently
        // of them.
        bool is_long = (flags & 0x20) && (conversion == 'd' || conversion == 'i' || conversion == 'u' ||
                                          conversion == 'x' || conversion == 'X' || conversion == 'o');
        if (is_long) {
            spec += "ll";
        }
        spec += conversion;
        if (conversion == 'p' || conversion == 'c' || conversion == 's') {
            // Flags that are undefined for these conversions stay out.
            spec = "%" + (width ? std::to_string(width) : std::string()) +
                   ((conversion == 's' && (precision & 1)) ? "." + std::to_string(precision / 2) : "") + conversion;
        }
        char ours[256], theirs[256];
        // At most 255, so both buffers can hold it; with 0 nothing is written and just the
        // returned lengths count.
        size_t cap = in.Byte() % sizeof(ours);
        int a = 0, b = 0;
        long long integer = in.Take<long long>();
        double real = in.Take<double>();
        std::string text = in.Text(40);
        switch (conversion) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
            if (is_long) {
                a = VYN_snprintf(ours, cap, spec.c_str(), integer);
                b = std::snprintf(theirs, cap, spec.c_str(), integer);
            } else {
                // Without "ll" the directive reads an int from the variable arguments, so the
                // value must be narrowed before the call.
                a = VYN_snprintf(ours, cap, spec.c_str(), int(integer));
                b = std::snprintf(theirs, cap, spec.c_str(), int(integer));
            }
            break;
        case 'c':
            // The "| 1" keeps the character from being NUL, which would cut the comparison short.
            a = VYN_snprintf(ours, cap, spec.c_str(), int(integer & 0x7F) | 1);
            b = std::snprintf(theirs, cap, spec.c_str(), int(integer & 0x7F) | 1);
            break;
        case 's':
            a = VYN_snprintf(ours, cap, spec.c_str(), text.c_str());
            b = std::snprintf(theirs, cap, spec.c_str(), text.c_str());
            break;
        case 'p':
            a = VYN_snprintf(ours, cap, spec.c_str(), reinterpret_cast<void *>(integer));
            b = std::snprintf(theirs, cap, spec.c_str(), reinterpret_cast<void *>(integer));
            break;
        case '%':
            a = VYN_snprintf(ours, cap, "%%");
            b = std::snprintf(theirs, cap, "%%");
            break;
        default:
            a = VYN_snprintf(ours, cap, spec.c_str(), real);
            b = std::snprintf(theirs, cap, spec.c_str(), real);
            break;
        }
        // The return value is the untruncated length, so it must agree even when cap cuts the
        // text. With cap 0 the buffers are uninitialised and must not be compared.
        if (a != b || (cap && std::strcmp(ours, theirs) != 0)) {
            std::abort();
        }
        char *allocated = nullptr;
        if (VYN_asprintf(&allocated, "%s|%lld", text.c_str(), integer) < 0 || !allocated) {
            std::abort();
        }
        VYN_free(allocated);
    }
    return 0;
}
