// YUV -> RGB: fixed-point rows, one member per source kind and destination packing.
#include "VYN_internal.h"

#include "pixels/yuv/yuv_internal.h"
#include "pixels/yuv/yuv_simd.h"

using vyn::yuv::DecodeRow;
using vyn::yuv::kDecodeRows;

namespace {

// Saturates instead of wrapping: extreme but legal inputs (camera overshoot) must clip to
// 0 or 255, not alias through the 512-entry index range.
inline uint8_t Clamp8(int sum)
{
    // The sum is in 1/64 units, and 8192 is 128 * 64, so the bias cancels out. Limited BT.601
    // white: (235 - 16) * 75 = 16425, plus 8192 is 24617, shifted 384, minus 128 is 256, clipped
    // to 255. The vector rows repeat this formula, so the two must stay equal.
    int i = ((sum + 8192) >> 6) - 128;
    i = i < 0 ? 0 : i;
    i = i > 255 ? 255 : i;
    return (uint8_t)i;
}

// Copying the bytes allows any destination alignment. The pixel is a native 32-bit value, so its
// byte order in memory is the machine's.
inline void Put32(uint8_t *p, uint32_t v) { VYN_memcpy(p, &v, 4); }

struct PackRGB565 {
    // A negative order marks a packing without vector rows; DecodeImage tests it at compile time.
    static constexpr int order = -1;
    static constexpr int bytes = 2;
    static void Put(uint8_t *p, uint8_t r, uint8_t g, uint8_t b)
    {
        // Keeps the top 5, 6 and 5 bits without rounding: 255, 128, 0 becomes 0xF800 | 0x0400 =
        // 0xFC00.
        const uint16_t v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        VYN_memcpy(p, &v, 2);
    }
};
struct PackRGB24 {
    static constexpr int order = -1;
    static constexpr int bytes = 3;
    static void Put(uint8_t *p, uint8_t r, uint8_t g, uint8_t b)
    {
        // Written byte by byte, so memory holds R, G, B on any machine.
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};
// The X variants get 0xFF in the unused byte too, so they share the A members.
struct PackARGB {
    // Names the vector packing whose shifts match Put below. Both write parts of the same row, so
    // a mismatch would change colours in its last pixels.
    static constexpr int order = vyn::yuv::PACK_ARGB;
    static constexpr int bytes = 4;
    static void Put(uint8_t *p, uint8_t r, uint8_t g, uint8_t b)
    {
        Put32(p, 0xFF000000u | ((uint32_t)r << 16) | ((uint32_t)g << 8) | b);
    }
};
struct PackRGBA {
    static constexpr int order = vyn::yuv::PACK_RGBA;
    static constexpr int bytes = 4;
    static void Put(uint8_t *p, uint8_t r, uint8_t g, uint8_t b)
    {
        Put32(p, ((uint32_t)r << 24) | ((uint32_t)g << 16) | ((uint32_t)b << 8) | 0xFFu);
    }
};
struct PackABGR {
    static constexpr int order = vyn::yuv::PACK_ABGR;
    static constexpr int bytes = 4;
    static void Put(uint8_t *p, uint8_t r, uint8_t g, uint8_t b)
    {
        Put32(p, 0xFF000000u | ((uint32_t)b << 16) | ((uint32_t)g << 8) | r);
    }
};
struct PackBGRA {
    static constexpr int order = vyn::yuv::PACK_BGRA;
    static constexpr int bytes = 4;
    static void Put(uint8_t *p, uint8_t r, uint8_t g, uint8_t b)
    {
        Put32(p, ((uint32_t)b << 24) | ((uint32_t)g << 16) | ((uint32_t)r << 8) | 0xFFu);
    }
};

// Pointers into the caller's source buffer; nothing is owned. For interleaved and packed sources
// they point into the same plane, a few bytes apart.
struct Planes {
    const uint8_t *y, *u, *v;
    int y_stride, uv_stride;
};

// kind 1: planar 4:2:0, kind 2: semi-planar 4:2:0, kind 0: packed 4:2:2. Each step covers the
// pixels that share one chroma pair (2 x 2, or 2 x 1 for packed rows), so its terms are computed once.
// Row by row with the vector rows, the scalar formula finishing each row.
template <int Kind, class Pack>
bool DecodeImageSIMD(int w, int h, const Planes &pl, const DecodeRow &k, uint8_t *dst, int dst_pitch)
{
    // Rows narrower than eight pixels never fill a vector, so the block-wise scalar path takes the
    // whole image.
    if (!vyn::yuv::SIMDEnabled() || w < 8) return false;
    const vyn::yuv::Packing packing = (vyn::yuv::Packing)Pack::order;
    for (int row = 0; row < h; ++row) {
        const uint8_t *ys = pl.y + (ptrdiff_t)row * pl.y_stride;
        // Two luma rows share one chroma row, so rows 4 and 5 both use chroma row 2.
        const ptrdiff_t crow = (ptrdiff_t)(row / 2) * pl.uv_stride;
        const uint8_t *us = pl.u + crow, *vs = pl.v + crow;
        uint8_t *d = dst + (ptrdiff_t)row * dst_pitch;
        int x = vyn::yuv::SIMDDecodeRow(ys, us, vs, Kind == 1 ? 1 : 2, w, k, packing, d);
        // Giving up is possible only here, before any pixel is written. If a later row returns 0,
        // the loop below simply converts that row in full.
        if (x == 0 && row == 0) return false; // no vector rows on this CPU
        for (; x < w; ++x) {
            // Pixel 9 uses planar sample 4, or the interleaved pair at byte 8.
            const int ci = Kind == 1 ? x / 2 : x & ~1;
            const int du = us[ci] - 128, dv = vs[ci] - 128;
            const int yv = (ys[x] - k.y_offset) * k.y_factor;
            Pack::Put(d + x * 4, Clamp8(yv + dv * k.v_r), Clamp8(yv + du * k.u_g + dv * k.v_g), Clamp8(yv + du * k.u_b));
        }
    }
    return true;
}

template <int Kind, class Pack>
void DecodeImage(int w, int h, const Planes &pl, const DecodeRow &k, uint8_t *dst, int dst_pitch)
{
    // DecodeImageSIMD assumes four bytes per pixel and 4:2:0 chroma, so packed sources and the 2-
    // and 3-byte packings are excluded at compile time.
    if constexpr (Kind != 0 && Pack::order >= 0) {
        if (DecodeImageSIMD<Kind, Pack>(w, h, pl, k, dst, dst_pitch)) return;
    }
    constexpr int rows_per_step = Kind == 0 ? 1 : 2;
    for (int row = 0; row < h; row += rows_per_step) {
        // An odd height leaves a single row for the last step: h = 5 runs as 2, 2 and 1. The
        // column count below treats an odd width the same way.
        const int rows = VYN_min(rows_per_step, h - row);
        const ptrdiff_t crow = (ptrdiff_t)(row / rows_per_step) * pl.uv_stride;
        const uint8_t *us = pl.u + crow;
        const uint8_t *vs = pl.v + crow;
        for (int x = 0; x < w; x += 2) {
            // Offset of the chroma sample for pixel x: at x = 6 it is 12 for packed, 3 for planar
            // and 6 for interleaved sources.
            const int ci = Kind == 0 ? (x / 2) * 4 : Kind == 1 ? x / 2 : x;
            const int du = us[ci] - 128, dv = vs[ci] - 128;
            const int tr = dv * k.v_r;
            const int tg = du * k.u_g + dv * k.v_g;
            const int tb = du * k.u_b;
            const int cols = VYN_min(2, w - x);
            for (int j = 0; j < rows; ++j) {
                const uint8_t *ys = pl.y + (ptrdiff_t)(row + j) * pl.y_stride;
                uint8_t *d = dst + (ptrdiff_t)(row + j) * dst_pitch + x * Pack::bytes;
                for (int i = 0; i < cols; ++i) {
                    // Packed luma sits in every second byte. Where it starts within the group is
                    // already part of pl.y, so the same index fits YUY2 and UYVY.
                    const int yv = (ys[Kind == 0 ? (x + i) * 2 : x + i] - k.y_offset) * k.y_factor;
                    Pack::Put(d + i * Pack::bytes, Clamp8(yv + tr), Clamp8(yv + tg), Clamp8(yv + tb));
                }
            }
        }
    }
}

// Turns the run-time destination format into a compile-time packing. False means that no packing
// exists and nothing was written, which sends the caller through ARGB8888.
template <int Kind>
bool DecodeTo(int w, int h, const Planes &pl, const DecodeRow &k, VYN_PixelFormat dst_format, uint8_t *dst,
              int dst_pitch)
{
    switch (dst_format) {
    case VYN_PIXELFORMAT_RGB565:
        DecodeImage<Kind, PackRGB565>(w, h, pl, k, dst, dst_pitch);
        return true;
    case VYN_PIXELFORMAT_RGB24:
        DecodeImage<Kind, PackRGB24>(w, h, pl, k, dst, dst_pitch);
        return true;
    case VYN_PIXELFORMAT_XRGB8888:
    case VYN_PIXELFORMAT_ARGB8888:
        DecodeImage<Kind, PackARGB>(w, h, pl, k, dst, dst_pitch);
        return true;
    case VYN_PIXELFORMAT_RGBX8888:
    case VYN_PIXELFORMAT_RGBA8888:
        DecodeImage<Kind, PackRGBA>(w, h, pl, k, dst, dst_pitch);
        return true;
    case VYN_PIXELFORMAT_XBGR8888:
    case VYN_PIXELFORMAT_ABGR8888:
        DecodeImage<Kind, PackABGR>(w, h, pl, k, dst, dst_pitch);
        return true;
    case VYN_PIXELFORMAT_BGRX8888:
    case VYN_PIXELFORMAT_BGRA8888:
        DecodeImage<Kind, PackBGRA>(w, h, pl, k, dst, dst_pitch);
        return true;
    default:
        return false;
    }
}

inline uint32_t Clamp10(int v) { return (uint32_t)(v < 0 ? 0 : v > 1023 ? 1023 : v); }

inline int Load16(const uint8_t *p)
{
    uint16_t v;
    VYN_memcpy(&v, p, 2);
    return v;
}

// Writes XBGR2101010 only. V is read two bytes after U, so pl.v is not used.
void DecodeP010(int w, int h, const Planes &pl, const DecodeRow &k, uint8_t *dst, int dst_pitch)
{
    for (int row = 0; row < h; ++row) {
        const uint8_t *ys = pl.y + (ptrdiff_t)row * pl.y_stride;
        const uint8_t *uv = pl.u + (ptrdiff_t)(row / 2) * pl.uv_stride;
        uint8_t *d = dst + (ptrdiff_t)row * dst_pitch;
        for (int x = 0; x < w; ++x) {
            // The ten significant bits are at the top of each sample. Dividing by 64 drops the low
            // six, so a neutral 32768 becomes 512 and centres to 0.
            const int du = Load16(uv + (x / 2) * 4) / 64 - 512;
            const int dv = Load16(uv + (x / 2) * 4 + 2) / 64 - 512;
            const int luma = ((Load16(ys + x * 2) - k.y_offset) >> 6) * k.y_factor;
            // The shift removes the 1/64 scale. With full BT.2020, luma 1023 * 64 plus dv = 511
            // times 94 is 113506, shifted 1773, so it must be clipped to 1023.
            const uint32_t r = Clamp10((dv * k.v_r + luma) >> 6);
            const uint32_t g = Clamp10((du * k.u_g + dv * k.v_g + luma) >> 6);
            const uint32_t b = Clamp10((du * k.u_b + luma) >> 6);
            // The two top bits are set, which makes the pixel opaque if they are read as alpha; R
            // takes the lowest ten bits.
            Put32(d + x * 4, 0xC0000000u | (b << 20) | (g << 10) | r);
        }
    }
}

// An RGB colour space with the source's primaries and transfer, for the P010 intermediate.
VYN_Colorspace RGBSpaceOf(VYN_Colorspace cs)
{
    // The matrix is identity because DecodeP010 has already turned YUV into RGB.
    return (VYN_Colorspace)VYN_DEFINE_COLORSPACE(VYN_COLOR_TYPE_RGB, VYN_COLOR_RANGE_FULL, VYN_COLORSPACEPRIMARIES(cs),
                                                 VYN_COLORSPACETRANSFER(cs), VYN_MATRIX_COEFFICIENTS_IDENTITY,
                                                 VYN_CHROMA_LOCATION_NONE);
}

} // namespace

// Decodes straight into dst when a packing for dst_format exists, otherwise into a temporary
// buffer that VYN_ConvertPixelsAndColorspace finishes. Only that second step uses dst_colorspace
// and the property sets.
bool VYN_ConvertPixels_YUV_to_RGB(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                                  VYN_PropertiesID src_properties, const void *src, int src_pitch,
                                  VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                                  VYN_PropertiesID dst_properties, void *dst, int dst_pitch)
{
    Planes pl;
    if (!VYN_GetYUVPlanes(width, height, src_format, src, src_pitch, &pl.y, &pl.u, &pl.v, &pl.y_stride,
                          &pl.uv_stride)) {
        return false;
    }
    const int type = VYN_GetYUVConversionType(src_colorspace);
    // The error is already set, and -1 must not reach the table index.
    if (type < 0) return false;
    const DecodeRow &k = kDecodeRows[type];
    uint8_t *d = static_cast<uint8_t *>(dst);

    switch (src_format) {
    case VYN_PIXELFORMAT_IYUV:
    case VYN_PIXELFORMAT_YV12:
        if (DecodeTo<1>(width, height, pl, k, dst_format, d, dst_pitch)) return true;
        break;
    case VYN_PIXELFORMAT_NV12:
    case VYN_PIXELFORMAT_NV21:
        if (DecodeTo<2>(width, height, pl, k, dst_format, d, dst_pitch)) return true;
        break;
    case VYN_PIXELFORMAT_YUY2:
    case VYN_PIXELFORMAT_UYVY:
    case VYN_PIXELFORMAT_YVYU:
        if (DecodeTo<0>(width, height, pl, k, dst_format, d, dst_pitch)) return true;
        break;
    case VYN_PIXELFORMAT_P010: {
        // Other destinations go through a ten-bit intermediate, which keeps the source's precision
        // until the final conversion.
        if (dst_format == VYN_PIXELFORMAT_XBGR2101010) {
            DecodeP010(width, height, pl, k, d, dst_pitch);
            return true;
        }
        const int tmp_pitch = width * 4;
        // The extra byte keeps the request above zero for an empty image, where malloc may return
        // null and look like a failure.
        vyn::MallocPtr<uint8_t> tmp(static_cast<uint8_t *>(VYN_malloc((size_t)tmp_pitch * (size_t)height + 1)));
        if (!tmp) return false;
        DecodeP010(width, height, pl, k, tmp.get(), tmp_pitch);
        return VYN_ConvertPixelsAndColorspace(width, height, VYN_PIXELFORMAT_XBGR2101010, RGBSpaceOf(src_colorspace),
                                              src_properties, tmp.get(), VYN_max(tmp_pitch, 4), dst_format,
                                              dst_colorspace, dst_properties, dst, dst_pitch);
    }
    default:
        break;
    }

    // Going through ARGB8888 again would loop forever.
    if (dst_format == VYN_PIXELFORMAT_ARGB8888) return VYN_SetError("Unsupported YUV conversion");
    const int tmp_pitch = width * 4;
    vyn::MallocPtr<uint8_t> tmp(static_cast<uint8_t *>(VYN_malloc((size_t)tmp_pitch * (size_t)height + 1)));
    if (!tmp) return false;
    // Recurses one level only: P010 has returned above, and the other YUV formats all decode
    // straight to ARGB8888. The pitch is kept at 4 or more so that a zero width does not pass a
    // zero pitch.
    if (!VYN_ConvertPixels_YUV_to_RGB(width, height, src_format, src_colorspace, src_properties, src, src_pitch,
                                      VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, tmp.get(),
                                      VYN_max(tmp_pitch, 4))) {
        return false;
    }
    return VYN_ConvertPixelsAndColorspace(width, height, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, tmp.get(),
                                          VYN_max(tmp_pitch, 4), dst_format, dst_colorspace, dst_properties, dst,
                                          dst_pitch);
}
