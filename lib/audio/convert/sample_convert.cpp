/*
 * Converts samples between integers and 32-bit float, and swaps their byte order.
 * GetAudioSampleConverters hands out one of two function tables: a forced path wins, otherwise the
 * CPU check made on first use decides. Both tables run the AudioSIMD block routines where these
 * are compiled in and finish the tail with plain loops. They differ only in narrowing to 8 and 16
 * bits, where kScalar rounds and kVector truncates, so block routine and tail loop must keep the
 * same rule.
 */
#include "VYN_internal.h"

#include <atomic>

#include "audio/convert/audio_convert.h"
#include "audio/convert/sample_convert_simd.h"

namespace {

// Samples the vector bodies take: whole blocks (none without them). Widening routines give
// them the first blocks and finish the tail first, walking backwards; narrowing routines give
// them the first blocks and finish the tail after, walking forwards; either way dst may start
// at src.
inline int VectorPart(int n)
{
    // With 16-sample blocks, n = 37 gives 32, leaving samples 32 to 36 to the plain loop.
    return VYN_AUDIO_SIMD ? n - n % kAudioSIMDBlock : 0;
}

#if VYN_AUDIO_SIMD
#define VYN_AUDIO_VECTOR(call) call
#else
// The call's text is dropped here, so the AudioSIMD names need not exist; VectorPart is then 0 and
// the plain loops do all the work.
#define VYN_AUDIO_VECTOR(call) ((void)0)
#endif

// Widening conversions walk backwards so that dst may overlap src.
void S8ToF32(float *dst, const void *src, int n)
{
    const int8_t *in = static_cast<const int8_t *>(src);
    const int m = VectorPart(n);
    for (int i = n - 1; i >= m; --i) {
        dst[i] = static_cast<float>(in[i]) * (1.0f / 128.0f);
    }
    VYN_AUDIO_VECTOR(AudioSIMD_S8ToF32(dst, in, m));
}

void U8ToF32(float *dst, const void *src, int n)
{
    const uint8_t *in = static_cast<const uint8_t *>(src);
    const int m = VectorPart(n);
    for (int i = n - 1; i >= m; --i) {
        // Centred on 128: 0 gives -1.0, 128 gives 0.0 and 255 gives 0.9921875.
        dst[i] = static_cast<float>(static_cast<int>(in[i]) - 128) * (1.0f / 128.0f);
    }
    VYN_AUDIO_VECTOR(AudioSIMD_U8ToF32(dst, in, m));
}

void S16ToF32(float *dst, const void *src, int n)
{
    const int16_t *in = static_cast<const int16_t *>(src);
    const int m = VectorPart(n);
    for (int i = n - 1; i >= m; --i) {
        dst[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
    }
    VYN_AUDIO_VECTOR(AudioSIMD_S16ToF32(dst, in, m));
}

void S32ToF32(float *dst, const void *src, int n)
{
    const int32_t *in = static_cast<const int32_t *>(src);
    const int m = VectorPart(n);
    // Input and output samples are equally wide, so with dst at src each store replaces only
    // samples already read, and the tail may come last.
    VYN_AUDIO_VECTOR(AudioSIMD_S32ToF32(dst, in, m));
    for (int i = m; i < n; ++i) {
        dst[i] = static_cast<float>(in[i]) * (1.0f / 2147483648.0f);
    }
}

// x * 2^31 truncated toward zero and saturated to 32 bits (NaN gives 0).
inline int32_t ScaleTruncSat32(float x)
{
    const float s = x * 2147483648.0f;
    // The range tests come before the cast because casting an out-of-range float to int is
    // undefined. 1.0 scales to 2^31 and becomes INT32_MAX; NaN fails both tests and is caught
    // below.
    if (s >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (s <= -2147483648.0f) {
        return INT32_MIN;
    }
    if (s != s) {
        return 0;
    }
    return static_cast<int32_t>(s);
}

// Rounds to nearest (ties away from zero) and clamps to [lo, hi] (NaN gives 0).
inline int32_t RoundClamp(float x, float scale, int32_t lo, int32_t hi)
{
    const float s = x * scale;
    if (s != s) {
        return 0;
    }
    if (s >= static_cast<float>(hi)) {
        return hi;
    }
    if (s <= static_cast<float>(lo)) {
        return lo;
    }
    // The clamps above keep this cast in range: at scale 128, 1.0 has already returned 127, while
    // a scaled 2.5 rounds to 3 and -2.5 to -3.
    return static_cast<int32_t>(__builtin_roundf(s));
}

void F32ToS8Vector(void *dst, const float *src, int n)
{
    int8_t *out = static_cast<int8_t *>(dst);
    const int m = VectorPart(n);
    VYN_AUDIO_VECTOR(AudioSIMD_F32ToS8Trunc(out, src, m));
    for (int i = m; i < n; ++i) {
        // The shift keeps the sign and rounds down, so 0.5 gives 64 but a tiny negative such as
        // -0.001 gives -1, where F32ToS8Scalar gives 0.
        out[i] = static_cast<int8_t>(ScaleTruncSat32(src[i]) >> 24);
    }
}

void F32ToU8Vector(void *dst, const float *src, int n)
{
    uint8_t *out = static_cast<uint8_t *>(dst);
    const int m = VectorPart(n);
    VYN_AUDIO_VECTOR(AudioSIMD_F32ToU8Trunc(out, src, m));
    for (int i = m; i < n; ++i) {
        // Flipping the top bit turns the signed byte into an offset one: -1.0 gives 0, 0.0 gives
        // 128 and 1.0 gives 255.
        out[i] = static_cast<uint8_t>((static_cast<uint32_t>(ScaleTruncSat32(src[i])) >> 24) ^ 0x80u);
    }
}

void F32ToS16Vector(void *dst, const float *src, int n)
{
    int16_t *out = static_cast<int16_t *>(dst);
    const int m = VectorPart(n);
    VYN_AUDIO_VECTOR(AudioSIMD_F32ToS16Trunc(out, src, m));
    for (int i = m; i < n; ++i) {
        out[i] = static_cast<int16_t>(ScaleTruncSat32(src[i]) >> 16);
    }
}

// Both tables share this truncating form, so 32-bit output does not depend on the chosen path.
void F32ToS32(void *dst, const float *src, int n)
{
    int32_t *out = static_cast<int32_t *>(dst);
    const int m = VectorPart(n);
    VYN_AUDIO_VECTOR(AudioSIMD_F32ToS32Trunc(out, src, m));
    for (int i = m; i < n; ++i) {
        out[i] = ScaleTruncSat32(src[i]);
    }
}

void F32ToS8Scalar(void *dst, const float *src, int n)
{
    int8_t *out = static_cast<int8_t *>(dst);
    const int m = VectorPart(n);
    VYN_AUDIO_VECTOR(AudioSIMD_F32ToS8Round(out, src, m));
    for (int i = m; i < n; ++i) {
        out[i] = static_cast<int8_t>(RoundClamp(src[i], 128.0f, -128, 127));
    }
}

void F32ToU8Scalar(void *dst, const float *src, int n)
{
    uint8_t *out = static_cast<uint8_t *>(dst);
    const int m = VectorPart(n);
    VYN_AUDIO_VECTOR(AudioSIMD_F32ToU8Round(out, src, m));
    for (int i = m; i < n; ++i) {
        // Clamped as a signed value first, then shifted to 0..255.
        out[i] = static_cast<uint8_t>(RoundClamp(src[i], 128.0f, -128, 127) + 128);
    }
}

void F32ToS16Scalar(void *dst, const float *src, int n)
{
    int16_t *out = static_cast<int16_t *>(dst);
    const int m = VectorPart(n);
    VYN_AUDIO_VECTOR(AudioSIMD_F32ToS16Round(out, src, m));
    for (int i = m; i < n; ++i) {
        out[i] = static_cast<int16_t>(RoundClamp(src[i], 32768.0f, -32768, 32767));
    }
}

// Entries are positional and must follow the field order of AudioSampleConverters.
constexpr AudioSampleConverters kScalar = {
    S8ToF32, U8ToF32, S16ToF32, S32ToF32, F32ToS8Scalar, F32ToU8Scalar, F32ToS16Scalar, F32ToS32,
};
// 0.006 scales to 0.768 in 8 bits: this table gives 0, kScalar gives 1.
constexpr AudioSampleConverters kVector = {
    S8ToF32, U8ToF32, S16ToF32, S32ToF32, F32ToS8Vector, F32ToU8Vector, F32ToS16Vector, F32ToS32,
};

// 0 not chosen yet, 1 scalar, 2 vector.
std::atomic<int> g_path{0};
// 0 means no override; 1 and 2 mean the same as in g_path.
std::atomic<int> g_forced{0};

} // namespace

void SelectAudioConverters(void)
{
    if (g_path.load(std::memory_order_acquire) == 0) {
        // Without NEON the rounding table is chosen, even where block routines are compiled in.
        g_path.store(VYN_HasNEON() ? 2 : 1, std::memory_order_release);
    }
}

void ForceAudioConvertPath(AudioConvertPath path)
{
    // Any other path value clears the override and brings back the detected choice, which g_path
    // keeps.
    g_forced.store(path == AudioConvertPath::Scalar ? 1 : path == AudioConvertPath::Vector ? 2 : 0,
                   std::memory_order_release);
}

// Reports only a forced scalar path, not one chosen by detection.
bool AudioScalarConversionForced(void)
{
    return g_forced.load(std::memory_order_acquire) == 1;
}

// The tables are constant, so a reference already taken stays valid but does not follow a later
// ForceAudioConvertPath.
const AudioSampleConverters &GetAudioSampleConverters(void)
{
    int path = g_forced.load(std::memory_order_acquire);
    if (path == 0) {
        SelectAudioConverters();
        path = g_path.load(std::memory_order_acquire);
    }
    return path == 2 ? kVector : kScalar;
}

// Sample sizes other than 2 and 4 bytes leave the buffer untouched.
void SwapAudioSamples(void *buf, int num_samples, int bytes_per_sample)
{
    uint8_t *p = static_cast<uint8_t *>(buf);
    if (bytes_per_sample == 2) {
        for (int i = 0; i < num_samples; ++i, p += 2) {
            const uint8_t t = p[0];
            p[0] = p[1];
            p[1] = t;
        }
    } else if (bytes_per_sample == 4) {
        for (int i = 0; i < num_samples; ++i, p += 4) {
            uint32_t v;
            // Copying through v avoids needing 4-byte alignment of buf.
            __builtin_memcpy(&v, p, 4);
            v = __builtin_bswap32(v);
            __builtin_memcpy(p, &v, 4);
        }
    }
}
