/*
 * Hint strings become load policies here, raw fmt bytes become a checked WaveFormat, and a number
 * of data bytes becomes a number of sample frames. Parsing has to succeed before counting, because
 * the count divides by block_align and multiplies by samples_per_block, which the parse fills in
 * and validates. The fact chunk state links the two: the caller sets it beforehand, the parse
 * promotes it to Use if the policy honours it, and the count then lets it limit the result.
 */
#include "VYN_internal.h"

#include "audio/wave/wave_internal.h"

namespace {

// A null hint matches nothing, so an unset hint falls through to the last value of its chain in
// ReadWavePolicies.
bool Is(const char *value, const char *name)
{
    return value && VYN_strcmp(value, name) == 0;
}

bool Strict(const WavePolicies &p)
{
    return p.truncation == WaveTruncationPolicy::VeryStrict || p.truncation == WaveTruncationPolicy::Strict;
}

const uint8_t kGuidTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

// The tag sits little-endian in the first two bytes and counts only if the other 14 match. MPEG
// codes are left out of the list, so an extensible MPEG file ends in the unknown GUID message
// rather than the MPEG one.
uint16_t EncodingFromGuid(const uint8_t *guid)
{
    if (VYN_memcmp(guid + 2, kGuidTail, sizeof(kGuidTail)) != 0) {
        return kWaveUnknown;
    }
    const uint16_t code = WaveLE16(guid);
    switch (code) {
    case kWavePCM: case kWaveMSADPCM: case kWaveIEEEFloat: case kWaveALaw: case kWaveMuLaw: case kWaveIMAADPCM:
        return code;
    default:
        return kWaveUnknown;
    }
}

// A file's first seven coefficient pairs have to equal these; CheckMSADPCM accepts further pairs
// as they come.
const int16_t kPresetCoeffs[7][2] = { { 256, 0 }, { 512, -256 }, { 0, 0 }, { 192, 64 },
                                      { 240, 0 }, { 460, -208 }, { 392, -232 } };

// Needs channels and block_align already filled in. The extra fields lie at byte 18 (samples per
// block), byte 20 (pair count) and from byte 22 on (four bytes per pair).
bool CheckMSADPCM(WaveFormat *f, const uint8_t *data)
{
    const uint32_t ch = f->channels;
    if (ch > 2) {
        return VYN_SetError("Invalid number of channels");
    }
    if (f->bits_per_sample != 4) {
        return VYN_SetError("Invalid MS ADPCM bits per sample of %u", static_cast<unsigned>(f->bits_per_sample));
    }
    // Each channel has 7 header bytes. Without this check the unsigned payload subtraction below
    // could wrap.
    if (f->block_align < 7 * ch) {
        return VYN_SetError("Invalid MS ADPCM block size (nBlockAlign)");
    }
    // In an extensible header, bytes 18 to 23 hold the valid bits and channel mask, so they can't
    // be read as a sample count and pair count.
    if (f->format_tag == kWaveExtensible) {
        return VYN_SetError("MS ADPCM with the extensible header is not supported");
    }
    if (f->fmt_length < 22) {
        return VYN_SetError("Could not read MS ADPCM format header");
    }
    f->samples_per_block = WaveLE16(data + 18);
    uint32_t count = WaveLE16(data + 20);
    // Bounds the writes into coeffs, which has 256 rows. A file declaring 300 pairs keeps its
    // first 256.
    if (count > 256) {
        count = 256;
    }
    if (f->fmt_length < 22 + 4 * count) {
        return VYN_SetError("Could not read custom coefficients in MS ADPCM format header");
    }
    // ext_size counts the bytes from offset 18: four for the two counts plus four per pair, so
    // seven pairs need 32.
    if (f->ext_size < 4 * count + 4) {
        return VYN_SetError("Invalid MS ADPCM format header (too small)");
    }
    if (count < 7) {
        return VYN_SetError("Missing required coefficients in MS ADPCM format header");
    }
    for (uint32_t i = 0; i < count; ++i) {
        f->coeffs[i][0] = static_cast<int16_t>(WaveLE16(data + 22 + 4 * i));
        f->coeffs[i][1] = static_cast<int16_t>(WaveLE16(data + 24 + 4 * i));
        if (i < 7 && (f->coeffs[i][0] != kPresetCoeffs[i][0] || f->coeffs[i][1] != kPresetCoeffs[i][1])) {
            return VYN_SetError("Wrong preset coefficients in MS ADPCM format header");
        }
    }
    f->num_coeffs = count;
    const uint32_t payload = f->block_align - 7 * ch; // bytes of nibbles per block
    // Zero means the count is derived from the block size: a mono block of 256 bytes has a payload
    // of 249, giving 249 * 8 / 4 + 2 = 500.
    if (f->samples_per_block == 0) {
        f->samples_per_block = (payload * 8) / (4 * ch) + 2;
    }
    // Two samples come from the header; every further frame takes one nibble per channel.
    if (f->samples_per_block == 1 ||
        (f->samples_per_block > 2 && static_cast<uint64_t>(f->samples_per_block - 2) * ch > static_cast<uint64_t>(payload) * 2)) {
        // For that mono block 500 passes (498 nibbles needed, 498 present) and 501 fails. A count
        // of 1 is refused because the header alone already yields two samples.
        return VYN_SetError("Invalid number of samples per MS ADPCM block (wSamplesPerBlock)");
    }
    return true;
}

// Byte of the nibble for sample `s` (0-based after the header sample) of channel `c`.
uint64_t IMANibbleByte(uint32_t s, uint32_t c, uint32_t channels)
{
    // After 4 header bytes per channel come rows of 4 bytes per channel, each row covering 8
    // samples. Sample 9 of channel 1 in stereo is at 8 + (1 * 2 + 1) * 4 + 0 = 20.
    return 4ull * channels + (static_cast<uint64_t>(s / 8) * channels + c) * 4 + (s % 8) / 2;
}

bool CheckIMAADPCM(WaveFormat *f, const uint8_t *data)
{
    const uint32_t ch = f->channels;
    if (f->bits_per_sample != 4) {
        if (f->bits_per_sample == 3) {
            return VYN_SetError("3-bit IMA ADPCM currently not supported");
        }
        return VYN_SetError("Invalid IMA ADPCM bits per sample of %u", static_cast<unsigned>(f->bits_per_sample));
    }
    // The block must hold a 4-byte header per channel and consist of whole 4-byte words; the first
    // test also keeps the subtraction below from wrapping.
    if (f->block_align < 4 * ch || f->block_align % 4 != 0) {
        return VYN_SetError("Invalid IMA ADPCM block size (nBlockAlign)");
    }
    f->samples_per_block = 0;
    // Byte 18 holds the valid bits in an extensible header, so there the count is derived from the
    // block size instead.
    if (f->format_tag != kWaveExtensible && f->fmt_length >= 20 && f->ext_size >= 2) {
        f->samples_per_block = WaveLE16(data + 18);
    }
    if (f->samples_per_block == 0) {
        // One sample comes from the header: a stereo block of 1024 bytes gives (1024 - 8) * 8 / 8
        // + 1 = 1017.
        f->samples_per_block = ((f->block_align - 4 * ch) * 8) / (4 * ch) + 1;
    }
    // The last sample of the last channel must lie inside the block.
    if (f->samples_per_block > 1 && IMANibbleByte(f->samples_per_block - 2, ch - 1, ch) >= f->block_align) {
        return VYN_SetError("Invalid number of samples per IMA ADPCM block (wSamplesPerBlock)");
    }
    return true;
}

} // namespace

