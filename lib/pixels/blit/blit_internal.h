// The blit map cached on every source surface and the parameters handed to every blitter.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_pixels.h"
#include "VYN_rect.h"
#include "VYN_surface.h"
#include "core/hashtable.h"

// Copy flags, kept in the blit parameters of the map.
enum : uint32_t {
    VYN_COPY_MODULATE_COLOR = 0x00000001,
    VYN_COPY_MODULATE_ALPHA = 0x00000002,
    VYN_COPY_BLEND = 0x00000010,
    VYN_COPY_BLEND_PREMULTIPLIED = 0x00000020,
    VYN_COPY_ADD = 0x00000040,
    VYN_COPY_ADD_PREMULTIPLIED = 0x00000080,
    VYN_COPY_MOD = 0x00000100,
    VYN_COPY_MUL = 0x00000200,
    VYN_COPY_COLORKEY = 0x00000400,
    VYN_COPY_NEAREST = 0x00000800, // a scaled blit is in use
    VYN_COPY_RLE_DESIRED = 0x00001000,
    VYN_COPY_RLE_COLORKEY = 0x00002000,
    VYN_COPY_RLE_ALPHAKEY = 0x00004000,
    VYN_COPY_RLE_MASK = VYN_COPY_RLE_DESIRED | VYN_COPY_RLE_COLORKEY | VYN_COPY_RLE_ALPHAKEY,
    VYN_COPY_MODULATE_MASK = VYN_COPY_MODULATE_COLOR | VYN_COPY_MODULATE_ALPHA,
    VYN_COPY_BLEND_MASK = 0x000003F0,
};

struct BlitInfo {
    VYN_Surface *src_surface;
    uint8_t *src;
    int src_w, src_h;
    int src_pitch;
    int src_skip;
    int src_bit_offset; // formats below 8 bits: index of the first pixel inside its byte
    VYN_Surface *dst_surface;
    uint8_t *dst;
    int dst_w, dst_h;
    int dst_pitch;
    int dst_skip;
    const VYN_PixelFormatDetails *src_fmt;
    const VYN_Palette *src_pal;
    const VYN_PixelFormatDetails *dst_fmt;
    const VYN_Palette *dst_pal;
    uint8_t *table;
    VYN_HashTable *palette_map;
    uint32_t flags;
    uint32_t colorkey;
    uint8_t r, g, b, a;
};

typedef void (*BlitFunc)(BlitInfo *info);
typedef bool (*BlitEntry)(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect);

struct BlitMap {
    bool identity;
    BlitEntry blit; // what the front-ends call
    BlitFunc func;  // what the wrapper calls
    BlitInfo info;
    // The destination of the last mapping (not owned); a NULL details pointer means "invalid".
    VYN_Surface *dst;
    const VYN_PixelFormatDetails *dst_fmt;
    const VYN_Palette *dst_pal;
    uint32_t dst_palette_version;
    uint32_t src_palette_version;
    // Colour spaces at mapping time: a change on either side must re-select (float path or not).
    VYN_Colorspace src_colorspace;
    VYN_Colorspace dst_colorspace;
    uint8_t *table;           // owned, for indexed sources
    VYN_HashTable *palette_map; // owned, non-indexed onto indexed
    uint8_t *rle_data;        // owned while RLE-encoded
    size_t rle_size;
    void *saved_pixels;       // an owning surface's pixels while RLE-encoded
};

// Map life cycle (the front-ends call these).
void Blit_InitMap(BlitMap *map);
void Blit_InvalidateMap(BlitMap *map);
void Blit_FreeMap(BlitMap *map);
bool Blit_ValidateMap(VYN_Surface *src, VYN_Surface *dst);
bool Blit_MapSurface(VYN_Surface *src, VYN_Surface *dst);
// The usual entry point: locks, computes the parameters, calls the chosen blitter.
bool Blit_Wrapper(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect);

// Chooser (choose.cpp) and the family choosers.
bool Blit_ChooseBlitter(VYN_Surface *surface);
BlitFunc Blit_ChooseBitSource(VYN_Surface *surface);
BlitFunc Blit_ChooseIndex8(VYN_Surface *surface);
BlitFunc Blit_ChooseAlpha(VYN_Surface *surface);
BlitFunc Blit_ChooseNtoN(VYN_Surface *surface);
BlitFunc Blit_ChooseGenerated(VYN_Surface *surface);

// Universal members.
void Blit_Copy(BlitInfo *info);
void Blit_Generic(BlitInfo *info);
void Blit_Float(BlitInfo *info);

// Run-length encoding.
bool RLE_Encode(VYN_Surface *surface);
void RLE_Decode(VYN_Surface *surface);
bool RLE_BlitColorKey(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect);
bool RLE_BlitAlpha(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect);

// The generated 8888 table (blit_table_generated.cpp).
struct GeneratedBlitEntry {
    uint32_t src_format;
    uint32_t dst_format;
    uint32_t flags;
    uint32_t cpu;
    BlitFunc func;
};
extern const GeneratedBlitEntry g_generated_blitters[];
