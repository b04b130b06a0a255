// Row iteration shared by the unscaled family members.
#pragma once

#include "pixels/blit/blit_internal.h"
#include "pixels/blit/pixel_util.h"

namespace vyn::blit {

template <typename RowFunc>
inline void ForEachRow(BlitInfo *info, RowFunc row)
{
    const uint8_t *src = info->src;
    uint8_t *dst = info->dst;
    const int w = info->dst_w;
    for (int y = 0; y < info->dst_h; ++y) {
        row(src, dst, w);
        src += info->src_pitch;
        dst += info->dst_pitch;
    }
}

// A destination pixel read for blending: components widened, alpha 255 without an alpha channel.
inline void ReadDst(const VYN_PixelFormatDetails *df, const uint8_t *d, int dbpp, uint32_t &r, uint32_t &g,
                    uint32_t &b, uint32_t &a)
{
    vyn::pix::Unpack(df, vyn::pix::Load(d, dbpp), r, g, b, a);
}

// Blends (r, g, b) with alpha a over the destination pixel and stores it packed; the
// destination alpha becomes a + d * (255 - a) / 255 where the format has one.
inline void BlendStore(const VYN_PixelFormatDetails *df, uint8_t *d, int dbpp, uint32_t r, uint32_t g, uint32_t b,
                       uint32_t a)
{
    uint32_t dr, dg, db, da;
    ReadDst(df, d, dbpp, dr, dg, db, da);
    dr = vyn::pix::ChannelBlend(r, dr, a);
    dg = vyn::pix::ChannelBlend(g, dg, a);
    db = vyn::pix::ChannelBlend(b, db, a);
    da = vyn::pix::ChannelBlend(255, da, a);
    vyn::pix::Store(d, dbpp, vyn::pix::Pack(df, dr, dg, db, da));
}

// Colour-key test with the alpha bits left out of the comparison.
inline bool IsKey(uint32_t pixel, uint32_t key, uint32_t amask) { return ((pixel ^ key) & ~amask) == 0; }

} // namespace vyn::blit
