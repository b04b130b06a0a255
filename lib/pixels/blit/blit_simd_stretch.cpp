// Same-format scaled copies. Nearest: a column table built once, rows that sample the same
// source row copied from the row before, and on AVX2 eight 4-byte pixels per step. Bilinear: each destination row first blends its two
// source rows into a row buffer (vectorised, reused while the next row needs the same blend),
// then blends neighbouring columns of that buffer; AVX2 gathers eight pixels per step, blends
// downscales by at most 2 straight from the source rows, and halves exactly 2:1 rows with byte
// averages. Large outputs are streamed past the cache. Any part of a scaling can be produced
// alone, at the positions of the whole. The integer steps are those of the per-pixel rule, so
// the bytes are the same.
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

// Eight pixels to the destination; `stream` bypasses the cache for outputs too large to stay
// in it (the address must then be 32-byte aligned).
__attribute__((target("avx2"))) inline void Put8(uint8_t *d, __m256i v, bool stream)
{
    if (stream) {
        _mm256_stream_si256(reinterpret_cast<__m256i *>(d), v);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), v);
    }
}

// Outputs this large do not stay in the cache anyway: streaming them past it saves reading
// every destination line in before it is overwritten.
constexpr size_t kStreamBytes = (size_t)4 << 20;

inline bool StreamRow(const uint8_t *d, bool big)
{
    return big && ((uintptr_t)d & 31) == 0;
}

// Eight 4-byte pixels per step from byte offsets `cols`: when the eight sources lie within
// sixteen pixels of the first, two loads and permutes; otherwise a gather. Returns the pixels
// done. The last 16 source pixels of the row are left to the caller so no load passes its end.
__attribute__((target("avx2"))) int NearestRow32AVX2(const uint8_t *s, int sw, const int *cols, int dw, uint8_t *d, bool stream)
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
        Put8(d + x * 4, v, stream);
    }
    return x;
}

} // namespace
#endif

void Blit_StretchNearestPart(const uint8_t *src, int src_pitch, int sw, int sh, int dw, int dh, const VYN_Rect &part,
                             uint8_t *dst, int dst_pitch, int bpp)
{
    if (dw <= 0 || dh <= 0 || part.w <= 0 || part.h <= 0) return;
    const uint32_t incx = (uint32_t)(((uint64_t)sw << 16) / (uint32_t)dw);
    const uint32_t incy = (uint32_t)(((uint64_t)sh << 16) / (uint32_t)dh);
    const int vw = part.w, vh = part.h;
    vyn::MallocPtr<int> cols(static_cast<int *>(VYN_malloc(sizeof(int) * (size_t)vw)));
    const size_t row_bytes = (size_t)vw * (size_t)bpp;
    // The positions of the whole scaling, from the part's first column and row on.
    const uint32_t startx = incx / 2 + (uint32_t)part.x * incx;
    uint32_t posx = startx;
    if (cols) {
        for (int x = 0; x < vw; ++x, posx += incx) cols.get()[x] = (int)(posx >> 16) * bpp;
    }
    uint32_t posy = incy / 2 + (uint32_t)part.y * incy;
    int last_row = -1;
#ifdef VYN_STRETCH_X86
    // Not when rows repeat: the repeated row is read back from the destination.
    const bool stream_big = incy >= 65536 && row_bytes * (size_t)vh >= kStreamBytes;
#endif
    for (int y = 0; y < vh; ++y, posy += incy) {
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
            posx = startx;
            for (int x = 0; x < vw; ++x, posx += incx) __builtin_memcpy(d + x * bpp, s + (posx >> 16) * bpp, (size_t)bpp);
            continue;
        }
        const int *c = cols.get();
        switch (bpp) {
        case 1:
            for (int x = 0; x < vw; ++x) d[x] = s[c[x]];
            break;
        case 2:
            for (int x = 0; x < vw; ++x) Store16(d + x * 2, Load16(s + c[x]));
            break;
        case 3:
            for (int x = 0; x < vw; ++x) __builtin_memcpy(d + x * 3, s + c[x], 3);
            break;
        default: {
            int x = 0;
#ifdef VYN_STRETCH_X86
            if (Blit_SIMDEnabled() && VYN_HasAVX2()) x = NearestRow32AVX2(s, sw, c, vw, d, StreamRow(d, stream_big));
#endif
            for (; x < vw; ++x) Store32(d + x * 4, Load32(s + c[x]));
            break;
        }
        }
    }
