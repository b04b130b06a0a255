// The 8888 family: one template for every (source, destination, flag set) member of the
// generated table. Rounding is m(x, y) = (z + (z >> 8)) >> 8 with z = x * y + 1.
#pragma once

#include "pixels/blit/pixel_util.h"
#include "pixels/blit/blit_internal.h"
#include "pixels/blit/blit_simd.h"

namespace vyn::blit8888 {

// Copies or blends rectangles of 32-bit pixels between formats that differ in where each channel
// sits. Blit takes the blend flags at run time and offers them to a chain of Try calls, each
// standing for one operation, and the one that matches starts Rows. Rows has both formats and the
// operation fixed as template arguments, so most choices are gone from its pixel loop. BlitInfo
// carries sizes, pitches, pointers and modulation values through all of them. The shifts are bit
// positions within a loaded 32-bit pixel.
struct Shifts {
    int r, g, b, a; // a < 0: no alpha (the unused byte reads 255 and is written 0)
};

// Takes the layout from bits 20 to 23 of the format value. Being constexpr, it lets Rows settle
// its shifts at compile time.
constexpr Shifts ShiftsOf(uint32_t format)
{
    switch ((format >> 20) & 0xF) {
    case 1: return { 16, 8, 0, -1 };  // XRGB
    case 3: return { 16, 8, 0, 24 };  // ARGB
    case 4: return { 24, 16, 8, 0 };  // RGBA
    case 5: return { 0, 8, 16, -1 };  // XBGR
    case 7: return { 0, 8, 16, 24 };  // ABGR
    case 8: return { 8, 16, 24, 0 };  // BGRA
    default: return { 16, 8, 0, -1 };
    }
}

using vyn::pix::Mul255;

template <uint32_t SRC, uint32_t DST, uint32_t OP, bool SCALED>
void Rows(BlitInfo *info)
{
    constexpr Shifts S = ShiftsOf(SRC);
    constexpr Shifts D = ShiftsOf(DST);
    const bool modc = (info->flags & VYN_COPY_MODULATE_COLOR) != 0;
    const bool moda = (info->flags & VYN_COPY_MODULATE_ALPHA) != 0;
    const uint32_t mr = info->r, mg = info->g, mb = info->b, ma = info->a;
    const int w = info->dst_w, h = info->dst_h;
    // Must come before the divisions by w and h below.
    if (w <= 0 || h <= 0) return;
    if constexpr (OP == VYN_COPY_BLEND_PREMULTIPLIED && !SCALED) {
        // The vector routine is tried only without modulation or scaling. It returns true when it
        // has done the blit; on false the loop below does it.
        if (!modc && !moda) {
            static constexpr int src_shift[4] = { S.r, S.g, S.b, S.a };
            static constexpr int dst_shift[4] = { D.r, D.g, D.b, D.a };
            if (Blit_SIMDPremultipliedBlend8888(info, src_shift, dst_shift)) return;
        }
    }
    // Steps through the source in 16.16 fixed point. The shift is done in 64 bits so that a large
    // size does not overflow before the division.
    uint32_t incx = 0x10000, incy = 0x10000;
    if constexpr (SCALED) {
        incx = (uint32_t)(((uint64_t)info->src_w << 16) / (uint32_t)w);
        incy = (uint32_t)(((uint64_t)info->src_h << 16) / (uint32_t)h);
    }
    // Starting half a step in samples the middle of each destination pixel: 8 source rows onto 4
    // give a step of 0x20000 and rows 1, 3, 5, 7, while 4 onto 8 give 0, 0, 1, 1, 2, 2, 3, 3.
    uint32_t posy = incy / 2;
    for (int y = 0; y < h; ++y) {
        const uint8_t *srow;
        if constexpr (SCALED) {
            srow = info->src + (ptrdiff_t)(posy >> 16) * info->src_pitch;
            posy += incy;
        } else {
            srow = info->src + (ptrdiff_t)y * info->src_pitch;
        }
        uint8_t *drow = info->dst + (ptrdiff_t)y * info->dst_pitch;
        // Restarts for each row, whereas posy carries on from row to row.
        uint32_t posx = incx / 2;
        for (int x = 0; x < w; ++x) {
            uint32_t sp;
            if constexpr (SCALED) {
                sp = vyn::pix::Load32(srow + (ptrdiff_t)(posx >> 16) * 4);
                posx += incx;
            } else {
                sp = vyn::pix::Load32(srow + (ptrdiff_t)x * 4);
            }
            uint32_t r = (sp >> S.r) & 0xFF, g = (sp >> S.g) & 0xFF, b = (sp >> S.b) & 0xFF;
            // Masking with 31 keeps the shift count valid when S.a is -1, even though that branch
            // is not taken then.
            uint32_t a = S.a >= 0 ? (sp >> (S.a & 31)) & 0xFF : 255;
            if (modc) {
                r = Mul255(r, mr);
                g = Mul255(g, mg);
                b = Mul255(b, mb);
            }
            // Comes before the multiplication by alpha, so blend and add weigh the colours with
            // the modulated alpha.
            if (moda) a = Mul255(a, ma);
            if constexpr (OP == VYN_COPY_BLEND || OP == VYN_COPY_ADD) {
                // Multiplying by 255 returns the value unchanged, so opaque pixels can skip this.
                if (a < 255) {
                    r = Mul255(r, a);
                    g = Mul255(g, a);
                    b = Mul255(b, a);
                }
            }
            // A plain copy does not read the destination.
            if constexpr (OP != 0) {
                const uint32_t dp = vyn::pix::Load32(drow + (ptrdiff_t)x * 4);
                const uint32_t dr = (dp >> D.r) & 0xFF, dg = (dp >> D.g) & 0xFF, db = (dp >> D.b) & 0xFF;
                const uint32_t da = D.a >= 0 ? (dp >> (D.a & 31)) & 0xFF : 255;
                if constexpr (OP == VYN_COPY_BLEND) {
                    // No clamp is needed: the source colour was scaled by a, so the terms are at
                    // most a and 255 - a. With a = 128, white over white gives 128 + 127 = 255.
                    r = r + Mul255(255 - a, dr);
                    g = g + Mul255(255 - a, dg);
                    b = b + Mul255(255 - a, db);
                    a = a + Mul255(255 - a, da);
                } else if constexpr (OP == VYN_COPY_BLEND_PREMULTIPLIED) {
                    // Nothing ties a premultiplied colour to its alpha, so the sum can pass 255: r
                    // = 200 with a = 100 over 255 gives 200 + 155, held at 255.
                    r = VYN_min(r + Mul255(255 - a, dr), 255u);
                    g = VYN_min(g + Mul255(255 - a, dg), 255u);
                    b = VYN_min(b + Mul255(255 - a, db), 255u);
                    a = VYN_min(a + Mul255(255 - a, da), 255u);
                } else if constexpr (OP == VYN_COPY_ADD || OP == VYN_COPY_ADD_PREMULTIPLIED) {
                    r = VYN_min(r + dr, 255u);
                    g = VYN_min(g + dg, 255u);
                    b = VYN_min(b + db, 255u);
                    // Add, mod and mul change colours only; the destination keeps its alpha.
                    a = da;
                } else if constexpr (OP == VYN_COPY_MOD) {
                    r = Mul255(r, dr);
                    g = Mul255(g, dg);
                    b = Mul255(b, db);
                    a = da;
                } else if constexpr (OP == VYN_COPY_MUL) {
                    // The second term adds back the part of the destination that a translucent
                    // source lets through. With a = 255 it is 0 and the result equals that of MOD.
                    r = VYN_min(Mul255(r, dr) + Mul255(dr, 255 - a), 255u);
                    g = VYN_min(Mul255(g, dg) + Mul255(dg, 255 - a), 255u);
                    b = VYN_min(Mul255(b, db) + Mul255(db, 255 - a), 255u);
                    a = da;
                }
            }
            uint32_t out = ((r & 0xFF) << D.r) | ((g & 0xFF) << D.g) | ((b & 0xFF) << D.b);
            if constexpr (D.a >= 0) out |= (a & 0xFF) << (D.a & 31);
            vyn::pix::Store32(drow + (ptrdiff_t)x * 4, out);
        }
    }
}

template <uint32_t SRC, uint32_t DST, uint32_t FLAGS, uint32_t OP>
inline bool Try(BlitInfo *info, uint32_t op)
{
    // Operations outside FLAGS are dropped at compile time, so no Rows is instantiated for them.
    if constexpr ((OP & FLAGS) == OP) {
        if (op == OP) {
            // Scaling needs the flag twice: in FLAGS for the loop to be built and in info->flags
            // for it to be chosen. Otherwise source and destination advance pixel for pixel.
            if constexpr ((FLAGS & VYN_COPY_NEAREST) != 0) {
                if (info->flags & VYN_COPY_NEAREST) {
                    Rows<SRC, DST, OP, true>(info);
                    return true;
                }
            }
            Rows<SRC, DST, OP, false>(info);
            return true;
        }
    }
    return false;
}

template <uint32_t SRC, uint32_t DST, uint32_t FLAGS>
void Blit(BlitInfo *info)
{
    // Blend bits not listed in FLAGS are masked off, so a request with only such bits becomes a
    // plain copy.
    const uint32_t op = info->flags & FLAGS & VYN_COPY_BLEND_MASK;
    // The chain stops at the first Try that returns true, so at most one Rows runs. A combination
    // of bits that equals none of the seven operations draws nothing.
    Try<SRC, DST, FLAGS, 0>(info, op) || Try<SRC, DST, FLAGS, VYN_COPY_BLEND>(info, op) ||
        Try<SRC, DST, FLAGS, VYN_COPY_BLEND_PREMULTIPLIED>(info, op) || Try<SRC, DST, FLAGS, VYN_COPY_ADD>(info, op) ||
        Try<SRC, DST, FLAGS, VYN_COPY_ADD_PREMULTIPLIED>(info, op) || Try<SRC, DST, FLAGS, VYN_COPY_MOD>(info, op) ||
        Try<SRC, DST, FLAGS, VYN_COPY_MUL>(info, op);
}

} // namespace vyn::blit8888
