// Wide-string helpers; wchar_t holds one code point on this platform.
#include "VYN_internal.h"

#include <wchar.h>

// Wraps the libc wide-string routines and adds bounded copying, appending, searching and
// duplication. Lengths and limits count wchar_t elements, not bytes; only the allocation in the
// duplicate converts to bytes. Bounded writes reserve one element for the terminator, and search
// results point into the caller's string.
size_t VYN_wcslen(const wchar_t *wstr)
{
    return wcslen(wstr);
}

size_t VYN_wcsnlen(const wchar_t *wstr, size_t maxlen)
{
    return wcsnlen(wstr, maxlen);
}

// Returns the full source length, so a result of maxlen or more signals truncation.
size_t VYN_wcslcpy(wchar_t *dst, const wchar_t *src, size_t maxlen)
{
    const size_t srclen = wcslen(src);
    if (maxlen > 0) {
        const size_t len = VYN_min(srclen, maxlen - 1);
        wmemcpy(dst, src, len);
        dst[len] = L'\0';
    }
    return srclen;
}

size_t VYN_wcslcat(wchar_t *dst, const wchar_t *src, size_t maxlen)
{
    const size_t dstlen = wcsnlen(dst, maxlen);
    const size_t srclen = wcslen(src);
    // If no terminator lies within maxlen, dst is left alone and the result is maxlen plus the
    // source length, which the caller can read as truncation.
    if (dstlen < maxlen) {
        const size_t len = VYN_min(srclen, maxlen - dstlen - 1);
        wmemcpy(dst + dstlen, src, len);
        dst[dstlen + len] = L'\0';
    }
    return dstlen + srclen;
}

// Returns nullptr when allocation fails; otherwise the caller owns the copy, terminator included.
wchar_t *VYN_wcsdup(const wchar_t *wstr)
{
    const size_t len = wcslen(wstr) + 1;
    wchar_t *copy = static_cast<wchar_t *>(VYN_malloc(len * sizeof(wchar_t)));
    if (copy) {
        wmemcpy(copy, wstr, len);
    }
    return copy;
}

wchar_t *VYN_wcsstr(const wchar_t *haystack, const wchar_t *needle)
{
    return const_cast<wchar_t *>(wcsstr(haystack, needle));
}

// A match must fit entirely within maxlen elements, and an empty needle matches at the start even
// when maxlen is 0.
wchar_t *VYN_wcsnstr(const wchar_t *haystack, const wchar_t *needle, size_t maxlen)
{
    const size_t length = wcslen(needle);
    if (length == 0) {
        return const_cast<wchar_t *>(haystack);
    }
    // maxlen shrinks as haystack advances, so it always holds the elements left to search and the
    // comparison stays within them.
    while (maxlen >= length && *haystack) {
        if (wcsncmp(haystack, needle, length) == 0) {
            return const_cast<wchar_t *>(haystack);
        }
        ++haystack;
        --maxlen;
    }
    return nullptr;
}

int VYN_wcscmp(const wchar_t *str1, const wchar_t *str2)
{
    return wcscmp(str1, str2);
}

int VYN_wcsncmp(const wchar_t *str1, const wchar_t *str2, size_t maxlen)
{
    return wcsncmp(str1, str2, maxlen);
}

long VYN_wcstol(const wchar_t *str, wchar_t **endp, int base)
{
    return wcstol(str, endp, base);
}
