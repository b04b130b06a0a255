// UTF-8 decoding, encoding, lengths and character-safe copying.
#include "VYN_internal.h"
#include "platform/stdlib/stdlib_internal.h"

#include <string.h>

namespace {

// The decoder returns this for malformed input and the encoder substitutes it for values that
// cannot be encoded, so bad text yields a visible replacement instead of stopping a loop, which
// only 0 does.
constexpr uint32_t kInvalid = VYN_INVALID_UNICODE_CODEPOINT;

// Continuation bytes have the top bits 10, which no lead or ASCII byte has; this is what lets the
// backward step and the copy find character starts.
bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

// The lead byte selects how many bytes follow, and each of those adds six bits. For E2 82 AC, cp
// starts at 2, becomes 0x82, then 0x20AC.
uint32_t VYN_DecodeUTF8(const char **pstr, size_t limit)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(*pstr);
    if (limit == 0 || s[0] == 0) {
        return 0;
    }
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        *pstr += 1;
        return lead;
    }

    size_t extra;
    uint32_t cp;
    uint32_t minimum;
    // C0 and C1 are left out because they could only encode values below 0x80, which must take one
    // byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        // Leads 0xF5 and above could only start values beyond U+10FFFF.
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        *pstr += 1;
        return kInvalid;
    }
    // A cut-off sequence uses up only its lead, so the bytes after it are decoded separately: E2
    // 82 with a limit of 2 gives two invalid results.
    if (limit < extra + 1) {
        *pstr += 1;
        return kInvalid;
    }
    // Checked one byte at a time, so a terminator inside the sequence stops the scan.
    for (size_t i = 1; i <= extra; ++i) {
        if (!IsContinuation(s[i])) {
            *pstr += 1;
            return kInvalid;
        }
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the Unicode range. E0 80 AF has the right
    // shape but yields 0x2F, below the minimum of 0x800 for three bytes.
    if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        *pstr += 1;
        return kInvalid;
    }
    *pstr += extra + 1;
    return cp;
}

// With pslen, the count shrinks by the bytes consumed, so repeated calls stop at the end of the
// buffer. Without it the text must be zero-terminated, and 4 is enough for the longest sequence.
uint32_t VYN_StepUTF8(const char **pstr, size_t *pslen)
{
    if (!pstr || !*pstr) {
        return 0;
    }
    const char *start = *pstr;
    const uint32_t cp = VYN_DecodeUTF8(pstr, pslen ? *pslen : 4);
    if (pslen) {
        *pslen -= static_cast<size_t>(*pstr - start);
    }
    return cp;
}

// Moves back over continuation bytes to the previous character's first byte and decodes from
// there. A result of 0 means either that start was reached, with the pointer unmoved, or that a
// zero byte was stepped onto.
uint32_t VYN_StepBackUTF8(const char *start, const char **pstr)
{
    if (!start || !pstr || !*pstr || *pstr <= start) {
        return 0;
    }
    const char *end = *pstr;
    const char *p = end - 1;
    while (p > start && IsContinuation(static_cast<unsigned char>(*p))) {
        --p;
    }
    *pstr = p;
    // Decoding advances the local p only, so the caller's pointer stays at the start of the
    // character.
    return VYN_DecodeUTF8(&p, static_cast<size_t>(end - p));
}

// Writes one to four bytes without a terminator and returns the position after them, so calls can
// be chained; dst needs room for four.
char *VYN_UCS4ToUTF8(uint32_t codepoint, char *dst)
{
    if (!dst) {
        return nullptr;
    }
    if ((codepoint >= 0xD800 && codepoint <= 0xDFFF) || codepoint > 0x10FFFF) {
        codepoint = kInvalid;
    }
    unsigned char *p = reinterpret_cast<unsigned char *>(dst);
    if (codepoint < 0x80) {
        *p++ = static_cast<unsigned char>(codepoint);
    } else if (codepoint < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (codepoint >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | (codepoint >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((codepoint >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xF0 | (codepoint >> 18));
        *p++ = static_cast<unsigned char>(0x80 | ((codepoint >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((codepoint >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
    }
    return reinterpret_cast<char *>(p);
}

// Each invalid byte reported by the decoder counts as one character, so the result can exceed the
// number of well-formed characters.
size_t VYN_utf8strlen(const char *str)
{
    size_t count = 0;
    while (VYN_DecodeUTF8(&str, 4)) {
        ++count;
    }
    return count;
}

// Stops at a zero byte or once the byte budget is used up; a character cut by the budget counts
// once per leftover byte.
size_t VYN_utf8strnlen(const char *str, size_t bytes)
{
    size_t count = 0;
    while (VYN_StepUTF8(&str, &bytes)) {
        ++count;
    }
    return count;
}

// Returns the bytes stored without the terminator, not the source length as VYN_strlcpy does. Only
// the end of the copied range is examined; malformed bytes earlier on are copied unchanged.
size_t VYN_utf8strlcpy(char *dst, const char *src, size_t dst_bytes)
{
    if (dst_bytes == 0) {
        return 0;
    }
    const unsigned char *s = reinterpret_cast<const unsigned char *>(src);
    size_t bytes = strnlen(src, dst_bytes - 1);
    if (bytes > 0) {
        const size_t last = bytes - 1;
        const unsigned char c = s[last];
        if (c >= 0xC0 && c <= 0xF4) {
            bytes = last; // a lead byte with nothing after it in range
        } else if (IsContinuation(c)) {
            size_t lead = last;
            while (lead > 0 && IsContinuation(s[lead])) {
                --lead;
            }
            const unsigned char l = s[lead];
            size_t length = 1;
            if (l >= 0xF0) {
                length = 4;
            } else if (l >= 0xE0) {
                length = 3;
            } else if (l >= 0xC0) {
                length = 2;
            }
            // Copying 'a' E2 82 AC into 4 bytes first keeps 3 bytes. The lead at index 1 needs 3
            // bytes but has 2, so the copy shrinks to just 'a'.
            if (last - lead + 1 < length) {
                bytes = lead; // drop the incomplete character
            }
        }
    }
    memcpy(dst, src, bytes);
    dst[bytes] = '\0';
    return bytes;
}
