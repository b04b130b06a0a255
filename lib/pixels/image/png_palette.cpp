// The PNG palette mode: 8-bit palette indices and the RGBA palette of a colour type 3 image,
// decoded from the chunks themselves (the general decoder only expands palettes).
#include "VYN_internal.h"

#include <zlib.h>

#include "pixels/image/image_internal.h"

namespace {

// Decodes palette PNGs to one index byte per pixel plus an RGBA table, and tests whether a PNG's
// claimed size is plausible. Decoding walks the chunks twice: the first walk collects header,
// palette and total IDAT length, and the second inflates the IDAT data. The inflated bytes are
// then unfiltered and unpacked pass by pass into the index image. Sizes are checked between the
// two walks, before any buffer is allocated. All multi-byte numbers in the file are big-endian.
uint32_t BE32(const uint8_t *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 15 the estimate is 15, so c is returned.
uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return (uint8_t)a;
    return (uint8_t)(pb <= pc ? b : c);
}

// Unfilters `rows` rows of `row_bytes` (filter byte first) in place; 1 byte per pixel step.
bool Unfilter(uint8_t *data, size_t row_bytes, uint32_t rows, uint8_t *out)
{
    // The first row has no row above it, so those neighbours count as 0. Each interlace pass
    // starts afresh, because each is a separate call.
    const uint8_t *prev = nullptr;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t *in = data + y * (row_bytes + 1);
        uint8_t *cur = out + y * row_bytes;
        const uint8_t f = in[0];
        ++in;
        for (size_t x = 0; x < row_bytes; ++x) {
            const int a = x ? cur[x - 1] : 0, b = prev ? prev[x] : 0, c = (x && prev) ? prev[x - 1] : 0;
            switch (f) {
            case 0: cur[x] = in[x]; break;
            case 1: cur[x] = (uint8_t)(in[x] + a); break;
            case 2: cur[x] = (uint8_t)(in[x] + b); break;
            case 3: cur[x] = (uint8_t)(in[x] + ((a + b) >> 1)); break;
            case 4: cur[x] = (uint8_t)(in[x] + Paeth(a, b, c)); break;
            default: return VYN_SetError("Corrupt PNG");
            }
        }
        prev = cur;
    }
    return true;
}

// Pixels are packed from the high bits down. At depth 2, x = 5 starts at bit 10, which is byte 1
// with a shift of 8 - 2 - 2 = 4.
uint8_t Sample(const uint8_t *row, uint32_t x, int depth)
{
    if (depth == 8) return row[x];
    const uint32_t bit = x * depth;
    const int shift = 8 - depth - (int)(bit & 7);
    return (uint8_t)((row[bit >> 3] >> shift) & ((1 << depth) - 1));
}

} // namespace

