// Small helpers shared by the software primitives.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "VYN_surface.h"

namespace vyn::sw {

// Locks a surface for the life of the scope when it needs it (RLE-encoded surfaces).
class ScopedLock {
public:
    explicit ScopedLock(VYN_Surface *s) : s_(s) { ok_ = !VYN_MUSTLOCK(s) || (locked_ = VYN_LockSurface(s)); }
    ~ScopedLock()
    {
        if (locked_) VYN_UnlockSurface(s_);
    }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;
    bool ok() const { return ok_; }

private:
    VYN_Surface *s_;
    bool ok_ = false, locked_ = false;
};

// Surfaces destroyed at the end of the scope.
class ScopedSurface {
public:
    explicit ScopedSurface(VYN_Surface *s = nullptr) : s_(s) {}
    ~ScopedSurface() { VYN_DestroySurface(s_); }
    ScopedSurface(const ScopedSurface &) = delete;
    ScopedSurface &operator=(const ScopedSurface &) = delete;
    VYN_Surface *get() const { return s_; }
    void reset(VYN_Surface *s)
    {
        VYN_DestroySurface(s_);
        s_ = s;
    }
    VYN_Surface *release()
    {
        VYN_Surface *s = s_;
        s_ = nullptr;
        return s;
    }
    explicit operator bool() const { return s_ != nullptr; }

private:
    VYN_Surface *s_;
};

// Asks for the cache lines of bytes [p, p + bytes) ahead of a read-modify-write that starts
// a little later (into the second-level cache); long spans only for their start, the hardware
// streams the rest. Small shapes scattered over a large output are a pitch apart row to row,
// a stride the hardware prefetchers do not follow.
inline void PrefetchSpan(const void *p, size_t bytes)
{
    if (bytes == 0) return;
    const uint8_t *b = static_cast<const uint8_t *>(p);
    bytes = bytes < 1024 ? bytes : 1024;
    for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(b + off, 1, 2);
    __builtin_prefetch(b + bytes - 1, 1, 2);
}

} // namespace vyn::sw
