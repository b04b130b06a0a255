// RGB -> YUV: single-precision rows, chroma from truncated 2x2 (or 2x1) averages.
#include "VYN_internal.h"

#include "pixels/yuv/yuv_internal.h"
#include "pixels/yuv/yuv_simd.h"

// Rounding must not depend on whether the compiler fuses multiply-adds.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

using vyn::yuv::EncodeRow;
using vyn::yuv::kEncodeRows;

namespace {

// Encodes RGB pixels into planar, interleaved or packed YUV. The entry takes its coefficients from
// the destination colour space, sends a source it cannot read directly through a temporary buffer
// and calls itself again, then picks an encoder by layout. Luma is computed for each pixel and
// chroma from the average of a small block, cut down at odd edges. The 8-bit planar path lets
// vector code start a row and finishes it with scalar code; the other encoders are scalar
// throughout.
inline int Dot(const float *c, int r, int g, int b)
{
    // The cast cuts toward zero after the half is added: 10.6 becomes 11, while a negative chroma
    // sum of -10.6 becomes -10.
    return (int)(c[0] * (float)r + c[1] * (float)g + c[2] * (float)b + 0.5f);
}

// Clamping comes before narrowing, because a bare cast would turn 256 into 0.
inline uint8_t Sat8(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

inline uint32_t Load32(const uint8_t *p)
{
    uint32_t v;
    // Copying the bytes avoids a misaligned or wrongly typed read, whatever the row address.
    VYN_memcpy(&v, p, 4);
    return v;
}

// Component access of the two direct sources.
struct Src8 {
    // The top byte is not read by any of the three, so ARGB8888 and XRGB8888 encode alike and
    // alpha is dropped.
    static int R(uint32_t p) { return (int)((p >> 16) & 0xFF); }
    static int G(uint32_t p) { return (int)((p >> 8) & 0xFF); }
    static int B(uint32_t p) { return (int)(p & 0xFF); }
};
struct Src10 {
    // Red is in the low ten bits here and blue is the highest colour, the reverse of the 8-bit
    // layout.
    static int R(uint32_t p) { return (int)(p & 0x3FF); }
    static int G(uint32_t p) { return (int)((p >> 10) & 0x3FF); }
    static int B(uint32_t p) { return (int)((p >> 20) & 0x3FF); }
};

// Truncated average of the (up to four) pixels of the block whose top-left is (x, y).
template <class S>
void BlockAverage(const uint8_t *src, int pitch, int w, int h, int x, int y, int bw, int bh, int *r, int *g, int *b)
{
    (void)w;
    (void)h;
    // The caller trims bw and bh at the right and bottom edges, so no pixel outside the image is
    // read and n is 4, 2 or 1. Reds of 10, 11, 11 and 11 sum to 43 and average to 10.
    int sr = 0, sg = 0, sb = 0;
    for (int j = 0; j < bh; ++j) {
        const uint8_t *row = src + (ptrdiff_t)(y + j) * pitch;
        for (int i = 0; i < bw; ++i) {
            const uint32_t p = Load32(row + (x + i) * 4);
            sr += S::R(p);
            sg += S::G(p);
            sb += S::B(p);
        }
    }
    const int n = bw * bh;
    *r = sr / n;
    *g = sg / n;
    *b = sb / n;
}

void EncodePlanar(int w, int h, const uint8_t *src, int src_pitch, const EncodeRow &k, uint8_t *y, int y_pitch,
                  uint8_t *u, uint8_t *v, int uv_pitch, int uv_step)
{
    // The offset is added as an integer after Dot has rounded, so it does not affect the rounding.
    const int off = (int)k.y_offset;
    for (int row = 0; row < h; ++row) {
        const uint8_t *s = src + (ptrdiff_t)row * src_pitch;
        uint8_t *d = y + (ptrdiff_t)row * y_pitch;
        // The vector routine's return value is the first column left to do, and the scalar loop
        // carries on from there.
        for (int x = vyn::yuv::SIMDEncodeLumaRow(s, w, k, d); x < w; ++x) {
            const uint32_t p = Load32(s + x * 4);
            d[x] = Sat8(Dot(k.y, Src8::R(p), Src8::G(p), Src8::B(p)) + off);
        }
    }
    // Chroma rows round up: a height of 5 visits 0, 2 and 4, so three rows are written and the
    // last averages a single source row.
    for (int by = 0; by < h; by += 2) {
        uint8_t *du = u + (ptrdiff_t)(by / 2) * uv_pitch;
        uint8_t *dv = v + (ptrdiff_t)(by / 2) * uv_pitch;
        int bx = 0;
        if (by + 1 < h) {
            // Full 2x2 blocks through the vector rows; the odd last column stays scalar.
            const uint8_t *r0 = src + (ptrdiff_t)by * src_pitch;
            // The count returned is in blocks, so it is doubled into a pixel column. The height
            // test above matters because the second row pointer must stay inside the image.
            bx = 2 * vyn::yuv::SIMDEncodeChromaRow(r0, r0 + src_pitch, w / 2, k, du, dv, uv_step);
        }
        for (; bx < w; bx += 2) {
            int r, g, b;
            BlockAverage<Src8>(src, src_pitch, w, h, bx, by, VYN_min(2, w - bx), VYN_min(2, h - by), &r, &g, &b);
            // Chroma sums are signed, and 128 moves zero to the middle of the byte range. With
            // uv_step 2, U and V share a plane and each skips over the other's bytes.
            du[(bx / 2) * uv_step] = Sat8(Dot(k.u, r, g, b) + 128);
            dv[(bx / 2) * uv_step] = Sat8(Dot(k.v, r, g, b) + 128);
        }
    }
}

// Packed 4:2:2: one chroma pair per two pixels of the same row. An odd last pixel's
// second luma slot repeats its own luma.
void EncodePacked(int w, int h, const uint8_t *src, int src_pitch, const EncodeRow &k, uint8_t *dst, int dst_pitch,
                  int yo, int uo, int vo)
{
    const int off = (int)k.y_offset;
    for (int row = 0; row < h; ++row) {
        const uint8_t *s = src + (ptrdiff_t)row * src_pitch;
        uint8_t *d = dst + (ptrdiff_t)row * dst_pitch;
        // Each group is four bytes, and yo, uo and vo are offsets within it. A width of 5 writes
        // three groups, so dst_pitch has to cover 12 bytes.
        for (int x = 0; x < w; x += 2) {
            const uint32_t p0 = Load32(s + x * 4);
            const bool pair = x + 1 < w;
            // Reusing p0 for an odd last pixel avoids reading past the end of the row.
            const uint32_t p1 = pair ? Load32(s + x * 4 + 4) : p0;
            uint8_t *q = d + (x / 2) * 4;
            q[yo] = Sat8(Dot(k.y, Src8::R(p0), Src8::G(p0), Src8::B(p0)) + off);
            q[yo + 2] = Sat8(Dot(k.y, Src8::R(p1), Src8::G(p1), Src8::B(p1)) + off);
            // A lone pixel is divided by 1 and adds nothing for the absent neighbour, so its
            // chroma is its own.
            const int n = pair ? 2 : 1;
            const int r = (Src8::R(p0) + (pair ? Src8::R(p1) : 0)) / n;
            const int g = (Src8::G(p0) + (pair ? Src8::G(p1) : 0)) / n;
            const int b = (Src8::B(p0) + (pair ? Src8::B(p1) : 0)) / n;
            q[uo] = Sat8(Dot(k.u, r, g, b) + 128);
            q[vo] = Sat8(Dot(k.v, r, g, b) + 128);
        }
    }
}

// Stores in the machine's own byte order and needs no alignment of p.
inline void Store16(uint8_t *p, uint16_t v) { VYN_memcpy(p, &v, 2); }

// Chroma is held to the 10-bit range before the offset flip: full blue would otherwise
// reach 512 and wrap to the bottom of the scale.
inline uint16_t Chroma10(int c)
{
    c = c < -512 ? -512 : c > 511 ? 511 : c;
    // The sample moves to the top ten bits and the flip turns signed into offset form: -512 gives
    // 0, 0 gives 0x8000, and 511 gives 0x7FC0 and then 0xFFC0.
    return (uint16_t)(((unsigned)(c * 64) & 0xFFFFu) ^ 0x8000u);
}

void EncodeP010(int w, int h, const uint8_t *src, int src_pitch, const EncodeRow &k, uint8_t *y, int y_pitch,
                uint8_t *uv, int uv_pitch)
{
    const int off = (int)k.y_offset;
    for (int row = 0; row < h; ++row) {
        const uint8_t *s = src + (ptrdiff_t)row * src_pitch;
        uint8_t *d = y + (ptrdiff_t)row * y_pitch;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = Load32(s + x * 4);
            int l = off + Dot(k.y, Src10::R(p), Src10::G(p), Src10::B(p));
            l = l < 0 ? 0 : l > 1023 ? 1023 : l;
            // Multiplying by 64 puts the ten bits at the top of the word; the clamp keeps the
            // largest value at 1023 * 64 = 65472, which still fits.
            Store16(d + x * 2, (uint16_t)(l * 64));
        }
    }
    for (int by = 0; by < h; by += 2) {
        uint8_t *d = uv + (ptrdiff_t)(by / 2) * uv_pitch;
        for (int bx = 0; bx < w; bx += 2) {
            int r, g, b;
            BlockAverage<Src10>(src, src_pitch, w, h, bx, by, VYN_min(2, w - bx), VYN_min(2, h - by), &r, &g, &b);
            // U and V take two bytes each, so a 2x2 block fills four bytes of the shared plane.
            Store16(d + (bx / 2) * 4, Chroma10(Dot(k.u, r, g, b)));
            Store16(d + (bx / 2) * 4 + 2, Chroma10(Dot(k.v, r, g, b)));
        }
    }
}

// Describes full-range RGB with the primaries and transfer of cs. Converting into it leaves only
// the matrix and range step for the encoder.
VYN_Colorspace RGBSpaceOf(VYN_Colorspace cs)
{
    return (VYN_Colorspace)VYN_DEFINE_COLORSPACE(VYN_COLOR_TYPE_RGB, VYN_COLOR_RANGE_FULL, VYN_COLORSPACEPRIMARIES(cs),
                                                 VYN_COLORSPACETRANSFER(cs), VYN_MATRIX_COEFFICIENTS_IDENTITY,
                                                 VYN_CHROMA_LOCATION_NONE);
}

} // namespace

