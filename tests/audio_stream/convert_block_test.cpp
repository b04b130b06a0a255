// Block conversion against plain reference loops: every format pair on both narrowing
// paths, every channel layout pair written out from the layout formulas, maps and gain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VYN_internal.h"
#include "audio/convert/audio_convert.h"
#include "audio/convert/sample_convert_simd.h"

// Sums are evaluated exactly as written (no fused multiply-add), so every platform
// produces the same bytes.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// Source and destination both run over this list, so the pair test covers 64 combinations, each at
// three gains. A format added here needs its own case in RefDecode and RefEncode, because their
// default branches take the raw bits for a 32-bit float.
const VYN_AudioFormat kFormats[] = { VYN_AUDIO_U8, VYN_AUDIO_S8, VYN_AUDIO_S16LE, VYN_AUDIO_S16BE,
                                     VYN_AUDIO_S32LE, VYN_AUDIO_S32BE, VYN_AUDIO_F32LE, VYN_AUDIO_F32BE };

int Bytes(VYN_AudioFormat f) { return VYN_AUDIO_BYTESIZE(f); }

// Builds the value by shifting bytes, so neither the host's byte order nor the alignment of p
// matters. Bytes 0x12 0x34 give 0x1234 when be is set and 0x3412 when it is not. Narrow values
// come back zero-extended; the caller restores the sign by casting to the right width.
uint32_t LoadRaw(const uint8_t *p, int bytes, bool be)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = be ? 8 * (bytes - 1 - i) : 8 * i;
        v |= static_cast<uint32_t>(p[i]) << shift;
    }
    return v;
}

// Inverse of LoadRaw. Only the low `bytes` bytes of v are written, so callers may pass a negative
// sample sign-extended to 32 bits: 0xFFFFFFFE stored as 16 bits becomes FE FF in little endian.
void StoreRaw(uint8_t *p, uint32_t v, int bytes, bool be)
{
    for (int i = 0; i < bytes; ++i) {
        const int shift = be ? 8 * (bytes - 1 - i) : 8 * i;
        p[i] = static_cast<uint8_t>(v >> shift);
    }
}

// Maps integer samples to -1.0 up to about 1.0 by dividing by the negative full scale, so U8 0
// gives -1.0, 128 gives 0.0 and 255 gives 0.9921875. The casts through int8_t, int16_t and int32_t
// bring back the sign that LoadRaw leaves out.
float RefDecode(const uint8_t *p, VYN_AudioFormat f)
{
    const uint32_t v = LoadRaw(p, Bytes(f), VYN_AUDIO_ISBIGENDIAN(f));
    switch (f) {
    case VYN_AUDIO_U8: return (static_cast<float>(static_cast<int>(v) - 128)) / 128.0f;
    case VYN_AUDIO_S8: return static_cast<float>(static_cast<int8_t>(v)) / 128.0f;
    case VYN_AUDIO_S16LE: case VYN_AUDIO_S16BE: return static_cast<float>(static_cast<int16_t>(v)) / 32768.0f;
    // A float holds 24 significant bits, so the cast rounds large values: 2147483647 becomes
    // 2147483648.0f and decodes to exactly 1.0.
    case VYN_AUDIO_S32LE: case VYN_AUDIO_S32BE: return static_cast<float>(static_cast<int32_t>(v)) / 2147483648.0f;
    default: {
        float x;
        std::memcpy(&x, &v, 4);
        return x;
    }
    }
}

// Truncates toward zero and saturates to the 32-bit range, with NaN giving 0. The checks have to
// come before the cast, since converting a NaN or an infinity to an integer is undefined. The
// result fits an int32_t, which RefEncode relies on when it narrows it.
int64_t TruncSat(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483648LL;
    return static_cast<int64_t>(x);
}

// Rounds halves away from zero, so 1.5 gives 2 and -2.5 gives -3. Clamping compares in double
// before the cast, which brings infinities to lo or hi. NaN would fail both comparisons and reach
// the cast, hence the early return.
int64_t RoundClamp(double x, int64_t lo, int64_t hi)
{
    if (std::isnan(x)) return 0;
    const double r = std::round(x);
    return r < lo ? lo : (r > hi ? hi : static_cast<int64_t>(r));
}

// Two narrowing rules live here. The vector rule scales once to 32 bits, truncates and keeps the
// top bits; the scalar rule scales to the target width and rounds. For x = 3/65536 to S16, scalar
// sees 1.5 and gives 2, while vector has 98304 and 98304 >> 16 gives 1. Pass the flag that matches
// the forced path, or halfway samples will differ.
void RefEncode(uint8_t *p, float x, VYN_AudioFormat f, bool vector)
{
    const bool be = VYN_AUDIO_ISBIGENDIAN(f);
    // Products are exact in double for these powers of two.
    const int64_t t = TruncSat(static_cast<double>(static_cast<float>(x * 2147483648.0f)));
    uint32_t v = 0;
    switch (f) {
    case VYN_AUDIO_U8:
        // Flipping the top bit turns a signed byte into an offset one, the same as adding 128. For
        // 0.5, t is 0x40000000, the shift leaves 0x40 and the flip gives 0xC0, or 192; the scalar
        // side computes 64 + 128 = 192.
        v = vector ? ((static_cast<uint32_t>(t) >> 24) ^ 0x80u) : static_cast<uint32_t>(RoundClamp(x * 128.0f, -128, 127) + 128);
        break;
    case VYN_AUDIO_S8:
        v = static_cast<uint32_t>(vector ? (static_cast<int32_t>(t) >> 24) : RoundClamp(x * 128.0f, -128, 127));
        break;
    case VYN_AUDIO_S16LE: case VYN_AUDIO_S16BE:
        // Shifting the signed value right rounds toward minus infinity, so the vector rule is not
        // symmetric around zero: 3/65536 gives 1 but -3/65536 gives -2. The scalar rule gives 2
        // and -2.
        v = static_cast<uint32_t>(vector ? (static_cast<int32_t>(t) >> 16) : RoundClamp(x * 32768.0f, -32768, 32767));
        break;
    case VYN_AUDIO_S32LE: case VYN_AUDIO_S32BE:
        // The 32-bit formats ignore the vector flag: both paths are held to the same truncated and
        // saturated value.
        v = static_cast<uint32_t>(static_cast<int32_t>(t));
        break;
    default:
        // Float output is the sample's own bits, without clamping, so 1.5 stays 1.5 and infinities
        // pass through.
        std::memcpy(&v, &x, 4);
        break;
    }
    StoreRaw(p, v, Bytes(f), be);
}

