// Choosing the blitter for a (source, destination) pair: first match wins.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

// The generated table's CPU-feature bits (MMX 1, SSE 2, SSE2 4, AltiVec 8). Its members are
// plain C++ and need none of them, so the mask this table is matched against is empty.
static uint32_t GeneratedTableFeatures()
{
    static const uint32_t features = 0;
    return features;
}

BlitFunc Blit_ChooseGenerated(VYN_Surface *surface)
{
    BlitMap *map = Surface_Map(surface);
    const uint32_t src_format = surface->format;
    const uint32_t dst_format = map->dst->format;
    const uint32_t flags = map->info.flags & 0xFF3;
    const uint32_t features = GeneratedTableFeatures();
    for (const GeneratedBlitEntry *e = g_generated_blitters; e->func; ++e) {
        if (e->src_format != src_format || e->dst_format != dst_format) continue;
        if ((flags & e->flags) != flags) continue;
        if ((e->cpu & features) != e->cpu) continue;
        return e->func;
    }
    return nullptr;
}

static bool GenericUsable(uint32_t format, const VYN_Palette *palette)
{
    if (IsFourCC(format)) return false;
    if (IsIndexed(format)) return format == VYN_PIXELFORMAT_INDEX8 && palette != nullptr;
    return true;
}

static bool ChooseFailed(BlitMap *map)
{
    Blit_InvalidateMap(map);
    return VYN_SetError("Blit combination not supported");
}

bool Blit_ChooseBlitter(VYN_Surface *surface)
{
    SurfaceInternal *sin = Surface_Internal(surface);
    BlitMap *map = &sin->map;
    VYN_Surface *dst = map->dst;
    SurfaceInternal *din = Surface_Internal(dst);
    BlitInfo *info = &map->info;

    // 1. Only byte-addressed packed destinations can be written.
    if (IsFourCC(dst->format) || Bits(dst->format) < 8) return ChooseFailed(map);
    map->blit = Blit_Wrapper;
    map->func = nullptr;
    info->src_surface = surface;
    info->dst_surface = dst;
    info->src_fmt = sin->fmt;
    info->src_pal = sin->palette;
    info->dst_fmt = din->fmt;
    info->dst_pal = din->palette;

    // 2. Run-length encoding when asked for and possible.
    if ((info->flags & VYN_COPY_RLE_DESIRED) && RLE_Encode(surface)) return true;

    // 3. Colour-space conversion and wide formats go through floats.
    if (sin->colorspace != din->colorspace || BytesPerPixel(surface->format) > 4 ||
        BytesPerPixel(dst->format) > 4) {
        map->func = Blit_Float;
        return true;
    }
    // 4. Plain copy.
    if (map->identity && (info->flags & ~VYN_COPY_RLE_DESIRED) == 0) {
        map->func = Blit_Copy;
        return true;
    }
    // 5. 10-bit layouts only in the generic blitter.
    if (Is10Bit(surface->format) || Is10Bit(dst->format)) {
        map->func = Blit_Generic;
        return true;
    }
    // 6. Family choosers.
    BlitFunc func = nullptr;
    if (IsIndexed(surface->format) && Bits(surface->format) < 8) {
        func = Blit_ChooseBitSource(surface);
    } else if (surface->format == VYN_PIXELFORMAT_INDEX8) {
        func = Blit_ChooseIndex8(surface);
    } else if (info->flags & VYN_COPY_BLEND) {
        func = Blit_ChooseAlpha(surface);
    } else {
        func = Blit_ChooseNtoN(surface);
    }
    // 7. The generated 8888 members.
    if (!func) func = Blit_ChooseGenerated(surface);
    // 8. The generic blitter takes anything it can read and write.
    if (!func && GenericUsable(surface->format, sin->palette) && GenericUsable(dst->format, din->palette)) {
        func = Blit_Generic;
    }
    if (!func) return ChooseFailed(map);
    map->func = func;
    return true;
}
