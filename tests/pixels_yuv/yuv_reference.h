// A plain per-pixel statement of the YUV layouts and formulas, used as the reference that the
// library's conversions must match byte for byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "VYN.h"

// Rounding must not depend on whether the compiler fuses multiply-adds (same as the library).
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace yuvref {

// Computes where each sample of a YUV image lies and what RGB value it stands for, one pixel at a
// time and with no shortcuts. A test makes a Layout, sizes and fills a buffer from it, looks up
// the Y, U and V bytes of a pixel, and passes them through DecodePixel and PackRGB to build the
// expected image. The tables of factors and colour spaces share one index, the conversion type 0
// to 4. Nothing here keeps state between calls.
inline bool IsPacked(uint32_t f)
{
    return f == VYN_PIXELFORMAT_YUY2 || f == VYN_PIXELFORMAT_UYVY || f == VYN_PIXELFORMAT_YVYU;
}

// Byte positions of one image of a YUV layout.
struct Layout {
    uint32_t f;
    // Width and height are in pixels; pitch is the byte length of a row in the Y plane, or of a
    // whole row in a packed layout.
    int w, h, pitch;

    // Derived from the Y pitch, so padding carries over to the chroma. A Y pitch of 9 gives 5 for
    // IYUV and 10 for NV12; P010 also needs at least 4 bytes for every two columns, rounded up.
    int ChromaPitch() const
    {
        if (f == VYN_PIXELFORMAT_P010) return std::max(4 * ((w + 1) / 2), pitch);
        if (IsPacked(f)) return pitch;
        if (f == VYN_PIXELFORMAT_NV12 || f == VYN_PIXELFORMAT_NV21) return 2 * ((pitch + 1) / 2);
        return (pitch + 1) / 2;
    }
    size_t Size() const
    {
        const size_t luma = (size_t)pitch * h;
        if (IsPacked(f)) return luma;
        // An odd height rounds up, so the last row still has chroma. With pitch 9 and height 3,
        // IYUV takes 27 + 2 * 2 * 5 = 47 bytes.
        const size_t rows = (size_t)(h + 1) / 2;
        if (f == VYN_PIXELFORMAT_IYUV || f == VYN_PIXELFORMAT_YV12) return luma + 2 * rows * ChromaPitch();
        return luma + rows * ChromaPitch();
    }
    int PackedY(int x) const
    {
        // Luma sits at bytes 1 and 3 of a four-byte group in UYVY, and at 0 and 2 in the other
        // packed layouts.
        const int first = f == VYN_PIXELFORMAT_UYVY ? 1 : 0;
        return first + (x & 1) * 2;
    }
    size_t Y(int x, int y) const
    {
        if (IsPacked(f)) return (size_t)y * pitch + (x / 2) * 4 + PackedY(x);
        if (f == VYN_PIXELFORMAT_P010) return (size_t)y * pitch + 2 * x;
        return (size_t)y * pitch + x;
    }
    // Chroma sample used by pixel (x, y); `v` selects V instead of U.
    size_t C(int x, int y, bool v) const
    {
        // The chroma starts right after the luma rows, and two pixel rows share one chroma row.
        // The packed cases below use neither value, because their chroma is stored in every row.
        const size_t cb = (size_t)pitch * h, crow = (size_t)(y / 2) * ChromaPitch();
        switch (f) {
        case VYN_PIXELFORMAT_IYUV:
        case VYN_PIXELFORMAT_YV12: {
            // True for V in IYUV and for U in YV12, the plane that is stored last in each.
            const bool second = (f == VYN_PIXELFORMAT_IYUV) == v;
            return cb + (second ? (size_t)((h + 1) / 2) * ChromaPitch() : 0) + crow + x / 2;
        }
        case VYN_PIXELFORMAT_NV12:
            return cb + crow + (x / 2) * 2 + (v ? 1 : 0);
        case VYN_PIXELFORMAT_NV21:
            return cb + crow + (x / 2) * 2 + (v ? 0 : 1);
        case VYN_PIXELFORMAT_P010:
            return cb + crow + (x / 2) * 4 + (v ? 2 : 0);
        case VYN_PIXELFORMAT_YUY2:
            return (size_t)y * pitch + (x / 2) * 4 + (v ? 3 : 1);
        case VYN_PIXELFORMAT_UYVY:
            return (size_t)y * pitch + (x / 2) * 4 + (v ? 2 : 0);
        default: // YVYU
            return (size_t)y * pitch + (x / 2) * 4 + (v ? 1 : 3);
        }
    }
};

// Integer factors scaled by 64: yo is subtracted from luma, yf multiplies the result, and the
// other four weigh V for red, U and V for green, and U for blue.
struct Decode {
    int yo, yf, vr, ug, vg, ub;
};
inline const Decode kDecode[5] = {
    { 0, 64, 90, -22, -46, 113 }, { 16, 75, 102, -25, -52, 129 }, { 0, 64, 101, -12, -30, 119 },
    { 16, 75, 115, -14, -34, 135 }, { 0, 64, 94, -11, -37, 121 },
};
// The weights stand in red, green, blue order, as EncodeDot reads them. The u and v rows sum to
// zero within 0.0001, so a grey has no chroma.
struct Encode {
    int yo;
    float y[3], u[3], v[3];
};
inline const Encode kEncode[5] = {
    { 0, { 0.2990f, 0.5870f, 0.1140f }, { -0.1687f, -0.3313f, 0.5000f }, { 0.5000f, -0.4187f, -0.0813f } },
    { 16, { 0.2568f, 0.5041f, 0.0979f }, { -0.1482f, -0.2910f, 0.4392f }, { 0.4392f, -0.3678f, -0.0714f } },
    { 0, { 0.2126f, 0.7152f, 0.0722f }, { -0.1141f, -0.3839f, 0.4980f }, { 0.4980f, -0.4524f, -0.0457f } },
    { 16, { 0.1826f, 0.6142f, 0.0620f }, { -0.1006f, -0.3386f, 0.4392f }, { 0.4392f, -0.3989f, -0.0403f } },
    { 0, { 0.2627f, 0.6780f, 0.0593f }, { -0.1395f, -0.3600f, 0.4995f }, { 0.4995f, -0.4593f, -0.0402f } },
};
// Entry i must name the space of row i in kDecode and kEncode; reordering one array means
// reordering all three.
inline const VYN_Colorspace kSpaces[5] = { VYN_COLORSPACE_BT601_FULL, VYN_COLORSPACE_BT601_LIMITED,
                                           VYN_COLORSPACE_BT709_FULL, VYN_COLORSPACE_BT709_LIMITED,
                                           VYN_COLORSPACE_BT2020_FULL };

// Rounds down for negative values too, where plain division would round toward zero: -1 gives -1,
// -64 gives -1 and -65 gives -2.
inline int FloorDiv64(int v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
inline uint8_t Sat(int v) { return (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One 8-bit component: (Y - offset) * factor + chroma term, 6 fractional bits, saturated.
inline uint8_t Comp(int y, const Decode &k, int term) { return Sat(FloorDiv64((y - k.yo) * k.yf + term)); }

inline void DecodePixel(int Y, int U, int V, const Decode &k, uint8_t *r, uint8_t *g, uint8_t *b)
{
    // Chroma is stored around 128, so 128 means no colour and leaves the three components equal.
    const int du = U - 128, dv = V - 128;
    *r = Comp(Y, k, dv * k.vr);
    *g = Comp(Y, k, du * k.ug + dv * k.vg);
    *b = Comp(Y, k, du * k.ub);
}

inline int Bpp(uint32_t f) { return f == VYN_PIXELFORMAT_RGB565 ? 2 : f == VYN_PIXELFORMAT_RGB24 ? 3 : 4; }

inline void PackRGB(uint32_t f, uint8_t *p, uint8_t r, uint8_t g, uint8_t b)
{
    uint32_t v = 0;
    switch (f) {
    case VYN_PIXELFORMAT_RGB565: {
        // The low bits are cut off, not rounded: 200, 100, 50 become 25, 25, 6, packed as 0xCB26.
        const uint16_t s = (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        std::memcpy(p, &s, 2);
        return;
    }
    case VYN_PIXELFORMAT_RGB24:
        p[0] = r, p[1] = g, p[2] = b;
        return;
    case VYN_PIXELFORMAT_XRGB8888:
    case VYN_PIXELFORMAT_ARGB8888:
        // The unused byte of XRGB is set to 0xFF just like alpha, since the tests compare whole
        // buffers.
        v = 0xFFu << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | b;
        break;
    case VYN_PIXELFORMAT_RGBX8888:
    case VYN_PIXELFORMAT_RGBA8888:
        v = (uint32_t)r << 24 | (uint32_t)g << 16 | (uint32_t)b << 8 | 0xFFu;
        break;
    case VYN_PIXELFORMAT_XBGR8888:
    case VYN_PIXELFORMAT_ABGR8888:
        v = 0xFFu << 24 | (uint32_t)b << 16 | (uint32_t)g << 8 | r;
        break;
    default: // BGRX / BGRA
        v = (uint32_t)b << 24 | (uint32_t)g << 16 | (uint32_t)r << 8 | 0xFFu;
        break;
    }
    // Padded rows can put p at an odd address, which a memcpy handles and a direct 32-bit store
    // might not.
    std::memcpy(p, &v, 4);
}

inline int EncodeDot(const float *c, int r, int g, int b)
{
    // The cast cuts toward zero, so adding 0.5 rounds only positive sums to nearest: 109.9 gives
    // 110, but -10.2 gives -9. The luma offset is not added here.
    return (int)(c[0] * (float)r + c[1] * (float)g + c[2] * (float)b + 0.5f);
}

// Deterministic bytes.
inline void Fill(std::vector<uint8_t> &buf, uint32_t seed)
{
    uint32_t s = seed * 2654435761u + 1;
    for (auto &b : buf) {
        s = s * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = (uint8_t)(s >> 24);
    }
}

inline uint16_t Get16(const std::vector<uint8_t> &b, size_t at)
{
    // Reads in the machine's byte order; the caller must keep two bytes available from the offset
    // on.
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
inline uint32_t Get32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace yuvref