#ifdef VYN_STRETCH_X86
    if (stream_big) _mm_sfence();
#endif
}

void Blit_StretchNearestRows(const uint8_t *src, int src_pitch, int sw, int sh, uint8_t *dst, int dst_pitch, int dw,
                             int dh, int bpp)
{
    Blit_StretchNearestPart(src, src_pitch, sw, sh, dw, dh, VYN_Rect{ 0, 0, dw, dh }, dst, dst_pitch, bpp);
}

namespace {

// Per destination index: the two source indices and the 7-bit weight of the second.
struct Axis {
    int *i0, *i1, *w;
};

// Entries first .. first + n - 1 of a src -> dst axis. Positions advance in unsigned 32-bit
// steps (reinterpreted as signed), so a part starts where the whole axis would be there.
void MakeAxis(int src, int dst, int first, int n, Axis &axis, int *storage)
{
    axis.i0 = storage;
    axis.i1 = storage + n;
    axis.w = storage + 2 * n;
    const int32_t step = (int32_t)(((int64_t)src << 16) / dst);
    uint32_t upos = (uint32_t)((step - 65536) / 2) + (uint32_t)first * (uint32_t)step;
    for (int i = 0; i < n; ++i, upos += (uint32_t)step) {
        const int32_t pos = (int32_t)upos;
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
                                                uint8_t *d, bool stream)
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
        Put8(d + x * 4, _mm256_packus_epi16(lo, hi), stream);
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
                                                     const Axis &ax, const uint64_t *w64, int dw, uint8_t *d,
                                                     bool stream)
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
        Put8(d + x * 4, _mm256_packus_epi16(lo, hi), stream);
    }
    return x;
}

// (a + b) >> 1 on every byte: the blend at weight 64, since (a * 64 + b * 64) >> 7 is that.
__attribute__((target("avx2"))) inline __m256i FloorAverage(__m256i a, __m256i b)
{
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

// Exactly 2:1 across: destination column x blends source columns 2x and 2x + 1 at weight 64.
// The two source rows are blended first (weight wy), then even and odd pixels are split
// apart and averaged, eight destination pixels per step.
__attribute__((target("avx2"))) int HalveColumnsAVX2(const uint8_t *r0, const uint8_t *r1, int wy, int dw, uint8_t *d,
                                                     bool stream)
{
    const __m256i wv0 = _mm256_set1_epi16((short)(128 - wy)), wv1 = _mm256_set1_epi16((short)wy);
    int x = 0;
    for (; x + 8 <= dw; x += 8) {
        const uint8_t *p0 = r0 + (ptrdiff_t)x * 8, *p1 = r1 + (ptrdiff_t)x * 8;
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p0));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p0 + 32));
        if (wy == 64) {
            a = FloorAverage(a, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p1)));
            b = FloorAverage(b, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p1 + 32)));
        } else if (wy != 0) {
            a = VLerpAVX2(a, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p1)), wv0, wv1);
            b = VLerpAVX2(b, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p1 + 32)), wv0, wv1);
        }
        // Per 128-bit lane: pixels (0, 2, 8, 10 | 4, 6, 12, 14) and the odd ones after each.
        const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
        const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
        // Results 0, 1, 4, 5 | 2, 3, 6, 7: put the 64-bit pairs back in order.
        Put8(d + x * 4, _mm256_permute4x64_epi64(FloorAverage(even, odd), _MM_SHUFFLE(3, 1, 2, 0)), stream);
    }
    return x;
}
#endif

} // namespace

