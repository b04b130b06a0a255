#include "VYN_internal.h"

#include "audio/convert/sample_convert_simd.h"

#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#if VYN_AUDIO_SIMD

namespace {

constexpr float kS8Scale = 1.0f / 128.0f;
constexpr float kS16Scale = 1.0f / 32768.0f;
constexpr float kS32Scale = 1.0f / 2147483648.0f;

#if defined(__x86_64__)

inline __m128 ToF32(__m128i v, float scale) { return _mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(scale)); }

// Four int32 lanes of x * 2^31, truncated with saturation; NaN gives 0.
inline __m128i TruncSat(__m128 x)
{
    const __m128 s = _mm_mul_ps(x, _mm_set1_ps(2147483648.0f));
    __m128i t = _mm_cvttps_epi32(s); // 0x80000000 for out-of-range and NaN
    t = _mm_xor_si128(t, _mm_castps_si128(_mm_cmpge_ps(s, _mm_set1_ps(2147483648.0f))));
    return _mm_and_si128(t, _mm_castps_si128(_mm_cmpord_ps(s, s)));
}

// Four int32 lanes of x * scale clamped to [lo, hi] and rounded, ties away from zero; NaN 0.
inline __m128i RoundClamp(__m128 x, float scale, float lo, float hi)
{
    __m128 s = _mm_mul_ps(x, _mm_set1_ps(scale));
    s = _mm_and_ps(s, _mm_cmpord_ps(s, s));
    s = _mm_min_ps(_mm_max_ps(s, _mm_set1_ps(lo)), _mm_set1_ps(hi));
    __m128i t = _mm_cvttps_epi32(s);
    // s - trunc(s) is exact, so comparing it with one half decides the tie rule exactly.
    const __m128 frac = _mm_sub_ps(s, _mm_cvtepi32_ps(t));
    t = _mm_sub_epi32(t, _mm_castps_si128(_mm_cmpge_ps(frac, _mm_set1_ps(0.5f))));
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmple_ps(frac, _mm_set1_ps(-0.5f))));
}

inline void Load16(const float *src, __m128 v[4])
{
    for (int k = 0; k < 4; ++k) {
        v[k] = _mm_loadu_ps(src + 4 * k);
    }
}

inline void Store16(float *dst, const __m128 v[4])
{
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_ps(dst + 4 * k, v[k]);
    }
}

// Sign- or zero-extends 16 bytes to four vectors of int32.
inline void Widen8(__m128i b, bool is_signed, __m128i out[4])
{
    if (is_signed) {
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

// Packs four vectors of in-range int32 into 16 int16 or 16 (u)int8.
inline void Pack16(int16_t *dst, const __m128i v[4])
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_packs_epi32(v[0], v[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_packs_epi32(v[2], v[3]));
}

inline __m128i Pack8(const __m128i v[4], bool is_signed)
{
    const __m128i a = _mm_packs_epi32(v[0], v[1]), b = _mm_packs_epi32(v[2], v[3]);
    return is_signed ? _mm_packs_epi16(a, b) : _mm_packus_epi16(a, b);
}

#else // __aarch64__

inline float32x4_t ToF32(int32x4_t v, float scale) { return vmulq_n_f32(vcvtq_f32_s32(v), scale); }

// FCVTZS truncates toward zero, saturates and maps NaN to 0: exactly the rule.
inline int32x4_t TruncSat(float32x4_t x) { return vcvtq_s32_f32(vmulq_n_f32(x, 2147483648.0f)); }

// FCVTAS rounds ties away from zero, saturates and maps NaN to 0; clamping after it is the
// same as clamping before.
inline int32x4_t RoundClamp(float32x4_t x, float scale, float lo, float hi)
{
    const int32x4_t t = vcvtaq_s32_f32(vmulq_n_f32(x, scale));
    return vminq_s32(vmaxq_s32(t, vdupq_n_s32(int32_t(lo))), vdupq_n_s32(int32_t(hi)));
}

inline void Load16(const float *src, float32x4_t v[4])
{
    for (int k = 0; k < 4; ++k) {
        v[k] = vld1q_f32(src + 4 * k);
    }
}

inline void Store16(float *dst, const float32x4_t v[4])
{
    for (int k = 0; k < 4; ++k) {
        vst1q_f32(dst + 4 * k, v[k]);
    }
}

inline void Pack16(int16_t *dst, const int32x4_t v[4])
{
    vst1q_s16(dst, vcombine_s16(vmovn_s32(v[0]), vmovn_s32(v[1])));
    vst1q_s16(dst + 8, vcombine_s16(vmovn_s32(v[2]), vmovn_s32(v[3])));
}

inline int8x16_t Pack8(const int32x4_t v[4])
{
    const int16x8_t a = vcombine_s16(vmovn_s32(v[0]), vmovn_s32(v[1]));
    const int16x8_t b = vcombine_s16(vmovn_s32(v[2]), vmovn_s32(v[3]));
    return vcombine_s8(vmovn_s16(a), vmovn_s16(b));
}

#endif

} // namespace

#if defined(__x86_64__)

namespace {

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

} // namespace

void AudioSIMD_AllowAVX2(bool allowed)
{
    g_avx2_allowed.store(allowed);
}

void AudioSIMD_S8ToF32(float *dst, const int8_t *src, int n)
{
    for (int i = n - kAudioSIMDBlock; i >= 0; i -= kAudioSIMDBlock) {
        __m128i w[4];
        Widen8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), true, w);
        const __m128 f[4] = { ToF32(w[0], kS8Scale), ToF32(w[1], kS8Scale), ToF32(w[2], kS8Scale), ToF32(w[3], kS8Scale) };
        Store16(dst + i, f);
    }
}

