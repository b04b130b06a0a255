// Checks a JPEG's Huffman table segments before the decoder sees them: a table whose code
// counts add up to more than 256 symbols would make the decoder write past its tables.
#include "VYN_internal.h"

#include "pixels/image/image_internal.h"

namespace {

uint8_t At(const uint8_t *data, size_t len, size_t pos)
{
    return pos < len ? data[pos] : 0; // the decoder reads zeros past the end
}

// Walks the tables of one DHT segment the way the decoder consumes them.
bool CheckDHT(const uint8_t *data, size_t len, size_t body, int remaining)
{
    size_t p = body;
    while (remaining > 0) {
        int n = 0;
        for (int i = 0; i < 16; ++i) n += At(data, len, p + 1 + (size_t)i);
        if (n > 256) return false;
        p += 17 + (size_t)n;
        remaining -= 17 + n;
    }
    return true;
}

} // namespace

bool Image_CheckJPEGTables(const uint8_t *data, size_t len)
{
    if (len < 4 || data[0] != 0xFF || data[1] != 0xD8) return true; // not a JPEG: the decoder says so
    size_t pos = 2;
    while (pos + 1 < len) {
        if (data[pos] != 0xFF) {
            ++pos; // entropy-coded data or padding
            continue;
        }
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2; // stuffed byte, TEM, restart markers: no length
            continue;
        }
        if (marker == 0xD9) break;
        const int seglen = (At(data, len, pos + 2) << 8) | At(data, len, pos + 3);
        if (marker == 0xC4 && !CheckDHT(data, len, pos + 4, seglen - 2)) return VYN_SetError("Corrupt JPEG");
        pos += 2 + (size_t)(seglen > 0 ? seglen : 0);
    }
    return true;
}
