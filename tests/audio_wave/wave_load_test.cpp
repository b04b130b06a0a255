// WAVE loading of every codec from files built in memory, the policies, and hostile input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "VYN.h"
#include "wave_writer.h"

namespace {

// Builds WAVE files in memory, runs them through the loader and compares format, samples or the
// exact error text. Load wraps the bytes in a stream and returns a Loaded that owns a copy of the
// samples, which As turns into typed values. MSBlock, MSFile and IMAFile make ADPCM data whose
// decoded result can be worked out by hand or compared with a whole block. Policies are chosen
// through hints, which stay in force for the later loads of a test until replaced, reset or
// dropped by the fixture's teardown.
struct Loaded {
    bool ok = false;
    VYN_AudioSpec spec{};
    std::vector<uint8_t> data;
    std::string error;
};

// Runs one load and checks the output contract on the way: a failed load must leave a null buffer
// and a zero length. Callers look at ok and error, and have nothing to free.
Loaded Load(const std::vector<uint8_t> &file)
{
    Loaded r;
    VYN_IOStream *io = VYN_IOFromConstMem(file.data(), file.size());
    EXPECT_TRUE(io);
    uint8_t *buf = nullptr;
    uint32_t len = 0;
    // Cleared first so that r.error holds what this load reported and not a message left by an
    // earlier one.
    VYN_ClearError();
    // The true argument hands the stream to the loader to close, on failure as well, so there is
    // no close here.
    r.ok = VYN_LoadWAV_IO(io, true, &r.spec, &buf, &len);
    r.error = VYN_GetError();
    if (r.ok) {
        r.data.assign(buf, buf + len);
        VYN_free(buf);
    } else {
        EXPECT_EQ(buf, nullptr);
        EXPECT_EQ(len, 0u);
    }
    return r;
}

template <class T>
std::vector<T> As(const std::vector<uint8_t> &bytes)
{
    // The division drops a trailing partial element. The copy avoids the alignment and aliasing
    // trouble of a pointer cast, and reads the values in host byte order.
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

class WaveLoad : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); } // drops the hints
};

