// UTF-8 stepping, lengths, copying, case-insensitive comparison and conversion on
// arbitrary bytes: every step stays inside the input and agrees with the length functions.
#include "VYN.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    const char *start = text.c_str();
    // Counts up to the first NUL, so bytes after it take no part in the stepping and length
    // checks.
    size_t length = std::strlen(start);

    const char *p = start;
    size_t left = length, steps = 0;
    while (left > 0) {
        const char *before = p;
        uint32_t cp = VYN_StepUTF8(&p, &left);
        // A step must move forward, stop at or before the terminator and yield a code point that
        // is no surrogate, even for malformed bytes.
        if (p <= before || p > start + length || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            std::abort();
        }
        ++steps;
    }
    if (steps != VYN_utf8strlen(start) || steps != VYN_utf8strnlen(start, length)) {
        std::abort();
    }
    const char *back = start + length;
    // Stepping back must also make progress each time, or this loop would not end.
    while (back > start) {
        const char *before = back;
        VYN_StepBackUTF8(start, &back);
        if (back >= before || back < start) {
            std::abort();
        }
    }

    std::vector<char> copy(length + 1);
    // For length 10 the capacities are 0, 1, 6 and 11: no room, terminator only, a cut copy and a
    // full one. The result must be terminated at the returned length, except with capacity 0,
    // where there is no room for a terminator.
    for (size_t cap : { size_t(0), size_t(1), length / 2 + 1, length + 1 }) {
        size_t n = VYN_utf8strlcpy(copy.data(), start, cap);
        if (cap && (n >= cap || copy[n] != '\0')) {
            std::abort();
        }
    }

    // The split is by bytes and may fall inside a character, so the comparison also meets broken
    // sequences.
    size_t half = length / 2;
    std::string a(start, half), b(start + half);
    int ab = VYN_strcasecmp(a.c_str(), b.c_str());
    int ba = VYN_strcasecmp(b.c_str(), a.c_str());
    if (ab != -ba || VYN_strcasecmp(a.c_str(), a.c_str()) != 0) {
        std::abort();
    }
    (void)VYN_strncasecmp(a.c_str(), b.c_str(), half);
    (void)VYN_strcasestr(b.c_str(), a.c_str());

    // The extra byte passes the terminator through the conversion too.
    char *wide = VYN_iconv_string("UTF-16LE", "UTF-8", start, length + 1);
    VYN_free(wide);
    uint32_t cp = 0;
    // Short input leaves the remaining bytes of cp zero; the value may lie outside the Unicode
    // range, yet the encoder must still write 1 to 4 bytes.
    std::memcpy(&cp, data, size < 4 ? size : 4);
    char out[4];
    char *endp = VYN_UCS4ToUTF8(cp, out);
    if (endp < out + 1 || endp > out + 4) {
        std::abort();
    }
    return 0;
}
