// Same-format scaled copies. Nearest: a column table built once, rows that sample the same
// source row copied from the row before, and on AVX2 eight 4-byte pixels per step. Bilinear: each destination row first blends its two
// source rows into a row buffer (vectorised, reused while the next row needs the same blend),
// then blends neighbouring columns of that buffer; AVX2 gathers eight pixels per step. The
// integer steps are those of the per-pixel rule, so the bytes are the same.
#include "VYN_internal.h"

#include "pixels/blit/blit_kernels.h"
#include "pixels/blit/blit_simd.h"
#include "pixels/blit/pixel_util.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define VYN_STRETCH_X86 1
#endif

using namespace vyn::pix;

#ifdef VYN_STRETCH_X86
namespace {

// Eight 4-byte pixels per step from byte offsets `cols`: when the eight sources lie within
// sixteen pixels of the first, two loads and permutes; otherwise a gather. Returns the pixels
// done. The last 16 source pixels of the row are left to the caller so no load passes its end.
__attribute__((target("avx2"))) int NearestRow32AVX2(const uint8_t *s, int sw, const int *cols, int dw, uint8_t *d)
{
    int x = 0;
    const __m256i seven = _mm256_set1_epi32(7);
    for (; x + 8 <= dw; x += 8) {
        const int first = cols[x] / 4;
        if (first + 16 > sw) break;
        const __m256i idx = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(cols + x)), 2);
        __m256i v;
        if (cols[x + 7] / 4 - first < 16) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + first * 4));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + first * 4 + 32));
            const __m256i rel = _mm256_sub_epi32(idx, _mm256_set1_epi32(first));
            v = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(v0, rel), _mm256_permutevar8x32_epi32(v1, rel),
                                   _mm256_cmpgt_epi32(rel, seven));
        } else {
            v = _mm256_i32gather_epi32(reinterpret_cast<const int *>(s), idx, 4);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x * 4), v);
    }
    return x;
}

} // namespace
#endif

void Blit_StretchNearestRows(const uint8_t *src, int src_pitch, int sw, int sh, uint8_t *dst, int dst_pitch, int dw,
                             int dh, int bpp)
{
    if (dw <= 0 || dh <= 0) return;
    const uint32_t incx = (uint32_t)(((uint64_t)sw << 16) / (uint32_t)dw);
    const uint32_t incy = (uint32_t)(((uint64_t)sh << 16) / (uint32_t)dh);
    vyn::MallocPtr<int> cols(static_cast<int *>(VYN_malloc(sizeof(int) * (size_t)dw)));
    const size_t row_bytes = (size_t)dw * (size_t)bpp;
    uint32_t posx = incx / 2;
    if (cols) {
        for (int x = 0; x < dw; ++x, posx += incx) cols.get()[x] = (int)(posx >> 16) * bpp;
    }
    uint32_t posy = incy / 2;
    int last_row = -1;
    for (int y = 0; y < dh; ++y, posy += incy) {
        const int sy = (int)(posy >> 16);
        uint8_t *d = dst + (ptrdiff_t)y * dst_pitch;
        if (sy == last_row) {
            __builtin_memcpy(d, d - dst_pitch, row_bytes);
            continue;
        }
        last_row = sy;
        const uint8_t *s = src + (ptrdiff_t)sy * src_pitch;
        if (!cols) {
            // Out of memory for the table: step the position per pixel instead.
            posx = incx / 2;
            for (int x = 0; x < dw; ++x, posx += incx) __builtin_memcpy(d + x * bpp, s + (posx >> 16) * bpp, (size_t)bpp);
            continue;
        }
        const int *c = cols.get();
        switch (bpp) {
        case 1:
            for (int x = 0; x < dw; ++x) d[x] = s[c[x]];
            break;
        case 2:
            for (int x = 0; x < dw; ++x) Store16(d + x * 2, Load16(s + c[x]));
            break;
        case 3:
            for (int x = 0; x < dw; ++x) __builtin_memcpy(d + x * 3, s + c[x], 3);
            break;
        default: {
            int x = 0;
#ifdef VYN_STRETCH_X86
            if (Blit_SIMDEnabled() && VYN_HasAVX2()) x = NearestRow32AVX2(s, sw, c, dw, d);
#endif
            for (; x < dw; ++x) Store32(d + x * 4, Load32(s + c[x]));
            break;
        }
        }
    }
}