// Float buffers begin with the 23 fixed values below, so count must be at least 23 to cover them
// all; the rest is noise. Integer buffers are random bytes, which makes any bit pattern a possible
// sample. The generator is seeded by the caller, so a failing run can be repeated with the same
// data.
std::vector<uint8_t> Samples(VYN_AudioFormat f, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(static_cast<size_t>(count) * Bytes(f));
    if (VYN_AUDIO_ISFLOAT(f)) {
        const float specials[] = { 0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 1.5f, -1.5f, 0.99999994f, -0.99999994f,
                                   1.0f / 65536.0f, -1.0f / 65536.0f, 0.25f,
                                   // Halfway cases of the rounding path, for 16 and 8 bits.
                                   3.0f / 65536.0f, -3.0f / 65536.0f, 5.0f / 65536.0f, 3.0f / 256.0f, -5.0f / 256.0f,
                                   INFINITY, -INFINITY, NAN, -NAN, 2.0f, -2.0f };
        // The range goes past full scale on purpose: draws between 1.0 and 1.2 in magnitude reach
        // the clamping of the integer formats.
        std::uniform_real_distribution<float> dist(-1.2f, 1.2f);
        for (int i = 0; i < count; ++i) {
            float x = i < static_cast<int>(std::size(specials)) ? specials[i] : dist(rng);
            uint32_t v;
            std::memcpy(&v, &x, 4);
            StoreRaw(out.data() + static_cast<size_t>(i) * 4, v, 4, VYN_AUDIO_ISBIGENDIAN(f));
        }
    } else {
        for (auto &b : out) {
            b = static_cast<uint8_t>(rng());
        }
    }
    return out;
}

// Runs each test with one conversion path forced. TearDown is called even after a fatal assertion,
// so the tests that follow start from automatic selection again.
class ConvertBlock : public ::testing::TestWithParam<AudioConvertPath> {
protected:
    void SetUp() override { ForceAudioConvertPath(GetParam()); }
    void TearDown() override { ForceAudioConvertPath(AudioConvertPath::Automatic); }
    // Tells RefEncode which narrowing rule to expect, so it has to agree with the path forced in
    // SetUp.
    bool Vector() const { return GetParam() == AudioConvertPath::Vector; }
    void CheckEveryFormatPair();
};

// Converts 600 samples for each format pair and gain and compares the bytes with the per-sample
// reference. Because this is a separate void function, a failed ASSERT_EQ returns to the calling
// test instead of ending it.
void ConvertBlock::CheckEveryFormatPair()
{
    const int frames = 300, channels = 2;
    for (VYN_AudioFormat from : kFormats) {
        const std::vector<uint8_t> src = Samples(from, frames * channels, from);
        for (VYN_AudioFormat to : kFormats) {
            // Unity gain is the one value that allows the untouched copy. 1.75 drives ordinary
            // samples over full scale, since 0.75 becomes 1.3125 and must saturate in the integer
            // formats.
            for (float gain : { 1.0f, 0.5f, 1.75f }) {
                // The 0xEE fill makes bytes that the conversion failed to write stand out against
                // the reference.
                std::vector<uint8_t> out(static_cast<size_t>(frames) * channels * Bytes(to), 0xEE);
                std::vector<uint8_t> scratch(static_cast<size_t>(frames) * channels * 4 * 2);
                ConvertAudioBlock(frames, src.data(), from, channels, nullptr, out.data(), to, channels, gain,
                                  nullptr, scratch.data());
                std::vector<uint8_t> ref(out.size());
                for (int i = 0; i < frames * channels; ++i) {
                    const uint8_t *in = src.data() + static_cast<size_t>(i) * Bytes(from);
                    uint8_t *r = ref.data() + static_cast<size_t>(i) * Bytes(to);
                    // The XOR is exactly the endian bit when two formats differ in nothing but
                    // byte order. Such pairs must not go through float: S32 0x01000001 needs 25
                    // significant bits and would come back as 0x01000000.
                    if (gain == 1.0f && (from == to || (from ^ to) == VYN_AUDIO_MASK_BIG_ENDIAN)) {
                        // Copied or byte-swapped untouched (NaN payloads included).
                        const uint32_t v = LoadRaw(in, Bytes(from), VYN_AUDIO_ISBIGENDIAN(from));
                        StoreRaw(r, v, Bytes(to), VYN_AUDIO_ISBIGENDIAN(to));
                    } else {
                        float x = RefDecode(in, from);
                        if (gain != 1.0f) {
                            x = x * gain;
                        }
                        // The reference goes straight from the scaled float to the output, with a
                        // single narrowing step. An implementation that first narrowed to some
                        // intermediate integer format would fail here.
                        RefEncode(r, x, to, Vector());
                    }
                }
                ASSERT_EQ(out, ref) << VYN_GetAudioFormatName(from) << " -> " << VYN_GetAudioFormatName(to)
                                    << " gain " << gain;
            }
        }
    }
}

