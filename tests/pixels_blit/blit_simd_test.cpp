// The vector blitters against the scalar members, byte for byte, on rows long enough for
// every vector width and its tail: byte permutations, the 8888 per-pixel blend (with the
// all-transparent and all-opaque groups its vector forms shortcut), the 8888 premultiplied
// blend, RGB565 to 8888 and 8888 to 16 bits. On
// x86_64 the 128-bit forms are checked too, with AVX2 masked off.
#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"
#include "VYN_internal.h"
#include "pixels/blit/blit_simd.h"

namespace {

struct Case {
    const char *name;
    VYN_PixelFormat src, dst;
    VYN_BlendMode mode;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

const int kWidths[] = { 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 64, 67, 130 };
constexpr int kRows = 4;

uint32_t g_seed = 4242;
uint32_t Rand()
{
    g_seed = g_seed * 1664525u + 1013904223u;
    return g_seed >> 8;
}

// Alpha by row: runs of 16, runs of 8, single pixels, and noise, so that some vector groups
// are wholly transparent or opaque and others mixed.
uint8_t AlphaAt(int x, int y)
{
    static const uint8_t kValues[] = { 0, 255, 128, 1, 254 };
    switch (y % kRows) {
    case 0: return kValues[(x / 16) % 5];
    case 1: return kValues[(x / 8) % 5];
    case 2: return kValues[x % 5];
    default: return (uint8_t)Rand();
    }
}

VYN_Surface *MakeSource(const Case &c, int w)
{
    // One spare column on the left: the blit starts at x = 1, off the aligned start.
    VYN_Surface *s = VYN_CreateSurface(w + 1, kRows, c.src);
    const VYN_PixelFormatDetails *f = VYN_GetPixelFormatDetails(c.src);
    for (int y = 0; y < kRows; ++y) {
        uint8_t *row = static_cast<uint8_t *>(s->pixels) + y * s->pitch;
        for (int i = 0; i < s->pitch; ++i) row[i] = (uint8_t)Rand();
        if (f->Amask && f->bytes_per_pixel == 4) {
            for (int x = 0; x <= w; ++x) {
                uint32_t px;
                memcpy(&px, row + x * 4, 4);
                px = (px & ~f->Amask) | ((uint32_t)AlphaAt(x, y) << f->Ashift);
                memcpy(row + x * 4, &px, 4);
            }
        }
    }
    VYN_SetSurfaceBlendMode(s, c.mode);
    return s;
}

std::vector<uint8_t> Run(const Case &c, VYN_Surface *src, int w, const std::vector<uint8_t> &background)
{
    VYN_Surface *d = VYN_CreateSurface(w + 3, kRows, c.dst);
    memcpy(d->pixels, background.data(), background.size());
    VYN_Rect from = { 1, 0, w, kRows }, to = { 2, 0, w, kRows };
    EXPECT_TRUE(VYN_BlitSurface(src, &from, d, &to)) << VYN_GetError();
    std::vector<uint8_t> out(static_cast<uint8_t *>(d->pixels), static_cast<uint8_t *>(d->pixels) + background.size());
    VYN_DestroySurface(d);
    return out;
}

class BlitSIMD : public ::testing::TestWithParam<Case> {};

void Compare(const Case &c)
{
    for (int w : kWidths) {
        VYN_Surface *src = MakeSource(c, w);
        VYN_Surface *probe = VYN_CreateSurface(w + 3, kRows, c.dst);
        std::vector<uint8_t> background((size_t)probe->pitch * kRows);
        VYN_DestroySurface(probe);
        for (uint8_t &b : background) b = (uint8_t)Rand();
        const std::vector<uint8_t> fast = Run(c, src, w, background);
        Blit_SetSIMDEnabled(false);
        const std::vector<uint8_t> slow = Run(c, src, w, background);
        Blit_SetSIMDEnabled(true);
        EXPECT_TRUE(fast == slow) << c.name << " width " << w;
        VYN_DestroySurface(src);
    }
}

TEST_P(BlitSIMD, WidestFormsMatchScalar) { Compare(GetParam()); }

TEST_P(BlitSIMD, NarrowerFormsMatchScalar)
{
    VYN_SetHint("VYN_CPU_FEATURE_MASK", "-avx2");
    VYN_QuitCPUInfo();
    Compare(GetParam());
    VYN_ResetHint("VYN_CPU_FEATURE_MASK");
    VYN_QuitCPUInfo();
}

#define F(x) VYN_PIXELFORMAT_##x
const Case kCases[] = {
    { "permute_argb_abgr", F(ARGB8888), F(ABGR8888), VYN_BLENDMODE_NONE },
    { "permute_argb_xrgb", F(ARGB8888), F(XRGB8888), VYN_BLENDMODE_NONE },
    { "permute_xbgr_rgba", F(XBGR8888), F(RGBA8888), VYN_BLENDMODE_NONE },
    { "permute_bgra_argb", F(BGRA8888), F(ARGB8888), VYN_BLENDMODE_NONE },
    { "blend_argb_xrgb", F(ARGB8888), F(XRGB8888), VYN_BLENDMODE_BLEND },
    { "blend_argb_argb", F(ARGB8888), F(ARGB8888), VYN_BLENDMODE_BLEND },
    { "blend_rgba_abgr", F(RGBA8888), F(ABGR8888), VYN_BLENDMODE_BLEND },
    { "blend_abgr_xbgr", F(ABGR8888), F(XBGR8888), VYN_BLENDMODE_BLEND },
    { "blend_bgra_rgbx", F(BGRA8888), F(RGBX8888), VYN_BLENDMODE_BLEND },
    { "premul_argb_xrgb", F(ARGB8888), F(XRGB8888), VYN_BLENDMODE_BLEND_PREMULTIPLIED },
    { "premul_argb_abgr", F(ARGB8888), F(ABGR8888), VYN_BLENDMODE_BLEND_PREMULTIPLIED },
    { "premul_xrgb_rgba", F(XRGB8888), F(RGBA8888), VYN_BLENDMODE_BLEND_PREMULTIPLIED },
    { "premul_bgra_xbgr", F(BGRA8888), F(XBGR8888), VYN_BLENDMODE_BLEND_PREMULTIPLIED },
    { "from565_argb", F(RGB565), F(ARGB8888), VYN_BLENDMODE_NONE },
    { "from565_xbgr", F(RGB565), F(XBGR8888), VYN_BLENDMODE_NONE },
    { "from565_rgba", F(RGB565), F(RGBA8888), VYN_BLENDMODE_NONE },
    { "from565_bgrx", F(RGB565), F(BGRX8888), VYN_BLENDMODE_NONE },
    { "to565_xrgb", F(XRGB8888), F(RGB565), VYN_BLENDMODE_NONE },
    { "to565_argb", F(ARGB8888), F(RGB565), VYN_BLENDMODE_NONE },
    { "to1555_argb", F(ARGB8888), F(XRGB1555), VYN_BLENDMODE_NONE },
};
#undef F

INSTANTIATE_TEST_SUITE_P(Table, BlitSIMD, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
