// Internal helpers of the pixel-format layer shared by surfaces, the blit engine and the
// renderers: nearest palette colours, palette alpha detection, the RGB332 ramp, default
// colour spaces and the component widening tables.
#pragma once

#include "VYN_pixels.h"
#include "core/hashtable.h"

#include "VYN_begin_code.h"

// Widening tables: VYN_expand_byte[n][v] is the n-bit value v (n = 0..8) widened to 8 bits by
// bit replication. The 0-bit table is the single value 255, so a missing alpha reads opaque.
extern const uint8_t *const VYN_expand_byte[9];
// round(v * 1023 / 255): 8-bit components narrowed into 10-bit fields.
extern const uint16_t VYN_expand_byte10[256];

// The colour space a buffer of this format has when nobody says otherwise.
VYN_Colorspace VYN_GetDefaultColorspaceForFormat(VYN_PixelFormat format);

// Index of the entry closest to (r, g, b, a) by squared distance over all four components;
// the first of equal candidates wins. NULL or empty palette: 0.
int VYN_FindColor(const VYN_Palette *palette, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// Nearest-colour cache for writing into indexed destinations (one per blit map): keys are
// r << 24 | g << 16 | b << 8 | a, values palette indices. Destroy with HashTable_Destroy.
VYN_HashTable *VYN_CreateNearestColorCache(void);
// VYN_FindColor through the cache; a miss computes and stores the index. A NULL cache
// simply computes.
int VYN_LookupRGBAColor(VYN_HashTable *cache, uint32_t rgba, const VYN_Palette *palette);

// All alphas 255: opaque with an alpha channel; all 0: opaque without one (alpha ignored);
// anything else: not opaque, with an alpha channel.
void VYN_DetectPalette(const VYN_Palette *palette, bool *is_opaque, bool *has_alpha_channel);

// Fills a palette of exactly 256 entries with the RGB332 ramp (others are left alone). The
// version is not changed: meant for palettes that were just created.
void VYN_FillPaletteRGB332(VYN_Palette *palette);

// Lifecycle hook called by VYN_Quit. Details records are deliberately kept for the life of
// the process, because surfaces (which need no VYN_Init) keep pointers into them; so this
// frees nothing and is safe to call at any time, any number of times.
void VYN_QuitPixelFormatDetails(void);

#include "VYN_end_code.h"