bool Image_DecodePalettedPNG(const uint8_t *data, size_t len, int *width, int *height, uint8_t **indices,
                             uint8_t palette[256 * 4])
{
    *indices = nullptr;
    // Entries that the file does not set stay opaque white, and colours without a tRNS value keep
    // alpha 255.
    VYN_memset(palette, 0xFF, 256 * 4);
    if (len < 8 || VYN_memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0) return VYN_SetError("Corrupt PNG");
    uint32_t w = 0, h = 0;
    int depth = 0, interlace = 0;
    bool have_ihdr = false;
    size_t idat_total = 0;
    // First pass: headers and the IDAT size.
    for (size_t pos = 8; pos + 12 <= len;) {
        const uint32_t n = BE32(data + pos);
        const uint8_t *type = data + pos + 4;
        // The loop condition guarantees at least 12 bytes, so the subtraction cannot wrap; adding
        // n to pos could wrap where size_t is 32 bits.
        if (n > len - pos - 12) return VYN_SetError("Corrupt PNG");
        const uint8_t *body = data + pos + 8;
        if (!VYN_memcmp(type, "IHDR", 4)) {
            if (n < 13) return VYN_SetError("Corrupt PNG");
            w = BE32(body);
            h = BE32(body + 4);
            depth = body[8];
            if (body[9] != 3) return VYN_SetError("Corrupt PNG");
            interlace = body[12];
            have_ihdr = true;
        } else if (!VYN_memcmp(type, "PLTE", 4)) {
            if (n % 3 || n > 256 * 3) return VYN_SetError("Corrupt PNG");
            for (uint32_t i = 0; i < n / 3; ++i) {
                palette[i * 4] = body[i * 3];
                palette[i * 4 + 1] = body[i * 3 + 1];
                palette[i * 4 + 2] = body[i * 3 + 2];
            }
        } else if (!VYN_memcmp(type, "tRNS", 4)) {
            for (uint32_t i = 0; i < n && i < 256; ++i) palette[i * 4 + 3] = body[i];
        } else if (!VYN_memcmp(type, "IDAT", 4)) {
            idat_total += n;
        } else if (!VYN_memcmp(type, "IEND", 4)) {
            break;
        }
        // Length, type and checksum take 4 bytes each around the n bytes of data.
        pos += 12 + (size_t)n;
    }
    if (!have_ihdr || w == 0 || h == 0 || interlace > 1) return VYN_SetError("Corrupt PNG");
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return VYN_SetError("Corrupt PNG");
    if ((int64_t)w * h > kImageMaxPixels || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
        return VYN_SetError("Image too large");
    }
    // Raw size of all passes (at most 7 passes add a filter byte per row each).
    static const int ox[7] = { 0, 4, 0, 2, 0, 1, 0 }, oy[7] = { 0, 0, 4, 0, 2, 0, 1 };
    static const int dx[7] = { 8, 8, 4, 4, 2, 2, 1 }, dy[7] = { 8, 8, 8, 4, 4, 2, 2 };
    const int passes = interlace ? 7 : 1;
    uint64_t raw = 0;
    for (int p = 0; p < passes; ++p) {
        // Rounds up the number of columns in the pass. At width 5, pass 1 has (5 + 7 - 4) / 8 = 1
        // column; at width 4 it has none.
        const uint64_t pw = interlace ? (w + dx[p] - 1 - ox[p]) / dx[p] : w;
        const uint64_t ph = interlace ? (h + dy[p] - 1 - oy[p]) / dy[p] : h;
        // A pass without columns or rows is absent from the data, so it must not add filter bytes.
        if (pw && ph) raw += ((pw * depth + 7) / 8 + 1) * ph;
    }
    // Deflate expands at most about 1032:1: a larger claim cannot be backed by the data.
    if (raw > (uint64_t)idat_total * 1032 + 1024) return VYN_SetError("Corrupt PNG");
    vyn::MallocPtr<uint8_t> inflated(static_cast<uint8_t *>(VYN_malloc((size_t)raw + 1)));
    vyn::MallocPtr<uint8_t> out(static_cast<uint8_t *>(VYN_malloc((size_t)w * h)));
    vyn::MallocPtr<uint8_t> unfiltered(static_cast<uint8_t *>(VYN_malloc((size_t)raw + 1)));
    if (!inflated.get() || !out.get() || !unfiltered.get()) return false;

    z_stream z;
    VYN_zero(z);
    if (inflateInit(&z) != Z_OK) return VYN_SetError("Corrupt PNG");
    z.next_out = inflated.get();
    // The pixel limit keeps raw within 32 bits: a single column of 2^28 rows at depth 8 needs 2^29
    // bytes.
    z.avail_out = (uInt)raw;
    int rc = Z_OK;
    // The IDAT chunks form one compressed stream that may be split anywhere, so a single inflate
    // state runs across all of them.
    for (size_t pos = 8; pos + 12 <= len && rc == Z_OK;) {
        const uint32_t n = BE32(data + pos);
        if (n > len - pos - 12) break;
        if (!VYN_memcmp(data + pos + 4, "IDAT", 4) && n) {
            z.next_in = const_cast<Bytef *>(data + pos + 8);
            z.avail_in = n;
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_BUF_ERROR && z.avail_out == 0) rc = Z_STREAM_END; // trailing data ignored
        }
        pos += 12 + (size_t)n;
    }
    const size_t got = (size_t)raw - z.avail_out;
    inflateEnd(&z);
    // Requiring exactly raw bytes lets the loops below walk the rows without further bounds
    // checks.
    if ((rc != Z_OK && rc != Z_STREAM_END) || got != raw) return VYN_SetError("Corrupt PNG");

    const uint8_t *src = inflated.get();
    for (int p = 0; p < passes; ++p) {
        const uint32_t pw = interlace ? (w + dx[p] - 1 - ox[p]) / dx[p] : w;
        const uint32_t ph = interlace ? (h + dy[p] - 1 - oy[p]) / dy[p] : h;
        if (!pw || !ph) continue;
        const size_t row_bytes = ((size_t)pw * depth + 7) / 8;
        // The unfiltered buffer is reused for each pass; it is sized for all passes together, so
        // any one fits.
        if (!Unfilter(const_cast<uint8_t *>(src), row_bytes, ph, unfiltered.get())) return false;
        for (uint32_t y = 0; y < ph; ++y) {
            const uint8_t *row = unfiltered.get() + (size_t)y * row_bytes;
            const uint32_t oyy = interlace ? oy[p] + y * dy[p] : y;
            for (uint32_t x = 0; x < pw; ++x) {
                const uint32_t oxx = interlace ? ox[p] + x * dx[p] : x;
                // Interlaced pixels are scattered to their final places: in pass 1, x = 1 lands in
                // column 4 + 8 = 12.
                out.get()[(size_t)oyy * w + oxx] = Sample(row, x, depth);
            }
        }
        src += (row_bytes + 1) * ph;
    }
    *width = (int)w;
    *height = (int)h;
    *indices = out.release();
    return true;
}

bool Image_CheckPNGSize(const uint8_t *data, size_t len)
{
    // 33 bytes cover the 8-byte signature and the complete 25-byte IHDR chunk, so the fixed
    // offsets below are in range.
    if (len < 33 || VYN_memcmp(data + 12, "IHDR", 4) != 0) return true; // the decoder reports it
    const uint64_t w = BE32(data + 16), h = BE32(data + 20);
    const int depth = data[24], color = data[25];
    // An unknown colour type counts as one channel, which gives the smallest size estimate.
    const int channels = color == 0 ? 1 : color == 2 ? 3 : color == 3 ? 1 : color == 4 ? 2 : color == 6 ? 4 : 1;
    if (w * h > (uint64_t)kImageMaxPixels) return VYN_SetError("Image too large");
    size_t idat_total = 0;
    for (size_t pos = 8; pos + 12 <= len;) {
        const uint32_t n = BE32(data + pos);
        // A truncated chunk ends the count without an error here; only the IDAT bytes found so far
        // back the size.
        if (n > len - pos - 12) break;
        if (!VYN_memcmp(data + pos + 4, "IDAT", 4)) idat_total += n;
        pos += 12 + (size_t)n;
    }
    // The smallest raw size the header implies must be reachable by the compressed data.
    const uint64_t raw = ((w * channels * (uint64_t)depth + 7) / 8 + 1) * h;
    // A 1000 x 1000 RGBA image with 8-bit samples needs 4001 * 1000 raw bytes, so fewer than 3876
    // IDAT bytes fail the test.
    if (raw > (uint64_t)idat_total * 1032 + 1024) return VYN_SetError("Corrupt PNG");
    return true;
}