TEST_F(WaveLoad, PcmFormats)
{
    std::vector<uint8_t> s16 = { 0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12 };
    // FmtChunk takes the format tag, channels, sample rate, block alignment and bits per sample.
    // For PCM the alignment is channels times bytes per sample, here 2 x 2 = 4.
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(1, 2, 22050, 4, 16) }, { "data", s16 } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, VYN_AUDIO_S16LE);
    EXPECT_EQ(r.spec.channels, 2);
    EXPECT_EQ(r.spec.freq, 22050);
    EXPECT_EQ(r.data, s16);

    // 8-bit WAVE samples are unsigned with silence at 128, so they must come through unchanged.
    r = Load(WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 1, 8) }, { "data", { 0, 128, 255 } } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, VYN_AUDIO_U8);
    EXPECT_EQ(r.data, (std::vector<uint8_t>{ 0, 128, 255 }));

    // 24-bit samples widen to S32 with a zero low byte.
    r = Load(WaveFile({ { "fmt ", FmtChunk(1, 1, 48000, 3, 24) }, { "data", { 0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC } } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, VYN_AUDIO_S32LE);
    EXPECT_EQ(r.data, (std::vector<uint8_t>{ 0, 0x11, 0x22, 0x33, 0, 0xAA, 0xBB, 0xCC }));

    r = Load(WaveFile({ { "fmt ", FmtChunk(1, 1, 48000, 4, 32) }, { "data", { 1, 2, 3, 4 } } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, VYN_AUDIO_S32LE);

    // Both values are exact in binary, and the result is compared as bytes, so any conversion on
    // the way would show.
    float f[2] = { 0.5f, -0.25f };
    std::vector<uint8_t> fb(reinterpret_cast<uint8_t *>(f), reinterpret_cast<uint8_t *>(f) + 8);
    r = Load(WaveFile({ { "fmt ", FmtChunk(3, 2, 44100, 8, 32) }, { "data", fb } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, VYN_AUDIO_F32LE);
    EXPECT_EQ(r.data, fb);
}

TEST_F(WaveLoad, ExtensibleHeaderNamesTheEncoding)
{
    // These bytes extend the basic fmt fields. The tag 0xFFFE only says that the real encoding is
    // in the GUID, whose first two bytes hold an ordinary format tag; the 14 bytes of tail
    // complete it.
    WaveBytes ext;
    ext.u16(16);          // valid bits
    ext.u32(3);           // channel mask
    ext.u16(1);           // PCM GUID
    const uint8_t tail[14] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
    ext.b.insert(ext.b.end(), tail, tail + 14);
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(0xFFFE, 2, 48000, 4, 16, ext.b) }, { "data", { 1, 2, 3, 4 } } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, VYN_AUDIO_S16LE);

    // Offset 6 is the low byte of that code, after 2 bytes of valid bits and 4 of channel mask.
    // The error prints the GUID's first field as a 32-bit number, hence 00000042.
    ext.b[6] = 0x42; // unknown code in the GUID
    r = Load(WaveFile({ { "fmt ", FmtChunk(0xFFFE, 2, 48000, 4, 16, ext.b) }, { "data", { 1, 2, 3, 4 } } }));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Unknown WAVE format GUID: 00000042-0000-0010-800000aa00389b71");
}

TEST_F(WaveLoad, CompandedFormats)
{
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(7, 1, 8000, 1, 8) }, { "data", { 0x00, 0x80, 0xFF, 0x7F } } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, VYN_AUDIO_S16LE);
    // Mu-law stores its bits inverted: 0x00 becomes 0xFF, the negative sign with the largest
    // magnitude, (15 x 8 + 132) x 128 - 132 = 32124. 0xFF and 0x7F are the two codes for zero.
    EXPECT_EQ(As<int16_t>(r.data), (std::vector<int16_t>{ -32124, 32124, 0, 0 }));

    r = Load(WaveFile({ { "fmt ", FmtChunk(6, 1, 8000, 1, 8) }, { "data", { 0xD5, 0x55, 0xAA, 0x2A } } }));
    ASSERT_TRUE(r.ok) << r.error;
    // A-law has no code for zero: the smallest steps are 8 and -8. 0xAA with its even bits flipped
    // is 0xFF, which gives (15 x 16 + 8 + 256) x 64 = 32256.
    EXPECT_EQ(As<int16_t>(r.data), (std::vector<int16_t>{ 8, -8, 32256, -32256 }));

    // Two channels of one byte need an alignment of 2, so 1 is refused although the data would
    // make a whole frame.
    r = Load(WaveFile({ { "fmt ", FmtChunk(6, 2, 8000, 1, 8) }, { "data", { 0xD5, 0x55 } } }));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Unsupported block alignment");
}

// One mono MS ADPCM block: predictor, delta, sample 1, sample 2, then nibbles.
std::vector<uint8_t> MSBlock(uint8_t predictor, uint16_t delta, int16_t s1, int16_t s2, std::vector<uint8_t> nibbles,
                             size_t pad_to = 0)
{
    WaveBytes w;
    w.u8(predictor);
    w.u16(delta);
    w.u16(static_cast<uint16_t>(s1));
    w.u16(static_cast<uint16_t>(s2));
    w.bytes(nibbles);
    // The larger size wins, so padding never cuts a block: with pad_to 0 it keeps its 7 header
    // bytes and its nibbles.
    w.b.resize(std::max(w.b.size(), pad_to), 0);
    return w.b;
}

TEST_F(WaveLoad, MSADPCMDecodes)
{
    // Sample 2 first, then sample 1; codes 1 and -1 at delta 16 (high nibble first).
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(2, 1, 8000, 8, 4, MSADPCMExtra(4)) },
                               { "data", MSBlock(0, 16, 100, 50, { 0x1F }) } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.spec.format, VYN_AUDIO_S16LE);
    // Predictor 0 repeats the last sample: 100 + 1 x 16 = 116. The delta would then shrink to 16 x
    // 230 / 256 = 14 but is held at its minimum of 16, so the next code gives 116 - 16 = 100.
    EXPECT_EQ(As<int16_t>(r.data), (std::vector<int16_t>{ 50, 100, 116, 100 }));

    // (-1 x 192 + 0 x 64) / 256 truncates to 0 (an arithmetic shift would give -1).
    r = Load(WaveFile({ { "fmt ", FmtChunk(2, 1, 8000, 8, 4, MSADPCMExtra(4)) },
                        { "data", MSBlock(3, 16, -1, 0, { 0x00 }) } }));
    ASSERT_TRUE(r.ok) << r.error;
    // The fourth sample tests the second coefficient the same way: (0 x 192 - 1 x 64) / 256 must
    // also truncate to 0.
    EXPECT_EQ(As<int16_t>(r.data), (std::vector<int16_t>{ 0, -1, 0, 0 }));
}