TEST_P(ConvertBlock, EveryFormatPairMatchesReference)
{
    CheckEveryFormatPair();
}

#if defined(__x86_64__)
// The reference stays the same here: the 128-bit forms owe the same bytes as whatever runs when
// AVX2 is allowed.
TEST_P(ConvertBlock, EveryFormatPairMatchesReferenceWith128BitForms)
{
    AudioSIMD_AllowAVX2(false);
    CheckEveryFormatPair();
    // Reached even when a comparison fails, because the assertions return only from the helper.
    // Without it, the tests that run later would stay on the 128-bit forms.
    AudioSIMD_AllowAVX2(true);
}
#endif

// Covers all 65536 values. Dividing by 32768 is exact in float, and scaling back lands on a whole
// number, so rounding and truncation agree and not a single value may move.
TEST_P(ConvertBlock, S16RoundTripThroughF32IsExact)
{
    std::vector<int16_t> all(65536);
    for (int i = 0; i < 65536; ++i) {
        all[i] = static_cast<int16_t>(i - 32768);
    }
    std::vector<float> f32(65536);
    std::vector<int16_t> back(65536);
    std::vector<uint8_t> scratch(65536 * 4);
    ConvertAudioBlock(65536, all.data(), VYN_AUDIO_S16, 1, nullptr, f32.data(), VYN_AUDIO_F32, 1, 1.0f, nullptr, scratch.data());
    ConvertAudioBlock(65536, f32.data(), VYN_AUDIO_F32, 1, nullptr, back.data(), VYN_AUDIO_S16, 1, 1.0f, nullptr, scratch.data());
    EXPECT_EQ(back, all);
}

// These inputs have no fraction left after scaling, so both narrowing rules must agree on them.
// Only 1.0 needs saturation: scalar clamps 32768 to 32767, and vector takes 2147483647 >> 16,
// which is 32767 as well.
TEST_P(ConvertBlock, FullScaleAndHalfValuesAgreeOnBothPaths)
{
    const float in[] = { 1.0f, -1.0f, 0.5f, -0.5f, 0.0f };
    int16_t s16[5];
    int32_t s32[5];
    uint8_t scratch[64];
    ConvertAudioBlock(5, in, VYN_AUDIO_F32, 1, nullptr, s16, VYN_AUDIO_S16, 1, 1.0f, nullptr, scratch);
    ConvertAudioBlock(5, in, VYN_AUDIO_F32, 1, nullptr, s32, VYN_AUDIO_S32, 1, 1.0f, nullptr, scratch);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[1], -32768);
    EXPECT_EQ(s16[2], 16384);
    EXPECT_EQ(s16[3], -16384);
    EXPECT_EQ(s16[4], 0);
    // 1.0 scales to 2147483648, one more than an int32_t can hold, so it saturates. The next
    // check, -1.0, fits exactly.
    EXPECT_EQ(s32[0], 2147483647);
    EXPECT_EQ(s32[1], INT32_MIN);
    EXPECT_EQ(s32[2], 1073741824);
}

// Runs each TEST_P of the fixture once per path, with the value handed to GetParam().
INSTANTIATE_TEST_SUITE_P(Paths, ConvertBlock, ::testing::Values(AudioConvertPath::Scalar, AudioConvertPath::Vector));

// The layout formulas as text: "OUT=c*IN+c*IN", "OUT=c*(IN+IN)+c*IN" or "OUT=IN".
const char *const kLayoutNames[9][8] = {
    {}, { "M" }, { "FL", "FR" }, { "FL", "FR", "LFE" }, { "FL", "FR", "BL", "BR" }, { "FL", "FR", "LFE", "BL", "BR" },
    { "FL", "FR", "FC", "LFE", "BL", "BR" }, { "FL", "FR", "FC", "LFE", "BC", "SL", "SR" },
    { "FL", "FR", "FC", "LFE", "BL", "BR", "SL", "SR" },
};