void AudioSIMD_U8ToF32(float *dst, const uint8_t *src, int n)
{
    const __m128i bias = _mm_set1_epi32(128);
    for (int i = n - kAudioSIMDBlock; i >= 0; i -= kAudioSIMDBlock) {
        __m128i w[4];
        Widen8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), false, w);
        __m128 f[4];
        for (int k = 0; k < 4; ++k) {
            f[k] = ToF32(_mm_sub_epi32(w[k], bias), kS8Scale);
        }
        Store16(dst + i, f);
    }
}

void AudioSIMD_S16ToF32(float *dst, const int16_t *src, int n)
{
    for (int i = n - kAudioSIMDBlock; i >= 0; i -= kAudioSIMDBlock) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 8));
        const __m128 f[4] = {
            ToF32(_mm_srai_epi32(_mm_unpacklo_epi16(a, a), 16), kS16Scale),
            ToF32(_mm_srai_epi32(_mm_unpackhi_epi16(a, a), 16), kS16Scale),
            ToF32(_mm_srai_epi32(_mm_unpacklo_epi16(b, b), 16), kS16Scale),
            ToF32(_mm_srai_epi32(_mm_unpackhi_epi16(b, b), 16), kS16Scale),
        };
        Store16(dst + i, f);
    }
}

void AudioSIMD_S32ToF32(float *dst, const int32_t *src, int n)
{
    for (int i = 0; i < n; i += 4) {
        _mm_storeu_ps(dst + i, ToF32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), kS32Scale));
    }
}

void AudioSIMD_F32ToS32Trunc(int32_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), TruncSat(_mm_loadu_ps(src + i)));
    }
}

void AudioSIMD_F32ToS16Trunc(int16_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        __m128 f[4];
        Load16(src + i, f);
        __m128i v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm_srai_epi32(TruncSat(f[k]), 16);
        }
        Pack16(dst + i, v);
    }
}

void AudioSIMD_F32ToS8Trunc(int8_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        __m128 f[4];
        Load16(src + i, f);
        __m128i v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm_srai_epi32(TruncSat(f[k]), 24);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), Pack8(v, true));
    }
}

void AudioSIMD_F32ToU8Trunc(uint8_t *dst, const float *src, int n)
{
    const __m128i flip = _mm_set1_epi32(0x80);
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        __m128 f[4];
        Load16(src + i, f);
        __m128i v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm_xor_si128(_mm_srli_epi32(TruncSat(f[k]), 24), flip);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), Pack8(v, false));
    }
}

void AudioSIMD_F32ToS16Round(int16_t *dst, const float *src, int n)
{
    if (HaveAVX2()) {
        F32ToS16RoundAVX2(dst, src, n);
        return;
    }
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        __m128 f[4];
        Load16(src + i, f);
        __m128i v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = RoundClamp(f[k], 32768.0f, -32768.0f, 32767.0f);
        }
        Pack16(dst + i, v);
    }
}

void AudioSIMD_F32ToS8Round(int8_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        __m128 f[4];
        Load16(src + i, f);
        __m128i v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = RoundClamp(f[k], 128.0f, -128.0f, 127.0f);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), Pack8(v, true));
    }
}

void AudioSIMD_F32ToU8Round(uint8_t *dst, const float *src, int n)
{
    const __m128i bias = _mm_set1_epi32(128);
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        __m128 f[4];
        Load16(src + i, f);
        __m128i v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm_add_epi32(RoundClamp(f[k], 128.0f, -128.0f, 127.0f), bias);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), Pack8(v, false));
    }
}

#else // __aarch64__

