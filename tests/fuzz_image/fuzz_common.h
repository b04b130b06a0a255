// Shared pieces of the image fuzzers: patching a valid seed file with the fuzzer's bytes and
// re-saving whatever loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VYN.h"

// Applies (offset, value) byte pairs from `data` to a copy of `seed`; a third of the pairs
// truncate instead when their value is below 8.
inline std::vector<uint8_t> Patch(const std::vector<uint8_t> &seed, const uint8_t *data, size_t size)
{
    std::vector<uint8_t> out = seed;
    for (size_t i = 0; i + 2 < size && !out.empty(); i += 3) {
        const size_t at = ((size_t)data[i] << 8 | data[i + 1]) % out.size();
        if (data[i + 2] < 8 && (data[i] & 3) == 0) {
            out.resize(at);
        } else {
            out[at] = data[i + 2];
        }
    }
    return out;
}

// Everything that loads must also save in both formats and load again.
inline void SaveAgain(VYN_Surface *s)
{
    if (!s) return;
    for (int png = 0; png < 2; ++png) {
        VYN_IOStream *mem = VYN_IOFromDynamicMem();
        if (!mem) break;
        const bool ok = png ? VYN_SavePNG_IO(s, mem, false) : VYN_SaveBMP_IO(s, mem, false);
        if (ok && VYN_SeekIO(mem, 0, VYN_IO_SEEK_SET) == 0) {
            VYN_Surface *again = VYN_LoadSurface_IO(mem, false);
            VYN_DestroySurface(again);
        }
        VYN_CloseIO(mem);
    }
    VYN_DestroySurface(s);
}