// The index must be below the coefficient count: equal to it reads past the table.
TEST_F(WaveLoad, MSADPCMCoefficientIndexIsBounded)
{
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(2, 1, 8000, 8, 4, MSADPCMExtra(4)) },
                               { "data", MSBlock(7, 16, 0, 0, { 0x00 }) } }));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Invalid MS ADPCM coefficient index in block header");
    // With seven preset pairs, index 6 is the last valid one and must still load, which pins the
    // bound from both sides.
    r = Load(WaveFile({ { "fmt ", FmtChunk(2, 1, 8000, 8, 4, MSADPCMExtra(4)) },
                        { "data", MSBlock(6, 16, 0, 0, { 0x00 }) } }));
    EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(WaveLoad, MSADPCMHeaderChecks)
{
    // The rows vary the mono header with alignment 8 and 4 samples per block. Such a block has 7
    // header bytes and one code byte, so 2 + 2 = 4 samples: 5 are too many, 1 is fewer than the
    // header itself holds, and an alignment of 6 is shorter than the header.
    struct Case {
        std::vector<uint8_t> fmt;
        const char *error;
    } cases[] = {
        { FmtChunk(2, 3, 8000, 21, 4, MSADPCMExtra(4)), "Invalid number of channels" },
        { FmtChunk(2, 1, 8000, 8, 3, MSADPCMExtra(4)), "Invalid MS ADPCM bits per sample of 3" },
        { FmtChunk(2, 1, 8000, 6, 4, MSADPCMExtra(4)), "Invalid MS ADPCM block size (nBlockAlign)" },
        { FmtChunk(2, 1, 8000, 8, 4, MSADPCMExtra(4, 6)), "Missing required coefficients in MS ADPCM format header" },
        { FmtChunk(2, 1, 8000, 8, 4, MSADPCMExtra(5)), "Invalid number of samples per MS ADPCM block (wSamplesPerBlock)" },
        { FmtChunk(2, 1, 8000, 8, 4, MSADPCMExtra(1)), "Invalid number of samples per MS ADPCM block (wSamplesPerBlock)" },
    };
    for (const Case &c : cases) {
        Loaded r = Load(WaveFile({ { "fmt ", c.fmt }, { "data", MSBlock(0, 16, 0, 0, { 0 }) } }));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
    std::vector<uint8_t> wrong = MSADPCMExtra(4);
    // Offset 4 comes after the 2-byte sample count and the 2-byte coefficient count, so this
    // changes the first coefficient from 256 to 257.
    wrong[4] = 0x01; // first preset pair changed
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(2, 1, 8000, 8, 4, wrong) }, { "data", MSBlock(0, 16, 0, 0, { 0 }) } }));
    EXPECT_EQ(r.error, "Wrong preset coefficients in MS ADPCM format header");
}

// Makes a file of silent blocks. The extra chunks go between fmt and data, so a fact chunk is seen
// before the samples it describes.
std::vector<uint8_t> MSFile(int blocks, std::vector<WaveChunkSpec> extra = {})
{
    // Block of 256 bytes, mono: 2 + 249 x 2 = 500 samples.
    std::vector<uint8_t> data;
    for (int i = 0; i < blocks; ++i) {
        std::vector<uint8_t> b = MSBlock(0, 16, 0, 0, {}, 256);
        data.insert(data.end(), b.begin(), b.end());
    }
    // A samples-per-block value of 0 leaves the loader to work out the count from the block size,
    // and the tests rely on it reaching 500.
    std::vector<WaveChunkSpec> chunks = { { "fmt ", FmtChunk(2, 1, 8000, 256, 4, MSADPCMExtra(0)) } };
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back({ "data", data });
    return WaveFile(chunks);
}

