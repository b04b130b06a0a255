// Reading Windows BMP files (core and info headers, bit fields, palettes, RLE8/RLE4).
#include "VYN_internal.h"

#include "pixels/image/image_internal.h"
#include "pixels/surface/surface_internal.h"

namespace {

// Loads a BMP from a stream into a new surface. The headers are read into a BmpHeader whose fields
// default to zero, then checked and turned into a pixel format before the surface is created. The
// palette, if the format has one, is read next, and the pixels come last, either as plain rows or
// through the RLE decoder. The palette and pixel positions are counted from where the stream stood
// on entry, so a BMP can sit inside a larger stream. The error string doubles as failure state,
// which is why it is cleared before parsing starts.
struct BmpHeader {
    uint32_t offset = 0;
    uint32_t header_size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t colors_used = 0;
    uint32_t rmask = 0, gmask = 0, bmask = 0, amask = 0;
};

// Returns false so that callers can fail in one statement. An error already set by the stream is
// kept, since it says more than the generic one.
bool ReadFail()
{
    if (!*VYN_GetError()) VYN_SetError("Error reading from datastream");
    return false;
}

// Expects the stream at the magic bytes. It may return before the end of a long header, so the
// caller seeks to the palette and pixels instead of reading on from here.
bool ReadHeaders(VYN_IOStream *src, BmpHeader &h)
{
    uint8_t magic[2];
    uint32_t u32;
    uint16_t u16;
    if (VYN_ReadIO(src, magic, 2) != 2) return ReadFail();
    if (!VYN_ReadU32LE(src, &u32) || !VYN_ReadU16LE(src, &u16) || !VYN_ReadU16LE(src, &u16)) return ReadFail();
    if (!VYN_ReadU32LE(src, &h.offset) || !VYN_ReadU32LE(src, &h.header_size)) return ReadFail();
    // The 12-byte header has unsigned 16-bit sizes and no compression or colour count. Those
    // fields keep their zeros, which later mean uncompressed and a full palette.
    if (h.header_size == 12) {
        uint16_t w, hh, planes;
        if (!VYN_ReadU16LE(src, &w) || !VYN_ReadU16LE(src, &hh) || !VYN_ReadU16LE(src, &planes) ||
            !VYN_ReadU16LE(src, &h.bits))
            return ReadFail();
        h.width = w;
        h.height = hh;
        return true;
    }
    if (h.header_size < 40) return true; // leaves 0 x 0: fails the dimension check
    uint16_t planes;
    uint32_t image_size, xres, yres, important;
    if (!VYN_ReadS32LE(src, &h.width) || !VYN_ReadS32LE(src, &h.height) || !VYN_ReadU16LE(src, &planes) ||
        !VYN_ReadU16LE(src, &h.bits) || !VYN_ReadU32LE(src, &h.compression) || !VYN_ReadU32LE(src, &image_size) ||
        !VYN_ReadU32LE(src, &xres) || !VYN_ReadU32LE(src, &yres) || !VYN_ReadU32LE(src, &h.colors_used) ||
        !VYN_ReadU32LE(src, &important))
        return ReadFail();
    if (h.header_size == 64) return true; // OS/2 2.x header: no masks
    // The same three reads serve both layouts: with a 40-byte header the masks follow it, and in
    // longer headers they are its next fields.
    if (h.compression == 3) {
        if (!VYN_ReadU32LE(src, &h.rmask) || !VYN_ReadU32LE(src, &h.gmask) || !VYN_ReadU32LE(src, &h.bmask))
            return ReadFail();
        if (h.header_size >= 56 && !VYN_ReadU32LE(src, &h.amask)) return ReadFail();
    } else if (h.header_size >= 52) {
        uint32_t ignored;
        const int n = h.header_size >= 56 ? 4 : 3;
        // Without bit-field compression the stored masks do not apply. They are consumed but not
        // kept, and the caller picks fixed masks by depth.
        for (int i = 0; i < n; ++i) {
            if (!VYN_ReadU32LE(src, &ignored)) return ReadFail();
        }
    }
    return true;
}

// Buffered byte reader for the RLE decoder.
struct ByteReader {
    VYN_IOStream *src;
    uint8_t buf[4096];
    // Equal values mean an empty buffer, so the first call to Next fills it.
    size_t pos = 0, len = 0;
    bool Next(uint8_t &v)
    {
        if (pos == len) {
            len = VYN_ReadIO(src, buf, sizeof(buf));
            pos = 0;
            if (len == 0) return false;
        }
        v = buf[pos++];
        return true;
    }
};

// Output positions are bytes in the current row; bytes outside the pixel buffer are dropped.
bool DecodeRLE(VYN_IOStream *src, VYN_Surface *s, int ppb)
{
    ByteReader in{ src };
    uint8_t *pixels = static_cast<uint8_t *>(s->pixels);
    const int64_t pitch = s->pitch;
    const int64_t total = pitch * s->h;
    // RLE data starts with the bottom row, so decoding begins at h - 1 and each end of line moves
    // one row up.
    int64_t row = s->h - 1, pos = 0;
    auto store = [&](uint8_t v) {
        if (row >= 0 && pos >= 0) {
            const int64_t at = row * pitch + pos;
            if (at >= 0 && at < total) pixels[at] = v;
        }
        // The position advances even when the byte was dropped, so later bytes of the row keep
        // their place.
        ++pos;
    };
    for (;;) {
        uint8_t count, value;
        if (!in.Next(count)) return false;
        if (count) {
            if (!in.Next(value)) return false;
            // The count is in pixels, but an encoded run repeats whole bytes. With two pixels per
            // byte, a run of 5 becomes (5 + 1) / 2 = 3 bytes.
            const int n = (count + ppb - 1) / ppb;
            for (int i = 0; i < n; ++i) store(value);
            continue;
        }
        uint8_t code;
        if (!in.Next(code)) return false;
        switch (code) {
        case 0: // end of line
            pos = 0;
            --row;
            break;
        // This marker is the only successful way out; data that ends before it makes the decoder
        // fail.
        case 1: // end of bitmap
            return true;
        case 2: { // delta; odd nibble offsets round down
            uint8_t dx, dy;
            if (!in.Next(dx) || !in.Next(dy)) return false;
            pos += dx / ppb;
            row -= dy;
            break;
        }
        default: { // absolute run
            const int n = (code + ppb - 1) / ppb;
            for (int i = 0; i < n; ++i) {
                if (!in.Next(value)) return false;
                store(value);
            }
            // Absolute runs are padded to an even number of bytes. A run of 5 pixels at two per
            // byte has 3 data bytes, so one more is read and discarded.
            if (n & 1) {
                if (!in.Next(value)) return false;
            }
            break;
        }
        }
    }
}

} // namespace