bool VYN_ConvertPixels_RGB_to_YUV(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                                  VYN_PropertiesID src_properties, const void *src, int src_pitch,
                                  VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                                  VYN_PropertiesID dst_properties, void *dst, int dst_pitch)
{
    const int type = VYN_GetYUVConversionType(dst_colorspace);
    // A negative type means an unsupported colour space and must not reach the table index below.
    if (type < 0) return false;
    const EncodeRow &k = kEncodeRows[type];
    const uint8_t *s = static_cast<const uint8_t *>(src);

    const bool p010 = dst_format == VYN_PIXELFORMAT_P010;
    const VYN_PixelFormat direct = p010 ? VYN_PIXELFORMAT_XBGR2101010 : VYN_PIXELFORMAT_XRGB8888;
    const bool is_direct = p010 ? src_format == VYN_PIXELFORMAT_XBGR2101010
                                : (src_format == VYN_PIXELFORMAT_XRGB8888 || src_format == VYN_PIXELFORMAT_ARGB8888);
    if (!is_direct) {
        // An unknown target is refused before any memory is taken or pixels are converted.
        if (!VYN_IsYUVFormat(dst_format)) {
            return VYN_SetError("Unsupported YUV destination format: %s", VYN_GetPixelFormatName(dst_format));
        }
        const int tmp_pitch = width * 4;
        // The extra byte keeps the request above zero for an empty image, so null can only mean
        // failure. The holder frees the buffer on every return below.
        vyn::MallocPtr<uint8_t> tmp(static_cast<uint8_t *>(VYN_malloc((size_t)tmp_pitch * (size_t)height + 1)));
        if (!tmp) return false;
        const VYN_Colorspace tmp_space = p010 ? RGBSpaceOf(dst_colorspace) : VYN_COLORSPACE_SRGB;
        if (!VYN_ConvertPixelsAndColorspace(width, height, src_format, src_colorspace, src_properties, src, src_pitch,
                                            direct, tmp_space, 0, tmp.get(), VYN_max(tmp_pitch, 4))) {
            return false;
        }
        // The temporary already has the direct format, so this call goes only one level deep.
        return VYN_ConvertPixels_RGB_to_YUV(width, height, direct, tmp_space, 0, tmp.get(), VYN_max(tmp_pitch, 4),
                                            dst_format, dst_colorspace, dst_properties, dst, dst_pitch);
    }

    uint8_t *d = static_cast<uint8_t *>(dst);
    switch (dst_format) {
    case VYN_PIXELFORMAT_IYUV:
    case VYN_PIXELFORMAT_YV12:
    case VYN_PIXELFORMAT_NV12:
    case VYN_PIXELFORMAT_NV21:
    case VYN_PIXELFORMAT_P010: {
        const uint8_t *y, *u, *v;
        int ys, uvs;
        if (!VYN_GetYUVPlanes(width, height, dst_format, dst, dst_pitch, &y, &u, &v, &ys, &uvs)) return false;
        if (p010) {
            // Only the u pointer is passed, as this encoder places V right after U by itself.
            EncodeP010(width, height, s, src_pitch, k, const_cast<uint8_t *>(y), ys, const_cast<uint8_t *>(u), uvs);
        } else {
            // The interleaved layouts advance two bytes per sample; which of U and V comes first
            // is settled by the plane pointers.
            const int step = (dst_format == VYN_PIXELFORMAT_NV12 || dst_format == VYN_PIXELFORMAT_NV21) ? 2 : 1;
            EncodePlanar(width, height, s, src_pitch, k, const_cast<uint8_t *>(y), ys, const_cast<uint8_t *>(u),
                         const_cast<uint8_t *>(v), uvs, step);
        }
        return true;
    }
    case VYN_PIXELFORMAT_YUY2:
        // YUY2 is Y U Y V: luma at bytes 0 and 2, U at 1, V at 3.
        EncodePacked(width, height, s, src_pitch, k, d, dst_pitch, 0, 1, 3);
        return true;
    case VYN_PIXELFORMAT_UYVY:
        // UYVY puts chroma first: U at 0, V at 2, luma at 1 and 3.
        EncodePacked(width, height, s, src_pitch, k, d, dst_pitch, 1, 0, 2);
        return true;
    case VYN_PIXELFORMAT_YVYU:
        // YVYU is YUY2 with the two chroma bytes exchanged.
        EncodePacked(width, height, s, src_pitch, k, d, dst_pitch, 0, 3, 1);
        return true;
    default:
        return VYN_SetError("Unsupported YUV destination format: %s", VYN_GetPixelFormatName(dst_format));
    }
}
