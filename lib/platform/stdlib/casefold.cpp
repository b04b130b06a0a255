// Case-insensitive comparison with full Unicode case folding.
#include "VYN_internal.h"
#include "platform/stdlib/stdlib_internal.h"
#include "platform/stdlib/casefold_tables.h"

#include <string.h>

namespace {

// Mixes the higher bits into the low ones; callers then mask the result to their table's bucket
// count. For 0x0410 this gives 0x0414, which is bucket 0x14 under a mask of 0xFF.
inline uint32_t Bucket(uint32_t c)
{
    return c ^ (c >> 8);
}

template <class T, size_t N>
const T *FindRow(const T (*table)[N], const uint16_t *start, uint32_t b, uint32_t c)
{
    // Rows are grouped by bucket, and bucket b ends where b + 1 starts, so start needs one entry
    // more than there are buckets. Column 0 holds the original code point and the rest its
    // folding.
    for (uint32_t i = start[b]; i < start[b + 1]; ++i) {
        if (table[i][0] == c) {
            return table[i];
        }
    }
    return nullptr;
}

// A string side being folded: the pending folded code points of its current character.
struct Folder {
    // Three is the longest folding VYN_CaseFoldCodepoint writes. Equal index and count mean
    // nothing is pending, so a fresh Folder fetches on first use.
    uint32_t folded[3];
    int count = 0;
    int index = 0;
};

// Wide characters beyond Unicode compare as U+FFFD.
inline uint32_t WideCodepoint(wchar_t w)
{
    // Where wchar_t is signed, a negative value becomes a huge unsigned one and is caught by the
    // same range check.
    const uint32_t c = static_cast<uint32_t>(w);
    return c >= 0x110000 ? VYN_INVALID_UNICODE_CODEPOINT : c;
}

inline int AsciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

inline int CompareFolded(uint32_t a, uint32_t b)
{
    // Only called with values that differ; equal ones would come out as 1.
    return a < b ? -1 : 1;
}

// Pulls the next folded code point of one side; `next` yields the next raw code point.
template <class Next>
inline uint32_t NextFolded(Folder &side, Next &&next)
{
    if (side.index == side.count) {
        side.count = VYN_CaseFoldCodepoint(next(), side.folded);
        side.index = 0;
    }
    return side.folded[side.index++];
}

template <class NextA, class NextB>
int CompareFoldedStreams(NextA &&next_a, NextB &&next_b)
{
    // The sides advance independently because foldings differ in length: U+00DF folds to two code
    // points, "ss", so one character on one side can match two on the other.
    Folder a, b;
    for (;;) {
        const uint32_t ca = NextFolded(a, next_a);
        const uint32_t cb = NextFolded(b, next_b);
        if (ca != cb) {
            return CompareFolded(ca, cb);
        }
        // Both values are equal here, so zero means both sides ended together. If only one ends,
        // its zero is the smaller value and the shorter string sorts first.
        if (ca == 0) {
            return 0;
        }
    }
}

} // namespace

// The caller must provide room for three code points. The return value, 1 to 3, says how many were
// written.
int VYN_CaseFoldCodepoint(uint32_t c, uint32_t *out)
{
    if (c < 0x80) {
        out[0] = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
        return 1;
    }
    const uint32_t b = Bucket(c);
    if (c <= 0xFFFF) {
        // The one-to-one table is tried first, then those giving two and three code points. The
        // masks must match the bucket counts of the tables: 256, 16 and 4.
        if (const uint16_t *row = FindRow(casefold_bmp1, casefold_bmp1_start, b & 0xFF, c)) {
            out[0] = row[1];
            return 1;
        }
        if (const uint16_t *row = FindRow(casefold_bmp2, casefold_bmp2_start, b & 0xF, c)) {
            out[0] = row[1];
            out[1] = row[2];
            return 2;
        }
        if (const uint16_t *row = FindRow(casefold_bmp3, casefold_bmp3_start, b & 0x3, c)) {
            out[0] = row[1];
            out[1] = row[2];
            out[2] = row[3];
            return 3;
        }
    } else if (const uint32_t *row = FindRow(casefold_supp1, casefold_supp1_start, b & 0xF, c)) {
        out[0] = row[1];
        return 1;
    }
    // Without a row the code point folds to itself.
    out[0] = c;
    return 1;
}

int VYN_strcasecmp(const char *str1, const char *str2)
{
    // Plain ASCII prefix first: no decoding or table lookups needed there.
    const unsigned char *a = reinterpret_cast<const unsigned char *>(str1);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(str2);
    while (*a < 0x80 && *b < 0x80) {
        const int ca = AsciiLower(*a);
        const int cb = AsciiLower(*b);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0) {
            return 0;
        }
        ++a;
        ++b;
    }
    // Only single-byte characters have been passed on both sides, so both pointers stand at the
    // start of a character and decoding can begin here.
    const char *pa = reinterpret_cast<const char *>(a);
    const char *pb = reinterpret_cast<const char *>(b);
    return CompareFoldedStreams([&] { return VYN_DecodeUTF8(&pa, 4); },
                                [&] { return VYN_DecodeUTF8(&pb, 4); });
}

int VYN_strncasecmp(const char *str1, const char *str2, size_t maxlen)
{
    // Each side spends its own byte budget: a fold may make one side consume fewer bytes.
    size_t left_a = maxlen;
    size_t left_b = maxlen;
    return CompareFoldedStreams([&] { return VYN_StepUTF8(&str1, &left_a); },
                                [&] { return VYN_StepUTF8(&str2, &left_b); });
}

int VYN_wcscasecmp(const wchar_t *str1, const wchar_t *str2)
{
    // The pointer stays on the terminator instead of stepping past it.
    auto next = [](const wchar_t *&s) -> uint32_t {
        if (!*s) {
            return 0;
        }
        return WideCodepoint(*s++);
    };
    return CompareFoldedStreams([&] { return next(str1); }, [&] { return next(str2); });
}

int VYN_wcsncasecmp(const wchar_t *str1, const wchar_t *str2, size_t maxlen)
{
    // The limits count wchar_t units taken from each string, not folded code points.
    size_t left_a = maxlen;
    size_t left_b = maxlen;
    auto next = [](const wchar_t *&s, size_t &left) -> uint32_t {
        if (!left || !*s) {
            return 0;
        }
        --left;
        return WideCodepoint(*s++);
    };
    return CompareFoldedStreams([&] { return next(str1, left_a); }, [&] { return next(str2, left_b); });
}

char *VYN_strcasestr(const char *haystack, const char *needle)
{
    const size_t length = strlen(needle);
    for (;;) {
        // The comparison comes before the end test, so the position at the terminator is tried
        // too.
        if (VYN_strncasecmp(haystack, needle, length) == 0) {
            return const_cast<char *>(haystack);
        }
        if (!*haystack) {
            return nullptr;
        }
        // Moves on by a whole character, so no comparison starts in the middle of a multibyte
        // sequence.
        VYN_StepUTF8(&haystack, nullptr);
    }
}