TEST_F(WaveLoad, FactChunkPolicy)
{
    const std::vector<uint8_t> file = MSFile(4, { { "fact", U32Bytes(100) } });
    Loaded r = Load(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data.size(), 2000u * 2); // ignored by default
    // The same file now yields the 100 frames its fact chunk claims instead of the 4 x 500 = 2000
    // its blocks hold.
    VYN_SetHint("VYN_WAVE_FACT_CHUNK", "truncate");
    r = Load(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data.size(), 100u * 2);
    // Strict fails on a claim above the 2000 frames present, and also when there is no fact chunk
    // at all.
    VYN_SetHint("VYN_WAVE_FACT_CHUNK", "strict");
    r = Load(MSFile(4, { { "fact", U32Bytes(5000) } }));
    EXPECT_EQ(r.error, "Invalid number of sample frames in WAVE fact chunk (too many)");
    r = Load(MSFile(4));
    EXPECT_EQ(r.error, "Missing fact chunk in WAVE file");
    // Here a claim of 0 counts as no claim, so all 2000 frames load instead of none.
    VYN_SetHint("VYN_WAVE_FACT_CHUNK", "ignorezero");
    r = Load(MSFile(4, { { "fact", U32Bytes(0) } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data.size(), 2000u * 2);
}

TEST_F(WaveLoad, IMAADPCMDecodes)
{
    WaveBytes block;
    block.u16(0);
    block.u8(0);
    block.u8(0);
    // The low nibble comes first, so 0xC4 is code 4 and then code 12, which is 4 with the sign bit
    // set.
    block.bytes({ 0xC4, 0x07, 0x00, 0x00 });
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(0x11, 1, 8000, 8, 4, { 9, 0 }) },
                               { "data", block.b } }));
    ASSERT_TRUE(r.ok) << r.error;
    // The header sample is 0. Code 4 at step 7 adds 7; code 12 at step 9 subtracts 1 + 9 = 10,
    // giving -3; code 7 at step 11 adds 1 + 11 + 5 + 2 = 19, giving 16. The step is then 23, and
    // each following code 0 adds an eighth of the shrinking step, rounded down to 2.
    EXPECT_EQ(As<int16_t>(r.data), (std::vector<int16_t>{ 0, 7, -3, 16, 18, 20, 22, 24, 26 }));

    // Stereo: headers per channel, then 4 bytes per channel in turn.
    WaveBytes st;
    st.u16(0); st.u8(0); st.u8(0);
    st.u16(static_cast<uint16_t>(-100)); st.u8(0); st.u8(0);
    st.bytes({ 0xC4, 0x07, 0x00, 0x00 });
    st.bytes({ 0x00, 0x00, 0x00, 0x00 });
    r = Load(WaveFile({ { "fmt ", FmtChunk(0x11, 2, 8000, 16, 4, { 9, 0 }) }, { "data", st.b } }));
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<int16_t> s = As<int16_t>(r.data);
    ASSERT_EQ(s.size(), 18u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], -100);
    EXPECT_EQ(s[2], 7);
    EXPECT_EQ(s[3], -100); // code 0 at step 7 adds 0
    // The output is interleaved although the codes are grouped by channel: index 16 is frame 8 of
    // the first channel, which must end on 26 as in the mono block.
    EXPECT_EQ(s[16], 26);
}

TEST_F(WaveLoad, IMAADPCMWithManyChannels)
{
    // More channels than any fixed per-channel table would hold: each keeps its own state.
    constexpr int kChannels = 300;
    WaveBytes block;
    for (int c = 0; c < kChannels; ++c) {
        // A different start sample for each channel makes shared or swapped state show up as a
        // wrong value.
        block.u16(static_cast<uint16_t>(c));
        block.u8(0);
        block.u8(0);
    }
    for (int c = 0; c < kChannels; ++c) {
        block.bytes({ 0x00, 0x00, 0x00, 0x00 }); // codes 0 at step 7 keep each sample
    }
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(0x11, kChannels, 8000, 8 * kChannels, 4, { 9, 0 }) },
                               { "data", block.b } }));
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<int16_t> s = As<int16_t>(r.data);
    ASSERT_EQ(s.size(), 9u * kChannels);
    for (size_t i = 0; i < s.size(); ++i) {
        // Sample i belongs to channel i % 300: s[301] is channel 1 in the second frame and must
        // still be 1.
        ASSERT_EQ(s[i], static_cast<int16_t>(i % kChannels)) << i;
    }
}