namespace {

// Per destination index: the two source indices and the 7-bit weight of the second.
struct Axis {
    int *i0, *i1, *w;
};

void MakeAxis(int src, int dst, Axis &axis, int *storage)
{
    axis.i0 = storage;
    axis.i1 = storage + dst;
    axis.w = storage + 2 * dst;
    const int32_t step = (int32_t)(((int64_t)src << 16) / dst);
    int32_t pos = (step - 65536) / 2;
    for (int i = 0; i < dst; ++i, pos += step) {
        int i0, i1, w;
        if (pos < 0) {
            i0 = i1 = 0;
            w = 0;
        } else if ((pos >> 16) >= src - 1) {
            i0 = i1 = src - 1;
            w = 0;
        } else {
            i0 = pos >> 16;
            i1 = i0 + 1;
            w = (pos >> 9) & 0x7F; // the top 7 bits of the fraction
        }
        axis.i0[i] = i0;
        axis.i1[i] = i1;
        axis.w[i] = w;
    }
}

#ifdef VYN_STRETCH_X86
__attribute__((target("avx2"))) size_t BlendRowsAVX2(const uint8_t *r0, const uint8_t *r1, int w, uint8_t *out,
                                                     size_t n)
{
    const __m256i w0 = _mm256_set1_epi16((short)(128 - w)), w1 = _mm256_set1_epi16((short)w);
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r0 + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r1 + i));
        const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), w0),
                                                              _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), w1)),
                                             7);
        const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), w0),
                                                              _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), w1)),
                                             7);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#endif

// (a * (128 - w) + b * w) >> 7 on every byte of a row (at most 255 * 128: no 16-bit overflow).
void BlendRows(const uint8_t *r0, const uint8_t *r1, int w, uint8_t *out, size_t n)
{
    size_t i = 0;
    if (w == 0) {
        __builtin_memcpy(out, r0, n); // the weight of the second row is 0: a * 128 >> 7 = a
        return;
    }
#ifdef VYN_STRETCH_X86
    if (Blit_SIMDEnabled() && VYN_HasAVX2()) i = BlendRowsAVX2(r0, r1, w, out, n);
#endif
    const uint16_t w0 = (uint16_t)(128 - w), w1 = (uint16_t)w;
    for (; i < n; ++i) out[i] = (uint8_t)((uint16_t)(r0[i] * w0 + r1[i] * w1) >> 7);
}

inline uint32_t Lerp4(uint32_t a, uint32_t b, int w)
{
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
        out |= (((ca * (uint32_t)(128 - w) + cb * (uint32_t)w) >> 7) & 0xFF) << sh;
    }
    return out;
}

#ifdef VYN_STRETCH_X86
__attribute__((target("avx2"))) inline __m256i Lerp16AVX2(__m256i a, __m256i b, __m256i w)
{
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(128), w);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, inv), _mm256_mullo_epi16(b, w)), 7);
}