// Keyed by source and destination channel count, which also index kLayoutNames. A destination
// channel that a row leaves out is silent, such as LFE in { 4, 5 }. The order and grouping of
// terms are part of the expectation: the comparison is bitwise, and adding the same floats in
// another order can change the last bit. A missing row for three or more source channels would
// silently use the fallback in Formula.
const std::map<std::pair<int, int>, const char *> kFormulas = {
    { { 2, 1 }, "M=0.5*FL+0.5*FR" },
    { { 3, 1 }, "M=0.33333334*(FL+FR+LFE)" },
    { { 3, 2 }, "FL=0.8*FL+0.2*LFE;FR=0.8*FR+0.2*LFE" },
    { { 3, 4 }, "FL=0.8888889*FL+0.11111111*LFE;FR=0.8888889*FR+0.11111111*LFE;BL=0.11111111*LFE;BR=0.11111111*LFE" },
    { { 3, 5 }, "FL=FL;FR=FR;LFE=LFE" }, { { 3, 6 }, "FL=FL;FR=FR;LFE=LFE" },
    { { 3, 7 }, "FL=FL;FR=FR;LFE=LFE" }, { { 3, 8 }, "FL=FL;FR=FR;LFE=LFE" },
    { { 4, 1 }, "M=0.25*(FL+FR+BL+BR)" },
    { { 4, 2 }, "FL=0.421*FL+0.359*BL+0.22*BR;FR=0.421*FR+0.22*BL+0.359*BR" },
    { { 4, 3 }, "FL=0.421*FL+0.359*BL+0.22*BR;FR=0.421*FR+0.22*BL+0.359*BR" },
    { { 4, 5 }, "FL=FL;FR=FR;BL=BL;BR=BR" }, { { 4, 6 }, "FL=FL;FR=FR;BL=BL;BR=BR" },
    { { 4, 7 }, "FL=0.94*FL;FR=0.94*FR;BC=0.5*BL+0.5*BR;SL=0.796*BL;SR=0.796*BR" },
    { { 4, 8 }, "FL=FL;FR=FR;BL=BL;BR=BR" },
    { { 5, 1 }, "M=0.2*(FL+FR+LFE+BL+BR)" },
    { { 5, 2 }, "FL=0.37422222*FL+0.11111111*LFE+0.3191111*BL+0.19555555*BR;FR=0.37422222*FR+0.11111111*LFE+0.19555555*BL+0.3191111*BR" },
    { { 5, 3 }, "FL=0.421*FL+0.359*BL+0.22*BR;FR=0.421*FR+0.22*BL+0.359*BR;LFE=LFE" },
    { { 5, 4 }, "FL=0.9411765*FL+0.05882353*LFE;FR=0.9411765*FR+0.05882353*LFE;BL=0.9411765*BL+0.05882353*LFE;BR=0.9411765*BR+0.05882353*LFE" },
    { { 5, 6 }, "FL=FL;FR=FR;LFE=LFE;BL=BL;BR=BR" }, { { 5, 8 }, "FL=FL;FR=FR;LFE=LFE;BL=BL;BR=BR" },
    { { 5, 7 }, "FL=0.94*FL;FR=0.94*FR;LFE=LFE;BC=0.5*BL+0.5*BR;SL=0.796*BL;SR=0.796*BR" },
    { { 6, 1 }, "M=0.16666667*(FL+FR+FC+LFE+BL+BR)" },
    { { 6, 2 }, "FL=0.29454544*FL+0.20818181*FC+0.09090909*LFE+0.25181818*BL+0.15454546*BR;FR=0.29454544*FR+0.20818181*FC+0.09090909*LFE+0.15454546*BL+0.25181818*BR" },
    { { 6, 3 }, "FL=0.324*FL+0.229*FC+0.277*BL+0.17*BR;FR=0.324*FR+0.229*FC+0.17*BL+0.277*BR;LFE=LFE" },
    { { 6, 4 }, "FL=0.5580953*FL+0.3942857*FC+0.04761905*LFE;FR=0.5580953*FR+0.3942857*FC+0.04761905*LFE;BL=0.5580953*BL+0.04761905*LFE;BR=0.5580953*BR+0.04761905*LFE" },
    { { 6, 5 }, "FL=0.586*FL+0.414*FC;FR=0.586*FR+0.414*FC;LFE=LFE;BL=0.586*BL;BR=0.586*BR" },
    { { 6, 7 }, "FL=0.94*FL;FR=0.94*FR;FC=0.94*FC;LFE=LFE;BC=0.5*BL+0.5*BR;SL=0.796*BL;SR=0.796*BR" },
    { { 6, 8 }, "FL=FL;FR=FR;FC=FC;LFE=LFE;BL=BL;BR=BR" },
    { { 7, 1 }, "M=0.14314285*(FL+FR+FC+BC+SL+SR)+0.14285715*LFE" },
    { { 7, 2 }, "FL=0.24738462*FL+0.17446153*FC+0.07692308*LFE+0.17446153*BC+0.22615385*SL+0.10061538*SR;FR=0.24738462*FR+0.17446153*FC+0.07692308*LFE+0.17446153*BC+0.10061538*SL+0.22615385*SR" },
    { { 7, 3 }, "FL=0.268*FL+0.189*FC+0.189*BC+0.245*SL+0.109*SR;FR=0.268*FR+0.189*FC+0.189*BC+0.109*SL+0.245*SR;LFE=LFE" },
    { { 7, 4 }, "FL=0.46368*FL+0.32736*FC+0.04*LFE+0.16896*SL;FR=0.46368*FR+0.32736*FC+0.04*LFE+0.16896*SR;BL=0.32736*BC+0.04*LFE+0.43104*SL;BR=0.32736*BC+0.04*LFE+0.43104*SR" },
    { { 7, 5 }, "FL=0.483*FL+0.341*FC+0.176*SL;FR=0.483*FR+0.341*FC+0.176*SR;LFE=LFE;BL=0.449*SL+0.341*BC;BR=0.449*SR+0.341*BC" },
    { { 7, 6 }, "FL=0.611*FL+0.223*SL;FR=0.611*FR+0.223*SR;FC=0.611*FC;LFE=LFE;BL=0.568*SL+0.432*BC;BR=0.568*SR+0.432*BC" },
    { { 7, 8 }, "FL=FL;FR=FR;FC=FC;LFE=LFE;SL=SL;SR=SR;BL=0.707*BC;BR=0.707*BC" },
    { { 8, 1 }, "M=0.125125*(FL+FR+FC+BL+BR+SL+SR)+0.125*LFE" },
    { { 8, 2 }, "FL=0.21186666*FL+0.15026666*FC+0.06666667*LFE+0.18106668*BL+0.11106667*BR+0.19413334*SL+0.08586667*SR;FR=0.21186666*FR+0.15026666*FC+0.06666667*LFE+0.11106667*BL+0.18106668*BR+0.08586667*SL+0.19413334*SR" },
    { { 8, 3 }, "FL=0.227*FL+0.161*FC+0.194*BL+0.119*BR+0.208*SL+0.092*SR;FR=0.227*FR+0.161*FC+0.119*BL+0.194*BR+0.092*SL+0.208*SR;LFE=LFE" },
    { { 8, 4 }, "FL=0.46634483*FL+0.32924137*FC+0.03448276*LFE+0.16993104*SL;FR=0.46634483*FR+0.32924137*FC+0.03448276*LFE+0.16993104*SR;BL=0.46634483*BL+0.03448276*LFE+0.43351725*SL;BR=0.46634483*BR+0.03448276*LFE+0.43351725*SR" },
    { { 8, 5 }, "FL=0.483*FL+0.341*FC+0.176*SL;FR=0.483*FR+0.341*FC+0.176*SR;LFE=LFE;BL=0.483*BL+0.449*SL;BR=0.483*BR+0.449*SR" },
    { { 8, 6 }, "FL=0.518*FL+0.189*SL;FR=0.518*FR+0.189*SR;FC=0.518*FC;LFE=LFE;BL=0.518*BL+0.482*SL;BR=0.518*BR+0.482*SR" },
    { { 8, 7 }, "FL=0.541*FL;FR=0.541*FR;FC=0.541*FC;LFE=LFE;BC=0.288*BL+0.288*BR;SL=0.459*BL+0.541*SL;SR=0.459*BR+0.541*SR" },
};

