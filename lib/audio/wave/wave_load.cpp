/*
 * A WAVE stream is decoded into a newly allocated sample buffer. One walk over the chunk headers
 * records where the fmt and data chunks lie and what the fact chunk says; then the fmt is parsed,
 * the data read, the frames counted and a decoder picked by encoding. A single zeroed WaveFile
 * carries the policies, positions and format through these steps, so their order matters: policies
 * steer the walk, and the fact state must be known before the fmt is parsed. The public entry
 * points clear the outputs first and deal with closing the stream.
 */
#include "VYN_internal.h"

#include "audio/wave/wave_internal.h"

namespace {

// The first character goes into the lowest byte to match what WaveLE32 reads: "RIFF" becomes
// 0x46464952. Casting through uint8_t prevents sign extension of a negative char.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr uint32_t kRIFF = FourCC('R', 'I', 'F', 'F');
constexpr uint32_t kWAVE = FourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = FourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = FourCC('d', 'a', 't', 'a');
constexpr uint32_t kFact = FourCC('f', 'a', 'c', 't');
// 22 bytes plus 256 coefficient pairs of 4 bytes, the furthest that CheckMSADPCM reads. The rest
// of a longer fmt chunk is ignored.
constexpr uint32_t kMaxFmtLength = 1046;
constexpr int64_t k4GiB = int64_t(1) << 32;

bool ReadExact(VYN_IOStream *src, void *buf, size_t len)
{
    return VYN_ReadIO(src, buf, len) == len;
}

bool ReadHeader(VYN_IOStream *src, uint32_t *fourcc, uint32_t *length)
{
    uint8_t h[8];
    if (!ReadExact(src, h, 8)) {
        return false;
    }
    *fourcc = WaveLE32(h);
    *length = WaveLE32(h + 4);
    return true;
}

// Reads up to `length` bytes, growing the buffer as data arrives, so that a length field
// alone never decides how much is allocated.
bool ReadChunkData(VYN_IOStream *src, uint32_t length, uint8_t **data, uint32_t *loaded)
{
    *data = nullptr;
    *loaded = 0;
    uint8_t *buf = nullptr;
    size_t cap = 0;
    size_t have = 0;
    while (have < length) {
        if (have == cap) {
            // Starts with 64 KiB, then doubles, capped at `length`: for 200 KiB the capacity goes
            // 64, 128, 200.
            const size_t grow = VYN_max(static_cast<size_t>(64 * 1024), cap);
            const size_t next = VYN_min(static_cast<size_t>(length), cap + grow);
            uint8_t *p = static_cast<uint8_t *>(VYN_realloc(buf, next));
            if (!p) {
                // A failed realloc leaves the old block allocated, so it has to be released here.
                VYN_free(buf);
                return false;
            }
            buf = p;
            cap = next;
        }
        const size_t got = VYN_ReadIO(src, buf + have, cap - have);
        // End of stream and a read error both end the loop with success; the caller notices by
        // comparing `loaded` with the length it asked for.
        if (got == 0) {
            break;
        }
        have += got;
    }
    // Reached for a length of zero. The one-byte buffer ensures that success comes with a non-null
    // pointer.
    if (!buf) {
        buf = static_cast<uint8_t *>(VYN_malloc(1));
        if (!buf) {
            return false;
        }
    }
    *data = buf;
    *loaded = static_cast<uint32_t>(have);
    return true;
}

// Created with calloc, and the zeros carry meaning: the fact state starts as Absent, ext_size as 0
// and riff_authoritative as false.
struct WaveFile {
    WavePolicies policies;
    WaveFormat format;
    WaveChunk fmt;
    WaveChunk data;
    // Selects riff_end rather than end_position as the place where the stream is left after a
    // successful load.
    bool riff_authoritative;
    // Absolute stream position; no chunk header at or beyond it is read.
    int64_t riff_end;
    int64_t end_position; // where the stream is left
};

bool Strict(const WavePolicies &p)
{
    return p.truncation == WaveTruncationPolicy::VeryStrict || p.truncation == WaveTruncationPolicy::Strict;
}

// Only the fact value is read here; for fmt and data the position and length are noted. The first
// chunk of each kind counts and repeats are skipped. Positions build on the current offset, so the
// WAVE data need not begin at the start of the stream. The stream position afterwards is
// unspecified, so later steps seek for themselves.
bool FindChunks(VYN_IOStream *src, WaveFile *file)
{
    const WavePolicies &policies = file->policies;
    const bool very_strict = policies.truncation == WaveTruncationPolicy::VeryStrict;
    const int64_t start = VYN_TellIO(src);
    if (start < 0) {
        return VYN_SetError("Could not seek in file");
    }
    uint32_t fourcc = 0, riff_size = 0;
    if (!ReadHeader(src, &fourcc, &riff_size)) {
        return VYN_SetError("Could not read RIFF header");
    }
    int64_t body; // where the RIFF size starts counting
    int64_t first_chunk;
    if (fourcc == kRIFF) {
        uint32_t form = 0;
        if (!VYN_ReadU32LE(src, &form)) {
            return VYN_SetError("Could not read RIFF form type");
        }
        if (form != kWAVE) {
            return VYN_SetError("RIFF form type is not WAVE (not a Waveform file)");
        }
        body = start + 8;
        first_chunk = start + 12;
    } else if (fourcc == kWAVE) {
        // Without a RIFF header the second word just read is really the first chunk's id, so it is
        // dropped as a size and the walk resumes right after "WAVE".
        riff_size = 0;
        body = start;
        first_chunk = start + 4;
    } else {
        return VYN_SetError("Could not find RIFF or WAVE identifiers (not a Waveform file)");
    }
    // Force takes even a zero size literally, which ends the walk before its first chunk.
    // IgnoreZero treats zero as unknown and allows 4 GiB. Ignore and Maximum leave
    // riff_authoritative false, so the stream ends up after the last chunk visited.
    switch (policies.riff_size) {
    case WaveRiffSizePolicy::Force:
        file->riff_end = body + riff_size;
        file->riff_authoritative = true;
        break;
    case WaveRiffSizePolicy::IgnoreZero:
        file->riff_authoritative = riff_size != 0;
        file->riff_end = body + (riff_size != 0 ? static_cast<int64_t>(riff_size) : k4GiB);
        break;
    case WaveRiffSizePolicy::Ignore:
        file->riff_end = body + k4GiB;
        break;
    case WaveRiffSizePolicy::Maximum:
        file->riff_end = INT64_MAX;
        break;
    }

    const int64_t stream_size = VYN_GetIOSize(src);
    bool have_fmt = false, have_data = false, have_fact = false;
    WaveChunk last = {};
    bool have_last = false;
    uint32_t count = 0;
    int64_t next = first_chunk;
    for (;;) {
        if (next >= file->riff_end) {
            break;
        }
        // Tested before the next header is read, so a limit of 3 lets three chunks through and
        // fails if the walk needs a fourth.
        if (count >= policies.chunk_limit) {
            return VYN_SetError("Chunk count in WAVE file exceeds limit of %u", static_cast<unsigned>(policies.chunk_limit));
        }
        WaveChunk chunk = {};
        if (VYN_SeekIO(src, next, VYN_IO_SEEK_SET) != next || !ReadHeader(src, &chunk.fourcc, &chunk.length)) {
            // Outside VeryStrict, running out of headers just ends the walk; the checks after the
            // loop decide whether enough was found.
            if (very_strict) {
                return VYN_SetError("Unexpected end of WAVE file");
            }
            break;
        }
        ++count;
        chunk.position = next + 8;
        if (chunk.fourcc == kFact && !have_fact) {
            have_fact = true;
            uint32_t value = 0;
            // A chunk too short for the value, or one that can't be read, is marked Invalid;
            // ParseWaveFormat rejects that only under the Strict fact policy.
            if (chunk.length >= 4 && VYN_ReadU32LE(src, &value)) {
                file->format.fact = WaveFactState::Present;
                file->format.fact_length = value;
            } else {
                file->format.fact = WaveFactState::Invalid;
            }
        } else if (chunk.fourcc == kData) {
            // Cuts an overstated length to what the stream holds: data at 44 in a stream of 1000
            // bytes gets at most 956. A negative stream size means unknown, and the length then
            // stays as declared.
            if (stream_size >= 0 && chunk.position + chunk.length > stream_size) {
                chunk.length = chunk.position < stream_size ? static_cast<uint32_t>(stream_size - chunk.position) : 0;
            }
            if (!have_data) {
                file->data = chunk;
                have_data = true;
            }
        } else if (chunk.fourcc == kFmt && !have_fmt) {
            // A data chunk met first is still recorded, but a fmt chunk found later then fails the
            // load.
            if (have_data) {
                return VYN_SetError("fmt chunk after data chunk in WAVE file");
            }
            file->fmt = chunk;
            have_fmt = true;
        }
        // The other policies only test where a chunk starts, so its body may run past the RIFF
        // end.
        if (very_strict && chunk.position + chunk.length > file->riff_end) {
            return VYN_SetError("RIFF size truncates chunk");
        }
        last = chunk;
        have_last = true;
        // Chunks are padded to even lengths, but the padding is not part of end_position: 5 bytes
        // at 100 give a next header at 106 and an end of 105.
        next = chunk.position + chunk.length + (chunk.length & 1);
        file->end_position = chunk.position + chunk.length;
        // Unless the fact policy is Ignore, the walk goes on past the data chunk, since a fact
        // chunk may still follow.
        if (have_fmt && have_data &&
            (have_fact || policies.fact == WaveFactPolicy::Ignore)) {
            break;
        }
    }
    if (!have_fmt) {
        return VYN_SetError("Missing fmt chunk in WAVE file");
    }
    if (!have_data) {
        return VYN_SetError("Missing data chunk in WAVE file");
    }
    // Seeking beyond the end may succeed, so the last byte is actually read to prove that the
    // chunk is complete. A data chunk is exempt because Load reads its contents.
    if (very_strict && have_last && last.fourcc != kData && last.length > 0) {
        const int64_t last_byte = last.position + last.length - 1;
        if (VYN_SeekIO(src, last_byte, VYN_IO_SEEK_SET) != last_byte) {
            return VYN_SetError("Could not seek to WAVE chunk data");
        }
        uint8_t b;
        if (!ReadExact(src, &b, 1)) {
            return VYN_SetError("RIFF size truncates chunk");
        }
    }
    return true;
}

bool LoadFormat(VYN_IOStream *src, WaveFile *file)
{
    const WaveChunk &chunk = file->fmt;
    // ParseWaveFormat reads bytes 0 to 13 unconditionally, so 14 is the minimum.
    if (chunk.length <= 13) {
        return VYN_SetError("Invalid WAVE fmt chunk length (too small)");
    }
    if (chunk.length > INT32_MAX) {
        return VYN_SetError("Data of WAVE fmt chunk too big");
    }
    const uint32_t len = VYN_min(chunk.length, kMaxFmtLength);
    uint8_t data[kMaxFmtLength];
    // A short fmt read fails under every policy, unlike short data, which the lenient ones accept.
    if (VYN_SeekIO(src, chunk.position, VYN_IO_SEEK_SET) != chunk.position || !ReadExact(src, data, len)) {
        return VYN_SetError("Could not read data of WAVE fmt chunk");
    }
    return ParseWaveFormat(&file->format, data, len, file->policies);
}

// The output arguments are written only after every step that can fail has succeeded.
bool Load(VYN_IOStream *src, VYN_AudioSpec *spec, uint8_t **audio_buf, uint32_t *audio_len)
{
    vyn::MallocPtr<WaveFile> owner(static_cast<WaveFile *>(VYN_calloc(1, sizeof(WaveFile))));
    WaveFile *file = owner.get();
    if (!file) {
        return false;
    }
    ReadWavePolicies(&file->policies);
    if (!FindChunks(src, file) || !LoadFormat(src, file)) {
        return false;
    }
    WaveFormat &format = file->format;

    const WaveChunk &chunk = file->data;
    uint8_t *data = nullptr;
    uint32_t loaded = 0;
    if (VYN_SeekIO(src, chunk.position, VYN_IO_SEEK_SET) != chunk.position) {
        if (Strict(file->policies)) {
            return VYN_SetError("Could not read data of WAVE data chunk");
        }
        // Lenient policies go on as if the chunk were empty: `loaded` stays 0 and the small buffer
        // gives the later steps a valid pointer.
        data = static_cast<uint8_t *>(VYN_malloc(1));
        if (!data) {
            return false;
        }
    } else if (!ReadChunkData(src, chunk.length, &data, &loaded)) {
        return false;
    }
    // Takes ownership before the next checks, so that each return from here on frees the raw data.
    vyn::MallocPtr<uint8_t> data_owner(data);
    if (loaded < chunk.length && Strict(file->policies)) {
        return VYN_SetError("Could not read data of WAVE data chunk");
    }
    // Counts from the bytes that arrived, not the declared length, and must come before decoding
    // because it fills in sample_frames.
    if (!CountWaveFrames(&format, loaded, file->policies)) {
        return false;
    }

    bool ok;
    uint8_t *out = nullptr;
    uint32_t out_len = 0;
    VYN_AudioFormat out_format;
    switch (format.encoding) {
    case kWavePCM:
        // 24-bit input is announced as S32LE just like 32-bit, so DecodeWavePCM has to deliver
        // four bytes per sample for both.
        out_format = format.bits_per_sample == 8 ? VYN_AUDIO_U8 : format.bits_per_sample == 16 ? VYN_AUDIO_S16LE : VYN_AUDIO_S32LE;
        ok = DecodeWavePCM(format, data, loaded, &out, &out_len);
        break;
    case kWaveIEEEFloat:
        out_format = VYN_AUDIO_F32LE;
        ok = DecodeWavePCM(format, data, loaded, &out, &out_len);
        break;
    case kWaveALaw:
    case kWaveMuLaw:
        out_format = VYN_AUDIO_S16LE;
        ok = DecodeWaveLaw(format, data, loaded, &out, &out_len);
        break;
    case kWaveMSADPCM:
        out_format = VYN_AUDIO_S16LE;
        ok = DecodeWaveMSADPCM(format, data, loaded, &out, &out_len);
        break;
    // Only IMA ADPCM can get here, as ParseWaveFormat has refused all encodings not listed.
    default:
        out_format = VYN_AUDIO_S16LE;
        ok = DecodeWaveIMAADPCM(format, data, loaded, &out, &out_len);
        break;
    }
    if (!ok) {
        return false;
    }
    // A trusted RIFF size puts the stream after the whole RIFF body, so data following it can be
    // read next; otherwise it goes to the end of the last chunk visited.
    const int64_t end = file->riff_authoritative ? file->riff_end : file->end_position;
    VYN_SeekIO(src, end, VYN_IO_SEEK_SET);

    spec->format = out_format;
    spec->channels = format.channels;
    // Fits in an int because ParseWaveFormat refuses rates above INT32_MAX.
    spec->freq = static_cast<int>(format.frequency);
    *audio_buf = out;
    *audio_len = out_len;
    return true;
}

} // namespace