// Columns of one blended row: eight destination pixels per step.
__attribute__((target("avx2"))) int ColumnsAVX2(const uint8_t *row, const Axis &ax, const uint64_t *w64, int dw,
                                                uint8_t *d)
{
    const __m256i zero = _mm256_setzero_si256();
    const int *base = reinterpret_cast<const int *>(row);
    int x = 0;
    for (; x + 8 <= dw; x += 8) {
        const __m256i ia = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ax.i0 + x));
        const __m256i ib = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ax.i1 + x));
        __m256i a, b;
        const int first = ax.i0[x];
        if (ax.i1[x + 7] - first < 16) {
            // All sixteen taps lie in two vectors from the first one: permutes instead of gathers
            // (the row buffer is padded, so the second load stays inside it).
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + first * 4));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + first * 4 + 32));
            const __m256i ra = _mm256_sub_epi32(ia, _mm256_set1_epi32(first));
            const __m256i rb = _mm256_sub_epi32(ib, _mm256_set1_epi32(first));
            const __m256i seven = _mm256_set1_epi32(7);
            a = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(v0, ra), _mm256_permutevar8x32_epi32(v1, ra),
                                   _mm256_cmpgt_epi32(ra, seven));
            b = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(v0, rb), _mm256_permutevar8x32_epi32(v1, rb),
                                   _mm256_cmpgt_epi32(rb, seven));
        } else {
            a = _mm256_i32gather_epi32(base, ia, 4);
            b = _mm256_i32gather_epi32(base, ib, 4);
        }
        // Each pixel's weight in its four 16-bit lanes: pixels (0, 1 | 4, 5) and (2, 3 | 6, 7).
        const __m256i w03 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w64 + x));
        const __m256i w47 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w64 + x + 4));
        const __m256i wlo = _mm256_permute2x128_si256(w03, w47, 0x20);
        const __m256i whi = _mm256_permute2x128_si256(w03, w47, 0x31);
        const __m256i lo = Lerp16AVX2(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wlo);
        const __m256i hi = Lerp16AVX2(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), whi);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x * 4), _mm256_packus_epi16(lo, hi));
    }
    return x;
}

// (a * (128 - w) + b * w) >> 7 on the bytes of 8 pixels.
__attribute__((target("avx2"))) inline __m256i VLerpAVX2(__m256i a, __m256i b, __m256i w0, __m256i w1)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), w0),
                                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), w1)),
                                         7);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), w0),
                                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), w1)),
                                         7);
    return _mm256_packus_epi16(lo, hi);
}

// Downscaling by at most 2: the eight destination pixels of a step draw on sixteen source
// columns, so both source rows are blended right there, without the row buffer. Stops at the
// first step whose columns do not fit (the caller finishes the row pixel by pixel).
__attribute__((target("avx2"))) int FusedColumnsAVX2(const uint8_t *r0, const uint8_t *r1, int wy, int sw,
                                                     const Axis &ax, const uint64_t *w64, int dw, uint8_t *d)
{
    const __m256i wv0 = _mm256_set1_epi16((short)(128 - wy)), wv1 = _mm256_set1_epi16((short)wy);
    const __m256i zero = _mm256_setzero_si256(), seven = _mm256_set1_epi32(7);
    int x = 0;
    for (; x + 8 <= dw; x += 8) {
        const int first = ax.i0[x];
        if (ax.i1[x + 7] - first >= 16 || first + 16 > sw) break;
        const __m256i v0 = VLerpAVX2(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(r0 + first * 4)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r1 + first * 4)), wv0, wv1);
        const __m256i v1 = VLerpAVX2(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(r0 + first * 4 + 32)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r1 + first * 4 + 32)), wv0,
                                     wv1);
        const __m256i fv = _mm256_set1_epi32(first);
        const __m256i ra = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(ax.i0 + x)), fv);
        const __m256i rb = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(ax.i1 + x)), fv);
        const __m256i a = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(v0, ra), _mm256_permutevar8x32_epi32(v1, ra),
                                             _mm256_cmpgt_epi32(ra, seven));
        const __m256i b = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(v0, rb), _mm256_permutevar8x32_epi32(v1, rb),
                                             _mm256_cmpgt_epi32(rb, seven));
        const __m256i w03 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w64 + x));
        const __m256i w47 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w64 + x + 4));
        const __m256i lo = Lerp16AVX2(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                      _mm256_permute2x128_si256(w03, w47, 0x20));
        const __m256i hi = Lerp16AVX2(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                      _mm256_permute2x128_si256(w03, w47, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x * 4), _mm256_packus_epi16(lo, hi));
    }
    return x;
}
#endif

} // namespace

