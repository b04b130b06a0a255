// Test helpers: an in-memory stream with fault switches, and hand-built BMP/PNG files.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "VYN.h"

// Provides the streams and files that the image tests feed to the library. MemStream backs a
// VYN_IOStream with a vector: Open passes the object itself as user data, and the callbacks move
// pos, grow data and obey the fault switches. MakeBMP and MakePNG turn a spec into file bytes
// through the Put helpers, writing the values they are given without checking that they agree.
// LoadBytes then runs a loader over such bytes.
struct MemStream {
    std::vector<uint8_t> data;
    int64_t pos = 0;
    size_t write_limit = SIZE_MAX; // total bytes accepted before writes come up short
    bool fail_close = false;
    bool no_seek = false;
    int closes = 0;

    VYN_IOStream *Open()
    {
        // One callback table, built on the first call, serves all MemStream objects; their state
        // is reached only through the user pointer. The object must therefore outlive the stream
        // and stay at the same address.
        static const VYN_IOStreamInterface iface = [] {
            VYN_IOStreamInterface i;
            std::memset(&i, 0, sizeof(i));
            i.version = sizeof(i);
            i.size = [](void *u) -> int64_t { return (int64_t)static_cast<MemStream *>(u)->data.size(); };
            i.seek = [](void *u, int64_t off, VYN_IOWhence wh) -> int64_t {
                auto *m = static_cast<MemStream *>(u);
                if (m->no_seek) return -1;
                int64_t base = wh == VYN_IO_SEEK_SET ? 0 : wh == VYN_IO_SEEK_CUR ? m->pos : (int64_t)m->data.size();
                // A target before the start fails and leaves pos alone; one past the end is
                // accepted.
                if (base + off < 0) return -1;
                m->pos = base + off;
                return m->pos;
            };
            i.read = [](void *u, void *p, size_t n, VYN_IOStatus *st) -> size_t {
                auto *m = static_cast<MemStream *>(u);
                // The comparison keeps the unsigned subtraction from wrapping when pos is past the
                // end.
                size_t avail = m->pos < (int64_t)m->data.size() ? m->data.size() - (size_t)m->pos : 0;
                size_t k = n < avail ? n : avail;
                if (k) std::memcpy(p, m->data.data() + m->pos, k);
                m->pos += (int64_t)k;
                // Only a short read reports the end; a read that takes exactly the last bytes does
                // not.
                if (k < n) *st = VYN_IO_STATUS_EOF;
                return k;
            };
            i.write = [](void *u, const void *p, size_t n, VYN_IOStatus *st) -> size_t {
                auto *m = static_cast<MemStream *>(u);
                size_t k = n;
                if (m->write_limit < n) k = m->write_limit;
                // The limit is a budget shared by successive writes. With 30, a write of 14 leaves
                // 16, and a following write of 40 stores 16 bytes and reports an error.
                m->write_limit -= k;
                // Grows only when the write passes the end, so seeking back to patch a header
                // field keeps the size.
                if ((size_t)m->pos + k > m->data.size()) m->data.resize((size_t)m->pos + k);
                if (k) std::memcpy(m->data.data() + m->pos, p, k);
                m->pos += (int64_t)k;
                if (k < n) *st = VYN_IO_STATUS_ERROR;
                return k;
            };
            i.close = [](void *u) -> bool {
                auto *m = static_cast<MemStream *>(u);
                // Counted before the result is decided, so a close that fails is counted too.
                ++m->closes;
                return !m->fail_close;
            };
            return i;
        }();
        return VYN_OpenIO(&iface, this);
    }
};

inline void Put16(std::vector<uint8_t> &v, uint32_t x)
{
    v.push_back((uint8_t)x);
    v.push_back((uint8_t)(x >> 8));
}
inline void Put32(std::vector<uint8_t> &v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
inline void Put32BE(std::vector<uint8_t> &v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8) v.push_back((uint8_t)(x >> s));
}

struct BmpSpec {
    uint32_t header_size = 40;
    int32_t width = 2, height = 2;
    uint16_t bits = 24;
    uint32_t compression = 0;
    // Independent of palette.size(), so a file can declare more colours than it stores.
    uint32_t colors_used = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB entries
    std::vector<uint32_t> masks;   // after the 40-byte part when present
};

// File header, info header, palette, then `pixels` as given.
inline std::vector<uint8_t> MakeBMP(const BmpSpec &s, const std::vector<uint8_t> &pixels)
{
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    // The file size field stays 0 in these files.
    Put32(v, 0);
    Put32(v, 0);
    const size_t entry = s.header_size == 12 ? 3 : 4;
    Put32(v, (uint32_t)(14 + s.header_size + s.palette.size() * entry));
    Put32(v, s.header_size);
    if (s.header_size == 12) {
        Put16(v, (uint32_t)s.width);
        Put16(v, (uint32_t)s.height);
        Put16(v, 1);
        Put16(v, s.bits);
    } else {
        // These fields fill 40 bytes whatever header_size claims. A negative height is stored as
        // its two's complement bits.
        Put32(v, (uint32_t)s.width);
        Put32(v, (uint32_t)s.height);
        Put16(v, 1);
        Put16(v, s.bits);
        Put32(v, s.compression);
        Put32(v, 0);
        Put32(v, 0);
        Put32(v, 0);
        Put32(v, s.colors_used);
        Put32(v, 0);
        for (uint32_t m : s.masks) Put32(v, m);
        while (v.size() < 14 + s.header_size) v.push_back(0);
    }
    for (uint32_t c : s.palette) {
        // Blue goes first: 0x102030 becomes 30 20 10, plus a zero byte in the 4-byte form.
        v.push_back((uint8_t)c);
        v.push_back((uint8_t)(c >> 8));
        v.push_back((uint8_t)(c >> 16));
        if (entry == 4) v.push_back(0);
    }
    v.insert(v.end(), pixels.begin(), pixels.end());
    return v;
}