// Writes whole blocks and then the first extra_bytes of one more. extra_bytes must not exceed the
// 36 bytes per channel of a block, because the cut part is copied from a single full one.
std::vector<uint8_t> IMAFile(int whole_blocks, int extra_bytes, int channels = 1)
{
    // 4 + 32 bytes per channel and block: 1 + 8 x 8 = 65 samples; the codes differ per
    // channel and nibble, so a misplaced one shows.
    const size_t block = 36u * static_cast<size_t>(channels);
    std::vector<uint8_t> full(block);
    for (size_t i = 0; i < block; ++i) {
        // The zeroed headers start each channel at sample 0 and step index 0; the code bytes wrap
        // at 256.
        full[i] = i < 4u * channels ? 0 : static_cast<uint8_t>(0x21 + 0x13 * i);
    }
    std::vector<uint8_t> data;
    for (int i = 0; i < whole_blocks; ++i) {
        data.insert(data.end(), full.begin(), full.end());
    }
    data.insert(data.end(), full.begin(), full.begin() + extra_bytes);
    return WaveFile({ { "fmt ", FmtChunk(0x11, channels, 8000, static_cast<uint16_t>(block), 4, { 65, 0 }) },
                      { "data", data } });
}

TEST_F(WaveLoad, TruncatedIMABlockPolicies)
{
    const std::vector<uint8_t> file = IMAFile(2, 18); // last block cut in half
    Loaded r = Load(file);
    ASSERT_TRUE(r.ok) << r.error;
    // By default the cut block is dropped whole, which leaves 2 x 65 = 130 samples.
    EXPECT_EQ(r.data.size(), 130u * 2);
    VYN_SetHint("VYN_WAVE_TRUNCATION", "strict");
    r = Load(file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Truncated IMA ADPCM block");
}

// Under "dropframe" a cut final block gives every frame whose nibbles it holds, even within
// a cut row; those frames are the start of what the whole block decodes to.
TEST_F(WaveLoad, DropframeKeepsEveryDecodableIMAFrame)
{
    VYN_SetHint("VYN_WAVE_TRUNCATION", "dropframe");
    // A frame needs a nibble from each channel, so the channel with the least data sets the count.
    // With two channels and 22 bytes, 8 are headers, 8 give a full row of 8 frames, and the last 6
    // split into 4 and 2, so only 4 more frames are complete: 1 + 8 + 4 = 13.
    struct Case {
        int channels, extra_bytes, frames;
    } const cases[] = {
        { 1, 18, 1 + 8 * 3 + 4 }, // header, three rows and two bytes of the fourth
        { 1, 6, 1 + 4 },          // header and two bytes
        { 1, 4, 1 },              // the header alone
        { 2, 8 + 8 + 6, 1 + 8 + 4 }, // the second channel's group cut after two bytes
        { 2, 8 + 8 + 4, 1 + 8 },     // the second channel's group missing
        { 2, 6, 0 },                 // not even the headers
    };
    for (const Case &c : cases) {
        // Both files start with the same full block and their second blocks share the same leading
        // bytes, so the cut result must be a prefix of the whole one.
        Loaded whole = Load(IMAFile(2, 0, c.channels));
        Loaded cut = Load(IMAFile(1, c.extra_bytes, c.channels));
        ASSERT_TRUE(whole.ok && cut.ok) << whole.error << cut.error;
        const std::vector<int16_t> w = As<int16_t>(whole.data), got = As<int16_t>(cut.data);
        const size_t expected = (65u + c.frames) * c.channels;
        // The size is asserted first because std::equal takes its length from got and would run
        // past the end of w if got were longer.
        ASSERT_EQ(got.size(), expected) << c.channels << " channels, " << c.extra_bytes << " bytes";
        EXPECT_TRUE(std::equal(got.begin(), got.end(), w.begin()))
            << c.channels << " channels, " << c.extra_bytes << " bytes";
    }
}

TEST_F(WaveLoad, RiffSizePolicy)
{
    // The last argument replaces the RIFF size with 0. The default policy still finds the chunks,
    // while "force" takes the 0 at its word, so no chunk lies inside the RIFF and fmt counts as
    // missing.
    const std::vector<uint8_t> file = WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 2, 16) }, { "data", { 1, 0, 2, 0 } } }, 0);
    Loaded r = Load(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data.size(), 4u);
    VYN_SetHint("VYN_WAVE_RIFF_CHUNK_SIZE", "force");
    r = Load(file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Missing fmt chunk in WAVE file");
}

