// libFuzzer target for the PNG loader. The first byte picks the form: the input as a whole
// file, or an IHDR from the input with PLTE/tRNS and a zlib-compressed IDAT built from the
// remaining bytes (so both the palette decoder and the general one see real pixel data).
#include <zlib.h>

#include "fuzz_common.h"

namespace {

void Put32BE(std::vector<uint8_t> &v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8) v.push_back((uint8_t)(x >> s));
}

void Chunk(std::vector<uint8_t> &v, const char *type, const uint8_t *body, size_t n)
{
    Put32BE(v, (uint32_t)n);
    const size_t at = v.size();
    v.insert(v.end(), type, type + 4);
    if (n) v.insert(v.end(), body, body + n);
    Put32BE(v, (uint32_t)crc32(0, v.data() + at, (uInt)(n + 4)));
}

const uint8_t kDepths[] = { 1, 2, 4, 8, 16, 8, 8, 3 };
const uint8_t kColors[] = { 3, 3, 0, 2, 4, 6, 3, 5 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    std::vector<uint8_t> file;
    if ((data[0] & 1) || size < 8) {
        file.assign(data + 1, data + size);
    } else {
        const uint8_t *p = data + 1;
        const uint32_t w = 1 + p[0] % 48, h = 1 + p[1] % 48;
        const uint8_t ihdr[13] = { 0, 0, 0, (uint8_t)w, 0, 0, 0, (uint8_t)h, kDepths[p[2] & 7], kColors[(p[2] >> 3) & 7],
                                   0, 0, (uint8_t)((p[2] >> 6) & 1) };
        const size_t ncolors = p[3];
        const size_t ntrns = p[4];
        const uint8_t *rest = data + 6;
        size_t left = size - 6;
        file = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
        Chunk(file, "IHDR", ihdr, sizeof(ihdr));
        std::vector<uint8_t> plte(ncolors * 3);
        for (size_t i = 0; i < plte.size(); ++i) plte[i] = (uint8_t)(i * 13);
        if (ncolors) Chunk(file, "PLTE", plte.data(), plte.size());
        const size_t t = ntrns < left ? ntrns : left;
        if (t) Chunk(file, "tRNS", rest, t);
        rest += t;
        left -= t;
        uLongf zlen = compressBound((uLong)left);
        std::vector<uint8_t> z(zlen);
        if (compress2(z.data(), &zlen, rest, (uLong)left, 6) != Z_OK) return 0;
        // Split the stream over two IDAT chunks when the input says so.
        const size_t split = (p[0] & 0x80) ? zlen / 2 : zlen;
        Chunk(file, "IDAT", z.data(), split);
        if (split < zlen) Chunk(file, "IDAT", z.data() + split, zlen - split);
        Chunk(file, "IEND", nullptr, 0);
    }
    VYN_IOStream *io = VYN_IOFromConstMem(file.data(), file.size());
    SaveAgain(VYN_LoadPNG_IO(io, true));
    return 0;
}
