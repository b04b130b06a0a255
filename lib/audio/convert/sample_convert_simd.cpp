#include "VYN_internal.h"

#include "audio/convert/sample_convert_simd.h"

#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#if VYN_AUDIO_SIMD

// Each conversion is a block loop (one per direction, shared by every format) over a
// per-vector operation: a source that yields four vectors of int32 lanes for widening, or a
// lane rule plus a packing store for narrowing. Only those operations differ per CPU.

namespace {

constexpr float kS8Scale = 1.0f / 128.0f;
constexpr float kS16Scale = 1.0f / 32768.0f;
constexpr float kS32Scale = 1.0f / 2147483648.0f;

#if defined(__x86_64__)

using VF = __m128;
using VI = __m128i;

inline VF LoadF(const float *p) { return _mm_loadu_ps(p); }
inline void StoreF(float *p, VF v) { _mm_storeu_ps(p, v); }
inline VF IntsToF32(VI v, float scale) { return _mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(scale)); }
inline VI LoadI(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
inline void StoreI(void *p, VI v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }

// Four int32 lanes of x * 2^31, truncated with saturation; NaN gives 0.
inline VI TruncSat(VF x)
{
    const __m128 s = _mm_mul_ps(x, _mm_set1_ps(2147483648.0f));
    __m128i t = _mm_cvttps_epi32(s); // 0x80000000 for out-of-range and NaN
    t = _mm_xor_si128(t, _mm_castps_si128(_mm_cmpge_ps(s, _mm_set1_ps(2147483648.0f))));
    return _mm_and_si128(t, _mm_castps_si128(_mm_cmpord_ps(s, s)));
}

// Four int32 lanes of x * scale clamped to [lo, hi] and rounded, ties away from zero; NaN 0.
template <int Scale, int Lo, int Hi>
inline VI RoundClamp(VF x)
{
    __m128 s = _mm_mul_ps(x, _mm_set1_ps(float(Scale)));
    s = _mm_and_ps(s, _mm_cmpord_ps(s, s));
    s = _mm_min_ps(_mm_max_ps(s, _mm_set1_ps(float(Lo))), _mm_set1_ps(float(Hi)));
    __m128i t = _mm_cvttps_epi32(s);
    // s - trunc(s) is exact, so comparing it with one half decides the tie rule exactly.
    const __m128 frac = _mm_sub_ps(s, _mm_cvtepi32_ps(t));
    t = _mm_sub_epi32(t, _mm_castps_si128(_mm_cmpge_ps(frac, _mm_set1_ps(0.5f))));
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmple_ps(frac, _mm_set1_ps(-0.5f))));
}

inline VI ShiftRight16(VI v) { return _mm_srai_epi32(v, 16); }
inline VI ShiftRight24(VI v) { return _mm_srai_epi32(v, 24); }
inline VI AddI(VI v, int k) { return _mm_add_epi32(v, _mm_set1_epi32(k)); }

// Sign- or zero-extends 16 bytes to four vectors of int32.
template <bool Signed>
inline void Widen8(VI b, VI out[4])
{
    if constexpr (Signed) {
        const __m128i lo = _mm_unpacklo_epi8(b, b), hi = _mm_unpackhi_epi8(b, b);
        out[0] = _mm_srai_epi32(_mm_unpacklo_epi16(lo, lo), 24);
        out[1] = _mm_srai_epi32(_mm_unpackhi_epi16(lo, lo), 24);
        out[2] = _mm_srai_epi32(_mm_unpacklo_epi16(hi, hi), 24);
        out[3] = _mm_srai_epi32(_mm_unpackhi_epi16(hi, hi), 24);
    } else {
        const __m128i z = _mm_setzero_si128();
        const __m128i lo = _mm_unpacklo_epi8(b, z), hi = _mm_unpackhi_epi8(b, z);
        out[0] = _mm_unpacklo_epi16(lo, z);
        out[1] = _mm_unpackhi_epi16(lo, z);
        out[2] = _mm_unpacklo_epi16(hi, z);
        out[3] = _mm_unpackhi_epi16(hi, z);
    }
}

struct S8Source {
    static void Ints(const int8_t *p, VI w[4]) { Widen8<true>(LoadI(p), w); }
};