// Matching is exact, and an unset or unknown string selects the final value of its chain:
// IgnoreZero, DropBlock and Ignore.
void ReadWavePolicies(WavePolicies *p)
{
    const char *riff = VYN_GetHint("VYN_WAVE_RIFF_CHUNK_SIZE");
    p->riff_size = Is(riff, "force") ? WaveRiffSizePolicy::Force
                   : Is(riff, "ignore") ? WaveRiffSizePolicy::Ignore
                   : Is(riff, "maximum") ? WaveRiffSizePolicy::Maximum
                                         : WaveRiffSizePolicy::IgnoreZero;
    const char *trunc = VYN_GetHint("VYN_WAVE_TRUNCATION");
    p->truncation = Is(trunc, "verystrict") ? WaveTruncationPolicy::VeryStrict
                    : Is(trunc, "strict") ? WaveTruncationPolicy::Strict
                    : Is(trunc, "dropframe") ? WaveTruncationPolicy::DropFrame
                                             : WaveTruncationPolicy::DropBlock;
    const char *fact = VYN_GetHint("VYN_WAVE_FACT_CHUNK");
    p->fact = Is(fact, "truncate") ? WaveFactPolicy::Truncate
              : Is(fact, "strict") ? WaveFactPolicy::Strict
              : Is(fact, "ignorezero") ? WaveFactPolicy::IgnoreZero
                                       : WaveFactPolicy::Ignore;
    const char *limit = VYN_GetHint("VYN_WAVE_CHUNK_LIMIT");
    p->chunk_limit = 10000;
    // Only an unsigned decimal replaces the default; anything else is unrecognised.
    if (limit && *limit >= '0' && *limit <= '9') {
        // Parsing stops at the first non-digit, so "200x" gives 200. The clamp matters where
        // unsigned long is wider than 32 bits.
        const unsigned long value = VYN_strtoul(limit, nullptr, 10);
        p->chunk_limit = value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
    }
}

