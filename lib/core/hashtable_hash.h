// Inline forms of the standard key hashes, for the hash table's hot paths and for the
// object registry. Each gives exactly the result of its callback in hashtable.h.
#pragma once

#include <stdint.h>
#include <string.h>

namespace vyn {

inline uint32_t Rotl32(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

// MurmurHash3 x86 32-bit of the 8 bytes of a pointer value in memory order, seed 0: the
// same as VYN_murmur3_32(&key, sizeof(key), 0).
inline uint32_t MurmurPointer(const void *key)
{
    static_assert(sizeof(key) == 8, "pointer keys are hashed as 8 bytes");
    unsigned char bytes[8];
    memcpy(bytes, &key, sizeof(bytes));
    uint32_t h = 0;
    for (int block = 0; block < 2; ++block) {
        const unsigned char *b = bytes + block * 4;
        uint32_t k = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        k *= 0xcc9e2d51u;
        k = Rotl32(k, 15);
        k *= 0x1b873593u;
        h ^= k;
        h = Rotl32(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    h ^= 8u;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// h = 5381, then h = (h * 33) ^ byte for every byte of the string.
inline uint32_t HashStringDJB(const char *str)
{
    uint32_t h = 5381;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(str); *p; ++p) {
        h = (h * 33u) ^ *p;
    }
    return h;
}

} // namespace vyn
