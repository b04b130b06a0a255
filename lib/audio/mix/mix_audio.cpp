#include "VYN_internal.h"

// Sums are evaluated exactly as written (no fused multiply-add), so every platform
// produces the same bytes.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// Volume in 1/128 steps; NaN counts as 0, huge values saturate.
int64_t VolumeSteps(float volume)
{
    const double v = static_cast<double>(volume) * 128.0;
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483648.0) {
        return 2147483648LL;
    }
    if (v <= -2147483648.0) {
        return -2147483648LL;
    }
    return static_cast<int64_t>(__builtin_round(v));
}

inline int64_t Clamp64(int64_t x, int64_t lo, int64_t hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

inline uint16_t Swap(uint16_t w)
{
    return __builtin_bswap16(w);
}

inline uint32_t Swap(uint32_t w)
{
    return __builtin_bswap32(w);
}

// Mixes whole samples of `Word` width: the words are read in native order, handed to `op`
// (source, destination) and its result is stored back in the buffer's byte order.
template <typename Word, typename Op>
void MixWords(uint8_t *dst, const uint8_t *src, uint32_t len, bool big_endian, Op op)
{
    constexpr uint32_t kSize = sizeof(Word);
    for (uint32_t i = 0; i + kSize <= len; i += kSize) {
        Word s, d;
        __builtin_memcpy(&s, src + i, kSize); // inlined to a load; the exported copy is a call
        __builtin_memcpy(&d, dst + i, kSize);
        if (big_endian) {
            s = Swap(s);
            d = Swap(d);
        }
        Word out = op(s, d);
        if (big_endian) {
            out = Swap(out);
        }
        __builtin_memcpy(dst + i, &out, kSize);
    }
}

// The scaled source stays wide and the sum is clamped once, so a loud sample at a volume
// above 1 saturates instead of wrapping round to the opposite sign.
void MixS16(uint8_t *dst, const uint8_t *src, uint32_t len, int64_t v, bool big_endian)
{
    MixWords<uint16_t>(dst, src, len, big_endian, [v](uint16_t s16, uint16_t d16) {
        const int64_t s = v * static_cast<int16_t>(s16) / 128;
        return static_cast<uint16_t>(static_cast<int16_t>(Clamp64(static_cast<int16_t>(d16) + s, -32768, 32767)));
    });
}

void MixS32(uint8_t *dst, const uint8_t *src, uint32_t len, int64_t v, bool big_endian)
{
    MixWords<uint32_t>(dst, src, len, big_endian, [v](uint32_t s32, uint32_t d32) {
        // |source| <= 2^31 and |v| <= 2^31 keep the product inside 64 bits.
        const int64_t s = static_cast<int64_t>(static_cast<int32_t>(s32)) * v / 128;
        const int64_t sum = Clamp64(static_cast<int64_t>(static_cast<int32_t>(d32)) + Clamp64(s, INT32_MIN * 2LL, INT32_MAX * 2LL),
                                    INT32_MIN, INT32_MAX);
        return static_cast<uint32_t>(static_cast<int32_t>(sum));
    });
}

// A named function rather than a lambda, so the float sum is certain to fall under the
// contraction setting above.
uint32_t MixF32Word(uint32_t sb, uint32_t db, float volume)
{
    float s, d;
    __builtin_memcpy(&s, &sb, 4);
    __builtin_memcpy(&d, &db, 4);
    float r = d + volume * s;
    r = r < -1.0f ? -1.0f : (r > 1.0f ? 1.0f : r);
    uint32_t out;
    __builtin_memcpy(&out, &r, 4);
    return out;
}

#if defined(__x86_64__) || defined(__aarch64__)
// Native-order floats four at a time: the same sum and clamp per lane as MixF32Word (NaN
// passes both comparisons unchanged), so the bytes are the same.
typedef float MixV4 __attribute__((vector_size(16)));

uint32_t MixF32Native(uint8_t *dst, const uint8_t *src, uint32_t len, float volume)
{
    const MixV4 vol = { volume, volume, volume, volume };
    const MixV4 lo = { -1.0f, -1.0f, -1.0f, -1.0f };
    const MixV4 hi = { 1.0f, 1.0f, 1.0f, 1.0f };
    uint32_t i = 0;
    for (; i + sizeof(MixV4) <= len; i += sizeof(MixV4)) {
        MixV4 s, d;
        __builtin_memcpy(&s, src + i, sizeof(s));
        __builtin_memcpy(&d, dst + i, sizeof(d));
        MixV4 r = d + vol * s;
        r = r < lo ? lo : (r > hi ? hi : r);
        __builtin_memcpy(dst + i, &r, sizeof(r));
    }
    return i;
}
#else
uint32_t MixF32Native(uint8_t *, const uint8_t *, uint32_t, float)
{
    return 0;
}
#endif

void MixF32(uint8_t *dst, const uint8_t *src, uint32_t len, float volume, bool big_endian)
{
    if (!big_endian) {
        const uint32_t done = MixF32Native(dst, src, len, volume);
        dst += done;
        src += done;
        len -= done;
    }
    MixWords<uint32_t>(dst, src, len, big_endian,
                       [volume](uint32_t sb, uint32_t db) { return MixF32Word(sb, db, volume); });
}

} // namespace

bool VYN_MixAudio(uint8_t *dst, const uint8_t *src, VYN_AudioFormat format, uint32_t len, float volume)
{
    if (!dst) {
        return VYN_SetInvalidParamError("dst");
    }
    if (!src) {
        return VYN_SetInvalidParamError("src");
    }
    const int64_t v = VolumeSteps(volume);
    if (v == 0) {
        return true;
    }
    switch (format) {
    case VYN_AUDIO_U8:
        for (uint32_t i = 0; i < len; ++i) {
            const int64_t s = v * (static_cast<int>(src[i]) - 128) / 128;
            dst[i] = static_cast<uint8_t>(Clamp64(dst[i] + s, 0, 255));
        }
        return true;
    case VYN_AUDIO_S8:
        for (uint32_t i = 0; i < len; ++i) {
            const int64_t s = v * static_cast<int8_t>(src[i]) / 128;
            dst[i] = static_cast<uint8_t>(static_cast<int8_t>(Clamp64(static_cast<int8_t>(dst[i]) + s, -128, 127)));
        }
        return true;
    case VYN_AUDIO_S16LE: MixS16(dst, src, len, v, false); return true;
    case VYN_AUDIO_S16BE: MixS16(dst, src, len, v, true); return true;
    case VYN_AUDIO_S32LE: MixS32(dst, src, len, v, false); return true;
    case VYN_AUDIO_S32BE: MixS32(dst, src, len, v, true); return true;
    case VYN_AUDIO_F32LE: MixF32(dst, src, len, volume, false); return true;
    case VYN_AUDIO_F32BE: MixF32(dst, src, len, volume, true); return true;
    default:
        return VYN_SetError("VYN_MixAudio(): unknown audio format");
    }
}