struct U8Source {
    static void Ints(const uint8_t *p, VI w[4])
    {
        Widen8<false>(LoadI(p), w);
        for (int k = 0; k < 4; ++k) {
            w[k] = _mm_sub_epi32(w[k], _mm_set1_epi32(128));
        }
    }
};

struct S16Source {
    static void Ints(const int16_t *p, VI w[4])
    {
        const __m128i a = LoadI(p), b = LoadI(p + 8);
        w[0] = _mm_srai_epi32(_mm_unpacklo_epi16(a, a), 16);
        w[1] = _mm_srai_epi32(_mm_unpackhi_epi16(a, a), 16);
        w[2] = _mm_srai_epi32(_mm_unpacklo_epi16(b, b), 16);
        w[3] = _mm_srai_epi32(_mm_unpackhi_epi16(b, b), 16);
    }
};

// Packing stores of four vectors of in-range int32.
inline void PutS16(int16_t *p, const VI v[4])
{
    StoreI(p, _mm_packs_epi32(v[0], v[1]));
    StoreI(p + 8, _mm_packs_epi32(v[2], v[3]));
}

inline void PutS8(int8_t *p, const VI v[4])
{
    StoreI(p, _mm_packs_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3])));
}

// Lanes already biased to 0..255 (see the U8 lane rules below).
inline void PutU8(uint8_t *p, const VI v[4])
{
    StoreI(p, _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3])));
}

// Unsigned bytes from the top byte of the truncated value: flip its sign bit while still
// 32 bits wide, then pack without sign.
inline VI TruncU8Lane(VF x) { return _mm_xor_si128(_mm_srli_epi32(TruncSat(x), 24), _mm_set1_epi32(0x80)); }
inline VI RoundU8Lane(VF x) { return AddI(RoundClamp<128, -128, 127>(x), 128); }

#else // __aarch64__

using VF = float32x4_t;
using VI = int32x4_t;

inline VF LoadF(const float *p) { return vld1q_f32(p); }
inline void StoreF(float *p, VF v) { vst1q_f32(p, v); }
inline VF IntsToF32(VI v, float scale) { return vmulq_n_f32(vcvtq_f32_s32(v), scale); }

// FCVTZS truncates toward zero, saturates and maps NaN to 0: exactly the rule.
inline VI TruncSat(VF x) { return vcvtq_s32_f32(vmulq_n_f32(x, 2147483648.0f)); }

// FCVTAS rounds ties away from zero, saturates and maps NaN to 0; clamping after it is the
// same as clamping before.
template <int Scale, int Lo, int Hi>
inline VI RoundClamp(VF x)
{
    const int32x4_t t = vcvtaq_s32_f32(vmulq_n_f32(x, float(Scale)));
    return vminq_s32(vmaxq_s32(t, vdupq_n_s32(Lo)), vdupq_n_s32(Hi));
}

inline VI ShiftRight16(VI v) { return vshrq_n_s32(v, 16); }
inline VI ShiftRight24(VI v) { return vshrq_n_s32(v, 24); }

struct S8Source {
    static void Ints(const int8_t *p, VI w[4])
    {
        const int8x16_t b = vld1q_s8(p);
        const int16x8_t lo = vmovl_s8(vget_low_s8(b)), hi = vmovl_s8(vget_high_s8(b));
        w[0] = vmovl_s16(vget_low_s16(lo));
        w[1] = vmovl_s16(vget_high_s16(lo));
        w[2] = vmovl_s16(vget_low_s16(hi));
        w[3] = vmovl_s16(vget_high_s16(hi));
    }
};

struct U8Source {
    static void Ints(const uint8_t *p, VI w[4])
    {
        const uint8x16_t b = vld1q_u8(p);
        const uint16x8_t lo = vmovl_u8(vget_low_u8(b)), hi = vmovl_u8(vget_high_u8(b));
        const uint32x4_t u[4] = { vmovl_u16(vget_low_u16(lo)), vmovl_u16(vget_high_u16(lo)),
                                  vmovl_u16(vget_low_u16(hi)), vmovl_u16(vget_high_u16(hi)) };
        for (int k = 0; k < 4; ++k) {
            w[k] = vsubq_s32(vreinterpretq_s32_u32(u[k]), vdupq_n_s32(128));
        }
    }
};