// A channel's position depends on the layout: LFE is index 2 with five channels and 3 with six. An
// unknown name records a failure but still returns 0, which keeps the caller's array access in
// bounds.
int IndexOf(int layout, const std::string &name)
{
    for (int i = 0; i < layout; ++i) {
        if (name == kLayoutNames[layout][i]) {
            return i;
        }
    }
    ADD_FAILURE() << "no channel " << name << " in layout " << layout;
    return 0;
}

// Looks up the row for s to d. The fallback is meant for one or two source channels and a larger
// destination; stereo to mono has its own table entry. The other destination channels are left
// silent.
std::string Formula(int s, int d)
{
    auto it = kFormulas.find({ s, d });
    if (it != kFormulas.end()) {
        return it->second;
    }
    // Mono and stereo up: FL and FR only.
    return s == 1 ? "FL=M;FR=M" : "FL=FL;FR=FR";
}

// Evaluates one output channel's formula left to right in float.
float Evaluate(const std::string &expr, int s, const float *in)
{
    float total = 0.0f;
    bool first = true;
    size_t pos = 0;
    while (pos < expr.size()) {
        float term;
        // Marks the end of a plain term. For a parenthesised one this plus sign lies inside the
        // brackets, so that branch replaces the value.
        size_t end = expr.find_first_of("+", pos);
        // A number starts a grouped term only if the very next star is followed by a bracket. In
        // "0.125125*(FL+...)+0.125*LFE" the first term passes this test, and the second does not,
        // because no "*(" is left after it.
        if (expr[pos] == '(' || (std::isdigit(static_cast<unsigned char>(expr[pos])) && expr.find("*(", pos) == expr.find('*', pos))) {
            // c*(a+b+...)
            const size_t star = expr.find('*', pos);
            // strtof parses straight to the nearest float, so the text 0.33333334 yields the same
            // constant as the literal 0.33333334f.
            const float c = std::strtof(expr.substr(pos, star - pos).c_str(), nullptr);
            const size_t close = expr.find(')', star);
            std::stringstream names(expr.substr(star + 2, close - star - 2));
            std::string name;
            float sum = 0.0f;
            bool first_name = true;
            while (std::getline(names, name, '+')) {
                // The first value is assigned instead of being added to zero, since 0.0f + -0.0f
                // is +0.0f and the sign would be lost in a bitwise comparison. The running total
                // below is started the same way.
                sum = first_name ? in[IndexOf(s, name)] : sum + in[IndexOf(s, name)];
                first_name = false;
            }
            // The names are summed first and scaled once. Multiplying each name by c before adding
            // would round differently.
            term = sum * c;
            // Now points at the plus sign after the bracket, or at the end of the string. The
            // check at the bottom of the loop stops on the latter.
            end = close + 1;
        } else if (std::isdigit(static_cast<unsigned char>(expr[pos]))) {
            const size_t star = expr.find('*', pos);
            const float c = std::strtof(expr.substr(pos, star - pos).c_str(), nullptr);
            term = c * in[IndexOf(s, expr.substr(star + 1, end == std::string::npos ? std::string::npos : end - star - 1))];
        } else {
            term = in[IndexOf(s, expr.substr(pos, end == std::string::npos ? std::string::npos : end - pos))];
        }
        total = first ? term : total + term;
        first = false;
        if (end == std::string::npos || end >= expr.size()) {
            break;
        }
        pos = end + 1;
    }
    return total;
}

// Splits the formula at semicolons and fills one output channel per row across all frames. The
// buffer starts at zero, and that is what channels without a row are expected to hold.
std::vector<float> ReferenceMix(const std::vector<float> &src, int frames, int s, int d)
{
    std::vector<float> out(static_cast<size_t>(frames) * d, 0.0f);
    std::stringstream rows(Formula(s, d));
    std::string row;
    while (std::getline(rows, row, ';')) {
        const size_t eq = row.find('=');
        // The name left of the equals sign is looked up in the destination layout, while Evaluate
        // looks up those on the right in the source layout. The same name can therefore mean two
        // indices, as LFE does in { 6, 5 }: 2 on the left, 3 on the right.
        const int target = IndexOf(d, row.substr(0, eq));
        const std::string expr = row.substr(eq + 1);
        for (int f = 0; f < frames; ++f) {
            out[static_cast<size_t>(f) * d + target] = Evaluate(expr, s, src.data() + static_cast<size_t>(f) * s);
        }
    }
    return out;
}