bool Blit_StretchLinearRows(const uint8_t *src, int src_pitch, int sw, int sh, uint8_t *dst, int dst_pitch, int dw,
                            int dh)
{
    if (dw <= 0 || dh <= 0) return true;
    // Axis tables, the row buffer and the per-column weights in 16-bit lanes.
    const size_t axis_ints = 3 * ((size_t)dw + (size_t)dh);
    // The row buffer has 16 pixels of zeroed padding for the vector column reads.
    const size_t bytes = sizeof(int) * axis_ints + (size_t)sw * 4 + 8 + 64 + sizeof(uint64_t) * ((size_t)dw + 8);
    vyn::MallocPtr<uint8_t> storage(static_cast<uint8_t *>(VYN_malloc(bytes)));
    if (!storage) return false;
    int *ints = reinterpret_cast<int *>(storage.get());
    Axis ax, ay;
    MakeAxis(sw, dw, ax, ints);
    MakeAxis(sh, dh, ay, ints + 3 * (size_t)dw);
    uint64_t *w64 = reinterpret_cast<uint64_t *>(ints + axis_ints + (axis_ints & 1));
    for (int x = 0; x < dw; ++x) w64[x] = (uint64_t)ax.w[x] * 0x0001000100010001ull;
    uint8_t *row = reinterpret_cast<uint8_t *>(w64 + dw + 8);
    // The blended row only covers the source columns the axis reaches.
    const int first = ax.i0[0], last = ax.i1[dw - 1];
    const size_t span = (size_t)(last - first + 1) * 4;
    __builtin_memset(row + span, 0, 64);
    uint8_t *cols = row - (ptrdiff_t)first * 4; // indexed by source column
#ifdef VYN_STRETCH_X86
    const bool gather = Blit_SIMDEnabled() && VYN_HasAVX2();
    if (gather && dw < sw && 2 * (int64_t)dw >= sw) {
        for (int y = 0; y < dh; ++y) {
            const uint8_t *r0 = src + (ptrdiff_t)ay.i0[y] * src_pitch, *r1 = src + (ptrdiff_t)ay.i1[y] * src_pitch;
            const int wy = ay.w[y];
            uint8_t *d = dst + (ptrdiff_t)y * dst_pitch;
            for (int x = FusedColumnsAVX2(r0, r1, wy, sw, ax, w64, dw, d); x < dw; ++x) {
                const int c0 = ax.i0[x] * 4, c1 = ax.i1[x] * 4;
                const uint32_t a = Lerp4(Load32(r0 + c0), Load32(r1 + c0), wy);
                const uint32_t b = Lerp4(Load32(r0 + c1), Load32(r1 + c1), wy);
                Store32(d + x * 4, Lerp4(a, b, ax.w[x]));
            }
        }
        return true;
    }
#endif
    int prev_i0 = -1, prev_i1 = -1, prev_w = -1;
    for (int y = 0; y < dh; ++y) {
        const int i0 = ay.i0[y], i1 = ay.i1[y], wy = ay.w[y];
        if (i0 != prev_i0 || i1 != prev_i1 || wy != prev_w) {
            BlendRows(src + (ptrdiff_t)i0 * src_pitch + (ptrdiff_t)first * 4,
                      src + (ptrdiff_t)i1 * src_pitch + (ptrdiff_t)first * 4, wy, row, span);
            prev_i0 = i0;
            prev_i1 = i1;
            prev_w = wy;
        }
        uint8_t *d = dst + (ptrdiff_t)y * dst_pitch;
        int x = 0;
#ifdef VYN_STRETCH_X86
        if (gather) x = ColumnsAVX2(cols, ax, w64, dw, d);
#endif
        for (; x < dw; ++x) Store32(d + x * 4, Lerp4(Load32(cols + ax.i0[x] * 4), Load32(cols + ax.i1[x] * 4), ax.w[x]));
    }
    return true;
}