inline void PngChunk(std::vector<uint8_t> &v, const char *type, const std::vector<uint8_t> &body)
{
    Put32BE(v, (uint32_t)body.size());
    // Marks the chunk type, where the CRC starts; the length before it counts the body alone.
    size_t at = v.size();
    v.insert(v.end(), type, type + 4);
    v.insert(v.end(), body.begin(), body.end());
    Put32BE(v, (uint32_t)crc32(0, v.data() + at, (uInt)(body.size() + 4)));
}

inline uint8_t PaethRef(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // On a tie a wins over b, and b over c, as PNG requires. For a = 10, b = 25, c = 20, p is 15
    // and the distances are 5, 10 and 5, so the result is 10.
    return (uint8_t)((pa <= pb && pa <= pc) ? a : pb <= pc ? b : c);
}

struct PngSpec {
    uint32_t width = 4, height = 4;
    int depth = 8, color = 3, interlace = 0;
    // Not derived from color, so the two must be set to match.
    int channels = 1; // samples per pixel
    std::vector<uint8_t> plte, trns;
    bool cycle_filters = true; // row y uses filter y % 5
};

// Encodes `samples` (width*height*channels, one per byte) with the given depth and filters.
inline std::vector<uint8_t> MakePNG(const PngSpec &s, const std::vector<uint8_t> &samples)
{
    static const int ox[7] = { 0, 4, 0, 2, 0, 1, 0 }, oy[7] = { 0, 0, 4, 0, 2, 0, 1 };
    static const int dx[7] = { 8, 8, 4, 4, 2, 2, 1 }, dy[7] = { 8, 8, 8, 4, 4, 2, 2 };
    std::vector<uint8_t> raw;
    const int passes = s.interlace ? 7 : 1;
    const int bpp = (s.channels * s.depth + 7) / 8;
    int row_no = 0;
    for (int p = 0; p < passes; ++p) {
        // Rounds up the number of columns in the pass. For width 4, pass 0 has (4 + 7 - 0) / 8 = 1
        // and pass 1 has (4 + 7 - 4) / 8 = 0; an empty pass adds no filter bytes either.
        uint32_t pw = s.interlace ? (s.width + dx[p] - 1 - ox[p]) / dx[p] : s.width;
        uint32_t ph = s.interlace ? (s.height + dy[p] - 1 - oy[p]) / dy[p] : s.height;
        if (!pw || !ph) continue;
        size_t rb = (pw * s.channels * s.depth + 7) / 8;
        std::vector<uint8_t> prev(rb, 0), cur(rb);
        for (uint32_t y = 0; y < ph; ++y) {
            // Samples below 8 bits are ORed in, so the bits of the last row must be cleared first.
            std::fill(cur.begin(), cur.end(), 0);
            for (uint32_t x = 0; x < pw; ++x) {
                uint32_t X = s.interlace ? ox[p] + x * dx[p] : x, Y = s.interlace ? oy[p] + y * dy[p] : y;
                for (int c = 0; c < s.channels; ++c) {
                    uint8_t v = samples[(Y * s.width + X) * s.channels + c];
                    // Samples are packed from the high bits down: at depth 2, the second sample
                    // has bit = 2 and is shifted left by 4. A sample must fit in depth bits, or it
                    // spills into its neighbour.
                    size_t bit = ((size_t)x * s.channels + c) * s.depth;
                    if (s.depth == 8) cur[bit / 8] = v;
                    else cur[bit / 8] |= (uint8_t)(v << (8 - s.depth - (bit & 7)));
                }
            }
            int f = s.cycle_filters ? row_no % 5 : 0;
            ++row_no;
            raw.push_back((uint8_t)f);
            for (size_t i = 0; i < rb; ++i) {
                // Predictions use unfiltered bytes, with 0 for neighbours outside the pass. The
                // difference wraps to a byte: 10 - 20 is stored as 246.
                int a = i >= (size_t)bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= (size_t)bpp ? prev[i - bpp] : 0;
                int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : PaethRef(a, b, c);
                raw.push_back((uint8_t)(cur[i] - pred));
            }
            prev = cur;
        }
    }
    uLongf zlen = compressBound((uLong)raw.size());
    std::vector<uint8_t> z(zlen);
    // zlen goes in as the buffer's capacity and comes back as the compressed size, hence the
    // resize.
    compress2(z.data(), &zlen, raw.data(), (uLong)raw.size(), 6);
    z.resize(zlen);
    std::vector<uint8_t> v = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<uint8_t> ihdr;
    Put32BE(ihdr, s.width);
    Put32BE(ihdr, s.height);
    ihdr.push_back((uint8_t)s.depth);
    ihdr.push_back((uint8_t)s.color);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back((uint8_t)s.interlace);
    PngChunk(v, "IHDR", ihdr);
    // PNG requires PLTE before tRNS and both before IDAT.
    if (!s.plte.empty()) PngChunk(v, "PLTE", s.plte);
    if (!s.trns.empty()) PngChunk(v, "tRNS", s.trns);
    PngChunk(v, "IDAT", z);
    PngChunk(v, "IEND", {});
    return v;
}

// Loads through a constant-memory stream with the stream closed afterwards.
inline VYN_Surface *LoadBytes(VYN_Surface *(*load)(VYN_IOStream *, bool), const std::vector<uint8_t> &bytes)
{
    // The stream reads the caller's vector in place; a temporary vector lives until the load
    // returns.
    return load(VYN_IOFromConstMem(bytes.data(), bytes.size()), true);
}