bool Blit_StretchLinearPart(const uint8_t *src, int src_pitch, int sw, int sh, int dw, int dh, const VYN_Rect &part,
                            uint8_t *dst, int dst_pitch)
{
    if (dw <= 0 || dh <= 0 || part.w <= 0 || part.h <= 0) return true;
    // From here on dw x dh is the part; the whole scaling only sets the positions and the path.
    const bool halve = sw == 2 * (int64_t)dw, fuse = dw < sw && 2 * (int64_t)dw >= sw;
    const int full_w = dw, full_h = dh;
    dw = part.w;
    dh = part.h;
    // Axis tables, the row buffer and the per-column weights in 16-bit lanes.
    const size_t axis_ints = 3 * ((size_t)dw + (size_t)dh);
    // The row buffer has 16 pixels of zeroed padding for the vector column reads.
    const size_t bytes = sizeof(int) * axis_ints + (size_t)sw * 4 + 8 + 64 + sizeof(uint64_t) * ((size_t)dw + 8);
    vyn::MallocPtr<uint8_t> storage(static_cast<uint8_t *>(VYN_malloc(bytes)));
    if (!storage) return false;
    int *ints = reinterpret_cast<int *>(storage.get());
    Axis ax, ay;
    MakeAxis(sw, full_w, part.x, dw, ax, ints);
    MakeAxis(sh, full_h, part.y, dh, ay, ints + 3 * (size_t)dw);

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
    const bool stream_big = gather && (size_t)dw * 4 * (size_t)dh >= kStreamBytes;
    if (gather && halve) {
        for (int y = 0; y < dh; ++y) {
            const uint8_t *r0 = src + (ptrdiff_t)ay.i0[y] * src_pitch, *r1 = src + (ptrdiff_t)ay.i1[y] * src_pitch;
            const int wy = ay.w[y];
            uint8_t *d = dst + (ptrdiff_t)y * dst_pitch;
            // Column x reads source columns 2x and 2x + 1 from the part's first one.
            const ptrdiff_t at = (ptrdiff_t)ax.i0[0] * 4;
            for (int x = HalveColumnsAVX2(r0 + at, r1 + at, wy, dw, d, StreamRow(d, stream_big)); x < dw; ++x) {
                const int c0 = ax.i0[x] * 4, c1 = ax.i1[x] * 4;
                const uint32_t a = Lerp4(Load32(r0 + c0), Load32(r1 + c0), wy);
                const uint32_t b = Lerp4(Load32(r0 + c1), Load32(r1 + c1), wy);
                Store32(d + x * 4, Lerp4(a, b, ax.w[x]));
            }
        }
        if (stream_big) _mm_sfence();
        return true;
    }
    if (gather && fuse) {
        for (int y = 0; y < dh; ++y) {
            const uint8_t *r0 = src + (ptrdiff_t)ay.i0[y] * src_pitch, *r1 = src + (ptrdiff_t)ay.i1[y] * src_pitch;
            const int wy = ay.w[y];
            uint8_t *d = dst + (ptrdiff_t)y * dst_pitch;
            for (int x = FusedColumnsAVX2(r0, r1, wy, sw, ax, w64, dw, d, StreamRow(d, stream_big)); x < dw; ++x) {
                const int c0 = ax.i0[x] * 4, c1 = ax.i1[x] * 4;
                const uint32_t a = Lerp4(Load32(r0 + c0), Load32(r1 + c0), wy);
                const uint32_t b = Lerp4(Load32(r0 + c1), Load32(r1 + c1), wy);
                Store32(d + x * 4, Lerp4(a, b, ax.w[x]));
            }
        }
        if (stream_big) _mm_sfence();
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
        if (gather) x = ColumnsAVX2(cols, ax, w64, dw, d, StreamRow(d, stream_big));
#endif
        for (; x < dw; ++x) Store32(d + x * 4, Lerp4(Load32(cols + ax.i0[x] * 4), Load32(cols + ax.i1[x] * 4), ax.w[x]));
    }
#ifdef VYN_STRETCH_X86
    if (stream_big) _mm_sfence();
#endif
    return true;
}

bool Blit_StretchLinearRows(const uint8_t *src, int src_pitch, int sw, int sh, uint8_t *dst, int dst_pitch, int dw,
                            int dh)
{
    return Blit_StretchLinearPart(src, src_pitch, sw, sh, dw, dh, VYN_Rect{ 0, 0, dw, dh }, dst, dst_pitch);
}
