/*
 * Turns the data of a WAVE file into a newly allocated buffer of plain samples. PCM is copied, or
 * widened from 24 to 32 bits; the G.711 laws and both ADPCM forms become 16-bit little-endian
 * samples. Each decoder sizes its output from the frame count through NewOutput, fills it, and
 * passes it to the caller through HandOver. The ADPCM decoders work block by block, restarting
 * their predictor from each block header, and fail unless they produce exactly the expected number
 * of frames.
 */
#include "VYN_internal.h"

#include "audio/wave/wave_internal.h"

namespace {

// The output buffer for `frames` frames of `frame_bytes` each; its size goes to *bytes.
// At least one byte is allocated, so that an empty result is still a buffer.
uint8_t *NewOutput(int64_t frames, uint32_t frame_bytes, uint32_t *bytes)
{
    // Multiplied in 64 bits so that a size beyond 32 bits is noticed: 2^30 frames of 8 bytes would
    // wrap to zero in 32.
    const uint64_t size = static_cast<uint64_t>(frames) * frame_bytes;
    if (frames < 0 || size > UINT32_MAX) {
        VYN_SetError("WAVE file too big");
        return nullptr;
    }
    *bytes = static_cast<uint32_t>(size);
    return static_cast<uint8_t *>(VYN_malloc(*bytes ? *bytes : 1));
}

// The decoders set the caller's outputs only here, so a failed decode leaves them untouched.
inline bool HandOver(uint8_t *buf, uint32_t bytes, uint8_t **out, uint32_t *out_len)
{
    *out = buf;
    *out_len = bytes;
    return true;
}

inline int16_t Clamp16(int32_t v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// Writes the low byte first whatever the byte order of the host.
inline void Store16(uint8_t *p, int16_t v)
{
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}

// ITU-T G.711 expansions.
int16_t MuLawToLinear(uint8_t u)
{
    // The byte is stored inverted. 0x80 becomes 0x7F, with exponent 7 and mantissa 15: (120 + 132)
    // << 7, less 132, gives 32124. 0xFF becomes 0 and gives 0.
    u = static_cast<uint8_t>(~u);
    const int exponent = (u >> 4) & 7;
    const int mantissa = u & 0x0F;
    int sample = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>((u & 0x80) ? -sample : sample);
}

int16_t ALawToLinear(uint8_t a)
{
    a ^= 0x55;
    const int exponent = (a >> 4) & 7;
    const int mantissa = a & 0x0F;
    // Exponent 0 is the linear segment, without the leading bit that 0x108 adds. 0xD5 becomes 0x80
    // after the XOR and gives 8. A set sign bit means positive here, the opposite of mu-law.
    int sample = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return static_cast<int16_t>((a & 0x80) ? sample : -sample);
}

// Step factors in 1/256, indexed by the raw nibble, so the second half serves the codes -8 to -1.
// 230 shrinks the step and 768 triples it.
const int kMSAdaptation[16] = { 230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230 };

const int16_t kIMASteps[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623,
    27086, 29794, 32767,
};
// Small codes move one step down the table; codes 4 to 7 move up by 2 to 8. The sign bit is masked
// off before the lookup.
const int kIMAIndexMove[8] = { -1, -1, -1, -1, 2, 4, 6, 8 };

// Predictor of one channel; sample1 is the latest output and sample2 the one before it.
struct MSState {
    int32_t coeff1, coeff2;
    int32_t delta;
    int32_t sample1, sample2;
};

// With samples 100 and 50, coefficients 512 and -256, delta 16 and nibble 15, the prediction is
// 150 and the code -1, so the result is 134. The new delta would be 14 and is raised to 16.
int16_t MSDecodeNibble(MSState &s, unsigned nibble)
{
    const int32_t code = nibble >= 8 ? static_cast<int32_t>(nibble) - 16 : static_cast<int32_t>(nibble);
    const int32_t prediction = (s.sample1 * s.coeff1 + s.sample2 * s.coeff2) / 256; // truncating division
    const int16_t sample = Clamp16(prediction + code * s.delta);
    int32_t delta = (kMSAdaptation[nibble] * s.delta) >> 8;
    s.delta = delta < 16 ? 16 : (delta > 65535 ? 65535 : delta);
    s.sample2 = s.sample1;
    s.sample1 = sample;
    return sample;
}

// At index 8 the step is 16. Code 5 adds 2 + 16 + 4, so a sample of 100 becomes 122 and the index
// moves to 12. The index must be 0 to 88 on entry, and the clamp keeps it there for the next call.
int16_t IMADecodeNibble(int32_t &sample, int32_t &index, unsigned code)
{
    const int32_t step = kIMASteps[index];
    // Each part of the step is shifted and truncated on its own. Step 7 with code 3 gives 0 + 3 +
    // 1 = 4, whereas one combined product would give 6.
    int32_t diff = step >> 3;
    if (code & 4) {
        diff += step;
    }
    if (code & 2) {
        diff += step >> 1;
    }
    if (code & 1) {
        diff += step >> 2;
    }
    if (code & 8) {
        diff = -diff;
    }
    sample = Clamp16(sample + diff);
    index += kIMAIndexMove[code & 7];
    index = index < 0 ? 0 : (index > 88 ? 88 : index);
    return static_cast<int16_t>(sample);
}

} // namespace

bool DecodeWavePCM(const WaveFormat &f, uint8_t *data, uint32_t data_len, uint8_t **out, uint32_t *out_len)
{
    // The smaller of the stated count and the whole blocks present, so a cut last frame is dropped
    // and reads stay inside the data. block_align must not be zero.
    const int64_t frames = VYN_min(f.sample_frames, static_cast<int64_t>(data_len / f.block_align));
    const bool widen = f.encoding == kWavePCM && f.bits_per_sample == 24;
    const uint32_t frame_out = widen ? 4u * f.channels : f.block_align;
    uint32_t bytes = 0;
    uint8_t *buf = NewOutput(frames, frame_out, &bytes);
    if (!buf) {
        return false;
    }
    if (widen) {
        // A zero byte goes below the three sample bytes.
        const uint64_t samples = static_cast<uint64_t>(frames) * f.channels;
        for (uint64_t i = 0; i < samples; ++i) {
            // The bytes 56 34 12 become 00 56 34 12, which is 0x12345600 as a little-endian 32-bit
            // sample.
            buf[4 * i + 0] = 0;
            buf[4 * i + 1] = data[3 * i + 0];
            buf[4 * i + 2] = data[3 * i + 1];
            buf[4 * i + 3] = data[3 * i + 2];
        }
    } else {
        VYN_memcpy(buf, data, bytes);
    }
    return HandOver(buf, bytes, out, out_len);
}

bool DecodeWaveLaw(const WaveFormat &f, const uint8_t *data, uint32_t data_len, uint8_t **out, uint32_t *out_len)
{
    const int64_t frames = VYN_min(f.sample_frames, static_cast<int64_t>(data_len / f.block_align));
    uint32_t bytes = 0;
    uint8_t *buf = NewOutput(frames, 2u * f.channels, &bytes);
    if (!buf) {
        return false;
    }
    const bool mu = f.encoding == kWaveMuLaw;
    // Each input byte yields one 16-bit sample, so the output size gives the input count. This
    // relies on block_align being one byte per channel.
    const uint32_t samples = bytes / 2;
    for (uint32_t i = 0; i < samples; ++i) {
        Store16(buf + 2 * i, mu ? MuLawToLinear(data[i]) : ALawToLinear(data[i]));
    }
    return HandOver(buf, bytes, out, out_len);
}

// Handles one or two channels, the size of the state array. The header's two samples per channel
// are the first two frames of a block, and the nibbles supply the rest.
bool DecodeWaveMSADPCM(const WaveFormat &f, const uint8_t *data, uint32_t data_len, uint8_t **out, uint32_t *out_len)
{
    const uint32_t ch = f.channels;
    uint32_t bytes = 0;
    uint8_t *buf = NewOutput(f.sample_frames, 2u * ch, &bytes);
    if (!buf) {
        return false;
    }
    const int64_t total = f.sample_frames;
    int64_t produced = 0;
    uint32_t offset = 0;
    while (produced < total) {
        // The last block may be shorter than block_align.
        const uint32_t block_len = VYN_min(static_cast<uint32_t>(f.block_align), data_len - offset);
        if (block_len < 7 * ch) {
            break; // accounted for by the frame count
        }
        const uint8_t *b = data + offset;
        MSState st[2] = {};
        for (uint32_t c = 0; c < ch; ++c) {
            const uint32_t index = b[c];
            // An index equal to the count would read one pair past the table.
            if (index >= f.num_coeffs) {
                VYN_free(buf);
                return VYN_SetError("Invalid MS ADPCM coefficient index in block header");
            }
            st[c].coeff1 = f.coeffs[index][0];
            st[c].coeff2 = f.coeffs[index][1];
            // Header fields are grouped by kind, then by channel. In stereo the indices are at
            // bytes 0-1, the deltas at 2-5, sample 1 at 6-9 and sample 2 at 10-13.
            st[c].delta = WaveLE16(b + ch + 2 * c);
            st[c].sample1 = static_cast<int16_t>(WaveLE16(b + 3 * ch + 2 * c));
            st[c].sample2 = static_cast<int16_t>(WaveLE16(b + 5 * ch + 2 * c));
        }
        const int64_t block_frames = VYN_min(static_cast<int64_t>(f.samples_per_block), total - produced);
        uint8_t *o = buf + static_cast<size_t>(produced) * 2 * ch;
        // Sample 2 is the older one and comes out first.
        for (uint32_t c = 0; c < ch && block_frames > 0; ++c) {
            Store16(o + 2 * c, static_cast<int16_t>(st[c].sample2));
        }
        for (uint32_t c = 0; c < ch && block_frames > 1; ++c) {
            Store16(o + 2 * (ch + c), static_cast<int16_t>(st[c].sample1));
        }
        uint64_t nibble = 0;
        const uint64_t max_nibbles = static_cast<uint64_t>(block_len - 7 * ch) * 2;
        int64_t frame = 2;
        for (; frame < block_frames; ++frame) {
            // Stops before a frame that lacks a nibble for one of its channels.
            if (nibble + ch > max_nibbles) {
                break;
            }
            for (uint32_t c = 0; c < ch; ++c, ++nibble) {
                const uint8_t byte = b[7 * ch + nibble / 2];
                // The high nibble comes first. In stereo a byte holds one frame, left then right;
                // in mono it holds two successive frames.
                const unsigned code = (nibble & 1) ? (byte & 0x0F) : (byte >> 4);
                Store16(o + 2 * (static_cast<size_t>(frame) * ch + c), MSDecodeNibble(st[c], code));
            }
        }
        // The frame counter starts at 2, so it has to be limited when only one frame was wanted.
        const int64_t decoded = VYN_min(frame, block_frames);
        produced += decoded;
        if (decoded < block_frames || offset + block_len >= data_len) {
            break;
        }
        offset += block_len;
    }
    // The buffer was not cleared on allocation, so a partly filled one must not be handed out.
    if (produced != total) {
        VYN_free(buf);
        return VYN_SetError("Unexpected overflow in MS ADPCM decoder");
    }
    return HandOver(buf, bytes, out, out_len);
}

// Each block starts with 4 bytes per channel, whose sample is the block's first frame. Rows of
// nibbles follow and carry the channel state on from there.
bool DecodeWaveIMAADPCM(const WaveFormat &f, const uint8_t *data, uint32_t data_len, uint8_t **out, uint32_t *out_len)
{
    const uint32_t ch = f.channels;
    uint32_t bytes = 0;
    uint8_t *buf = NewOutput(f.sample_frames, 2u * ch, &bytes);
    if (!buf) {
        return false;
    }
    const int64_t total = f.sample_frames;
    int64_t produced = 0;
    uint32_t offset = 0;
    // Channel state on the heap: the format allows up to 16383 channels.
    vyn::MallocPtr<int32_t> state(static_cast<int32_t *>(VYN_malloc(sizeof(int32_t) * 2 * ch)));
    if (!state) {
        VYN_free(buf);
        return false;
    }
    int32_t *sample = state.get();
    // One allocation holds both arrays, samples first and step indices after them.
    int32_t *index = sample + ch;
    while (produced < total) {
        const uint32_t block_len = VYN_min(static_cast<uint32_t>(f.block_align), data_len - offset);
        if (block_len < 4 * ch) {
            break;
        }
        const uint8_t *b = data + offset;
        const int64_t block_frames = VYN_min(static_cast<int64_t>(f.samples_per_block), total - produced);
        uint8_t *o = buf + static_cast<size_t>(produced) * 2 * ch;
        for (uint32_t c = 0; c < ch; ++c) {
            sample[c] = static_cast<int16_t>(WaveLE16(b + 4 * c));
            index[c] = b[4 * c + 2];
            // The header byte can be as large as 255, while the step table ends at 88.
            index[c] = index[c] > 88 ? 88 : index[c];
            if (block_frames > 0) {
                Store16(o + 2 * c, static_cast<int16_t>(sample[c]));
            }
        }
        // Rows of 4 bytes per channel, 8 samples each, low nibble first; a cut row still gives
        // the frames all of whose nibbles it holds.
        int64_t frame = 1;
        while (frame < block_frames) {
            // Frame 0 came from the header, so frames 1 to 8 are row 0 and frame 9 begins row 1.
            // In stereo that row starts at byte 8 + 8 = 16.
            const uint64_t row = static_cast<uint64_t>(frame - 1) / 8;
            const uint64_t row_start = 4ull * ch + row * 4 * ch;
            const uint32_t fit = row_start < block_len ? IMAFramesInRow(block_len - row_start, ch) : 0;
            if (fit == 0) {
                break;
            }
            const int64_t row_frames = VYN_min(static_cast<int64_t>(fit), block_frames - frame);
            for (uint32_t c = 0; c < ch; ++c) {
                // In stereo, row 0 has the left group at byte 8 and the right one at byte 12. A
                // channel's whole row is decoded before the next channel, but the samples are
                // stored interleaved by frame.
                const uint8_t *group = b + 4 * ch + (row * ch + c) * 4;
                for (int64_t k = 0; k < row_frames; ++k) {
                    const uint8_t byte = group[k / 2];
                    const unsigned code = (k & 1) ? (byte >> 4) : (byte & 0x0F);
                    Store16(o + 2 * (static_cast<size_t>(frame + k) * ch + c), IMADecodeNibble(sample[c], index[c], code));
                }
            }
            frame += row_frames;
            // Only a full row lets the loop go on, which keeps frame - 1 a multiple of 8 whenever
            // a new row begins.
            if (fit < 8) {
                break;
            }
        }
        const int64_t decoded = VYN_min(frame, block_frames);
        produced += decoded;
        // Going on only while data remains keeps data_len - offset above zero for the next block.
        if (decoded < block_frames || offset + block_len >= data_len) {
            break;
        }
        offset += block_len;
    }
    if (produced != total) {
        VYN_free(buf);
        return VYN_SetError("Unexpected overflow in IMA ADPCM decoder");
    }
    return HandOver(buf, bytes, out, out_len);
}
