// The one translation unit holding stb_image (PNG and JPEG decoders only). Its buffers come
// from the library allocator so surfaces can own and free them.
#include "VYN_internal.h"

#include "pixels/image/image_internal.h"

// These macros work only if they are defined before stb_image.h is included. The three allocator
// macros must stay matched, as callers release decoded buffers with VYN_free.
#define STBI_MALLOC(sz) VYN_malloc(sz)
#define STBI_REALLOC(p, newsz) VYN_realloc(p, newsz)
#define STBI_FREE(p) VYN_free(p)
// The argument is dropped without being evaluated, so the decoder's assertions neither stop the
// program nor have side effects.
#define STBI_ASSERT(x) ((void)0)
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
// The decoder refuses images with a side above 65536.
#define STBI_MAX_DIMENSIONS (1 << 16)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

// The decoder's reason, or a generic one when it left none.
static bool SetDecoderError()
{
    const char *reason = stbi_failure_reason();
    // The reason is passed as an argument to "%s", so a percent sign in it cannot be read as a
    // format.
    return VYN_SetError("%s", (reason && *reason) ? reason : "Couldn't decode image");
}

// stb_image takes the length as an int; a larger size_t would be cut or turn negative in the casts
// that follow.
static bool FitsInt(size_t len)
{
    return len <= (size_t)INT32_MAX;
}

// Returns packed rows in a buffer the caller must free, or null with the error set. comp receives
// the number of channels per pixel, which callers need to choose a format.
uint8_t *Image_StbLoadPNG(const uint8_t *data, size_t len, int *w, int *h, int *comp)
{
    if (!FitsInt(len)) {
        VYN_SetError("Image too large");
        return nullptr;
    }
    // Native component count; 16-bit samples come back reduced to 8 bits.
    stbi_uc *out = stbi_load_from_memory(data, (int)len, w, h, comp, 0);
    if (!out) SetDecoderError();
    return out;
}

uint8_t *Image_StbLoadJPEG(const uint8_t *data, size_t len, int *w, int *h, int *comp)
{
    if (!FitsInt(len)) {
        VYN_SetError("Image too large");
        return nullptr;
    }
    // The final 4 asks for four channels per pixel whatever the file holds, while comp still
    // reports the file's own count. Callers must size rows by 4 and not by comp.
    stbi_uc *out = stbi_load_from_memory(data, (int)len, w, h, comp, 4);
    if (!out) SetDecoderError();
    return out;
}

const char *Image_StbFailureReason(void)
{
    return stbi_failure_reason();
}

// Reads only the image's header information, so no pixels are decoded to learn the size.
bool Image_StbJPEGSize(const uint8_t *data, size_t len, int *w, int *h)
{
    int comp = 0;
    if (!FitsInt(len) || !stbi_info_from_memory(data, (int)len, w, h, &comp)) {
        return SetDecoderError();
    }
    return true;
}

