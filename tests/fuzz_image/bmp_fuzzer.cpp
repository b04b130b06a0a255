// libFuzzer target for the BMP loader. The first byte picks the form: the input as a whole
// file, or header fields from the input followed by its remaining bytes as palette and pixels
// (so RLE, bit fields and palettes are reached without discovering the layout).
#include <cstring>

#include "fuzz_common.h"

namespace {

void Put(std::vector<uint8_t> &v, uint32_t x, int n)
{
    for (int i = 0; i < n; ++i) v.push_back((uint8_t)(x >> (8 * i)));
}

const uint16_t kBits[] = { 1, 2, 4, 8, 15, 16, 24, 32 };
const uint32_t kHeaders[] = { 12, 40, 52, 56, 64, 108, 124, 20 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    std::vector<uint8_t> file;
    if ((data[0] & 1) || size < 12) {
        file.assign(data + 1, data + size);
    } else {
        const uint8_t *p = data + 1;
        const uint32_t header = kHeaders[p[0] & 7];
        const uint16_t bits = kBits[(p[0] >> 3) & 7];
        const uint32_t compression = (p[0] >> 6) & 3;
        const int32_t w = 1 + p[1] % 64;
        int32_t h = 1 + p[2] % 64;
        if (p[3] & 1) h = -h;
        const uint32_t colors = p[4];
        const uint32_t masks[4] = { 0xF800u >> (p[5] & 7), 0x07E0u << (p[6] & 3), 0x001Fu, (uint32_t)p[7] << 24 };
        const size_t rest = size - 12;
        file = { 'B', 'M' };
        Put(file, 0, 4);
        Put(file, 0, 4);
        Put(file, 14 + header + (p[8] % 2 ? 0 : (header == 12 ? 3 : 4) * (colors ? colors : 256)), 4);
        Put(file, header, 4);
        if (header == 12) {
            Put(file, (uint32_t)w, 2);
            Put(file, (uint32_t)(h < 0 ? -h : h), 2);
            Put(file, 1, 2);
            Put(file, bits, 2);
        } else {
            Put(file, (uint32_t)w, 4);
            Put(file, (uint32_t)h, 4);
            Put(file, 1, 2);
            Put(file, bits, 2);
            Put(file, compression, 4);
            Put(file, 0, 4);
            Put(file, 0, 4);
            Put(file, 0, 4);
            Put(file, colors, 4);
            Put(file, 0, 4);
            for (int i = 0; i < 4 && file.size() < 14 + header; ++i) Put(file, masks[i], 4);
            while (file.size() < 14 + header) file.push_back(0);
        }
        file.insert(file.end(), data + 12, data + 12 + rest);
    }
    VYN_IOStream *io = VYN_IOFromConstMem(file.data(), file.size());
    SaveAgain(VYN_LoadBMP_IO(io, true));
    return 0;
}
