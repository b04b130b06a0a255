// Byte-string and memory-block helpers. Most are the platform libc's own routines; the
// memory-block functions must stay direct calls so they keep the libc's vectorised paths.
#include "VYN_internal.h"

#include <string.h>

// Forwards byte-string and memory calls to libc, and builds the bounded copy, append, duplicate,
// search and case helpers that need extra rules on top. The copying helpers measure first, then
// move a known number of bytes and add the terminator themselves. The duplicating helpers allocate
// with VYN_malloc and hand ownership to the caller. The search helpers return pointers into the
// caller's own string, with const cast away. Apart from the tokeniser's two checked arguments,
// pointers must be valid, and for this copy the blocks must not overlap.
void *VYN_memcpy(void *dst, const void *src, size_t len)
{
    return memcpy(dst, src, len);
}

void *VYN_memmove(void *dst, const void *src, size_t len)
{
    return memmove(dst, src, len);
}

void *VYN_memset(void *dst, int c, size_t len)
{
    return memset(dst, c, len);
}

// The length counts 32-bit values, not bytes, so 3 fills 12 bytes; dst must be aligned for
// uint32_t.
void *VYN_memset4(void *dst, uint32_t val, size_t dwords)
{
    uint32_t *p = static_cast<uint32_t *>(dst);
    for (size_t i = 0; i < dwords; ++i) {
        p[i] = val;
    }
    return dst;
}

int VYN_memcmp(const void *s1, const void *s2, size_t len)
{
    return memcmp(s1, s2, len);
}

size_t VYN_strlen(const char *str)
{
    return strlen(str);
}

size_t VYN_strnlen(const char *str, size_t maxlen)
{
    return strnlen(str, maxlen);
}

// Returns the full source length, so a result of maxlen or more means truncation. Copying "hello"
// with maxlen 4 stores "hel" and returns 5.
size_t VYN_strlcpy(char *dst, const char *src, size_t maxlen)
{
    const size_t srclen = strlen(src);
    // With a size of zero nothing is written, not even a terminator, and maxlen - 1 below would
    // wrap.
    if (maxlen > 0) {
        const size_t len = VYN_min(srclen, maxlen - 1);
        memcpy(dst, src, len);
        dst[len] = '\0';
    }
    return srclen;
}

// maxlen is the size of the whole buffer, not the room left. Appending "wxyz" to "ab" with maxlen
// 5 copies min(4, 5 - 2 - 1) = 2 bytes, stores "abwx" and returns 6.
size_t VYN_strlcat(char *dst, const char *src, size_t maxlen)
{
    const size_t dstlen = strnlen(dst, maxlen);
    const size_t srclen = strlen(src);
    // When dst has no terminator within maxlen, dstlen equals maxlen; skipping the copy leaves dst
    // untouched and keeps the subtraction below from wrapping.
    if (dstlen < maxlen) {
        const size_t len = VYN_min(srclen, maxlen - dstlen - 1);
        memcpy(dst + dstlen, src, len);
        dst[dstlen + len] = '\0';
    }
    return dstlen + srclen;
}

char *VYN_strdup(const char *str)
{
    const size_t len = strlen(str) + 1;
    char *copy = static_cast<char *>(VYN_malloc(len));
    if (copy) {
        memcpy(copy, str, len);
    }
    return copy;
}

// The source need not be terminated if it has at least maxlen readable bytes, because the scan
// stops there.
char *VYN_strndup(const char *str, size_t maxlen)
{
    const size_t len = strnlen(str, maxlen);
    char *copy = static_cast<char *>(VYN_malloc(len + 1));
    if (copy) {
        memcpy(copy, str, len);
        copy[len] = '\0';
    }
    return copy;
}

char *VYN_strrev(char *str)
{
    const size_t len = strlen(str);
    if (len > 1) {
        char *a = str;
        char *b = str + len - 1;
        // The pointers meet in the middle, so with an odd length the centre byte stays put.
        while (a < b) {
            const char c = *a;
            *a++ = *b;
            *b-- = c;
        }
    }
    return str;
}

// Changes the string in place; the cast to unsigned char keeps high bytes from reaching the
// conversion as negative numbers.
char *VYN_strupr(char *str)
{
    for (char *p = str; *p; ++p) {
        *p = static_cast<char>(VYN_toupper(static_cast<unsigned char>(*p)));
    }
    return str;
}

char *VYN_strlwr(char *str)
{
    for (char *p = str; *p; ++p) {
        *p = static_cast<char>(VYN_tolower(static_cast<unsigned char>(*p)));
    }
    return str;
}

char *VYN_strchr(const char *str, int c)
{
    return const_cast<char *>(strchr(str, c));
}

char *VYN_strrchr(const char *str, int c)
{
    return const_cast<char *>(strrchr(str, c));
}

char *VYN_strstr(const char *haystack, const char *needle)
{
    return const_cast<char *>(strstr(haystack, needle));
}

// The whole match must lie within the first maxlen bytes. Looking for "cd" in "abcdef" with maxlen
// 3 fails: on reaching 'c' only 1 byte remains, less than the needle's 2.
char *VYN_strnstr(const char *haystack, const char *needle, size_t maxlen)
{
    const size_t length = strlen(needle);
    if (length == 0) {
        return const_cast<char *>(haystack);
    }
    while (maxlen >= length && *haystack) {
        if (strncmp(haystack, needle, length) == 0) {
            return const_cast<char *>(haystack);
        }
        ++haystack;
        --maxlen;
    }
    return nullptr;
}

// Writes terminators into str, so it must be modifiable. Pass the string on the first call and
// nullptr afterwards; saveptr carries the position between calls.
char *VYN_strtok_r(char *str, const char *delim, char **saveptr)
{
    if (!saveptr || !delim) {
        return nullptr;
    }
    return strtok_r(str, delim, saveptr);
}

char *VYN_strpbrk(const char *str, const char *breakset)
{
    return const_cast<char *>(strpbrk(str, breakset));
}

int VYN_strcmp(const char *str1, const char *str2)
{
    return strcmp(str1, str2);
}

int VYN_strncmp(const char *str1, const char *str2, size_t maxlen)
{
    return strncmp(str1, str2, maxlen);
}
