#include "VYN_internal.h"

#include <initializer_list>
#include <utility>

#include "audio/convert/audio_convert.h"
#include "audio/convert/channel_convert_simd.h"
#include "audio/convert/sample_convert_simd.h"

// Sums are evaluated exactly as written (no fused multiply-add), so every platform
// produces the same bytes.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

// Channel orders: 1 M; 2 FL FR; 3 FL FR LFE; 4 FL FR BL BR; 5 FL FR LFE BL BR;
// 6 FL FR FC LFE BL BR; 7 FL FR FC LFE BC SL SR; 8 FL FR FC LFE BL BR SL SR.
// Each output channel is zero, a copy, a weighted sum evaluated left to right, or a scaled
// sum (scale x (a + b + ...), plus one optional weighted term): the float results depend on
// the form, so the table keeps each formula's own shape.

namespace {

struct Term {
    int ch;
    float coef;
};

enum class Kind { Zero, Copy, Weighted, Scaled };

struct Out {
    Kind kind = Kind::Zero;
    int n = 0;
    Term t[8] = {};
    float scale = 0.0f;
    int extra_ch = -1;
    float extra_coef = 0.0f;
};

struct Mix {
    int sc = 0;
    int dc = 0;
    Out out[8] = {};
};

constexpr Out Z() { return Out{}; }

constexpr Out C(int ch)
{
    Out o;
    o.kind = Kind::Copy;
    o.n = 1;
    o.t[0] = { ch, 1.0f };
    return o;
}

constexpr Out W(std::initializer_list<Term> terms)
{
    Out o;
    o.kind = Kind::Weighted;
    for (const Term &t : terms) {
        o.t[o.n++] = t;
    }
    return o;
}

constexpr Out S(float scale, std::initializer_list<int> chs, int extra_ch = -1, float extra_coef = 0.0f)
{
    Out o;
    o.kind = Kind::Scaled;
    for (int c : chs) {
        o.t[o.n++] = { c, 1.0f };
    }
    o.scale = scale;
    o.extra_ch = extra_ch;
    o.extra_coef = extra_coef;
    return o;
}

constexpr Mix M(int sc, int dc, std::initializer_list<Out> outs)
{
    Mix m;
    m.sc = sc;
    m.dc = dc;
    int i = 0;
    for (const Out &o : outs) {
        m.out[i++] = o;
    }
    return m;
}

// Channel indices by name, per layout.
enum { FL = 0, FR = 1 };

constexpr Mix MakeMix(int s, int d)
{
    if (s == 1) { // mono up: FL = FR = M
        Mix m = M(1, d, {});
        m.out[0] = C(0);
        m.out[1] = C(0);
        return m;
    }
    if (s == 2) {
        if (d == 1) {
            return M(2, 1, { W({ { 0, 0.5f }, { 1, 0.5f } }) });
        }
        Mix m = M(2, d, {});
        m.out[0] = C(0);
        m.out[1] = C(1);
        return m;
    }
    if (s == 3) { // FL FR LFE
        switch (d) {
        case 1: return M(3, 1, { S(0.33333334f, { 0, 1, 2 }) });
        case 2: return M(3, 2, { W({ { 0, 0.8f }, { 2, 0.2f } }), W({ { 1, 0.8f }, { 2, 0.2f } }) });
        case 4: return M(3, 4, { W({ { 0, 0.8888889f }, { 2, 0.11111111f } }),
                                 W({ { 1, 0.8888889f }, { 2, 0.11111111f } }),
                                 W({ { 2, 0.11111111f } }), W({ { 2, 0.11111111f } }) });
        case 5: return M(3, 5, { C(0), C(1), C(2) });
        default: return M(3, d, { C(0), C(1), Z(), C(2) }); // 6, 7, 8: LFE at index 3
        }
    }
    if (s == 4) { // FL FR BL BR
        switch (d) {
        case 1: return M(4, 1, { S(0.25f, { 0, 1, 2, 3 }) });
        case 2:
        case 3: return M(4, d, { W({ { 0, 0.421f }, { 2, 0.359f }, { 3, 0.22f } }),
                                 W({ { 1, 0.421f }, { 2, 0.22f }, { 3, 0.359f } }) });
        case 5: return M(4, 5, { C(0), C(1), Z(), C(2), C(3) });
        case 7: return M(4, 7, { W({ { 0, 0.94f } }), W({ { 1, 0.94f } }), Z(), Z(),
                                 W({ { 2, 0.5f }, { 3, 0.5f } }), W({ { 2, 0.796f } }), W({ { 3, 0.796f } }) });
        default: return M(4, d, { C(0), C(1), Z(), Z(), C(2), C(3) }); // 6, 8
        }
    }
    if (s == 5) { // FL FR LFE BL BR
        switch (d) {
        case 1: return M(5, 1, { S(0.2f, { 0, 1, 2, 3, 4 }) });
        case 2: return M(5, 2, { W({ { 0, 0.37422222f }, { 2, 0.11111111f }, { 3, 0.3191111f }, { 4, 0.19555555f } }),
                                 W({ { 1, 0.37422222f }, { 2, 0.11111111f }, { 3, 0.19555555f }, { 4, 0.3191111f } }) });
        case 3: return M(5, 3, { W({ { 0, 0.421f }, { 3, 0.359f }, { 4, 0.22f } }),
                                 W({ { 1, 0.421f }, { 3, 0.22f }, { 4, 0.359f } }), C(2) });
        case 4: return M(5, 4, { W({ { 0, 0.9411765f }, { 2, 0.05882353f } }),
                                 W({ { 1, 0.9411765f }, { 2, 0.05882353f } }),
                                 W({ { 3, 0.9411765f }, { 2, 0.05882353f } }),
                                 W({ { 4, 0.9411765f }, { 2, 0.05882353f } }) });
        case 7: return M(5, 7, { W({ { 0, 0.94f } }), W({ { 1, 0.94f } }), Z(), C(2),
                                 W({ { 3, 0.5f }, { 4, 0.5f } }), W({ { 3, 0.796f } }), W({ { 4, 0.796f } }) });
        default: return M(5, d, { C(0), C(1), Z(), C(2), C(3), C(4) }); // 6, 8
        }
    }
    if (s == 6) { // FL FR FC LFE BL BR
        switch (d) {
        case 1: return M(6, 1, { S(0.16666667f, { 0, 1, 2, 3, 4, 5 }) });
        case 2: return M(6, 2, {
            W({ { 0, 0.29454544f }, { 2, 0.20818181f }, { 3, 0.09090909f }, { 4, 0.25181818f }, { 5, 0.15454546f } }),
            W({ { 1, 0.29454544f }, { 2, 0.20818181f }, { 3, 0.09090909f }, { 4, 0.15454546f }, { 5, 0.25181818f } }) });
        case 3: return M(6, 3, { W({ { 0, 0.324f }, { 2, 0.229f }, { 4, 0.277f }, { 5, 0.17f } }),
                                 W({ { 1, 0.324f }, { 2, 0.229f }, { 4, 0.17f }, { 5, 0.277f } }), C(3) });
        case 4: return M(6, 4, { W({ { 0, 0.5580953f }, { 2, 0.3942857f }, { 3, 0.04761905f } }),
                                 W({ { 1, 0.5580953f }, { 2, 0.3942857f }, { 3, 0.04761905f } }),
                                 W({ { 4, 0.5580953f }, { 3, 0.04761905f } }),
                                 W({ { 5, 0.5580953f }, { 3, 0.04761905f } }) });
        case 5: return M(6, 5, { W({ { 0, 0.586f }, { 2, 0.414f } }), W({ { 1, 0.586f }, { 2, 0.414f } }), C(3),
                                 W({ { 4, 0.586f } }), W({ { 5, 0.586f } }) });
        case 7: return M(6, 7, { W({ { 0, 0.94f } }), W({ { 1, 0.94f } }), W({ { 2, 0.94f } }), C(3),
                                 W({ { 4, 0.5f }, { 5, 0.5f } }), W({ { 4, 0.796f } }), W({ { 5, 0.796f } }) });
        default: return M(6, 8, { C(0), C(1), C(2), C(3), C(4), C(5) });
        }
    }
    if (s == 7) { // FL FR FC LFE BC SL SR
        switch (d) {
        case 1: return M(7, 1, { S(0.14314285f, { 0, 1, 2, 4, 5, 6 }, 3, 0.14285715f) });
        case 2: return M(7, 2, {
            W({ { 0, 0.24738462f }, { 2, 0.17446153f }, { 3, 0.07692308f }, { 4, 0.17446153f }, { 5, 0.22615385f }, { 6, 0.10061538f } }),
            W({ { 1, 0.24738462f }, { 2, 0.17446153f }, { 3, 0.07692308f }, { 4, 0.17446153f }, { 5, 0.10061538f }, { 6, 0.22615385f } }) });
        case 3: return M(7, 3, {
            W({ { 0, 0.268f }, { 2, 0.189f }, { 4, 0.189f }, { 5, 0.245f }, { 6, 0.109f } }),
            W({ { 1, 0.268f }, { 2, 0.189f }, { 4, 0.189f }, { 5, 0.109f }, { 6, 0.245f } }), C(3) });
        case 4: return M(7, 4, {
            W({ { 0, 0.46368f }, { 2, 0.32736f }, { 3, 0.04f }, { 5, 0.16896f } }),
            W({ { 1, 0.46368f }, { 2, 0.32736f }, { 3, 0.04f }, { 6, 0.16896f } }),
            W({ { 4, 0.32736f }, { 3, 0.04f }, { 5, 0.43104f } }),
            W({ { 4, 0.32736f }, { 3, 0.04f }, { 6, 0.43104f } }) });
        case 5: return M(7, 5, {
            W({ { 0, 0.483f }, { 2, 0.341f }, { 5, 0.176f } }),
            W({ { 1, 0.483f }, { 2, 0.341f }, { 6, 0.176f } }), C(3),
            W({ { 5, 0.449f }, { 4, 0.341f } }), W({ { 6, 0.449f }, { 4, 0.341f } }) });
        case 6: return M(7, 6, {
            W({ { 0, 0.611f }, { 5, 0.223f } }), W({ { 1, 0.611f }, { 6, 0.223f } }), W({ { 2, 0.611f } }), C(3),
            W({ { 5, 0.568f }, { 4, 0.432f } }), W({ { 6, 0.568f }, { 4, 0.432f } }) });
        default: return M(7, 8, { C(0), C(1), C(2), C(3), W({ { 4, 0.707f } }), W({ { 4, 0.707f } }), C(5), C(6) });
        }
    }
    // 8: FL FR FC LFE BL BR SL SR
    switch (d) {
    case 1: return M(8, 1, { S(0.125125f, { 0, 1, 2, 4, 5, 6, 7 }, 3, 0.125f) });
    case 2: return M(8, 2, {
        W({ { 0, 0.21186666f }, { 2, 0.15026666f }, { 3, 0.06666667f }, { 4, 0.18106668f }, { 5, 0.11106667f }, { 6, 0.19413334f }, { 7, 0.08586667f } }),
        W({ { 1, 0.21186666f }, { 2, 0.15026666f }, { 3, 0.06666667f }, { 4, 0.11106667f }, { 5, 0.18106668f }, { 6, 0.08586667f }, { 7, 0.19413334f } }) });
    case 3: return M(8, 3, {
        W({ { 0, 0.227f }, { 2, 0.161f }, { 4, 0.194f }, { 5, 0.119f }, { 6, 0.208f }, { 7, 0.092f } }),
        W({ { 1, 0.227f }, { 2, 0.161f }, { 4, 0.119f }, { 5, 0.194f }, { 6, 0.092f }, { 7, 0.208f } }), C(3) });
    case 4: return M(8, 4, {
        W({ { 0, 0.46634483f }, { 2, 0.32924137f }, { 3, 0.03448276f }, { 6, 0.16993104f } }),
        W({ { 1, 0.46634483f }, { 2, 0.32924137f }, { 3, 0.03448276f }, { 7, 0.16993104f } }),
        W({ { 4, 0.46634483f }, { 3, 0.03448276f }, { 6, 0.43351725f } }),
        W({ { 5, 0.46634483f }, { 3, 0.03448276f }, { 7, 0.43351725f } }) });
    case 5: return M(8, 5, {
        W({ { 0, 0.483f }, { 2, 0.341f }, { 6, 0.176f } }),
        W({ { 1, 0.483f }, { 2, 0.341f }, { 7, 0.176f } }), C(3),
        W({ { 4, 0.483f }, { 6, 0.449f } }), W({ { 5, 0.483f }, { 7, 0.449f } }) });
    case 6: return M(8, 6, {
        W({ { 0, 0.518f }, { 6, 0.189f } }), W({ { 1, 0.518f }, { 7, 0.189f } }), W({ { 2, 0.518f } }), C(3),
        W({ { 4, 0.518f }, { 6, 0.482f } }), W({ { 5, 0.518f }, { 7, 0.482f } }) });
    default: return M(8, 7, {
        W({ { 0, 0.541f } }), W({ { 1, 0.541f } }), W({ { 2, 0.541f } }), C(3),
        W({ { 4, 0.288f }, { 5, 0.288f } }), W({ { 4, 0.459f }, { 6, 0.541f } }), W({ { 5, 0.459f }, { 7, 0.541f } }) });
    }
}

template <int S, int D>
struct MixTable {
    static constexpr Mix value = MakeMix(S, D);
};

// One output channel. The descriptor is a compile-time constant, so each converter compiles
// to its own straight-line formula; the operations stay in the table's order.
template <int S, int D, int d>
inline float MixOne(const float *in)
{
    constexpr Out e = MixTable<S, D>::value.out[d];
    if constexpr (e.kind == Kind::Zero) {
        return 0.0f;
    } else if constexpr (e.kind == Kind::Copy) {
        return in[e.t[0].ch];
    } else if constexpr (e.kind == Kind::Weighted) {
        float acc = e.t[0].coef * in[e.t[0].ch];
        for (int k = 1; k < e.n; ++k) {
            acc = acc + e.t[k].coef * in[e.t[k].ch];
        }
        return acc;
    } else {
        float sum = in[e.t[0].ch];
        for (int k = 1; k < e.n; ++k) {
            sum = sum + in[e.t[k].ch];
        }
        float r = sum * e.scale;
        if constexpr (e.extra_ch >= 0) {
            r = r + e.extra_coef * in[e.extra_ch];
        }
        return r;
    }
}

template <int S, int D, int... d>
inline void MixFrame(float *out, const float *in, std::integer_sequence<int, d...>)
{
    const float o[D] = { MixOne<S, D, d>(in)... };
    for (int c = 0; c < D; ++c) {
        out[c] = o[c];
    }
}

template <int S, int D>
inline void MixFrame(float *out, const float *in)
{
    MixFrame<S, D>(out, in, std::make_integer_sequence<int, D>{});
}

// Every input sample of a frame is read before its output is written; upmixing walks
// backwards and downmixing forwards, so dst may equal src.
template <int S, int D>
void ConvertChannels(float *dst, const float *src, int frames)
{
    if constexpr (D > S) {
        for (int f = frames - 1; f >= 0; --f) {
            float in[S];
            for (int c = 0; c < S; ++c) {
                in[c] = src[f * S + c];
            }
            MixFrame<S, D>(dst + f * D, in);
        }
    } else {
        for (int f = 0; f < frames; ++f) {
            float in[S];
            for (int c = 0; c < S; ++c) {
                in[c] = src[f * S + c];
            }
            MixFrame<S, D>(dst + f * D, in);
        }
    }
}

// Vector forms of the most common layouts (mono and stereo up, stereo down, every
// layout down to stereo): four lanes computing the same float operations
// in the same order as the per-frame formulas above (the copies move bits unchanged), so
// their bytes equal those of ConvertChannels. Upmixes run the leftover frames at the end
// first and then the blocks from the last down; downmixes run the blocks first, so dst
// may equal src in both.
#if VYN_AUDIO_SIMD
typedef float V4 __attribute__((vector_size(16)));

inline V4 Load(const float *p)
{
    V4 v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store(float *p, V4 v)
{
    __builtin_memcpy(p, &v, sizeof(v));
}

#if defined(__x86_64__)
// Runs a 256-bit upmix on whole blocks of `B` frames. Stores that straddle cache lines cost
// dearly once the output leaves the first-level cache, so up to three leading frames are
// done one by one where that puts the blocks' output on a 32-byte boundary. The order keeps
// in-place conversion safe: the trailing frames, the blocks from the last, then the leading
// frames, each walking backwards.
template <int S, int D, int B>
void WideUpmix(float *dst, const float *src, int frames, void (*blocks)(float *, const float *, int))
{
    int lead = 0;
    while (lead < 4 && (reinterpret_cast<uintptr_t>(dst + D * lead) & 31) != 0) {
        ++lead;
    }
    if (lead == 4 || lead > frames) {
        lead = 0;
    }
    const int m = (frames - lead) & ~(B - 1);
    ConvertChannels<S, D>(dst + D * (lead + m), src + S * (lead + m), frames - lead - m);
    blocks(dst + D * lead, src + S * lead, m);
    ConvertChannels<S, D>(dst, src, lead);
}
#endif

void MonoToStereo(float *dst, const float *src, int frames)
{
#if defined(__aarch64__)
    const int m16 = frames & ~15;
    ConvertChannels<1, 2>(dst + 2 * m16, src + m16, frames - m16);
    AudioNEON_MonoToStereo(dst, src, m16);
#else
    if (AudioSIMD_UseAVX2()) {
        WideUpmix<1, 2, 8>(dst, src, frames, AudioAVX2_MonoToStereo);
        return;
    }
    const int m = frames & ~3;
    ConvertChannels<1, 2>(dst + 2 * m, src + m, frames - m);
    for (int f = m - 4; f >= 0; f -= 4) {
        const V4 x = Load(src + f);
        const V4 lo = __builtin_shufflevector(x, x, 0, 0, 1, 1);
        const V4 hi = __builtin_shufflevector(x, x, 2, 2, 3, 3);
        Store(dst + 2 * f, lo);
        Store(dst + 2 * f + 4, hi);
    }
#endif
}

void StereoTo51(float *dst, const float *src, int frames)
{
    static_assert(MixTable<2, 6>::value.out[0].kind == Kind::Copy && MixTable<2, 6>::value.out[2].kind == Kind::Zero,
                  "stereo to 5.1 keeps the front pair and silences the rest");
#if defined(__aarch64__)
    const int m8 = frames & ~7;
    ConvertChannels<2, 6>(dst + 6 * m8, src + 2 * m8, frames - m8);
    AudioNEON_StereoTo51(dst, src, m8);
#else
    if (AudioSIMD_UseAVX2()) {
        WideUpmix<2, 6, 4>(dst, src, frames, AudioAVX2_StereoTo51);
        return;
    }
    const int m = frames & ~1;
    ConvertChannels<2, 6>(dst + 6 * m, src + 2 * m, frames - m);
    const V4 zero = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (int f = m - 2; f >= 0; f -= 2) {
        const V4 x = Load(src + 2 * f); // L0 R0 L1 R1
        Store(dst + 6 * f, __builtin_shufflevector(x, zero, 0, 1, 4, 4));
        Store(dst + 6 * f + 4, __builtin_shufflevector(x, zero, 4, 4, 2, 3));
        Store(dst + 6 * f + 8, zero);
    }
#endif
}

void StereoToMono(float *dst, const float *src, int frames)
{
    constexpr Out e = MixTable<2, 1>::value.out[0];
    static_assert(e.kind == Kind::Weighted && e.n == 2 && e.t[0].ch == 0 && e.t[1].ch == 1,
                  "stereo to mono is a weighted pair");
    const V4 c0 = { e.t[0].coef, e.t[0].coef, e.t[0].coef, e.t[0].coef };
    const V4 c1 = { e.t[1].coef, e.t[1].coef, e.t[1].coef, e.t[1].coef };
    const int m = frames & ~3;
    for (int f = 0; f < m; f += 4) {
        const V4 a = Load(src + 2 * f), b = Load(src + 2 * f + 4);
        const V4 l = __builtin_shufflevector(a, b, 0, 2, 4, 6);
        const V4 r = __builtin_shufflevector(a, b, 1, 3, 5, 7);
        Store(dst + f, c0 * l + c1 * r);
    }
    ConvertChannels<2, 1>(dst + m, src + 2 * m, frames - m);
}

// Two frames per vector, lanes L0 R0 L1 R1; term k of each output is gathered and weighted
// per lane, and the sums run term by term as in the per-frame formula.
template <int S>
void DownmixToStereo(float *dst, const float *src, int frames)
{
    constexpr Out l = MixTable<S, 2>::value.out[0];
    constexpr Out r = MixTable<S, 2>::value.out[1];
    static_assert(l.kind == Kind::Weighted && r.kind == Kind::Weighted && l.n == r.n,
                  "both outputs are weighted sums of as many terms");
    const int m = frames & ~1;
    for (int f = 0; f < m; f += 2) {
        const float *p = src + S * f;
        V4 acc = V4{ l.t[0].coef, r.t[0].coef, l.t[0].coef, r.t[0].coef } *
                 V4{ p[l.t[0].ch], p[r.t[0].ch], p[S + l.t[0].ch], p[S + r.t[0].ch] };
        for (int k = 1; k < l.n; ++k) {
            acc = acc + V4{ l.t[k].coef, r.t[k].coef, l.t[k].coef, r.t[k].coef } *
                            V4{ p[l.t[k].ch], p[r.t[k].ch], p[S + l.t[k].ch], p[S + r.t[k].ch] };
        }
        Store(dst + 2 * f, acc);
    }
    ConvertChannels<S, 2>(dst + 2 * m, src + S * m, frames - m);
}

// 5.1 and 7.1 come in channel pairs (FL FR, FC LFE, BL BR, SL SR), and both stereo
// formulas take the channels in that order: two frames' front pairs line up with two output
// pairs (L0 R0 L1 R1), and every later channel, duplicated into both lanes of its frame,
// is the next term of both sums. The coefficients per term, left and right:
template <int S>
struct PairDownmix {
    float left[S - 1];
    float right[S - 1];
};

template <int S>
constexpr bool TakesChannelsInPairOrder()
{
    constexpr Out l = MixTable<S, 2>::value.out[0];
    constexpr Out r = MixTable<S, 2>::value.out[1];
    if (l.kind != Kind::Weighted || r.kind != Kind::Weighted || l.n != S - 1 || r.n != S - 1 || l.t[0].ch != 0 ||
        r.t[0].ch != 1) {
        return false;
    }
    for (int k = 1; k < S - 1; ++k) {
        if (l.t[k].ch != k + 1 || r.t[k].ch != k + 1) {
            return false;
        }
    }
    return true;
}

template <int S>
constexpr PairDownmix<S> MakePairDownmix()
{
    static_assert(TakesChannelsInPairOrder<S>(), "pairwise downmix needs the channels in order");
    PairDownmix<S> c{};
    for (int k = 0; k < S - 1; ++k) {
        c.left[k] = MixTable<S, 2>::value.out[0].t[k].coef;
        c.right[k] = MixTable<S, 2>::value.out[1].t[k].coef;
    }
    return c;
}

template <int S>
void PairDownmixToStereo(float *dst, const float *src, int frames)
{
    static constexpr PairDownmix<S> c = MakePairDownmix<S>();
    int m = 0;
    const int m2 = frames & ~1;
#if defined(__x86_64__)
    if (AudioSIMD_UseAVX2()) {
        m = frames & ~3;
        AudioAVX2_PairsToStereo<S>(dst, src, m, c.left, c.right);
    }
#elif defined(__aarch64__)
    AudioNEON_PairsToStereo<S>(dst, src, m2, c.left, c.right);
    m = m2;
#endif
    for (int f = m; f < m2; f += 2) {
        const float *p = src + S * f;
        // pair[k]: pair k of both frames.
        V4 pair[S / 2];
        if constexpr (S == 6) {
            const V4 a0 = Load(p), a1 = Load(p + 4), a2 = Load(p + 8);
            pair[0] = __builtin_shufflevector(a0, a1, 0, 1, 6, 7);
            pair[1] = __builtin_shufflevector(a0, a2, 2, 3, 4, 5);
            pair[2] = __builtin_shufflevector(a1, a2, 0, 1, 6, 7);
        } else {
            const V4 a0 = Load(p), a1 = Load(p + 4), a2 = Load(p + 8), a3 = Load(p + 12);
            pair[0] = __builtin_shufflevector(a0, a2, 0, 1, 4, 5);
            pair[1] = __builtin_shufflevector(a0, a2, 2, 3, 6, 7);
            pair[2] = __builtin_shufflevector(a1, a3, 0, 1, 4, 5);
            pair[3] = __builtin_shufflevector(a1, a3, 2, 3, 6, 7);
        }
        V4 acc = V4{ c.left[0], c.right[0], c.left[0], c.right[0] } * pair[0];
        for (int k = 1; k < S / 2; ++k) {
            const V4 first = __builtin_shufflevector(pair[k], pair[k], 0, 0, 2, 2);
            const V4 second = __builtin_shufflevector(pair[k], pair[k], 1, 1, 3, 3);
            const int t = 2 * k - 1;
            acc = acc + V4{ c.left[t], c.right[t], c.left[t], c.right[t] } * first;
            acc = acc + V4{ c.left[t + 1], c.right[t + 1], c.left[t + 1], c.right[t + 1] } * second;
        }
        Store(dst + 2 * f, acc);
    }
    ConvertChannels<S, 2>(dst + 2 * m2, src + S * m2, frames - m2);
}
#endif

using ChannelConverter = void (*)(float *, const float *, int);

template <int S, int D>
constexpr ChannelConverter Entry()
{
    if constexpr (S == D) {
        return nullptr;
    } else {
        return &ConvertChannels<S, D>;
    }
}

template <int S, int... D>
constexpr void FillRow(ChannelConverter *row, std::integer_sequence<int, D...>)
{
    ((row[D] = Entry<S, D + 1>()), ...);
}

struct ConverterTable {
    ChannelConverter fn[8][8] = {};
    constexpr ConverterTable()
    {
        FillRow<1>(fn[0], std::make_integer_sequence<int, 8>{});
        FillRow<2>(fn[1], std::make_integer_sequence<int, 8>{});
        FillRow<3>(fn[2], std::make_integer_sequence<int, 8>{});
        FillRow<4>(fn[3], std::make_integer_sequence<int, 8>{});
        FillRow<5>(fn[4], std::make_integer_sequence<int, 8>{});
        FillRow<6>(fn[5], std::make_integer_sequence<int, 8>{});
        FillRow<7>(fn[6], std::make_integer_sequence<int, 8>{});
        FillRow<8>(fn[7], std::make_integer_sequence<int, 8>{});
    }
};

constexpr ConverterTable kConverters;

} // namespace

void ConvertAudioChannels(float *dst, const float *src, int frames, int src_channels, int dst_channels)
{
    if (src_channels < 1 || src_channels > 8 || dst_channels < 1 || dst_channels > 8) {
        return;
    }
#if VYN_AUDIO_SIMD
    if (!AudioScalarConversionForced()) {
        ChannelConverter vec = nullptr;
        if (src_channels == 1 && dst_channels == 2) {
            vec = MonoToStereo;
        } else if (src_channels == 2 && dst_channels == 1) {
            vec = StereoToMono;
        } else if (src_channels == 2 && dst_channels == 6) {
            vec = StereoTo51;
        } else if (dst_channels == 2) {
            static constexpr ChannelConverter kToStereo[9] = { nullptr, nullptr, nullptr,
                                                               DownmixToStereo<3>, DownmixToStereo<4>,
                                                               DownmixToStereo<5>, PairDownmixToStereo<6>,
                                                               DownmixToStereo<7>, PairDownmixToStereo<8> };
            vec = kToStereo[src_channels];
        }
        if (vec) {
            vec(dst, src, frames);
            return;
        }
    }
#endif
    const ChannelConverter fn = kConverters.fn[src_channels - 1][dst_channels - 1];
    if (fn) {
        fn(dst, src, frames);
    } else if (dst != src) {
        VYN_memmove(dst, src, static_cast<size_t>(frames) * src_channels * sizeof(float));
    }
}
