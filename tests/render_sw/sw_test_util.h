// Small fixtures shared by the software renderer tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "VYN.h"

namespace swtest {

// Owns a surface for the length of a scope and gives the tests raw access to its pixels. The
// helpers find a pixel through pitch and bytes per pixel, without bounds checks, and treat it as a
// packed value, so CountNot compares unused or alpha bits along with the colour.
struct Surf {
    VYN_Surface *s;
    explicit Surf(VYN_Surface *surface) : s(surface) {}
    Surf(int w, int h, VYN_PixelFormat f) : s(VYN_CreateSurface(w, h, f)) {}
    ~Surf() { VYN_DestroySurface(s); }
    Surf(const Surf &) = delete;
    Surf &operator=(const Surf &) = delete;
    operator VYN_Surface *() const { return s; }
    VYN_Surface *operator->() const { return s; }
};

inline uint32_t Px(VYN_Surface *s, int x, int y)
{
    const int bpp = VYN_BYTESPERPIXEL(s->format);
    // Starts at zero because formats narrower than four bytes fill only part of it.
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * bpp, bpp);
    return v;
}

inline void SetPx(VYN_Surface *s, int x, int y, uint32_t v)
{
    const int bpp = VYN_BYTESPERPIXEL(s->format);
    std::memcpy(static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * bpp, &v, bpp);
}

// Number of pixels differing from `background`.
inline int CountNot(VYN_Surface *s, uint32_t background)
{
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) n += Px(s, x, y) != background;
    return n;
}

} // namespace swtest
