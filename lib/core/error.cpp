// Per-thread error strings. The record is allocated with the platform's own allocator, not
// the replaceable one, so that an application allocator may itself report errors.
#include "VYN_internal.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace {

enum ErrorKind : int32_t {
    kNoError = 0,
    kMessage = 1,
    kOutOfMemory = 2,
};

struct ErrorSlot {
    int32_t kind;
    char *buf;
    size_t capacity;
};

struct ErrorRecord {
    ErrorSlot slots[2];
    int32_t current;
    VYN_realloc_func realloc_func;  // NULL for the fallback record: its buffers are fixed
    VYN_free_func free_func;
};

constexpr size_t kFallbackCapacity = 128;

void *VYNCALL PlatformRealloc(void *mem, size_t size) { return realloc(mem, size); }
void VYNCALL PlatformFree(void *mem) { free(mem); }

// The platform allocator as it was at start-up; tests may swap it to simulate failures.
std::atomic<VYN_realloc_func> g_record_realloc{ PlatformRealloc };
std::atomic<VYN_free_func> g_record_free{ PlatformFree };

VYN_TLSID g_error_tls;

// Used when a thread's record cannot be allocated. One per thread, so threads that run out
// of memory at the same time do not overwrite each other's messages.
thread_local char t_fallback_text[2][kFallbackCapacity];
thread_local ErrorRecord t_fallback;
thread_local bool t_using_fallback;
thread_local bool t_creating_record;

ErrorRecord *UseFallback()
{
    if (!t_using_fallback) {
        for (int i = 0; i < 2; ++i) {
            t_fallback_text[i][0] = '\0';
            t_fallback.slots[i] = ErrorSlot{ kNoError, t_fallback_text[i], kFallbackCapacity };
        }
        t_fallback.current = 0;
        t_fallback.realloc_func = nullptr;
        t_fallback.free_func = nullptr;
        t_using_fallback = true;
    }
    return &t_fallback;
}

void VYNCALL FreeErrorRecord(void *data)
{
    ErrorRecord *record = static_cast<ErrorRecord *>(data);
    if (!record) {
        return;
    }
    record->free_func(record->slots[0].buf);
    record->free_func(record->slots[1].buf);
    record->free_func(record);
}

ErrorRecord *GetErrorRecord(bool create)
{
    ErrorRecord *record = static_cast<ErrorRecord *>(VYN_GetTLS(&g_error_tls));
    if (record) {
        return record;
    }
    if (t_using_fallback) {
        return &t_fallback;
    }
    if (!create) {
        return nullptr;
    }
    if (t_creating_record) {
        // Storing the record failed and reported an error of its own.
        return UseFallback();
    }
    t_creating_record = true;
    VYN_realloc_func realloc_func = g_record_realloc.load();
    VYN_free_func free_func = g_record_free.load();
    record = static_cast<ErrorRecord *>(realloc_func(nullptr, sizeof(ErrorRecord)));
    if (record) {
        memset(record, 0, sizeof(*record));
        record->realloc_func = realloc_func;
        record->free_func = free_func;
        if (!VYN_SetTLS(&g_error_tls, record, FreeErrorRecord)) {
            free_func(record);
            record = nullptr;
        }
    }
    t_creating_record = false;
    return record ? record : UseFallback();
}

} // namespace

void VYN_SetErrorRecordAllocator(VYN_realloc_func realloc_func, VYN_free_func free_func)
{
    g_record_realloc.store(realloc_func ? realloc_func : PlatformRealloc);
    g_record_free.store(free_func ? free_func : PlatformFree);
}

bool VYN_SetError(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    VYN_SetErrorV(fmt, ap);
    va_end(ap);
    return false;
}

bool VYN_SetErrorV(const char *fmt, va_list ap)
{
    if (!fmt) {
        return false;
    }
    ErrorRecord *record = GetErrorRecord(true);
    // Format into the other slot, so the current text may be an argument of this message.
    record->current ^= 1;
    ErrorSlot *slot = &record->slots[record->current];
    slot->kind = kMessage;

    va_list copy;
    va_copy(copy, ap);
    int length = VYN_vsnprintf(slot->buf, slot->capacity, fmt, copy);
    va_end(copy);

    if (length < 0) {
        // The formatter gave up: leave an empty message rather than stale or unterminated text.
        if (slot->buf && slot->capacity > 0) {
            slot->buf[0] = '\0';
        }
        return false;
    }
    if (static_cast<size_t>(length) < slot->capacity || !record->realloc_func) {
        return false;
    }
    const size_t needed = static_cast<size_t>(length) + 1;
    char *grown = static_cast<char *>(record->realloc_func(slot->buf, needed));
    if (!grown) {
        return false;  // the text stays cut at the old capacity
    }
    slot->buf = grown;
    slot->capacity = needed;
    va_copy(copy, ap);
    length = VYN_vsnprintf(slot->buf, slot->capacity, fmt, copy);
    va_end(copy);
    if (length < 0) {
        slot->buf[0] = '\0';
    }
    return false;
}

const char *VYN_GetError(void)
{
    const ErrorRecord *record = GetErrorRecord(false);
    if (!record) {
        return "";
    }
    const ErrorSlot &slot = record->slots[record->current];
    switch (slot.kind) {
    case kMessage:
        // A first message whose buffer could not be allocated has no text at all.
        return slot.buf ? slot.buf : "";
    case kOutOfMemory:
        return "Out of memory";
    default:
        return "";
    }
}

bool VYN_ClearError(void)
{
    ErrorRecord *record = GetErrorRecord(false);
    if (record) {
        record->slots[record->current].kind = kNoError;
    }
    return true;
}

bool VYN_OutOfMemory(void)
{
    ErrorRecord *record = GetErrorRecord(true);
    record->slots[record->current].kind = kOutOfMemory;
    return false;
}

bool VYN_SetInvalidParamError(const char *param)
{
    return VYN_SetError("Parameter '%s' is invalid", param);
}

bool VYN_SetUnsupportedError(void)
{
    return VYN_SetError("That operation is not supported");
}
