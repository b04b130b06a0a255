// RIFF/WAVE parsing: chunk walking, the fmt record with its checks, and the decoders.
#pragma once

#include "VYN_internal.h"

// Policies read from hints on every load.
enum class WaveRiffSizePolicy { Force, IgnoreZero, Ignore, Maximum };
enum class WaveTruncationPolicy { VeryStrict, Strict, DropFrame, DropBlock };
enum class WaveFactPolicy { Truncate, Strict, IgnoreZero, Ignore };

struct WavePolicies {
    WaveRiffSizePolicy riff_size;
    WaveTruncationPolicy truncation;
    WaveFactPolicy fact;
    uint32_t chunk_limit;
};

enum class WaveFactState { Absent, Present, Invalid, Use };

enum WaveEncoding : uint16_t {
    kWavePCM = 0x0001,
    kWaveMSADPCM = 0x0002,
    kWaveIEEEFloat = 0x0003,
    kWaveALaw = 0x0006,
    kWaveMuLaw = 0x0007,
    kWaveIMAADPCM = 0x0011,
    kWaveMPEG = 0x0050,
    kWaveMPEGLayer3 = 0x0055,
    kWaveExtensible = 0xFFFE,
    kWaveUnknown = 0xFFFF,
};

struct WaveChunk {
    uint32_t fourcc;
    uint32_t length;
    int64_t position; // of the chunk data
};

struct WaveFormat {
    uint16_t format_tag;
    uint16_t encoding; // the tag, or the one named by the extensible GUID
    uint16_t channels;
    uint32_t frequency;
    uint32_t byte_rate;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t ext_size;
    uint16_t valid_bits; // or samples per block
    uint32_t channel_mask;
    uint8_t subformat[16];
    uint32_t fmt_length; // bytes loaded from the fmt chunk
    uint32_t samples_per_block;
    // MS ADPCM coefficient pairs (up to 256).
    int16_t coeffs[256][2];
    uint32_t num_coeffs;
    WaveFactState fact;
    uint32_t fact_length;
    int64_t sample_frames;
};

void ReadWavePolicies(WavePolicies *policies);

// Parses and checks the fmt chunk data (`data`, `len` bytes).
bool ParseWaveFormat(WaveFormat *format, const uint8_t *data, uint32_t len, const WavePolicies &policies);
// Checks the format for decoding `data_len` bytes and sets sample_frames.
bool CountWaveFrames(WaveFormat *format, uint32_t data_len, const WavePolicies &policies);

// Decoders: `data` holds the loaded data chunk; the output buffer is VYN_malloc'd.
bool DecodeWavePCM(const WaveFormat &format, uint8_t *data, uint32_t data_len, uint8_t **out, uint32_t *out_len);
bool DecodeWaveLaw(const WaveFormat &format, const uint8_t *data, uint32_t data_len, uint8_t **out, uint32_t *out_len);
bool DecodeWaveMSADPCM(const WaveFormat &format, const uint8_t *data, uint32_t data_len, uint8_t **out, uint32_t *out_len);
bool DecodeWaveIMAADPCM(const WaveFormat &format, const uint8_t *data, uint32_t data_len, uint8_t **out, uint32_t *out_len);

// IMA ADPCM stores 4 bytes per channel in turn for each 8 frames; of such a row, `bytes` hold
// the frames for which every channel's nibble is present (8 for a whole row).
inline uint32_t IMAFramesInRow(uint64_t bytes, uint32_t channels)
{
    const uint64_t last_channel = 4ull * (channels - 1);
    if (bytes >= 4ull * channels) {
        return 8;
    }
    return bytes <= last_channel ? 0 : static_cast<uint32_t>(2 * (bytes - last_channel));
}

inline uint16_t WaveLE16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t WaveLE32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