TEST(ConvertChannels, EveryLayoutPairMatchesTheFormulas)
{
    const int frames = 64;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int s = 1; s <= 8; ++s) {
        std::vector<float> src(static_cast<size_t>(frames) * s);
        for (auto &x : src) {
            x = dist(rng);
        }
        for (int d = 1; d <= 8; ++d) {
            // Equal counts have no mixing formula. Formula would hand back its fallback, which is
            // wrong for them.
            if (s == d) {
                continue;
            }
            const std::vector<float> ref = ReferenceMix(src, frames, s, d);
            // 123.0 lies outside the input range, so an output channel left unwritten differs from
            // the expected zero.
            std::vector<float> out(static_cast<size_t>(frames) * d, 123.0f);
            std::vector<uint8_t> scratch(static_cast<size_t>(frames) * 8 * 4);
            ConvertAudioBlock(frames, src.data(), VYN_AUDIO_F32, s, nullptr, out.data(), VYN_AUDIO_F32, d, 1.0f,
                              nullptr, scratch.data());
            ASSERT_EQ(0, std::memcmp(out.data(), ref.data(), out.size() * 4)) << s << " -> " << d;
            // In place, through a buffer big enough for both layouts.
            std::vector<float> inplace(static_cast<size_t>(frames) * 8);
            std::memcpy(inplace.data(), src.data(), src.size() * 4);
            // Growing layouts are the hard case here: in 1 to 2, writing frame 1 covers samples 2
            // and 3, which must have been read by then. After a shrinking mix, old input remains
            // behind the result, so only ref.size() floats are compared.
            ConvertAudioChannels(inplace.data(), inplace.data(), frames, s, d);
            ASSERT_EQ(0, std::memcmp(inplace.data(), ref.data(), ref.size() * 4)) << s << " -> " << d << " in place";
        }
    }
}

TEST(ConvertChannels, SixToStereoThenS16)
{
    const float in[6] = { 0.5f, -0.25f, 0.125f, 1.0f, -1.0f, 0.75f };
    int16_t out[2];
    uint8_t scratch[6 * 4];
    // Scalar is forced because the expected value below uses rounding. The left channel comes to
    // about 0.1283, or 4203.99 at 16 bits, which rounds to 4204 where truncation would give 4203.
    ForceAudioConvertPath(AudioConvertPath::Scalar);
    ConvertAudioBlock(1, in, VYN_AUDIO_F32, 6, nullptr, out, VYN_AUDIO_S16, 2, 1.0f, nullptr, scratch);
    ForceAudioConvertPath(AudioConvertPath::Automatic);
    // One term per statement keeps the left-to-right order of the { 6, 2 } row, with the result
    // rounded after each addition. in[1] is skipped because the right channel does not feed the
    // left.
    float fl = 0.29454544f * in[0];
    fl = fl + 0.20818181f * in[2];
    fl = fl + 0.09090909f * in[3];
    fl = fl + 0.25181818f * in[4];
    fl = fl + 0.15454546f * in[5];
    EXPECT_EQ(out[0], static_cast<int16_t>(std::lround(fl * 32768.0f)));
}

TEST(ConvertMaps, SourceAndDestinationMaps)
{
    // U8 stereo: a -1 entry is the format's silence, 0x80.
    const uint8_t in[4] = { 10, 20, 30, 40 };
    uint8_t out[4];
    uint8_t scratch[32];
    // Entry i of a map names the channel that output slot i reads, so { 1, 0 } turns 10, 20 into
    // 20, 10.
    const int swap[2] = { 1, 0 };
    const int mute_right[2] = { 0, -1 };
    ConvertAudioBlock(2, in, VYN_AUDIO_U8, 2, swap, out, VYN_AUDIO_U8, 2, 1.0f, nullptr, scratch);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{ 20, 10, 40, 30 }));
    ConvertAudioBlock(2, in, VYN_AUDIO_U8, 2, nullptr, out, VYN_AUDIO_U8, 2, 1.0f, mute_right, scratch);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{ 10, 0x80, 30, 0x80 }));
    // A destination map after a format change works on the converted samples.
    int16_t s16[4];
    ConvertAudioBlock(2, in, VYN_AUDIO_U8, 2, nullptr, s16, VYN_AUDIO_S16, 2, 1.0f, mute_right, scratch);
    // Silence here is 0, the value for S16, and not the 0x80 of the U8 source, which shows that
    // muting follows the destination format.
    EXPECT_EQ(s16[1], 0);
    // 10 decodes to -118/128, which is -30208 at 16 bits. No fraction is left, so the check holds
    // on either narrowing path.
    EXPECT_EQ(s16[0], static_cast<int16_t>((10 - 128) * 256));
}

// A three-way rotation can tell skipping from applying. Used twice it would give 3, 1, 2, whereas
// a two-channel swap used twice restores the order and would hide the difference.
TEST(ConvertMaps, EqualMapsOnEqualChannelsLeaveTheOrder)
{
    // A rotation on both sides: neither is applied, the data keeps its order.
    const int rot[3] = { 1, 2, 0 };
    const int16_t in[3] = { 1, 2, 3 };
    int16_t out[3];
    uint8_t scratch[64];
    ConvertAudioBlock(1, in, VYN_AUDIO_S16, 3, rot, out, VYN_AUDIO_S16, 3, 1.0f, rot, scratch);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{ 1, 2, 3 }));
    // Only one side: applied.
    ConvertAudioBlock(1, in, VYN_AUDIO_S16, 3, rot, out, VYN_AUDIO_S16, 3, 1.0f, nullptr, scratch);
    // Slot 0 reads channel 1, slot 1 reads channel 2 and slot 2 reads channel 0, hence 2, 3, 1.
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{ 2, 3, 1 }));
}

