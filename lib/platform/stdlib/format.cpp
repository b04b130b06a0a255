// Formatted printing and scanning on the platform libc's engines.
#include "VYN_internal.h"

#include <stdio.h>
#include <wchar.h>

// Formats and scans text by handing the work to the C library's vsnprintf and vsscanf. The
// variadic functions only wrap their va_list counterparts. The allocating and wide versions format
// once into a small buffer to learn the length, then repeat the pass with enough room if it was
// too small. Wide text is converted to UTF-8 for that step and back afterwards.
int VYN_vsnprintf(char *text, size_t maxlen, const char *fmt, va_list ap)
{
    if (!fmt) {
        fmt = "";
    }
    // With length 0 vsnprintf writes nothing and still returns the length needed, so a null text
    // serves to measure.
    if (!text) {
        maxlen = 0;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return vsnprintf(text, maxlen, fmt, ap);
#pragma GCC diagnostic pop
}

int VYN_snprintf(char *text, size_t maxlen, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int result = VYN_vsnprintf(text, maxlen, fmt, ap);
    va_end(ap);
    return result;
}

// On success *strp receives a block that the caller releases with VYN_free, and the return value
// is its length without the terminator. On failure *strp stays null and the result is negative.
int VYN_vasprintf(char **strp, const char *fmt, va_list ap)
{
    if (!strp) {
        VYN_SetInvalidParamError("strp");
        return -1;
    }
    *strp = nullptr;

    size_t size = 100; // most messages fit the first try
    char *text = static_cast<char *>(VYN_malloc(size));
    if (!text) {
        return -1;
    }
    va_list aq;
    // A formatting pass uses up its va_list, so it works on a copy and leaves ap intact for a
    // second pass.
    va_copy(aq, ap);
    int result = VYN_vsnprintf(text, size, fmt, aq);
    va_end(aq);
    if (result < 0) {
        VYN_free(text);
        return result;
    }
    // The result does not count the terminator, so a result equal to the size was already cut
    // short: 100 characters in 100 bytes lose the last one, and the retry asks for 101.
    if (static_cast<size_t>(result) >= size) {
        size = static_cast<size_t>(result) + 1;
        char *bigger = static_cast<char *>(VYN_realloc(text, size));
        if (!bigger) {
            // A failed realloc leaves the old block allocated.
            VYN_free(text);
            return -1;
        }
        text = bigger;
        va_copy(aq, ap);
        result = VYN_vsnprintf(text, size, fmt, aq);
        va_end(aq);
        if (result < 0) {
            VYN_free(text);
            return result;
        }
    }
    *strp = text;
    return result;
}

int VYN_asprintf(char **strp, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int result = VYN_vasprintf(strp, fmt, ap);
    va_end(ap);
    return result;
}

// Wide formatting goes through UTF-8 so it shares the narrow engine (and its behaviour).
int VYN_vswprintf(wchar_t *text, size_t maxlen, const wchar_t *wfmt, va_list ap)
{
    if (!wfmt) {
        wfmt = L"";
    }
    // The length is given in bytes and includes the terminator, so the converted format is
    // terminated as well.
    char *fmt = VYN_iconv_string("UTF-8", "WCHAR_T", reinterpret_cast<const char *>(wfmt),
                                 (VYN_wcslen(wfmt) + 1) * sizeof(wchar_t));
    if (!fmt) {
        return -1;
    }

    char small[64];
    char *narrow = small;
    char *allocated = nullptr;
    va_list aq;
    va_copy(aq, ap);
    // Output of up to 63 bytes fits on the stack and needs no allocation for the narrow text.
    const int first = VYN_vsnprintf(small, sizeof(small), fmt, aq);
    va_end(aq);
    if (first < 0) {
        VYN_free(fmt);
        return first;
    }
    if (static_cast<size_t>(first) >= sizeof(small)) {
        allocated = static_cast<char *>(VYN_malloc(static_cast<size_t>(first) + 1));
        if (!allocated) {
            VYN_free(fmt);
            return -1;
        }
        va_copy(aq, ap);
        const int second = VYN_vsnprintf(allocated, static_cast<size_t>(first) + 1, fmt, aq);
        va_end(aq);
        if (second > first) {
            VYN_free(allocated);
            VYN_free(fmt);
            VYN_SetError("Formatted output changed between two runs");
            return 0;
        }
        narrow = allocated;
    }
    VYN_free(fmt);

    wchar_t *wide = reinterpret_cast<wchar_t *>(
        VYN_iconv_string("WCHAR_T", "UTF-8", narrow, VYN_strlen(narrow) + 1));
    // Does nothing when the stack buffer was enough, because VYN_free ignores null.
    VYN_free(allocated);
    if (!wide) {
        return -1;
    }
    if (text) {
        VYN_wcslcpy(text, wide, maxlen);
    }
    // Counts wide characters of the whole result, even if the copy above was cut at maxlen. UTF-8
    // bytes would give a different number: "é" is two bytes there but one wide character.
    const int length = static_cast<int>(VYN_wcslen(wide));
    VYN_free(wide);
    return length;
}

int VYN_swprintf(wchar_t *text, size_t maxlen, const wchar_t *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int result = VYN_vswprintf(text, maxlen, fmt, ap);
    va_end(ap);
    return result;
}

// A null text or format is replaced by an empty string, so vsscanf is not handed a null pointer.
int VYN_vsscanf(const char *text, const char *fmt, va_list ap)
{
    if (!text) {
        text = "";
    }
    if (!fmt) {
        fmt = "";
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return vsscanf(text, fmt, ap);
#pragma GCC diagnostic pop
}

int VYN_sscanf(const char *text, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int result = VYN_vsscanf(text, fmt, ap);
    va_end(ap);
    return result;
}
