// Builds RIFF/WAVE files byte by byte for the loader tests and the fuzzer seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct WaveBytes {
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) { u8(static_cast<uint8_t>(v)); u8(static_cast<uint8_t>(v >> 8)); }
    void u32(uint32_t v) { u16(static_cast<uint16_t>(v)); u16(static_cast<uint16_t>(v >> 16)); }
    void tag(const char *t) { b.insert(b.end(), t, t + 4); }
    void bytes(const std::vector<uint8_t> &v) { b.insert(b.end(), v.begin(), v.end()); }
};

// A chunk: id and payload; `length` overrides the length field (else the payload size).
struct WaveChunkSpec {
    std::string id;
    std::vector<uint8_t> data;
    int64_t length = -1;
};

inline std::vector<uint8_t> FmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t block_align,
                                     uint16_t bits, const std::vector<uint8_t> &extra = {}, bool with_ext_size = false)
{
    WaveBytes w;
    w.u16(tag);
    w.u16(channels);
    w.u32(rate);
    w.u32(rate * block_align);
    w.u16(block_align);
    w.u16(bits);
    if (with_ext_size || !extra.empty()) {
        w.u16(static_cast<uint16_t>(extra.size()));
        w.bytes(extra);
    }
    return w.b;
}

// RIFF file from chunks; `riff_size` < 0 writes the true size.
inline std::vector<uint8_t> WaveFile(const std::vector<WaveChunkSpec> &chunks, int64_t riff_size = -1)
{
    WaveBytes body;
    body.tag("WAVE");
    for (const WaveChunkSpec &c : chunks) {
        body.tag(c.id.c_str());
        body.u32(static_cast<uint32_t>(c.length >= 0 ? c.length : static_cast<int64_t>(c.data.size())));
        body.bytes(c.data);
        if (c.data.size() & 1) {
            body.u8(0);
        }
    }
    WaveBytes file;
    file.tag("RIFF");
    file.u32(static_cast<uint32_t>(riff_size >= 0 ? riff_size : static_cast<int64_t>(body.b.size())));
    file.bytes(body.b);
    return file.b;
}

// Extra bytes of an MS ADPCM fmt chunk: samples per block and the seven preset pairs.
inline std::vector<uint8_t> MSADPCMExtra(uint16_t samples_per_block, int num_coeffs = 7)
{
    static const int16_t presets[7][2] = { { 256, 0 }, { 512, -256 }, { 0, 0 }, { 192, 64 },
                                           { 240, 0 }, { 460, -208 }, { 392, -232 } };
    WaveBytes w;
    w.u16(samples_per_block);
    w.u16(static_cast<uint16_t>(num_coeffs));
    for (int i = 0; i < num_coeffs; ++i) {
        w.u16(static_cast<uint16_t>(presets[i % 7][0]));
        w.u16(static_cast<uint16_t>(presets[i % 7][1]));
    }
    return w.b;
}

inline std::vector<uint8_t> U32Bytes(uint32_t v)
{
    WaveBytes w;
    w.u32(v);
    return w.b;
}