// Block alignment must equal the frame size: smaller would cut frames apart.
TEST_F(WaveLoad, BlockAlignmentMustMatchTheFrame)
{
    // A frame is 2 channels x 2 bytes = 4. A multiple such as 8 is refused like the smaller
    // values.
    for (uint16_t align : { 0, 1, 2, 8 }) {
        Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(1, 2, 8000, align, 16) }, { "data", { 1, 2, 3, 4, 5, 6 } } }));
        EXPECT_FALSE(r.ok) << align;
        EXPECT_EQ(r.error, "Unsupported block alignment") << align;
    }
    // A data chunk ending in a partial frame loses that frame.
    Loaded r = Load(WaveFile({ { "fmt ", FmtChunk(1, 2, 8000, 4, 16) }, { "data", { 1, 2, 3, 4, 5, 6 } } }));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data.size(), 4u);
    // Of the 6 bytes, 4 make a frame and 2 are left over; strict turns that silent loss into an
    // error.
    VYN_SetHint("VYN_WAVE_TRUNCATION", "strict");
    r = Load(WaveFile({ { "fmt ", FmtChunk(1, 2, 8000, 4, 16) }, { "data", { 1, 2, 3, 4, 5, 6 } } }));
    EXPECT_EQ(r.error, "Truncated data chunk in WAVE file");
}

TEST_F(WaveLoad, HostileHeaders)
{
    // This file starts at the WAVE tag with no RIFF header in front, a form the loader must
    // accept.
    WaveBytes wave_only;
    wave_only.tag("WAVE");
    wave_only.tag("fmt ");
    wave_only.u32(16);
    wave_only.bytes(FmtChunk(1, 1, 8000, 1, 8));
    wave_only.tag("data");
    wave_only.u32(2);
    wave_only.bytes({ 7, 9 });

    std::vector<uint8_t> riff_avi = WaveFile({});
    // The form type sits at offset 8, after the RIFF tag and its 4-byte size.
    std::memcpy(riff_avi.data() + 8, "AVI ", 4);
    std::vector<uint8_t> rifx = WaveFile({});
    rifx[3] = 'X';

    // A number after a chunk's bytes is the length written in its header in place of the real one.
    // An fmt chunk claiming 400 bytes swallows all that follows, so the data chunk is reported
    // missing. In the IMA row with 10 samples, an 8-byte mono block holds only 1 + 4 x 2 = 9.
    struct Case {
        std::vector<uint8_t> file;
        const char *error; // nullptr: loads
    } cases[] = {
        { {}, "Could not read RIFF header" },
        { { 'R', 'I', 'F', 'F', 4, 0, 0, 0 }, "Could not read RIFF form type" },
        { rifx, "Could not find RIFF or WAVE identifiers (not a Waveform file)" },
        { riff_avi, "RIFF form type is not WAVE (not a Waveform file)" },
        { wave_only.b, nullptr },
        { WaveFile({ { "data", { 1 } } }), "Missing fmt chunk in WAVE file" },
        { WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 1, 8) } }), "Missing data chunk in WAVE file" },
        { WaveFile({ { "data", { 1 } }, { "fmt ", FmtChunk(1, 1, 8000, 1, 8) } }), "fmt chunk after data chunk in WAVE file" },
        { WaveFile({ { "fmt ", std::vector<uint8_t>(12, 1) }, { "data", { 1 } } }), "Invalid WAVE fmt chunk length (too small)" },
        { WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 1, 8), 0x80000000LL }, { "data", { 1 } } }), "Missing data chunk in WAVE file" },
        { WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 1, 8), 400 } }), "Missing data chunk in WAVE file" },
        { WaveFile({ { "fmt ", FmtChunk(1, 0, 8000, 1, 8) }, { "data", { 1 } } }), "Invalid number of channels" },
        { WaveFile({ { "fmt ", FmtChunk(1, 1, 0, 1, 8) }, { "data", { 1 } } }), "Invalid sample rate" },
        { WaveFile({ { "fmt ", FmtChunk(1, 1, 0x80000000u, 1, 8) }, { "data", { 1 } } }), "Sample rate exceeds limit of 2147483647" },
        { WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 2, 12) }, { "data", { 1, 2 } } }), "12-bit PCM format not supported" },
        { WaveFile({ { "fmt ", FmtChunk(3, 1, 8000, 8, 64) }, { "data", { 1 } } }), "64-bit IEEE floating-point format not supported" },
        { WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 1, 0) }, { "data", { 1 } } }), "Invalid bits per sample" },
        { WaveFile({ { "fmt ", FmtChunk(0x1234, 1, 8000, 1, 8) }, { "data", { 1 } } }), "Unknown WAVE format tag: 0x1234" },
        { WaveFile({ { "fmt ", FmtChunk(0x55, 1, 8000, 1, 8) }, { "data", { 1 } } }), "MPEG formats not supported" },
        { WaveFile({ { "fmt ", FmtChunk(0x11, 1, 8000, 6, 4) }, { "data", { 1 } } }), "Invalid IMA ADPCM block size (nBlockAlign)" },
        { WaveFile({ { "fmt ", FmtChunk(0x11, 1, 8000, 8, 3) }, { "data", { 1 } } }), "3-bit IMA ADPCM currently not supported" },
        { WaveFile({ { "fmt ", FmtChunk(0x11, 1, 8000, 8, 4, { 10, 0 }) }, { "data", { 1 } } }),
          "Invalid number of samples per IMA ADPCM block (wSamplesPerBlock)" },
        { WaveFile({ { "fmt ", FmtChunk(0xFFFE, 1, 8000, 1, 8, { 1, 2 }) }, { "data", { 1 } } }), "Extensible WAVE header too small" },
        // A data length far beyond the file is cut to what is there.
        { WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 1, 8) }, { "data", { 5, 6 }, 0xFFFFFFF0LL } }), nullptr },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Loaded r = Load(cases[i].file);
        if (cases[i].error) {
            EXPECT_FALSE(r.ok) << i;
            EXPECT_EQ(r.error, cases[i].error) << i;
        } else {
            EXPECT_TRUE(r.ok) << i << ": " << r.error;
        }
    }
}