// The caller must supply at least 14 bytes and a zeroed `f` whose fact fields are already set.
// Fields too far along for a short chunk are not written, and later checks rely on them being
// zero.
bool ParseWaveFormat(WaveFormat *f, const uint8_t *data, uint32_t len, const WavePolicies &policies)
{
    f->fmt_length = len;
    f->format_tag = WaveLE16(data);
    f->encoding = f->format_tag;
    f->channels = WaveLE16(data + 2);
    f->frequency = WaveLE32(data + 4);
    f->byte_rate = WaveLE32(data + 8);
    f->block_align = WaveLE16(data + 12);
    // Only PCM fails at once here. Other tags wait until the encoding has been checked, so an
    // unsupported format is reported as such first.
    if (len >= 16) {
        f->bits_per_sample = WaveLE16(data + 14);
    } else if (f->format_tag == kWavePCM) {
        return VYN_SetError("Missing wBitsPerSample field in WAVE fmt chunk");
    }
    if (len > 17) {
        f->ext_size = WaveLE16(data + 16);
    }
    // The extension takes 22 bytes: 2 for valid bits, 4 for the mask and 16 for the GUID, ending
    // at byte 39.
    if (f->format_tag == kWaveExtensible) {
        if (len < 40 || f->ext_size < 22) {
            return VYN_SetError("Extensible WAVE header too small");
        }
        f->valid_bits = WaveLE16(data + 18);
        f->channel_mask = WaveLE32(data + 20);
        VYN_memcpy(f->subformat, data + 24, 16);
        f->encoding = EncodingFromGuid(f->subformat);
    }

    if (f->channels == 0) {
        return VYN_SetError("Invalid number of channels");
    }
    if (f->frequency == 0) {
        return VYN_SetError("Invalid sample rate");
    }
    // The loader hands the rate on as an int.
    if (f->frequency > INT32_MAX) {
        return VYN_SetError("Sample rate exceeds limit of %d", INT32_MAX);
    }
    if (policies.fact == WaveFactPolicy::Strict && f->fact == WaveFactState::Invalid) {
        return VYN_SetError("Invalid fact chunk in WAVE file");
    }

    // Past this switch only the six supported encodings remain, which the loader's decoder choice
    // relies on.
    switch (f->encoding) {
    case kWavePCM: case kWaveIEEEFloat: case kWaveALaw: case kWaveMuLaw: case kWaveMSADPCM: case kWaveIMAADPCM:
        break;
    case kWaveMPEG: case kWaveMPEGLayer3:
        return VYN_SetError("MPEG formats not supported");
    default:
        if (f->format_tag == kWaveExtensible) {
            const uint8_t *g = f->subformat;
            return VYN_SetError("Unknown WAVE format GUID: %08x-%04x-%04x-%02x%02x%02x%02x%02x%02x%02x%02x",
                                static_cast<unsigned>(WaveLE32(g)), static_cast<unsigned>(WaveLE16(g + 4)),
                                static_cast<unsigned>(WaveLE16(g + 6)), g[8], g[9], g[10], g[11], g[12], g[13],
                                g[14], g[15]);
        }
        return VYN_SetError("Unknown WAVE format tag: 0x%04x", static_cast<unsigned>(f->format_tag));
    }

    // PCM may lack a fact chunk even under Strict, so this test has to wait until the encoding is
    // known to be supported.
    if (policies.fact == WaveFactPolicy::Strict && f->fact == WaveFactState::Absent && f->encoding != kWavePCM) {
        return VYN_SetError("Missing fact chunk in WAVE file");
    }
    if (len < 16) {
        return VYN_SetError("Missing wBitsPerSample field in WAVE fmt chunk");
    }
    if (f->bits_per_sample == 0) {
        return VYN_SetError("Invalid bits per sample");
    }
    // Prevents a division by zero in CountWaveFrames. Of the uncompressed formats only 8-bit mono
    // passes the alignment check with this value; both ADPCM checks refuse it as too small.
    if (f->block_align == 0) {
        f->block_align = 1;
    }
    // Only Use has an effect in CountWaveFrames; a fact that stays Present is ignored.
    if (f->fact == WaveFactState::Present &&
        (policies.fact == WaveFactPolicy::Truncate || policies.fact == WaveFactPolicy::Strict ||
         (policies.fact == WaveFactPolicy::IgnoreZero && f->fact_length != 0))) {
        f->fact = WaveFactState::Use;
    }

    switch (f->encoding) {
    case kWavePCM:
        // The container size decides, not valid_bits: 24 valid bits in a 32-bit container pass as
        // 32-bit.
        if (f->bits_per_sample != 8 && f->bits_per_sample != 16 && f->bits_per_sample != 24 && f->bits_per_sample != 32) {
            return VYN_SetError("%u-bit PCM format not supported", static_cast<unsigned>(f->bits_per_sample));
        }
        break;
    case kWaveIEEEFloat:
        if (f->bits_per_sample != 32) {
            return VYN_SetError("%u-bit IEEE floating-point format not supported", static_cast<unsigned>(f->bits_per_sample));
        }
        break;
    case kWaveALaw: case kWaveMuLaw:
        if (f->bits_per_sample != 8) {
            return VYN_SetError("Invalid companded bits per sample of %u", static_cast<unsigned>(f->bits_per_sample));
        }
        break;
    case kWaveMSADPCM:
        return CheckMSADPCM(f, data);
    case kWaveIMAADPCM:
        return CheckIMAADPCM(f, data);
    default:
        break;
    }
    // A frame is the block: an alignment that differs from bits x channels / 8 would make
    // frames straddle blocks (and a result end in a partial frame).
    if (static_cast<uint32_t>(f->bits_per_sample) * f->channels != 8u * f->block_align) {
        // 16-bit stereo passes with an alignment of 4 (32 == 32) and fails with 6 (32 != 48).
        return VYN_SetError("Unsupported block alignment");
    }
    return true;
}