// Returns a surface the caller owns, or null with the stream moved back to its starting position.
// With closeio set, a non-null stream is closed on success and on failure alike.
VYN_Surface *VYN_LoadBMP_IO(VYN_IOStream *src, bool closeio)
{
    if (!src) {
        VYN_SetInvalidParamError("src");
        return nullptr;
    }
    VYN_Surface *surface = nullptr;
    bool ok = false;
    const int64_t start = VYN_TellIO(src);
    if (start < 0) {
        if (closeio) VYN_CloseIO(src);
        return nullptr;
    }
    VYN_ClearError();
    // The loop runs once; a break at its top level jumps to the shared cleanup with ok still
    // false.
    do {
        if (!Image_IsBMP(src)) {
            VYN_SetError("File is not a Windows BMP file");
            break;
        }
        BmpHeader h;
        if (!ReadHeaders(src, h)) break;
        bool topdown = false;
        // INT32_MIN is refused because negating it below would overflow. Headers of an unsupported
        // length also end here, with their 0 x 0 size.
        if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) {
            VYN_SetError("BMP file with bad dimensions (%dx%d)", (int)h.width, (int)h.height);
            break;
        }
        // A negative height marks rows stored from top to bottom.
        if (h.height < 0) {
            topdown = true;
            h.height = -h.height;
        }
        if (*VYN_GetError()) break;
        switch (h.bits) {
        case 0: case 3: case 5: case 6: case 7:
            VYN_SetError("%u bpp BMP images are not supported", (unsigned)h.bits);
            break;
        default:
            break;
        }
        // The break in the switch above leaves only the switch, so the error string carries the
        // rejection to this test.
        if (*VYN_GetError()) break;

        bool check_alpha = false;
        // Uncompressed files get fixed masks for their depth, replacing anything from the header;
        // 16-bit pixels are 5-5-5. For other compression values the masks from ReadHeaders stand.
        if (h.compression == 0) {
            switch (h.bits) {
            case 15:
            case 16:
                h.rmask = 0x7C00; h.gmask = 0x03E0; h.bmask = 0x001F;
                break;
            case 24:
                h.rmask = 0xFF0000; h.gmask = 0xFF00; h.bmask = 0xFF;
                break;
            case 32:
                h.rmask = 0xFF0000; h.gmask = 0xFF00; h.bmask = 0xFF; h.amask = 0xFF000000;
                check_alpha = true;
                break;
            default:
                break;
            }
        }
        const VYN_PixelFormat format = VYN_GetPixelFormatForMasks(h.bits, h.rmask, h.gmask, h.bmask, h.amask);
        if (format == VYN_PIXELFORMAT_UNKNOWN) {
            if (!*VYN_GetError()) VYN_SetError("%u bpp BMP images are not supported", (unsigned)h.bits);
            break;
        }
        // Hostile headers: bound the size before anything is allocated.
        if ((int64_t)h.width * h.height > kImageMaxPixels) {
            VYN_SetError("BMP file with bad dimensions (%dx%d)", (int)h.width, (int)h.height);
            break;
        }
        const bool rle = h.compression == 1 || h.compression == 2;
        size_t size = 0, pitch = 0;
        if (!Surface_CalculateSize(format, h.width, h.height, &size, &pitch, false)) break;
        if (!rle) {
            // Uncompressed rows must be present in the file.
            const int64_t io_size = VYN_GetIOSize(src);
            // A negative stream size means it is unknown, and the test is skipped. Testing before
            // the surface exists keeps a short file from causing a large allocation.
            if (io_size >= 0 && start + (int64_t)h.offset + (int64_t)size > io_size) {
                VYN_SetError("Error reading from datastream");
                break;
            }
        }
        surface = VYN_CreateSurface(h.width, h.height, format);
        if (!surface) break;

        if (VYN_ISPIXELFORMAT_INDEXED(format)) {
            VYN_Palette *palette = VYN_CreateSurfacePalette(surface);
            if (!palette) break;
            // The colour table follows the 14-byte file header and the info header, so with a
            // 40-byte header it starts at byte 54.
            if (VYN_SeekIO(src, start + 14 + (int64_t)h.header_size, VYN_IO_SEEK_SET) < 0) {
                VYN_SetError("Error seeking in datastream");
                break;
            }
            // Shifting 1u by 32 or more is undefined, so this test must precede the shift.
            if (h.bits >= 32) {
                VYN_SetError("Unsupported or incorrect biBitCount field");
                break;
            }
            const uint32_t full = 1u << h.bits;
            // A zero count means a full table, such as 16 entries at 4 bpp. A count too large for
            // the palette falls back to the same number.
            uint32_t colors = h.colors_used ? h.colors_used : full;
            if (colors > (uint32_t)palette->ncolors) {
                colors = full;
                if (colors > (uint32_t)palette->ncolors) {
                    VYN_SetError("Unsupported or incorrect biClrUsed field");
                    break;
                }
            }
            VYN_Color entries[256];
            // The oldest header uses 3-byte entries. The others use 4, whose last byte is ignored
            // in favour of opaque alpha.
            const size_t entry_size = h.header_size == 12 ? 3 : 4;
            uint8_t raw[256 * 4];
            if (VYN_ReadIO(src, raw, colors * entry_size) != colors * entry_size) {
                ReadFail();
                break;
            }
            for (uint32_t i = 0; i < colors; ++i) {
                const uint8_t *e = raw + i * entry_size;
                entries[i].b = e[0];
                entries[i].g = e[1];
                entries[i].r = e[2];
                entries[i].a = 255;
            }
            // Shrinking the palette to the file's count gives the pixel check below its limit.
            palette->ncolors = (int)colors;
            if (!VYN_SetPaletteColors(palette, entries, 0, (int)colors)) break;
        }

        if (VYN_SeekIO(src, start + (int64_t)h.offset, VYN_IO_SEEK_SET) < 0) {
            VYN_SetError("Error seeking in datastream");
            break;
        }
        if (rle) {
            if (!DecodeRLE(src, surface, h.compression == 1 ? 1 : 2)) {
                VYN_SetError("Error reading from datastream");
                break;
            }
        } else {
            uint8_t *pixels = static_cast<uint8_t *>(surface->pixels);
            const VYN_Palette *palette = VYN_GetSurfacePalette(surface);
            const int ncolors = palette ? palette->ncolors : 256;
            // File rows are padded to 4 bytes, while the surface pitch need not be: a pitch of 6
            // leaves 2 bytes to skip.
            const int pad = (surface->pitch % 4) ? 4 - surface->pitch % 4 : 0;
            bool rows_ok = true;
            for (int i = 0; i < surface->h && rows_ok; ++i) {
                // Unless the file is top-down, its first row is the bottom one: with 3 rows, i = 0
                // fills row 2.
                const int y = topdown ? i : surface->h - 1 - i;
                uint8_t *row = pixels + (size_t)y * surface->pitch;
                if (VYN_ReadIO(src, row, (size_t)surface->pitch) != (size_t)surface->pitch) {
                    rows_ok = ReadFail();
                    break;
                }
                if (pad) {
                    uint8_t skip[4];
                    if (VYN_ReadIO(src, skip, (size_t)pad) != (size_t)pad) {
                        rows_ok = ReadFail();
                        break;
                    }
                }
                // Only a palette of fewer than 256 colours can be exceeded by an 8-bit index. The
                // inner break leaves just the column loop; rows_ok then stops the row loop.
                if (h.bits == 8 && palette && ncolors < 256) {
                    for (int x = 0; x < surface->w; ++x) {
                        if (row[x] >= ncolors) {
                            rows_ok = VYN_SetError("A BMP image contains a pixel with a color out of the palette");
                            break;
                        }
                    }
                }
            }
            if (!rows_ok) break;
        }

        if (check_alpha && format == VYN_PIXELFORMAT_ARGB8888) {
            uint8_t *pixels = static_cast<uint8_t *>(surface->pixels);
            bool all_zero = true;
            for (int y = 0; y < surface->h && all_zero; ++y) {
                const uint8_t *row = pixels + (size_t)y * surface->pitch;
                for (int x = 0; x < surface->w; ++x) {
                    if (row[x * 4 + 3]) {
                        all_zero = false;
                        break;
                    }
                }
            }
            // Alpha that is zero throughout is taken as unused and made opaque. A single nonzero
            // value keeps the whole channel as stored.
            if (all_zero) {
                for (int y = 0; y < surface->h; ++y) {
                    uint8_t *row = pixels + (size_t)y * surface->pitch;
                    for (int x = 0; x < surface->w; ++x) row[x * 4 + 3] = 255;
                }
            }
        }
        ok = true;
    } while (false);

    if (!ok) {
        VYN_SeekIO(src, start, VYN_IO_SEEK_SET);
        VYN_DestroySurface(surface);
        surface = nullptr;
    }
    if (closeio) VYN_CloseIO(src);
    return surface;
}

// Passes ownership of the stream on, so it is closed whether or not loading succeeds.
VYN_Surface *VYN_LoadBMP(const char *file)
{
    VYN_IOStream *stream = VYN_IOFromFile(file, "rb");
    if (!stream) return nullptr;
    return VYN_LoadBMP_IO(stream, true);
}