struct S16Source {
    static void Ints(const int16_t *p, VI w[4])
    {
        const int16x8_t a = vld1q_s16(p), b = vld1q_s16(p + 8);
        w[0] = vmovl_s16(vget_low_s16(a));
        w[1] = vmovl_s16(vget_high_s16(a));
        w[2] = vmovl_s16(vget_low_s16(b));
        w[3] = vmovl_s16(vget_high_s16(b));
    }
};

inline void PutS16(int16_t *p, const VI v[4])
{
    vst1q_s16(p, vcombine_s16(vmovn_s32(v[0]), vmovn_s32(v[1])));
    vst1q_s16(p + 8, vcombine_s16(vmovn_s32(v[2]), vmovn_s32(v[3])));
}

inline int8x16_t Narrow8(const VI v[4])
{
    const int16x8_t a = vcombine_s16(vmovn_s32(v[0]), vmovn_s32(v[1]));
    const int16x8_t b = vcombine_s16(vmovn_s32(v[2]), vmovn_s32(v[3]));
    return vcombine_s8(vmovn_s16(a), vmovn_s16(b));
}

inline void PutS8(int8_t *p, const VI v[4]) { vst1q_s8(p, Narrow8(v)); }

// Lanes hold the signed value; the signed byte with its top bit flipped is the byte plus 128.
inline void PutU8(uint8_t *p, const VI v[4])
{
    vst1q_u8(p, veorq_u8(vreinterpretq_u8_s8(Narrow8(v)), vdupq_n_u8(0x80)));
}

inline VI TruncU8Lane(VF x) { return ShiftRight24(TruncSat(x)); }
inline VI RoundU8Lane(VF x) { return RoundClamp<128, -128, 127>(x); }

#endif

struct S32Source {
    static void Ints(const int32_t *p, VI w[4])
    {
        for (int k = 0; k < 4; ++k) {
#if defined(__x86_64__)
            w[k] = LoadI(p + 4 * k);
#else
            w[k] = vld1q_s32(p + 4 * k);
#endif
        }
    }
};

inline void PutS32(int32_t *p, const VI v[4])
{
    for (int k = 0; k < 4; ++k) {
#if defined(__x86_64__)
        StoreI(p + 4 * k, v[k]);
#else
        vst1q_s32(p + 4 * k, v[k]);
#endif
    }
}

// Widening: the last block first, every load of a block before its stores, so dst may
// start at src.
template <typename Source, typename T>
inline void WidenBlocks(float *dst, const T *src, int n, float scale)
{
    for (int i = n - kAudioSIMDBlock; i >= 0; i -= kAudioSIMDBlock) {
        VI w[4];
        Source::Ints(src + i, w);
        for (int k = 0; k < 4; ++k) {
            StoreF(dst + i + 4 * k, IntsToF32(w[k], scale));
        }
    }
}

// Narrowing: the first block first, loads before stores, so dst may start at src.
template <VI (*Lane)(VF), typename T, void (*Put)(T *, const VI *)>
inline void NarrowBlocks(T *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        VI v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = Lane(LoadF(src + i + 4 * k));
        }
        Put(dst + i, v);
    }
}

inline VI TruncS32Lane(VF x) { return TruncSat(x); }
inline VI TruncS16Lane(VF x) { return ShiftRight16(TruncSat(x)); }
inline VI TruncS8Lane(VF x) { return ShiftRight24(TruncSat(x)); }
inline VI RoundS16Lane(VF x) { return RoundClamp<32768, -32768, 32767>(x); }
inline VI RoundS8Lane(VF x) { return RoundClamp<128, -128, 127>(x); }

#if defined(__x86_64__)

// Narrowing to 16 bits, the costliest conversion of the common formats, also comes in 256-bit
// form where the CPU has AVX2; its lanes compute the same as the SSE2 ones.
std::atomic<bool> g_avx2_allowed{true};

bool HaveAVX2()
{
    static const bool avx2 = VYN_HasAVX2();
    return avx2 && g_avx2_allowed.load(std::memory_order_relaxed);
}