// `data_len` is the number of bytes really loaded, which may be less than the chunk header claims.
bool CountWaveFrames(WaveFormat *f, uint32_t data_len, const WavePolicies &policies)
{
    const uint32_t ch = f->channels;
    int64_t frames;
    switch (f->encoding) {
    case kWaveMSADPCM:
    case kWaveIMAADPCM: {
        const bool ms = f->encoding == kWaveMSADPCM;
        const uint32_t blocks = data_len / f->block_align;
        const uint32_t rest = data_len % f->block_align;
        frames = static_cast<int64_t>(blocks) * f->samples_per_block;
        // A partial last block is an error under the strict policies, is decoded as far as whole
        // frames go under DropFrame, and is left out under DropBlock.
        if (rest > 0) {
            if (Strict(policies)) {
                return VYN_SetError(ms ? "Truncated MS ADPCM block" : "Truncated IMA ADPCM block");
            }
            if (policies.truncation == WaveTruncationPolicy::DropFrame) {
                int64_t extra = 0;
                if (ms && rest >= 7 * ch) {
                    // Stereo with 20 bytes left: 2 + (20 - 14) * 2 / 2 = 8 frames.
                    extra = 2 + static_cast<int64_t>(rest - 7 * ch) * 2 / ch;
                } else if (!ms && rest >= 4 * ch) {
                    const uint32_t rows = rest - 4 * ch;
                    // Stereo with 21 bytes left: 13 follow the headers, so one full row gives 8
                    // frames and the other 5 bytes give 2, for 1 + 8 + 2 = 11.
                    extra = 1 + 8 * static_cast<int64_t>(rows / (4 * ch)) + IMAFramesInRow(rows % (4 * ch), ch);
                }
                // The header may declare fewer samples than the block has room for, and a partial
                // block must not yield more than a full one.
                frames += VYN_min(extra, static_cast<int64_t>(f->samples_per_block));
            }
        }
        break;
    }
    default:
        if (Strict(policies) && f->block_align > 1 && data_len % f->block_align != 0) {
            return VYN_SetError("Truncated data chunk in WAVE file");
        }
        frames = data_len / f->block_align;
        break;
    }
    if (f->fact == WaveFactState::Use) {
        // A fact length can shorten the result but not extend it: 1000 frames of data with a fact
        // of 900 give 900. Under Truncate a fact of zero yields zero frames.
        if (policies.fact == WaveFactPolicy::Strict && f->fact_length > frames) {
            return VYN_SetError("Invalid number of sample frames in WAVE fact chunk (too many)");
        }
        frames = VYN_min(frames, static_cast<int64_t>(f->fact_length));
    }
    f->sample_frames = frames;
    return true;
}