// NV12 straight from the decoder's component planes: luma rows copied, each U/V pair the
// rounded mean of the chroma samples covering its 2x2 block.
bool Image_StbJPEGToNV12(const uint8_t *data, size_t len, int width, int height, uint8_t *dst, int pitch)
{
    if (!FitsInt(len)) return VYN_SetError("Image too large");
    stbi__context s;
    stbi__start_mem(&s, data, (int)len);
    // The stbi__ names are internals of stb_image, reachable because its implementation is
    // compiled into this unit. A new release of the library may change them.
    stbi__jpeg *j = static_cast<stbi__jpeg *>(stbi__malloc(sizeof(stbi__jpeg)));
    if (!j) return false;
    j->s = &s;
    stbi__setup_jpeg(j);
    s.img_n = 0; // makes the cleanup safe
    bool ok = false;
    // The loop runs once; break serves as a jump to the shared cleanup below.
    do {
        if (!stbi__decode_jpeg_image(j)) {
            SetDecoderError();
            break;
        }
        // dst was sized by the caller for exactly these dimensions, so any other size must stop
        // before the first write.
        if ((int)s.img_x != width || (int)s.img_y != height) {
            VYN_SetError("Unexpected size");
            break;
        }
        const int n = s.img_n;
        // Three components may be stored as plain RGB, marked by their ids or by an Adobe marker
        // with transform 0 and no JFIF header. Copying those planes as luma and chroma would give
        // wrong colours.
        const bool is_rgb = n == 3 && (j->rgb == 3 || (j->app14_color_transform == 0 && !j->jfif));
        if (is_rgb) {
            VYN_SetError("Can't convert RGB to NV12");
            break;
        }
        if (n != 1 && n != 3) {
            VYN_SetError("Unsupported JPEG component count: %d", n);
            break;
        }
        const auto &Y = j->img_comp[0];
        // These say how many image pixels one luma sample spans each way; 1 and 1 mean full
        // resolution, where whole rows can be copied.
        const int yhs = j->img_h_max / Y.h, yvs = j->img_v_max / Y.v;
        for (int y = 0; y < height; ++y) {
            uint8_t *row = dst + (size_t)y * pitch;
            if (yhs == 1 && yvs == 1) {
                // w2 is the decoder's row stride, padded to whole blocks, so it can exceed the
                // width and only width bytes are taken.
                VYN_memcpy(row, Y.data + (size_t)y * Y.w2, (size_t)width);
            } else {
                for (int x = 0; x < width; ++x) row[x] = Y.data[(size_t)(y / yvs) * Y.w2 + x / yhs];
            }
        }
        // Halves are rounded up so that an odd last column or row still gets a chroma pair.
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        const int uv_pitch = (pitch + 1) & ~1;
        uint8_t *uv = dst + (size_t)pitch * height;
        for (int cy = 0; cy < ch; ++cy) {
            uint8_t *row = uv + (size_t)cy * uv_pitch;
            for (int cx = 0; cx < cw; ++cx) {
                if (n == 1) {
                    // A grey image has no chroma planes, and 128 is the neutral value for both.
                    row[cx * 2] = row[cx * 2 + 1] = 128;
                    continue;
                }
                // Component 1 goes to the U byte of the pair and component 2 to the V byte.
                for (int k = 1; k <= 2; ++k) {
                    const auto &C = j->img_comp[k];
                    const int hs = j->img_h_max / C.h, vs = j->img_v_max / C.v;
                    // Distinct chroma samples covering the block (clipped to the image).
                    int seen[4][2];
                    int sum = 0, count = 0;
                    for (int b = 0; b < 4; ++b) {
                        // The low bit of b picks the column and the high bit the row within the
                        // 2x2 block.
                        const int px = cx * 2 + (b & 1), py = cy * 2 + (b >> 1);
                        if (px >= width || py >= height) continue;
                        const int sx = px / hs, sy = py / vs;
                        bool dup = false;
                        for (int q = 0; q < count; ++q) dup = dup || (seen[q][0] == sx && seen[q][1] == sy);
                        // Pixels that share a chroma sample must count once. With both ratios 2,
                        // all four fall on one sample; with ratios 2 and 1 two remain, and with 1
                        // and 1 all four count.
                        if (dup) continue;
                        seen[count][0] = sx;
                        seen[count][1] = sy;
                        sum += C.data[(size_t)sy * C.w2 + sx];
                        ++count;
                    }
                    // count is at least 1, because the block's top left pixel always lies inside
                    // the image. Adding half of count rounds to nearest: samples 100 and 101 give
                    // (201 + 1) / 2 = 101.
                    row[cx * 2 + (k - 1)] = (uint8_t)((sum + count / 2) / count);
                }
            }
        }
        ok = true;
    } while (false);
    // Releases the component planes, so it must come after the last read from them and before j
    // itself is freed.
    stbi__cleanup_jpeg(j);
    STBI_FREE(j);
    return ok;
}