TEST_F(WaveLoad, ChunkLimitAndStrictRiff)
{
    std::vector<WaveChunkSpec> chunks;
    for (int i = 0; i < 5; ++i) {
        chunks.push_back({ "junk", { 1, 2, 3 } });
    }
    chunks.push_back({ "fmt ", FmtChunk(1, 1, 8000, 1, 8) });
    chunks.push_back({ "data", { 1 } });
    const std::vector<uint8_t> file = WaveFile(chunks);
    EXPECT_TRUE(Load(file).ok);
    // The file has seven chunks, five junk ones before fmt and data, so it loads by default but
    // not with a limit of 4.
    VYN_SetHint("VYN_WAVE_CHUNK_LIMIT", "4");
    EXPECT_EQ(Load(file).error, "Chunk count in WAVE file exceeds limit of 4");
    // A value that is not an unsigned decimal leaves the default.
    for (const char *unrecognised : { "abc", "-3", " x" }) {
        VYN_SetHint("VYN_WAVE_CHUNK_LIMIT", unrecognised);
        EXPECT_TRUE(Load(file).ok) << unrecognised;
    }
    VYN_ResetHint("VYN_WAVE_CHUNK_LIMIT");

    VYN_SetHint("VYN_WAVE_TRUNCATION", "verystrict");
    // The true RIFF size is 40: 4 for the form type, 24 for the fmt chunk and 12 for data. A size
    // of 30 ends two bytes into the data chunk's header.
    const std::vector<uint8_t> short_riff = WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 1, 8) }, { "data", { 1, 2, 3, 4 } } }, 30);
    EXPECT_EQ(Load(short_riff).error, "RIFF size truncates chunk");
}

struct CloseCounter {
    VYN_IOStream *mem;
    int closes = 0;
};