// Source and destination are the same buffer, so a frame has to be read in full before it is
// written. Copying slot by slot would turn 1, 2 into 2, 2.
TEST(ConvertMaps, InPlaceReorderByDestinationMap)
{
    float frames[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    const int swap[2] = { 1, 0 };
    uint8_t scratch[64];
    ConvertAudioBlock(2, frames, VYN_AUDIO_F32, 2, nullptr, frames, VYN_AUDIO_F32, 2, 1.0f, swap, scratch);
    EXPECT_EQ(std::vector<float>(frames, frames + 4), (std::vector<float>{ 2.0f, 1.0f, 4.0f, 3.0f }));
}

} // namespace

// The common layouts have their own vector forms: blocks of 2 or 4 frames plus a per-frame
// remainder, upmixes walking backwards. Every frame count around the block sizes, in place
// and not, on both paths, must give the formulas' bytes; the input carries infinities,
// signed zeros, a NaN and denormals among the noise.
TEST(ConvertChannels, VectorLayoutsMatchTheFormulasAtEveryFrameCount)
{
    const int pairs[][2] = { { 1, 2 }, { 2, 1 }, { 2, 6 }, { 3, 2 }, { 4, 2 }, { 5, 2 }, { 6, 2 }, { 7, 2 }, { 8, 2 } };
    // The counts leave different remainders after blocks of 2 and 4: 3 is one pair plus one frame,
    // 257 is 64 blocks of four plus one. Zero frames must write nothing.
    const int counts[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 15, 16, 31, 64, 257 };
    const float specials[] = { INFINITY, -INFINITY, -0.0f, 0.0f, NAN, 1e-40f, -3e-39f, 1e30f, -1.0f, 1.0f };
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    // Scalar, then the vector forms with the 256-bit ones allowed, then without them.
    for (int round = 0; round < 3; ++round) {
        ForceAudioConvertPath(round == 0 ? AudioConvertPath::Scalar : AudioConvertPath::Automatic);
#if defined(__x86_64__)
        AudioSIMD_AllowAVX2(round != 2);
#endif
        for (const auto &p : pairs) {
            const int s = p[0], d = p[1];
            for (int frames : counts) {
                std::vector<float> src(static_cast<size_t>(frames) * s);
                for (size_t i = 0; i < src.size(); ++i) {
                    // One sample in five is special, at indices 3, 8, 13 and so on, and it takes
                    // 50 samples to go through all ten. With five source channels they all land on
                    // channel 3; with the other counts they move across the channels.
                    src[i] = i % 5 == 3 ? specials[(i / 5) % (sizeof(specials) / sizeof(specials[0]))] : dist(rng);
                }
                std::vector<float> ref = ReferenceMix(src, frames, s, d);
                ref.reserve(1); // memcmp gets a real pointer even for zero frames
                // One float more than the output needs. It keeps its 123.0 unless the conversion
                // writes past the last frame.
                std::vector<float> out(static_cast<size_t>(frames) * d + 1, 123.0f);
                ConvertAudioChannels(out.data(), src.data(), frames, s, d);
                // memcmp tells -0.0 from 0.0 and can match NaNs, neither of which a float
                // comparison does. EXPECT is used so that a mismatch still lets the function reach
                // the resets at its end.
                EXPECT_EQ(0, std::memcmp(out.data(), ref.data(), ref.size() * 4))
                    << s << " -> " << d << ", " << frames << " frames, round " << round;
                EXPECT_EQ(123.0f, out.back()) << s << " -> " << d << ", " << frames << " frames: wrote past the end";
                std::vector<float> inplace(static_cast<size_t>(frames) * 8 + 1, 123.0f);
                // An empty vector may return a null data(), which memcpy must not be given even
                // for zero bytes.
                if (!src.empty()) {
                    std::memcpy(inplace.data(), src.data(), src.size() * 4);
                }
                ConvertAudioChannels(inplace.data(), inplace.data(), frames, s, d);
                EXPECT_EQ(0, std::memcmp(inplace.data(), ref.data(), ref.size() * 4))
                    << s << " -> " << d << ", " << frames << " frames in place, round " << round;
            }
        }
    }
#if defined(__x86_64__)
    AudioSIMD_AllowAVX2(true);
#endif
    ForceAudioConvertPath(AudioConvertPath::Automatic);
}

// The wide upmixes line their blocks' output up on 32 bytes by doing a few leading frames one
// by one: every start of the output within a 32-byte line, in place or not, must give the
// formulas' bytes.
TEST(ConvertChannels, UpmixesAtEveryOutputAlignment)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (const auto &p : { std::pair{ 1, 2 }, std::pair{ 2, 6 } }) {
        const int s = p.first, d = p.second;
        for (int frames : { 1, 3, 5, 13, 64, 257 }) {
            std::vector<float> src(static_cast<size_t>(frames) * s);
            for (float &v : src) {
                v = dist(rng);
            }
            const std::vector<float> ref = ReferenceMix(src, frames, s, d);
            // Eight steps of one 4-byte float cover every start within a 32-byte line that a float
            // array can have.
            for (int offset = 0; offset < 8; ++offset) {
                // The largest case needs 257 * 6 = 1542 floats plus an offset of 7 and one guard
                // value, which the 16 spare floats cover. Being static, the array keeps old
                // results, so it must be refilled before each guard check.
                alignas(32) static float out[257 * 6 + 16];
                std::fill(std::begin(out), std::end(out), 123.0f);
                ConvertAudioChannels(out + offset, src.data(), frames, s, d);
                EXPECT_EQ(0, std::memcmp(out + offset, ref.data(), ref.size() * 4))
                    << s << " -> " << d << ", " << frames << " frames at +" << offset;
                EXPECT_EQ(123.0f, out[offset + ref.size()]) << "wrote past the end";
                // Both pairs widen, so the input fits inside the space of the output and the guard
                // value behind it is not overwritten by this copy.
                std::copy(src.begin(), src.end(), out + offset);
                ConvertAudioChannels(out + offset, out + offset, frames, s, d);
                EXPECT_EQ(0, std::memcmp(out + offset, ref.data(), ref.size() * 4))
                    << s << " -> " << d << ", " << frames << " frames at +" << offset << " in place";
            }
        }
    }
}