// Outputs are cleared before the arguments are checked, so a call refused for one null pointer
// still resets the others. On success the caller owns the buffer in `audio_buf`.
bool VYN_LoadWAV_IO(VYN_IOStream *src, bool closeio, VYN_AudioSpec *spec, uint8_t **audio_buf, uint32_t *audio_len)
{
    if (spec) {
        VYN_zerop(spec);
    }
    if (audio_buf) {
        *audio_buf = nullptr;
    }
    if (audio_len) {
        *audio_len = 0;
    }
    bool ok;
    if (!src) {
        ok = VYN_SetInvalidParamError("src");
    } else if (!spec) {
        ok = VYN_SetInvalidParamError("spec");
    } else if (!audio_buf) {
        ok = VYN_SetInvalidParamError("audio_buf");
    } else if (!audio_len) {
        ok = VYN_SetInvalidParamError("audio_len");
    } else {
        ok = Load(src, spec, audio_buf, audio_len);
        if (!ok) {
            VYN_zerop(spec);
        }
    }
    // Runs on failure too, including refused arguments, so a caller passing `closeio` must not use
    // the stream afterwards.
    if (src && closeio) {
        VYN_CloseIO(src);
    }
    return ok;
}

bool VYN_LoadWAV(const char *path, VYN_AudioSpec *spec, uint8_t **audio_buf, uint32_t *audio_len)
{
    VYN_IOStream *src = VYN_IOFromFile(path, "rb");
    // The outputs are cleared here because VYN_LoadWAV_IO is not reached. Passing the null stream
    // on would replace the open error with one about an invalid parameter.
    if (!src) {
        if (spec) {
            VYN_zerop(spec);
        }
        if (audio_buf) {
            *audio_buf = nullptr;
        }
        if (audio_len) {
            *audio_len = 0;
        }
        return false;
    }
    // `true` hands over the closing of the stream opened here, whatever the outcome.
    return VYN_LoadWAV_IO(src, true, spec, audio_buf, audio_len);
}