TEST_F(WaveLoad, ArgumentsAndClosing)
{
    // The junk start values prove that the loader itself resets both outputs, even when it rejects
    // an argument before reading.
    uint8_t *buf = reinterpret_cast<uint8_t *>(1);
    uint32_t len = 9;
    VYN_AudioSpec spec;
    EXPECT_FALSE(VYN_LoadWAV_IO(nullptr, true, &spec, &buf, &len));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src' is invalid");
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(len, 0u);

    // The stream is closed on failure too.
    static int closes;
    // A static keeps its value if the test is repeated in one process, so it is set again here.
    closes = 0;
    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    // Reports end of file at once, so a load that passes the argument checks fails at the header.
    iface.read = [](void *, void *, size_t, VYN_IOStatus *status) -> size_t {
        *status = VYN_IO_STATUS_EOF;
        return 0;
    };
    // The callback must convert to a plain function pointer and so cannot capture; it reaches the
    // count through the static.
    iface.close = [](void *) -> bool {
        ++closes;
        return true;
    };
    VYN_IOStream *io = VYN_OpenIO(&iface, nullptr);
    ASSERT_TRUE(io);
    EXPECT_FALSE(VYN_LoadWAV_IO(io, true, nullptr, &buf, &len));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'spec' is invalid");
    EXPECT_EQ(closes, 1);
    // The first load failed on a bad argument and this one fails while reading. The total of 2
    // shows that each path closes its stream exactly once.
    io = VYN_OpenIO(&iface, nullptr);
    EXPECT_FALSE(VYN_LoadWAV_IO(io, true, &spec, &buf, &len));
    EXPECT_EQ(closes, 2);
}

// Without a known stream size the data length alone must not decide the allocation: a
// 4 GiB claim in a tiny file yields what is there.
TEST_F(WaveLoad, UnknownSizeStreamReadsWhatIsThere)
{
    struct Mem {
        std::vector<uint8_t> bytes;
        size_t pos = 0;
    } mem;
    mem.bytes = WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 1, 8) }, { "data", { 5, 6, 7 }, 0xFFFFFFF0LL } });
    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    // A size of -1 means unknown, which keeps the loader from capping the claimed length by the
    // stream size.
    iface.size = [](void *) -> int64_t { return -1; };
    iface.seek = [](void *u, int64_t offset, VYN_IOWhence whence) -> int64_t {
        Mem *m = static_cast<Mem *>(u);
        const int64_t base = whence == VYN_IO_SEEK_SET ? 0 : whence == VYN_IO_SEEK_CUR ? static_cast<int64_t>(m->pos)
                                                                                         : static_cast<int64_t>(m->bytes.size());
        // The position may move past the end, as a skip over an oversized chunk can ask for; the
        // read callback then returns 0 bytes.
        m->pos = static_cast<size_t>(base + offset);
        return static_cast<int64_t>(m->pos);
    };
    iface.read = [](void *u, void *ptr, size_t size, VYN_IOStatus *status) -> size_t {
        Mem *m = static_cast<Mem *>(u);
        const size_t n = m->pos >= m->bytes.size() ? 0 : std::min(size, m->bytes.size() - m->pos);
        // Clamping the offset keeps the source pointer within the vector's range even when the
        // position is beyond it and n is 0.
        std::memcpy(ptr, m->bytes.data() + std::min(m->pos, m->bytes.size()), n);
        m->pos += n;
        // A short read has to be marked as end of file so that the caller can tell it from a
        // failure.
        if (n < size) {
            *status = VYN_IO_STATUS_EOF;
        }
        return n;
    };
    VYN_IOStream *io = VYN_OpenIO(&iface, &mem);
    ASSERT_TRUE(io);
    VYN_AudioSpec spec;
    uint8_t *buf = nullptr;
    uint32_t len = 0;
    ASSERT_TRUE(VYN_LoadWAV_IO(io, true, &spec, &buf, &len)) << VYN_GetError();
    // The final 0 is the pad byte after the odd-sized chunk; the claimed length reaches over it,
    // so it counts as data.
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + len), (std::vector<uint8_t>{ 5, 6, 7, 0 }));
    VYN_free(buf);
}

TEST_F(WaveLoad, FromFile)
{
    const std::string path = testing::TempDir() + "vyn_wave_test.wav";
    const std::vector<uint8_t> file = WaveFile({ { "fmt ", FmtChunk(1, 1, 8000, 2, 16) }, { "data", { 1, 0, 2, 0 } } });
    // Binary mode stops platforms that translate line endings from altering the bytes.
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    VYN_AudioSpec spec;
    uint8_t *buf = nullptr;
    uint32_t len = 0;
    ASSERT_TRUE(VYN_LoadWAV(path.c_str(), &spec, &buf, &len)) << VYN_GetError();
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(spec.freq, 8000);
    VYN_free(buf);
    std::remove(path.c_str());
    // A path that does not exist must come back as a failed load.
    EXPECT_FALSE(VYN_LoadWAV((path + ".missing").c_str(), &spec, &buf, &len));
}

} // namespace
