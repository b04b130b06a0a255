// libFuzzer target for the WAVE loader. The first byte picks the loader policies and
// whether the rest is a whole file or the payload of a fmt chunk plus a data chunk (so
// every codec is reached without the fuzzer having to discover the RIFF layout).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "VYN.h"

namespace {

void Put32(std::vector<uint8_t> &v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) {
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }
}

void Tag(std::vector<uint8_t> &v, const char *t) { v.insert(v.end(), t, t + 4); }

const char *const kRiff[] = { "force", "ignorezero", "ignore", "maximum" };
const char *const kTrunc[] = { "verystrict", "strict", "dropframe", "dropblock" };
const char *const kFact[] = { "truncate", "strict", "ignorezero", "ignore" };
// Codec tags for the wrapped form: PCM, MS ADPCM, float, A-law, mu-law, IMA ADPCM, extensible.
const uint16_t kTags[] = { 1, 2, 3, 6, 7, 0x11, 0xFFFE, 0x55 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const uint8_t mode = data[0];
    VYN_SetHint("VYN_WAVE_RIFF_CHUNK_SIZE", kRiff[mode & 3]);
    VYN_SetHint("VYN_WAVE_TRUNCATION", kTrunc[(mode >> 2) & 3]);
    VYN_SetHint("VYN_WAVE_FACT_CHUNK", kFact[(mode >> 4) & 3]);
    ++data;
    --size;

    std::vector<uint8_t> file;
    if (mode & 0x40) {
        file.assign(data, data + size);
    } else {
        // [tag selector][fmt length][fmt payload ...][data ...]
        const uint16_t tag = kTags[data[0] & 7];
        const size_t fmt_len = size > 1 ? VYN_min(static_cast<size_t>(data[1]) + 14, size - 2) : 0;
        const uint8_t *fmt = data + VYN_min(size, static_cast<size_t>(2));
        std::vector<uint8_t> body;
        Tag(body, "WAVE");
        if (mode & 0x80) {
            Tag(body, "fact");
            Put32(body, 4);
            Put32(body, fmt_len * 37u);
        }
        Tag(body, "fmt ");
        Put32(body, static_cast<uint32_t>(fmt_len + 2));
        body.push_back(static_cast<uint8_t>(tag));
        body.push_back(static_cast<uint8_t>(tag >> 8));
        body.insert(body.end(), fmt, fmt + fmt_len);
        if ((fmt_len + 2) & 1) {
            body.push_back(0);
        }
        const uint8_t *payload = fmt + fmt_len;
        const size_t payload_len = size - VYN_min(size, static_cast<size_t>(2) + fmt_len);
        Tag(body, "data");
        Put32(body, static_cast<uint32_t>(payload_len));
        body.insert(body.end(), payload, payload + payload_len);
        Tag(file, "RIFF");
        Put32(file, static_cast<uint32_t>(body.size()));
        file.insert(file.end(), body.begin(), body.end());
    }

    VYN_IOStream *io = VYN_IOFromConstMem(file.data(), file.size());
    if (!io) {
        return 0;
    }
    VYN_AudioSpec spec;
    uint8_t *buf = nullptr;
    uint32_t len = 0;
    if (VYN_LoadWAV_IO(io, true, &spec, &buf, &len)) {
        // The result must be whole frames of the reported format.
        const uint32_t frame = VYN_AUDIO_BYTESIZE(spec.format) * static_cast<uint32_t>(spec.channels);
        if (frame == 0 || len % frame != 0 || spec.freq <= 0) {
            __builtin_trap();
        }
        // Touch every byte so that a short buffer shows up under the address checker.
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < len; ++i) {
            sink = sink ^ buf[i];
        }
        (void)sink;
        VYN_free(buf);
    }
    return 0;
}
