// CRC-16/ARC, CRC-32 and MurmurHash3 (x86, 32-bit).
#include "VYN_internal.h"

#include <string.h>

namespace {

struct Crc32Tables {
    uint32_t t[8][256];
};

// Slicing-by-8 tables: t[0] is the classic byte table, t[k] advances k more zero bytes.
constexpr Crc32Tables MakeCrc32Tables()
{
    Crc32Tables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            // The bits are handled lowest first with the reflected polynomial. For i = 0x80, seven
            // shifts leave 1 and the eighth gives 0xEDB88320.
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        tables.t[0][i] = c;
    }
    // This pass needs table 0 complete, and each further table is derived from the one before it.
    for (uint32_t i = 0; i < 256; ++i) {
        for (int k = 1; k < 8; ++k) {
            const uint32_t prev = tables.t[k - 1][i];
            tables.t[k][i] = (prev >> 8) ^ tables.t[0][prev & 0xFF];
        }
    }
    return tables;
}

// Built at compile time, so there is no initialization order or thread race to consider.
constexpr Crc32Tables kCrc32 = MakeCrc32Tables();

constexpr struct Crc16Table {
    uint16_t t[256];
    constexpr Crc16Table() : t()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i);
            for (int k = 0; k < 8; ++k) {
                c = static_cast<uint16_t>((c & 1) ? (c >> 1) ^ 0xA001 : c >> 1);
            }
            t[i] = c;
        }
    }
} kCrc16;

inline uint32_t Load32LE(const uint8_t *p)
{
    // Each byte is widened before shifting, as a shift by 24 could overflow a signed int.
    // Assembling bytes also makes the result independent of the host's byte order.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint32_t Rotl32(uint32_t x, int r)
{
    // r must be 1 to 31, because a shift by 32 is undefined.
    return (x << r) | (x >> (32 - r));
}

} // namespace

// Nothing is inverted at either end, so passing the previous result as crc continues a longer run
// of data.
uint16_t VYN_crc16(uint16_t crc, const void *data, size_t len)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < len; ++i) {
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrc16.t[(crc ^ p[i]) & 0xFF]);
    }
    return crc;
}

// The inversions live inside the update, so results chain by passing the previous one.
uint32_t VYN_crc32(uint32_t crc, const void *data, size_t len)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    crc = ~crc;
    while (len >= 8) {
        // The running value is four bytes wide, so it affects only the first four of the eight.
        // Byte 0 has seven bytes after it and uses table 7; the last byte uses table 0.
        const uint32_t lo = Load32LE(p) ^ crc;
        const uint32_t hi = Load32LE(p + 4);
        crc = kCrc32.t[7][lo & 0xFF] ^ kCrc32.t[6][(lo >> 8) & 0xFF] ^ kCrc32.t[5][(lo >> 16) & 0xFF] ^
              kCrc32.t[4][lo >> 24] ^ kCrc32.t[3][hi & 0xFF] ^ kCrc32.t[2][(hi >> 8) & 0xFF] ^
              kCrc32.t[1][(hi >> 16) & 0xFF] ^ kCrc32.t[0][hi >> 24];
        p += 8;
        len -= 8;
    }
    // At most seven bytes remain, taken one at a time.
    while (len--) {
        crc = (crc >> 8) ^ kCrc32.t[0][(crc ^ *p++) & 0xFF];
    }
    return ~crc;
}

// The length and final mixing go into each result, so hashing data in pieces and passing the
// result on as seed does not equal hashing it whole.
uint32_t VYN_murmur3_32(const void *data, size_t len, uint32_t seed)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    const uint32_t c1 = 0xCC9E2D51u;
    const uint32_t c2 = 0x1B873593u;
    uint32_t h = seed;

    const size_t blocks = len / 4;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k = Load32LE(p + i * 4); // byte loads: same result for unaligned data
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl32(h, 13);
        h = h * 5 + 0xE6546B64u;
    }

    const uint8_t *tail = p + blocks * 4;
    uint32_t k = 0;
    // A length of 7 gives one block and three tail bytes, which fall through all the cases. A
    // multiple of 4 skips the tail.
    switch (len & 3) {
    case 3:
        k ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
        break;
    default:
        break;
    }

    // Zero bytes in the tail leave k unchanged, so without the length "a" and "a" followed by a
    // zero byte would hash alike.
    h ^= static_cast<uint32_t>(len);
    // The shifts and multiplications spread each input bit across the whole result.
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}
