// Writing PNG files: filter 0 rows in one zlib IDAT, PLTE and tRNS for palette images.
#include "VYN_internal.h"

#include <zlib.h>

#include "pixels/image/image_internal.h"
#include "pixels/surface/surface_internal.h"

namespace {

// Growing output buffer of the whole file.
struct OutBuf {
    // The buffer is owned here and may move whenever it grows, so code that must find a place
    // again keeps an offset from the start, not a pointer.
    uint8_t *data = nullptr;
    size_t len = 0, cap = 0;
    ~OutBuf() { VYN_free(data); }
    // Makes room for extra bytes after len by doubling from at least 128. With cap 128, len 100
    // and extra 200, the need is 300, so the capacity goes to 256 and then 512.
    bool Reserve(size_t extra)
    {
        if (len + extra <= cap) return true;
        size_t ncap = cap < 128 ? 128 : cap;
        while (ncap < len + extra) {
            if (ncap > SIZE_MAX / 2) return false;
            ncap *= 2;
        }
        // The result goes into a temporary because a failed realloc leaves the old block alive,
        // and data must still point to it for the destructor.
        uint8_t *n = static_cast<uint8_t *>(VYN_realloc(data, ncap));
        if (!n) return false;
        data = n;
        cap = ncap;
        return true;
    }
    bool Put(const void *p, size_t n)
    {
        if (!Reserve(n)) return false;
        VYN_memcpy(data + len, p, n);
        len += n;
        return true;
    }
    bool Put32BE(uint32_t v)
    {
        const uint8_t b[4] = { (uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v };
        return Put(b, 4);
    }
    // Overwrites four bytes that were already put, without changing len. It serves the IDAT
    // length, which is known only once compression has ended.
    void Patch32BE(size_t at, uint32_t v)
    {
        data[at] = (uint8_t)(v >> 24);
        data[at + 1] = (uint8_t)(v >> 16);
        data[at + 2] = (uint8_t)(v >> 8);
        data[at + 3] = (uint8_t)v;
    }
};

// A chunk: length, type, data, CRC-32 over type and data.
bool PutChunk(OutBuf &o, const char *type, const uint8_t *body, size_t n)
{
    // The length field counts the data alone, not the type or the CRC. An empty chunk such as IEND
    // passes a null body, which the test on n keeps from being read.
    if (!o.Put32BE((uint32_t)n) || !o.Put(type, 4) || (n && !o.Put(body, n))) return false;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    if (n) crc = crc32(crc, body, (uInt)n);
    return o.Put32BE((uint32_t)crc);
}

// deflate's own state goes through the library allocator too.
voidpf DeflateAlloc(voidpf, uInt items, uInt size)
{
    // On targets where size_t is 32 bits the product could wrap and give a block that is too
    // small, so it is refused first.
    if (size && items > SIZE_MAX / size) return Z_NULL;
    return VYN_malloc((size_t)items * size);
}
void DeflateFree(voidpf, voidpf p) { VYN_free(p); }

// The IDAT data: a zlib stream (RFC 1950) of the rows, each preceded by filter byte 0.
// Deflate runs raw at level 6 with the largest hash table (fewer collisions; the same level and
// window), and the header and Adler-32 are written here with a faster checksum. The chunk CRC
// is folded in as the output appears, while it is still in cache; `crc` arrives holding the
// CRC of the chunk type.
bool Deflate(OutBuf &o, const VYN_Surface *s, size_t row_bytes, uLong &crc)
{
    // CMF: deflate with a 32K window; FLG: default level, check bits making 0x789C % 31 == 0.
    static const uint8_t header[2] = { 0x78, 0x9C };
    // Marks the first output byte not yet in the CRC. It is taken before the two header bytes
    // because they are part of the chunk's data.
    size_t crc_from = o.len;
    if (!o.Put(header, 2)) return false;
    z_stream z;
    VYN_zero(z);
    z.zalloc = DeflateAlloc;
    z.zfree = DeflateFree;
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    const uint8_t *pixels = static_cast<const uint8_t *>(s->pixels);
    // Feeds one piece of input to deflate and writes straight into the spare room of the output
    // buffer. Without a flush it ends once the input is used up; with Z_FINISH it runs until the
    // stream has ended.
    auto pump = [&](const uint8_t *in, size_t n, int flush) {
        z.next_in = const_cast<Bytef *>(in);
        z.avail_in = (uInt)n;
        for (;;) {
            // Reserving can move the buffer, so next_out is set again from data and len on each
            // round.
            if (!o.Reserve(65536)) return false;
            z.next_out = o.data + o.len;
            // zlib counts output room in a uInt, so larger rooms are offered in parts of at most 1
            // GiB.
            z.avail_out = (uInt)(o.cap - o.len > 0x40000000u ? 0x40000000u : o.cap - o.len);
            const uInt before = z.avail_out;
            const int rc = deflate(&z, flush);
            o.len += before - z.avail_out;
            // Output is hashed in runs of at least 64 KiB, and the shorter rest is picked up after
            // the stream has ended.
            if (o.len - crc_from >= 65536) {
                crc = crc32(crc, o.data + crc_from, (uInt)(o.len - crc_from));
                crc_from = o.len;
            }
            if (rc == Z_STREAM_END) return true;
            // Z_BUF_ERROR only says that no progress was possible with the given room, so the loop
            // goes on with a fresh reservation.
            if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
            // Compressed data may still be held inside z at this point; later calls or the final
            // Z_FINISH bring it out.
            if (z.avail_in == 0 && flush == Z_NO_FLUSH) return true;
        }
    };
    static const uint8_t filter = 0;
    // Adler-32 starts from 1, not 0.
    uint32_t adler = 1;
    bool ok = true;
    for (int y = 0; y < s->h && ok; ++y) {
        const uint8_t *row = pixels + (size_t)y * s->pitch;
        // The checksum covers the uncompressed stream, so the filter byte counts as well as the
        // row.
        adler = Image_Adler32(adler, &filter, 1);
        adler = Image_Adler32(adler, row, row_bytes);
        ok = pump(&filter, 1, Z_NO_FLUSH) && pump(row, row_bytes, Z_NO_FLUSH);
    }
    ok = ok && pump(nullptr, 0, Z_FINISH) && o.Put32BE(adler);
    // Runs after failures too, since it releases the compressor's state.
    deflateEnd(&z);
    if (ok) crc = crc32(crc, o.data + crc_from, (uInt)(o.len - crc_from));
    return ok;
}

// Unpacks 1, 2 or 4-bit indices into an INDEX8 copy sharing the palette.
VYN_Surface *ExpandIndices(VYN_Surface *src)
{
    const int bits = (int)VYN_BITSPERPIXEL(src->format);
    // Tells whether the leftmost pixel sits in the low or the high bits of a byte.
    const bool lsb_first = VYN_PIXELORDER(src->format) == VYN_BITMAPORDER_4321;
    VYN_Surface *dst = VYN_CreateSurface(src->w, src->h, VYN_PIXELFORMAT_INDEX8);
    if (!dst) return nullptr;
    // The lock is taken last, so the failure path has nothing to unlock and only drops the copy.
    if (!VYN_SetSurfacePalette(dst, VYN_GetSurfacePalette(src)) || !VYN_LockSurface(src)) {
        VYN_DestroySurface(dst);
        return nullptr;
    }
    const int per_byte = 8 / bits, mask = (1 << bits) - 1;
    for (int y = 0; y < src->h; ++y) {
        const uint8_t *in = static_cast<const uint8_t *>(src->pixels) + (size_t)y * src->pitch;
        uint8_t *out = static_cast<uint8_t *>(dst->pixels) + (size_t)y * dst->pitch;
        for (int x = 0; x < src->w; ++x) {
            const int slot = x % per_byte;
            // For 2-bit pixels and x = 1 the slot is 1, so the shift is 2 with low bits first and
            // 8 - 2 - 2 = 4 with high bits first. The byte 0x1B then gives index 2 or 1.
            const int shift = lsb_first ? slot * bits : 8 - bits - slot * bits;
            out[x] = (uint8_t)((in[x / per_byte] >> shift) & mask);
        }
    }
    VYN_UnlockSurface(src);
    return dst;
}

// surface is what gets written and is merely borrowed; converted is set only when a copy had to be
// made, and is the one the destructor releases. The struct must therefore outlive the writing.
struct Prepared {
    VYN_Surface *surface = nullptr;
    VYN_Surface *converted = nullptr;
    ~Prepared() { VYN_DestroySurface(converted); }
};

// Reduces each accepted format to INDEX8 with a palette or to ABGR8888, the two layouts Assemble
// then receives.
bool Prepare(VYN_Surface *surface, Prepared &p)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    if (VYN_ISPIXELFORMAT_INDEXED(surface->format)) {
        VYN_Palette *palette = VYN_GetSurfacePalette(surface);
        if (!palette) return VYN_SetError("Indexed surfaces must have a palette");
        if (surface->format == VYN_PIXELFORMAT_INDEX8) {
            p.surface = surface;
        } else {
            p.converted = ExpandIndices(surface);
            if (!p.converted) return VYN_SetError("Failed to convert and save image");
            p.surface = p.converted;
        }
    } else if (surface->format == VYN_PIXELFORMAT_ABGR8888) {
        p.surface = surface;
    } else {
        p.converted = VYN_ConvertSurface(surface, VYN_PIXELFORMAT_ABGR8888);
        if (!p.converted) return VYN_SetError("Failed to convert and save image");
        p.surface = p.converted;
    }
    return true;
}

bool Assemble(VYN_Surface *s, OutBuf &o)
{
    const VYN_Palette *palette = VYN_ISPIXELFORMAT_INDEXED(s->format) ? VYN_GetSurfacePalette(s) : nullptr;
    if (VYN_ISPIXELFORMAT_INDEXED(s->format) && !palette) return false;
    const int bpp = (int)VYN_BYTESPERPIXEL(s->format);
    const size_t row_bytes = (size_t)s->w * bpp;
    // Each row takes one more byte for its filter type.
    const size_t raw = (row_bytes + 1) * (size_t)s->h;
    const size_t nc = palette ? (size_t)palette->ncolors : 0;
    // Reserves the estimated size of the whole file at once: the signature, 25 bytes for IHDR, 12
    // bytes of framing per further chunk, and the rows with some slack. Later writes can still
    // grow the buffer if the estimate falls short.
    if (!o.Reserve(8 + 25 + (12 + 3 * nc) + (12 + nc) + 12 + raw + raw / 64 + 12 + 256)) return false;
    static const uint8_t sig[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    // The result can go unchecked, as the reservation above already covers these bytes.
    o.Put(sig, 8);
    uint8_t ihdr[13];
    const uint32_t w = (uint32_t)s->w, h = (uint32_t)s->h;
    // Surfaces coming through Prepare give 3 for a palette or 6 for colour with alpha.
    const uint8_t color_type = palette ? 3 : (bpp == 1 ? 0 : bpp == 2 ? 4 : bpp == 3 ? 2 : 6);
    const uint8_t tmp[13] = { (uint8_t)(w >> 24), (uint8_t)(w >> 16), (uint8_t)(w >> 8), (uint8_t)w,
                              (uint8_t)(h >> 24), (uint8_t)(h >> 16), (uint8_t)(h >> 8), (uint8_t)h,
                              8, color_type, 0, 0, 0 };
    VYN_memcpy(ihdr, tmp, sizeof(ihdr));
    if (!PutChunk(o, "IHDR", ihdr, sizeof(ihdr))) return false;
    if (palette) {
        uint8_t plte[256 * 3], trns[256];
        // The cap of 256 fits both arrays and the most entries a PNG palette can hold.
        for (size_t i = 0; i < nc && i < 256; ++i) {
            plte[i * 3] = palette->colors[i].r;
            plte[i * 3 + 1] = palette->colors[i].g;
            plte[i * 3 + 2] = palette->colors[i].b;
            trns[i] = palette->colors[i].a;
        }
        const size_t n = nc < 256 ? nc : 256;
        // PNG requires tRNS to follow PLTE and both to come before the image data.
        if (!PutChunk(o, "PLTE", plte, n * 3) || !PutChunk(o, "tRNS", trns, n)) return false;
    }
    // The length is written as 0 for now and its offset kept, since the compressed size is not
    // known yet. The chunk CRC does not cover the length, so patching it later leaves the CRC
    // valid.
    const size_t length_at = o.len;
    if (!o.Put32BE(0) || !o.Put("IDAT", 4)) return false;
    if (!VYN_LockSurface(s)) return false;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>("IDAT"), 4);
    const bool deflated = Deflate(o, s, row_bytes, crc);
    // Unlocking comes before the result is tested, so a failed compression does not leave the
    // surface locked.
    VYN_UnlockSurface(s);
    if (!deflated) return false;
    // The 8 bytes taken off are the length field and the chunk type.
    const size_t idat_len = o.len - length_at - 8;
    // PNG limits a chunk length to 2^31 - 1, and the image goes into a single chunk.
    if (idat_len > 0x7FFFFFFFu) return false;
    o.Patch32BE(length_at, (uint32_t)idat_len);
    if (!o.Put32BE((uint32_t)crc)) return false;
    return PutChunk(o, "IEND", nullptr, 0);
}

bool WritePNG(VYN_Surface *s, VYN_IOStream *dst)
{
    OutBuf o;
    // The file is built in memory first, so an encoding failure writes nothing to the stream.
    if (!Assemble(s, o)) return VYN_SetError("Failed to convert and save image");
    // A short write leaves a truncated file: only the whole buffer counts as saved.
    if (VYN_WriteIO(dst, o.data, o.len) != o.len) {
        // A message that is already set is kept, and the general one fills in only when there is
        // none.
        if (!*VYN_GetError()) VYN_SetError("Error writing to datastream");
        return false;
    }
    return true;
}

} // namespace

bool VYN_SavePNG_IO(VYN_Surface *surface, VYN_IOStream *dst, bool closeio)
{
    bool ok = false;
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
    } else if (!dst) {
        VYN_SetInvalidParamError("dst");
    } else {
        Prepared p;
        ok = Prepare(surface, p) && WritePNG(p.surface, dst);
    }
    // Closing can fail when buffered data cannot be written, so that turns a save that had
    // succeeded into a failure. The stream is also closed when the surface was rejected.
    if (dst && closeio && !VYN_CloseIO(dst)) ok = false;
    return ok;
}

bool VYN_SavePNG(VYN_Surface *surface, const char *file)
{
    // These checks are repeated ahead of the open because mode "wb" empties an existing file; an
    // unusable surface must not cost the caller the old one.
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    if (VYN_ISPIXELFORMAT_INDEXED(surface->format) && !VYN_GetSurfacePalette(surface)) {
        return VYN_SetError("Indexed surfaces must have a palette");
    }
    VYN_IOStream *dst = VYN_IOFromFile(file, "wb");
    if (!dst) return false;
    return VYN_SavePNG_IO(surface, dst, true);
}