__attribute__((target("avx2"))) inline __m256i RoundClampS16AVX2(__m256 x)
{
    __m256 s = _mm256_mul_ps(x, _mm256_set1_ps(32768.0f));
    s = _mm256_and_ps(s, _mm256_cmp_ps(s, s, _CMP_ORD_Q));
    s = _mm256_min_ps(_mm256_max_ps(s, _mm256_set1_ps(-32768.0f)), _mm256_set1_ps(32767.0f));
    __m256i t = _mm256_cvttps_epi32(s);
    const __m256 frac = _mm256_sub_ps(s, _mm256_cvtepi32_ps(t));
    t = _mm256_sub_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(frac, _mm256_set1_ps(0.5f), _CMP_GE_OQ)));
    return _mm256_add_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(frac, _mm256_set1_ps(-0.5f), _CMP_LE_OQ)));
}

__attribute__((target("avx2"))) void F32ToS16RoundAVX2(int16_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        const __m256i a = RoundClampS16AVX2(_mm256_loadu_ps(src + i));
        const __m256i b = RoundClampS16AVX2(_mm256_loadu_ps(src + i + 8));
        // The pack works per 128-bit half; put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), packed);
    }
}

// Widening from 16 bits, the commonest input, likewise; the last block first as above.
__attribute__((target("avx2"))) void S16ToF32AVX2(float *dst, const int16_t *src, int n)
{
    const __m256 scale = _mm256_set1_ps(kS16Scale);
    for (int i = n - kAudioSIMDBlock; i >= 0; i -= kAudioSIMDBlock) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 8));
        const __m256 fa = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(a)), scale);
        const __m256 fb = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(b)), scale);
        _mm256_storeu_ps(dst + i, fa);
        _mm256_storeu_ps(dst + i + 8, fb);
    }
}

#endif

} // namespace

#if defined(__x86_64__)
void AudioSIMD_AllowAVX2(bool allowed)
{
    g_avx2_allowed.store(allowed);
}

bool AudioSIMD_UseAVX2(void)
{
    return HaveAVX2();
}
#endif

void AudioSIMD_S8ToF32(float *dst, const int8_t *src, int n) { WidenBlocks<S8Source>(dst, src, n, kS8Scale); }
void AudioSIMD_U8ToF32(float *dst, const uint8_t *src, int n) { WidenBlocks<U8Source>(dst, src, n, kS8Scale); }
void AudioSIMD_S16ToF32(float *dst, const int16_t *src, int n)
{
#if defined(__x86_64__)
    if (HaveAVX2()) {
        S16ToF32AVX2(dst, src, n);
        return;
    }
#endif
    WidenBlocks<S16Source>(dst, src, n, kS16Scale);
}
void AudioSIMD_S32ToF32(float *dst, const int32_t *src, int n) { WidenBlocks<S32Source>(dst, src, n, kS32Scale); }

void AudioSIMD_F32ToS32Trunc(int32_t *dst, const float *src, int n)
{
    NarrowBlocks<TruncS32Lane, int32_t, PutS32>(dst, src, n);
}

void AudioSIMD_F32ToS16Trunc(int16_t *dst, const float *src, int n)
{
    NarrowBlocks<TruncS16Lane, int16_t, PutS16>(dst, src, n);
}

void AudioSIMD_F32ToS8Trunc(int8_t *dst, const float *src, int n)
{
    NarrowBlocks<TruncS8Lane, int8_t, PutS8>(dst, src, n);
}

void AudioSIMD_F32ToU8Trunc(uint8_t *dst, const float *src, int n)
{
    NarrowBlocks<TruncU8Lane, uint8_t, PutU8>(dst, src, n);
}

void AudioSIMD_F32ToS16Round(int16_t *dst, const float *src, int n)
{
#if defined(__x86_64__)
    if (HaveAVX2()) {
        F32ToS16RoundAVX2(dst, src, n);
        return;
    }
#endif
    NarrowBlocks<RoundS16Lane, int16_t, PutS16>(dst, src, n);
}

void AudioSIMD_F32ToS8Round(int8_t *dst, const float *src, int n)
{
    NarrowBlocks<RoundS8Lane, int8_t, PutS8>(dst, src, n);
}

void AudioSIMD_F32ToU8Round(uint8_t *dst, const float *src, int n)
{
    NarrowBlocks<RoundU8Lane, uint8_t, PutU8>(dst, src, n);
}

#endif // VYN_AUDIO_SIMD
