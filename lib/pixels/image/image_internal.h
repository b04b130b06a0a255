// Internal entry points of the BMP/PNG file code and the MJPG frame decoder.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_iostream.h"
#include "VYN_pixels.h"
#include "VYN_properties.h"
#include "VYN_surface.h"

// Signature tests: read from the current position and seek back. A stream whose position
// cannot be told fails the test.
bool Image_IsBMP(VYN_IOStream *src);
bool Image_IsPNG(VYN_IOStream *src);

// Decodes one JPEG frame of `width` x `height` into `dst` in the target format, colour space
// and properties (used by pixel conversion for MJPG sources).
bool Image_DecodeMJPG(int width, int height, const void *src, size_t srclen, VYN_PixelFormat dst_format,
                      VYN_Colorspace dst_colorspace, VYN_PropertiesID dst_properties, void *dst, int dst_pitch);

// The PNG palette mode: 8-bit indices (pitch = width, VYN_malloc'd) and 256 RGBA entries
// (prefilled with 0xFF). Returns false with the error set.
bool Image_DecodePalettedPNG(const uint8_t *data, size_t len, int *width, int *height, uint8_t **indices,
                             uint8_t palette[256 * 4]);

// Rejects a PNG whose header claims more pixels than its compressed data can hold.
bool Image_CheckPNGSize(const uint8_t *data, size_t len);

// Rejects Huffman tables that declare more than 256 symbols (the decoder does not).
bool Image_CheckJPEGTables(const uint8_t *data, size_t len);

// The stb_image seam (one translation unit holds the decoder).
// Decodes a PNG to its native component count (8-bit samples); VYN_malloc'd result.
uint8_t *Image_StbLoadPNG(const uint8_t *data, size_t len, int *w, int *h, int *comp);
// Decodes a JPEG to 4 components RGBA; VYN_malloc'd result.
uint8_t *Image_StbLoadJPEG(const uint8_t *data, size_t len, int *w, int *h, int *comp);
const char *Image_StbFailureReason(void);
// The JPEG header's size, without decoding the image.
bool Image_StbJPEGSize(const uint8_t *data, size_t len, int *w, int *h);
// Decodes a YCbCr or grey JPEG of exactly `width` x `height` into NV12 at `dst` (Y plane of
// `pitch`, then the U/V plane of pitch rounded up to even).
bool Image_StbJPEGToNV12(const uint8_t *data, size_t len, int width, int height, uint8_t *dst, int pitch);

// Largest pixel count any loader accepts before allocating (bounds hostile headers).
constexpr int64_t kImageMaxPixels = (int64_t)1 << 28;

// Reads the whole rest of a stream into a VYN_malloc'd buffer.
uint8_t *Image_ReadAll(VYN_IOStream *src, size_t *len);

// Adler-32 of `len` more bytes (start with 1), as zlib computes it.
uint32_t Image_Adler32(uint32_t adler, const uint8_t *data, size_t len);