// A get converts each queued run where it lies: data put in odd pieces across chunk
// boundaries and caller-owned blocks must come out as one conversion of the whole would.
TEST(ConvertThroughStream, RunsAcrossQueuedPiecesMatchOneBlock)
{
    // One conversion to try: source format and channels, destination format and channels, and
    // whether the input channels are swapped. The swap map has two entries, so map may be set only
    // where sc is 2.
    struct Case {
        VYN_AudioFormat sf;
        int sc;
        VYN_AudioFormat df;
        int dc;
        bool map;
    };
    const Case cases[] = {
        { VYN_AUDIO_S16, 2, VYN_AUDIO_F32, 2, false }, { VYN_AUDIO_F32, 1, VYN_AUDIO_F32, 2, false },
        { VYN_AUDIO_F32, 2, VYN_AUDIO_F32, 6, false }, { VYN_AUDIO_S16, 6, VYN_AUDIO_S16, 2, false },
        { VYN_AUDIO_S16, 2, VYN_AUDIO_S16, 2, false }, { VYN_AUDIO_S16, 2, VYN_AUDIO_S16, 2, true },
        { VYN_AUDIO_U8, 2, VYN_AUDIO_S32, 1, true },
    };
    // The pieces add up to 6035 frames, with joins after frames 1, 4, 2051, 2056 and 5005.
    const int pieces[] = { 1, 3, 2047, 5, 2949, 1030 }; // frames; the fourth is a no-copy block
    int total = 0;
    for (int n : pieces) {
        total += n;
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (const Case &c : cases) {
        // Both rates are equal, so no resampling takes place and one block conversion of the same
        // frames is a valid reference for the stream.
        const VYN_AudioSpec src = { c.sf, c.sc, 48000 };
        const VYN_AudioSpec dst = { c.df, c.dc, 48000 };
        const int sfs = VYN_AUDIO_FRAMESIZE(src), dfs = VYN_AUDIO_FRAMESIZE(dst);
        std::vector<uint8_t> in(static_cast<size_t>(total) * sfs);
        // Random bytes read as floats would include NaNs and huge magnitudes, so float input is
        // drawn from -1.0 to 1.0 instead.
        if (c.sf == VYN_AUDIO_F32) {
            for (size_t i = 0; i < in.size() / 4; ++i) {
                const float x = dist(rng);
                std::memcpy(in.data() + 4 * i, &x, 4);
            }
        } else {
            for (auto &b : in) {
                b = static_cast<uint8_t>(rng());
            }
        }
        const int swap[2] = { 1, 0 };
        std::vector<uint8_t> expect(static_cast<size_t>(total) * dfs);
        std::vector<uint8_t> scratch(static_cast<size_t>(total) * 8 * 4);
        ConvertAudioBlock(total, in.data(), c.sf, c.sc, c.map ? swap : nullptr, expect.data(), c.df, c.dc, 1.0f,
                          nullptr, scratch.data());

        VYN_AudioStream *stream = VYN_CreateAudioStream(&src, &dst);
        ASSERT_NE(nullptr, stream);
        if (c.map) {
            ASSERT_TRUE(VYN_SetAudioStreamInputChannelMap(stream, swap, 2));
        }
        size_t at = 0;
        for (size_t k = 0; k < sizeof(pieces) / sizeof(pieces[0]); ++k) {
            const int len = pieces[k] * sfs;
            if (k == 3) {
                // This piece points into `in`, which must stay alive and unchanged until the data
                // has been read. It is declared outside the stream's lifetime and outlives it.
                ASSERT_TRUE(VYN_PutAudioStreamDataNoCopy(stream, in.data() + at, len, nullptr, nullptr));
            } else {
                ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data() + at, len));
            }
            at += static_cast<size_t>(len);
        }
        std::vector<uint8_t> out(expect.size() + 16, 0xEE);
        // Two gets, the first ending mid-run.
        const int first = 3001 * dfs;
        ASSERT_EQ(first, VYN_GetAudioStreamData(stream, out.data(), first));
        // Asks for 16 bytes more than are left and expects only what remains. For S16 stereo to
        // F32 stereo the total is 48280 bytes: 24008 come first, then 24288 are requested and
        // 24272 must be returned.
        ASSERT_EQ(static_cast<int>(expect.size()) - first,
                  VYN_GetAudioStreamData(stream, out.data() + first, static_cast<int>(out.size()) - first));
        EXPECT_EQ(0, std::memcmp(out.data(), expect.data(), expect.size()))
            << c.sf << "/" << c.sc << " -> " << c.df << "/" << c.dc << (c.map ? " mapped" : "");
        // The byte just behind the result keeps its fill value, so the short read did not pad the
        // rest of the request.
        EXPECT_EQ(0xEE, out[expect.size()]);
        VYN_DestroyAudioStream(stream);
    }
}