void AudioSIMD_S8ToF32(float *dst, const int8_t *src, int n)
{
    for (int i = n - kAudioSIMDBlock; i >= 0; i -= kAudioSIMDBlock) {
        const int8x16_t b = vld1q_s8(src + i);
        const int16x8_t lo = vmovl_s8(vget_low_s8(b)), hi = vmovl_s8(vget_high_s8(b));
        const float32x4_t f[4] = {
            ToF32(vmovl_s16(vget_low_s16(lo)), kS8Scale), ToF32(vmovl_s16(vget_high_s16(lo)), kS8Scale),
            ToF32(vmovl_s16(vget_low_s16(hi)), kS8Scale), ToF32(vmovl_s16(vget_high_s16(hi)), kS8Scale),
        };
        Store16(dst + i, f);
    }
}

void AudioSIMD_U8ToF32(float *dst, const uint8_t *src, int n)
{
    const int32x4_t bias = vdupq_n_s32(128);
    for (int i = n - kAudioSIMDBlock; i >= 0; i -= kAudioSIMDBlock) {
        const uint8x16_t b = vld1q_u8(src + i);
        const uint16x8_t lo = vmovl_u8(vget_low_u8(b)), hi = vmovl_u8(vget_high_u8(b));
        const uint32x4_t w[4] = { vmovl_u16(vget_low_u16(lo)), vmovl_u16(vget_high_u16(lo)),
                                  vmovl_u16(vget_low_u16(hi)), vmovl_u16(vget_high_u16(hi)) };
        float32x4_t f[4];
        for (int k = 0; k < 4; ++k) {
            f[k] = ToF32(vsubq_s32(vreinterpretq_s32_u32(w[k]), bias), kS8Scale);
        }
        Store16(dst + i, f);
    }
}

void AudioSIMD_S16ToF32(float *dst, const int16_t *src, int n)
{
    for (int i = n - kAudioSIMDBlock; i >= 0; i -= kAudioSIMDBlock) {
        const int16x8_t a = vld1q_s16(src + i), b = vld1q_s16(src + i + 8);
        const float32x4_t f[4] = {
            ToF32(vmovl_s16(vget_low_s16(a)), kS16Scale), ToF32(vmovl_s16(vget_high_s16(a)), kS16Scale),
            ToF32(vmovl_s16(vget_low_s16(b)), kS16Scale), ToF32(vmovl_s16(vget_high_s16(b)), kS16Scale),
        };
        Store16(dst + i, f);
    }
}

void AudioSIMD_S32ToF32(float *dst, const int32_t *src, int n)
{
    for (int i = 0; i < n; i += 4) {
        vst1q_f32(dst + i, ToF32(vld1q_s32(src + i), kS32Scale));
    }
}

void AudioSIMD_F32ToS32Trunc(int32_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += 4) {
        vst1q_s32(dst + i, TruncSat(vld1q_f32(src + i)));
    }
}

void AudioSIMD_F32ToS16Trunc(int16_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        float32x4_t f[4];
        Load16(src + i, f);
        int32x4_t v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = vshrq_n_s32(TruncSat(f[k]), 16);
        }
        Pack16(dst + i, v);
    }
}

void AudioSIMD_F32ToS8Trunc(int8_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        float32x4_t f[4];
        Load16(src + i, f);
        int32x4_t v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = vshrq_n_s32(TruncSat(f[k]), 24);
        }
        vst1q_s8(dst + i, Pack8(v));
    }
}

void AudioSIMD_F32ToU8Trunc(uint8_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        float32x4_t f[4];
        Load16(src + i, f);
        int32x4_t v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = vshrq_n_s32(TruncSat(f[k]), 24);
        }
        // The top byte with its top bit flipped is the signed byte plus 128.
        vst1q_u8(dst + i, veorq_u8(vreinterpretq_u8_s8(Pack8(v)), vdupq_n_u8(0x80)));
    }
}

void AudioSIMD_F32ToS16Round(int16_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        float32x4_t f[4];
        Load16(src + i, f);
        int32x4_t v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = RoundClamp(f[k], 32768.0f, -32768.0f, 32767.0f);
        }
        Pack16(dst + i, v);
    }
}

void AudioSIMD_F32ToS8Round(int8_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        float32x4_t f[4];
        Load16(src + i, f);
        int32x4_t v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = RoundClamp(f[k], 128.0f, -128.0f, 127.0f);
        }
        vst1q_s8(dst + i, Pack8(v));
    }
}

void AudioSIMD_F32ToU8Round(uint8_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; i += kAudioSIMDBlock) {
        float32x4_t f[4];
        Load16(src + i, f);
        int32x4_t v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = RoundClamp(f[k], 128.0f, -128.0f, 127.0f);
        }
        vst1q_u8(dst + i, veorq_u8(vreinterpretq_u8_s8(Pack8(v)), vdupq_n_u8(0x80)));
    }
}

#endif

#endif // VYN_AUDIO_SIMD
