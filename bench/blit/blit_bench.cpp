// The blit engine against pixman on 1920x1080 frames: same-format copy (against memcpy),
// conversions (SRC), straight-alpha blending (OVER on a premultiplied copy), nearest and
// bilinear scaling, and fills. Both libraries work on 64-byte aligned buffers of the same
// pitch; before timing, each case compares the two outputs and fails if they differ by more
// than the rounding the case allows (counter "max_diff").
//
// pixman reads PIXMAN_DISABLE when it loads: run once as is and once with
// PIXMAN_DISABLE="mmx sse2 ssse3 avx2" to see its scalar paths.
#include "VYN.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Both numbers must stay even: kScales halves and doubles them, and the scaling cases count on
// exact factors of 2 and 0.5.
constexpr int kW = 1920, kH = 1080;

// Owns its pixels, so copying is deleted: two owners would free the same block twice. Surfaces and
// pixman images made from a Buffer work on its memory, so the Buffer has to outlive them.
struct Buffer {
    uint8_t *data = nullptr;
    int w = 0, h = 0, pitch = 0;
    Buffer(int width, int height, int bpp) : w(width), h(height)
    {
        // Rounds the row size up to a multiple of 64: 10 pixels of 3 bytes give 30, and (30 + 63)
        // & ~63 is 64. That also makes pitch * height a multiple of 64, which std::aligned_alloc
        // requires of the size at this alignment.
        pitch = (width * bpp + 63) & ~63;
        data = static_cast<uint8_t *>(std::aligned_alloc(64, (size_t)pitch * height));
        std::memset(data, 0, (size_t)pitch * height);
    }
    ~Buffer() { std::free(data); }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    uint32_t *u32() const { return reinterpret_cast<uint32_t *>(data); }
    size_t bytes() const { return (size_t)pitch * h; }
};

// One xorshift state feeds the images, the alpha bytes and the sprite positions. The sequence
// repeats from run to run, but what a case draws depends on which cases ran before it. The seed
// must not be 0, because the shifts and XORs would then give 0 forever.
uint32_t g_seed = 0x1234567u;
uint32_t Rand()
{
    g_seed ^= g_seed << 13;
    g_seed ^= g_seed >> 17;
    g_seed ^= g_seed << 5;
    return g_seed;
}

// Gradients with noise; alpha spread over the whole range, with runs of 0 and 255 as sprites have.
void FillImage(Buffer &b, bool alpha)
{
    for (int y = 0; y < b.h; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(b.data + (size_t)y * b.pitch);
        for (int x = 0; x < b.w; ++x) {
            // The sum can pass 255 and wraps: at x = 1919 of 1920 the gradient is 254, and noise
            // of 15 makes 269, which the mask turns into 13. Without the mask the extra bit would
            // land in the alpha bits.
            const uint32_t r = (x * 255 / b.w + (Rand() & 15)) & 0xFF;
            const uint32_t g = (y * 255 / b.h + (Rand() & 15)) & 0xFF;
            const uint32_t bl = ((x + y) & 0xFF) ^ (Rand() & 7);
            uint32_t a = 255;
            if (alpha) {
                // The 64-pixel columns repeat in fours: x from 0 to 63 is transparent, 64 to 127
                // opaque, and 128 to 255 gets random alpha.
                const int band = (x / 64) % 4;
                a = band == 0 ? 0 : band == 1 ? 255 : Rand() & 0xFF;
            }
            row[x] = (a << 24) | (r << 16) | (g << 8) | bl;
        }
    }
}

VYN_Surface *Wrap(const Buffer &b, VYN_PixelFormat format)
{
    return VYN_CreateSurfaceFrom(b.w, b.h, format, b.data, b.pitch);
}

pixman_image_t *PixWrap(const Buffer &b, pixman_format_code_t format)
{
    // pixman takes this stride in bytes and needs a multiple of 4, which the 64-byte rounding
    // ensures. pixman_fill, used further down, counts its stride in 32-bit words instead.
    return pixman_image_create_bits(format, b.w, b.h, reinterpret_cast<uint32_t *>(b.data), b.pitch);
}

// Largest per-byte difference between two images of bpp-byte pixels; `mask` selects the bytes
// of a 32-bit pixel that count (the unused X byte is undefined in pixman's x8r8g8b8).
int MaxDiff(const Buffer &a, const Buffer &b, int bpp, uint32_t mask = 0xFFFFFFFFu)
{
    int worst = 0;
    for (int y = 0; y < a.h; ++y) {
        const uint8_t *pa = a.data + (size_t)y * a.pitch, *pb = b.data + (size_t)y * b.pitch;
        // Stops at w * bpp, so row padding isn't compared. For 16-bit pixels the difference is
        // between bytes of the packed value, not between colour channels.
        for (int i = 0; i < a.w * bpp; ++i) {
            // On a little-endian machine byte i & 3 holds the bits from 8 * (i & 3) up, so the
            // mask 0x00FFFFFF skips byte 3, the alpha or X byte. With 2 or 3 bytes per pixel the
            // mask has no effect.
            if (bpp == 4 && !((mask >> ((i & 3) * 8)) & 0xFF)) continue;
            const int d = std::abs((int)pa[i] - (int)pb[i]);
            if (d > worst) worst = d;
        }
    }
    return worst;
}

void Premultiply(const Buffer &src, Buffer &dst)
{
    for (int y = 0; y < src.h; ++y) {
        const uint32_t *s = reinterpret_cast<const uint32_t *>(src.data + (size_t)y * src.pitch);
        uint32_t *d = reinterpret_cast<uint32_t *>(dst.data + (size_t)y * dst.pitch);
        for (int x = 0; x < src.w; ++x) {
            const uint32_t p = s[x], a = p >> 24;
            // Gives c * a / 255 rounded to nearest without a division: c = 200 and a = 128 make t
            // = 25728, and (25728 + 100) >> 8 is 100. At a = 255 the colour comes back unchanged,
            // at a = 0 it becomes 0.
            auto m = [a](uint32_t c) { uint32_t t = c * a + 128; return (t + (t >> 8)) >> 8; };
            d[x] = (a << 24) | (m((p >> 16) & 0xFF) << 16) | (m((p >> 8) & 0xFF) << 8) | m(p & 0xFF);
        }
    }
}

void SetPixels(benchmark::State &state, int w, int h)
{
    state.SetItemsProcessed(state.iterations() * (int64_t)w * h);
    // Counts 4 bytes per pixel whatever the format, so for 16-bit and 24-bit cases the byte rate
    // is a scaled pixel rate, not the memory traffic.
    state.SetBytesProcessed(state.iterations() * (int64_t)w * h * 4);
}

// ---- shared inputs ----

const Buffer &Opaque()
{
    // Built on the first call and kept until exit. Cases share this image and must not write to
    // it, so those that blend onto it copy it into their own buffer first. Callers fetch it before
    // their timing loop, which keeps the fill out of the figures.
    static Buffer b(kW, kH, 4);
    // The comma expression runs FillImage while the static is being initialized, so the image is
    // filled once however often the function is called.
    static bool done = (FillImage(b, false), true);
    (void)done;
    return b;
}

const Buffer &Translucent()
{
    static Buffer b(kW, kH, 4);
    static bool done = (FillImage(b, true), true);
    (void)done;
    return b;
}

// ---- 1. same-format copy ----

void BM_Copy_memcpy(benchmark::State &state)
{
    const Buffer &src = Opaque();
    Buffer dst(kW, kH, 4);
    for (auto _ : state) {
        std::memcpy(dst.data, src.data, src.bytes());
        // Makes the compiler assume that all memory is read and written here, so it can't drop
        // copies whose result nothing uses.
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
}

void BM_Copy_VYN(benchmark::State &state)
{
    const Buffer &src = Opaque();
    Buffer dst(kW, kH, 4);
    VYN_Surface *s = Wrap(src, VYN_PIXELFORMAT_ARGB8888), *d = Wrap(dst, VYN_PIXELFORMAT_ARGB8888);
    VYN_SetSurfaceBlendMode(s, VYN_BLENDMODE_NONE);
    VYN_BlitSurface(s, nullptr, d, nullptr);
    state.counters["max_diff"] = MaxDiff(src, dst, 4);
    // An error set before the loop makes the loop run zero times, and the cleanup after it is
    // still reached.
    if (state.counters["max_diff"] != 0) state.SkipWithError("copy differs");
    for (auto _ : state) {
        VYN_BlitSurface(s, nullptr, d, nullptr);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
    VYN_DestroySurface(s);
    VYN_DestroySurface(d);
}

// ---- 2. conversions ----

struct Conversion {
    // A VYN format and its pixman partner must describe the same bytes, since both libraries read
    // one source buffer. pixman names channels from the high bits down, so on a little-endian
    // machine PIXMAN_r8g8b8 lies in memory as B, G, R and pairs with VYN_PIXELFORMAT_BGR24.
    VYN_PixelFormat vyn_src, vyn_dst;
    pixman_format_code_t pix_src, pix_dst;
    int dst_bpp;
    uint32_t mask; // bytes compared per 32-bit pixel
};

// state.range(0) indexes this table unchecked, so adding or removing a row means changing
// DenseRange(0, 6) for both conversion cases. Rows that write XRGB8888 mask out the top byte.
const Conversion kConversions[] = {
    { VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_RGB565, PIXMAN_a8r8g8b8, PIXMAN_r5g6b5, 2, 0xFFFFFFFFu },
    { VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_ABGR8888, PIXMAN_a8r8g8b8, PIXMAN_a8b8g8r8, 4, 0xFFFFFFFFu },
    { VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_XRGB8888, PIXMAN_a8r8g8b8, PIXMAN_x8r8g8b8, 4, 0x00FFFFFFu },
    { VYN_PIXELFORMAT_RGB565, VYN_PIXELFORMAT_ARGB8888, PIXMAN_r5g6b5, PIXMAN_a8r8g8b8, 4, 0xFFFFFFFFu },
    { VYN_PIXELFORMAT_ABGR8888, VYN_PIXELFORMAT_ARGB8888, PIXMAN_a8b8g8r8, PIXMAN_a8r8g8b8, 4, 0xFFFFFFFFu },
    { VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_BGR24, PIXMAN_x8r8g8b8, PIXMAN_r8g8b8, 3, 0xFFFFFFFFu },
    { VYN_PIXELFORMAT_BGR24, VYN_PIXELFORMAT_XRGB8888, PIXMAN_r8g8b8, PIXMAN_x8r8g8b8, 4, 0x00FFFFFFu },
};

// Source pixels of a conversion case: the opaque image narrowed into the source format by VYN
// (only the source's own bits matter; both libraries read the same buffer).
void MakeSource(const Conversion &c, Buffer &src)
{
    VYN_ConvertPixels(kW, kH, VYN_PIXELFORMAT_ARGB8888, Opaque().data, Opaque().pitch, c.vyn_src, src.data,
                      src.pitch);
    if (c.vyn_src == VYN_PIXELFORMAT_ARGB8888 || c.vyn_src == VYN_PIXELFORMAT_ABGR8888) {
        // Real alpha values, so an alpha-carrying conversion is checked too.
        for (int y = 0; y < kH; ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(src.data + (size_t)y * src.pitch);
            // ARGB8888 and ABGR8888 both hold alpha in the top byte, so one expression serves
            // them: the low 24 bits stay and the rest becomes random.
            for (int x = 0; x < kW; ++x) row[x] = (row[x] & 0xFFFFFF) | ((Rand() & 0xFF) << 24);
        }
    }
}

// Falls back to 4, so a new table row whose source has another 2 or 3 byte format must be handled
// here, or its buffer gets the wrong pitch.
int SrcBpp(VYN_PixelFormat f) { return f == VYN_PIXELFORMAT_RGB565 ? 2 : f == VYN_PIXELFORMAT_BGR24 ? 3 : 4; }

void PixmanConvert(const Conversion &c, const Buffer &src, Buffer &dst)
{
    pixman_image_t *s = PixWrap(src, c.pix_src), *d = PixWrap(dst, c.pix_dst);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void BM_Convert_pixman(benchmark::State &state)
{
    const Conversion &c = kConversions[state.range(0)];
    Buffer src(kW, kH, SrcBpp(c.vyn_src)), dst(kW, kH, c.dst_bpp);
    MakeSource(c, src);
    pixman_image_t *s = PixWrap(src, c.pix_src), *d = PixWrap(dst, c.pix_dst);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
    // Adding 16 skips as many characters as "VYN_PIXELFORMAT_" has, to shorten the label to the
    // form ARGB8888->RGB565. The std::string in the middle turns the second + into a
    // concatenation.
    state.SetLabel(VYN_GetPixelFormatName(c.vyn_src) + 16 + std::string("->") + (VYN_GetPixelFormatName(c.vyn_dst) + 16));
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void BM_Convert_VYN(benchmark::State &state)
{
    const Conversion &c = kConversions[state.range(0)];
    Buffer src(kW, kH, SrcBpp(c.vyn_src)), dst(kW, kH, c.dst_bpp), ref(kW, kH, c.dst_bpp);
    MakeSource(c, src);
    // The reference has to come from this same src: MakeSource draws new alpha values on each
    // call, so a second source image would not match.
    PixmanConvert(c, src, ref);
    VYN_Surface *s = Wrap(src, c.vyn_src), *d = Wrap(dst, c.vyn_dst);
    VYN_SetSurfaceBlendMode(s, VYN_BLENDMODE_NONE);
    VYN_BlitSurface(s, nullptr, d, nullptr);
    state.counters["max_diff"] = MaxDiff(dst, ref, c.dst_bpp, c.mask);
    if (state.counters["max_diff"] != 0) state.SkipWithError("output differs from pixman");
    for (auto _ : state) {
        VYN_BlitSurface(s, nullptr, d, nullptr);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
    state.SetLabel(VYN_GetPixelFormatName(c.vyn_src) + 16 + std::string("->") + (VYN_GetPixelFormatName(c.vyn_dst) + 16));
    VYN_DestroySurface(s);
    VYN_DestroySurface(d);
}

// ---- 3. blending a straight-alpha ARGB8888 image onto XRGB8888 ----

void BM_Blend_pixman(benchmark::State &state)
{
    Buffer pre(kW, kH, 4), dst(kW, kH, 4);
    Premultiply(Translucent(), pre); // outside the timed region: pixman blends premultiplied colour
    // Sets only the starting content. The frame isn't restored between iterations, so a later pass
    // blends onto the result of the one before.
    std::memcpy(dst.data, Opaque().data, dst.bytes());
    pixman_image_t *s = PixWrap(pre, PIXMAN_a8r8g8b8), *d = PixWrap(dst, PIXMAN_x8r8g8b8);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void BM_Blend_VYN(benchmark::State &state)
{
    // Both variants are checked against one reference, pixman's OVER on the premultiplied copy.
    // The argument decides whether VYN gets that copy or the straight-alpha image.
    const bool premultiplied = state.range(0) != 0;
    Buffer src(kW, kH, 4), pre(kW, kH, 4), dst(kW, kH, 4), ref(kW, kH, 4);
    std::memcpy(src.data, Translucent().data, src.bytes());
    Premultiply(Translucent(), pre);
    std::memcpy(dst.data, Opaque().data, dst.bytes());
    std::memcpy(ref.data, Opaque().data, ref.bytes());
    {
        pixman_image_t *s = PixWrap(pre, PIXMAN_a8r8g8b8), *d = PixWrap(ref, PIXMAN_x8r8g8b8);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_unref(s);
        pixman_image_unref(d);
    }
    VYN_Surface *s = Wrap(premultiplied ? pre : src, VYN_PIXELFORMAT_ARGB8888);
    VYN_Surface *d = Wrap(dst, VYN_PIXELFORMAT_XRGB8888);
    VYN_SetSurfaceBlendMode(s, premultiplied ? VYN_BLENDMODE_BLEND_PREMULTIPLIED : VYN_BLENDMODE_BLEND);
    // The comparison must follow this single blit: the timed loop blends onto dst again, while ref
    // holds one pass only.
    VYN_BlitSurface(s, nullptr, d, nullptr);
    // Straight and premultiplied blending round at different steps: a few units apart.
    state.counters["max_diff"] = MaxDiff(dst, ref, 4, 0x00FFFFFFu);
    if (state.counters["max_diff"] > 2) state.SkipWithError("output differs from pixman by more than rounding");
    for (auto _ : state) {
        VYN_BlitSurface(s, nullptr, d, nullptr);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
    state.SetLabel(premultiplied ? "BLEND_PREMULTIPLIED" : "BLEND");
    VYN_DestroySurface(s);
    VYN_DestroySurface(d);
}

// ---- 4. scaled blits (same format), 2x up from 960x540 and 0.5x down from 3840x2160 ----

struct Scale {
    int sw, sh;
};
// state.range(0) is the index: 0 enlarges 960x540 to the frame, 1 reduces 3840x2160 to it.
const Scale kScales[] = { { kW / 2, kH / 2 }, { kW * 2, kH * 2 } };

const Buffer &ScaleSource(int which)
{
    static Buffer up(kScales[0].sw, kScales[0].sh, 4), down(kScales[1].sw, kScales[1].sh, 4);
    // Fills both images on the first call, whichever one is asked for, so the large one takes its
    // 33 MB even when only upscaling runs.
    static bool done = (FillImage(up, false), FillImage(down, false), true);
    (void)done;
    return which ? down : up;
}

void PixmanScale(const Buffer &src, Buffer &dst, bool linear)
{
    pixman_image_t *s = PixWrap(src, PIXMAN_a8r8g8b8), *d = PixWrap(dst, PIXMAN_a8r8g8b8);
    pixman_transform_t t;
    // The transform maps destination to source coordinates, so the factor is source / destination
    // in 16.16 fixed point: 960 * 65536 / 1920 = 32768, a step of half a source pixel, for 2x up.
    // The downscale gives 131072, a step of 2.
    pixman_transform_init_scale(&t, pixman_int_to_fixed(src.w) / dst.w, pixman_int_to_fixed(src.h) / dst.h);
    if (!linear) {
        // pixman rounds sample positions that fall on a pixel edge down, VYN up: one
        // fixed-point unit of offset makes both pick the same source pixels.
        t.matrix[0][2] = pixman_fixed_e;
        t.matrix[1][2] = pixman_fixed_e;
    }
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, linear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Bilinear sampling reaches past the border: in the 2x case the first destination centre maps
    // to 0.25, between the source centres -0.5 and 0.5. PAD repeats the edge pixel there; with
    // pixman's default the edges would mix with transparent black and differ.
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dst.w, dst.h);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void BM_Scale_pixman(benchmark::State &state)
{
    const bool linear = state.range(1) != 0;
    const Buffer &src = ScaleSource((int)state.range(0));
    Buffer dst(kW, kH, 4);
    // Repeats the setup of PixmanScale so that only the composite call is timed. Change the two
    // together, or the time no longer belongs to the output that BM_Scale_VYN compares with.
    pixman_image_t *s = PixWrap(src, PIXMAN_a8r8g8b8), *d = PixWrap(dst, PIXMAN_a8r8g8b8);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_int_to_fixed(src.w) / kW, pixman_int_to_fixed(src.h) / kH);
    if (!linear) {
        t.matrix[0][2] = pixman_fixed_e;
        t.matrix[1][2] = pixman_fixed_e;
    }
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, linear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
    state.SetLabel(std::string(linear ? "bilinear " : "nearest ") + (state.range(0) ? "0.5x" : "2x"));
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void BM_Scale_VYN(benchmark::State &state)
{
    const bool linear = state.range(1) != 0;
    const Buffer &src = ScaleSource((int)state.range(0));
    Buffer dst(kW, kH, 4), ref(kW, kH, 4);
    PixmanScale(src, ref, linear);
    VYN_Surface *s = Wrap(src, VYN_PIXELFORMAT_ARGB8888), *d = Wrap(dst, VYN_PIXELFORMAT_ARGB8888);
    VYN_SetSurfaceBlendMode(s, VYN_BLENDMODE_NONE);
    const VYN_ScaleMode mode = linear ? VYN_SCALEMODE_LINEAR : VYN_SCALEMODE_NEAREST;
    VYN_BlitSurfaceScaled(s, nullptr, d, nullptr, mode);
    // Bilinear weights are 7-bit on both sides but round at different steps.
    state.counters["max_diff"] = MaxDiff(dst, ref, 4);
    // Nearest only picks source pixels, so it must match exactly; bilinear may be off by 2 in any
    // of the four bytes.
    if (state.counters["max_diff"] > (linear ? 2 : 0)) state.SkipWithError("output differs from pixman");
    for (auto _ : state) {
        VYN_BlitSurfaceScaled(s, nullptr, d, nullptr, mode);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
    state.SetLabel(std::string(linear ? "bilinear " : "nearest ") + (state.range(0) ? "0.5x" : "2x"));
    VYN_DestroySurface(s);
    VYN_DestroySurface(d);
}

// ---- 5. fills ----

constexpr uint32_t kFillColor = 0x80C04020u;

void BM_Fill_pixman(benchmark::State &state)
{
    const int bpp = (int)state.range(0);
    Buffer dst(kW, kH, bpp);
    for (auto _ : state) {
        // The stride is in 32-bit words, hence pitch / 4: 1920 for 4-byte pixels and 960 for
        // 2-byte ones. The depth is in bits, hence bpp * 8.
        pixman_fill(reinterpret_cast<uint32_t *>(dst.data), dst.pitch / 4, bpp * 8, 0, 0, kW, kH,
                    bpp == 2 ? kFillColor & 0xFFFF : kFillColor);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
}

void BM_Fill_VYN(benchmark::State &state)
{
    const int bpp = (int)state.range(0);
    Buffer dst(kW, kH, bpp), ref(kW, kH, bpp);
    // A raw pixel value in the destination's own layout; the 16-bit case keeps the low half,
    // 0x4020.
    const uint32_t color = bpp == 2 ? kFillColor & 0xFFFF : kFillColor;
    pixman_fill(reinterpret_cast<uint32_t *>(ref.data), ref.pitch / 4, bpp * 8, 0, 0, kW, kH, color);
    VYN_Surface *d = Wrap(dst, bpp == 2 ? VYN_PIXELFORMAT_RGB565 : VYN_PIXELFORMAT_ARGB8888);
    VYN_FillSurfaceRect(d, nullptr, color);
    state.counters["max_diff"] = MaxDiff(dst, ref, bpp);
    if (state.counters["max_diff"] != 0) state.SkipWithError("fill differs from pixman");
    for (auto _ : state) {
        VYN_FillSurfaceRect(d, nullptr, color);
        benchmark::ClobberMemory();
    }
    SetPixels(state, kW, kH);
    VYN_DestroySurface(d);
}

// ---- 6. 1,000 blended 64x64 sprites at scattered positions on one frame ----

constexpr int kSprites = 1000, kSpriteSize = 64;

struct SpriteSet {
    int x[kSprites], y[kSprites];
    SpriteSet()
    {
        for (int i = 0; i < kSprites; ++i) {
            // Keeps x within 0 to 1855, and the next line keeps y within 0 to 1015, so a 64x64
            // sprite lies wholly inside the frame and no blit needs clipping.
            x[i] = (int)(Rand() % (kW - kSpriteSize));
            y[i] = (int)(Rand() % (kH - kSpriteSize));
        }
    }
};

const SpriteSet &Sprites()
{
    static SpriteSet s;
    return s;
}

void SpriteImage(Buffer &b)
{
    for (int y = 0; y < b.h; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(b.data + (size_t)y * b.pitch);
        for (int x = 0; x < b.w; ++x) {
            const int dx = x - 32, dy = y - 32, r2 = dx * dx + dy * dy;
            // An opaque disc with a soft edge: r2 up to 800 gives 255, 801 to 1024 falls from 223
            // to 0, and beyond that is transparent. At x = 62, y = 32, r2 is 900 and alpha 124.
            // The centre (32, 32) and both limits fit a 64x64 image only.
            const uint32_t a = r2 > 1024 ? 0 : r2 > 800 ? (uint32_t)(1024 - r2) : 255;
            // x * 4 and y * 4 reach 252 at most in a 64x64 image; a larger one would carry into
            // the neighbouring channel.
            row[x] = (a << 24) | ((uint32_t)(x * 4) << 16) | ((uint32_t)(y * 4) << 8) | 0x40;
        }
    }
}

void BM_Sprites_pixman(benchmark::State &state)
{
    Buffer sprite(kSpriteSize, kSpriteSize, 4), pre(kSpriteSize, kSpriteSize, 4), dst(kW, kH, 4);
    SpriteImage(sprite);
    Premultiply(sprite, pre);
    std::memcpy(dst.data, Opaque().data, dst.bytes());
    pixman_image_t *s = PixWrap(pre, PIXMAN_a8r8g8b8), *d = PixWrap(dst, PIXMAN_x8r8g8b8);
    const SpriteSet &set = Sprites();
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i) {
            pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, set.x[i], set.y[i], kSpriteSize,
                                     kSpriteSize);
        }
        benchmark::ClobberMemory();
    }
    SetPixels(state, kSpriteSize * kSprites, kSpriteSize);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void BM_Sprites_VYN(benchmark::State &state)
{
    Buffer sprite(kSpriteSize, kSpriteSize, 4), pre(kSpriteSize, kSpriteSize, 4), dst(kW, kH, 4), ref(kW, kH, 4);
    SpriteImage(sprite);
    Premultiply(sprite, pre);
    std::memcpy(dst.data, Opaque().data, dst.bytes());
    std::memcpy(ref.data, Opaque().data, ref.bytes());
    const SpriteSet &set = Sprites();
    {
        pixman_image_t *s = PixWrap(pre, PIXMAN_a8r8g8b8), *d = PixWrap(ref, PIXMAN_x8r8g8b8);
        // The order must be the same as in draw below, since overlapping sprites blend onto each
        // other.
        for (int i = 0; i < kSprites; ++i) {
            pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, set.x[i], set.y[i], kSpriteSize,
                                     kSpriteSize);
        }
        pixman_image_unref(s);
        pixman_image_unref(d);
    }
    VYN_Surface *s = Wrap(sprite, VYN_PIXELFORMAT_ARGB8888), *d = Wrap(dst, VYN_PIXELFORMAT_XRGB8888);
    VYN_SetSurfaceBlendMode(s, VYN_BLENDMODE_BLEND);
    auto draw = [&] {
        for (int i = 0; i < kSprites; ++i) {
            VYN_Rect r = { set.x[i], set.y[i], kSpriteSize, kSpriteSize };
            VYN_BlitSurface(s, nullptr, d, &r);
        }
    };
    draw();
    // Overlapping sprites accumulate each side's rounding.
    state.counters["max_diff"] = MaxDiff(dst, ref, 4, 0x00FFFFFFu);
    if (state.counters["max_diff"] > 4) state.SkipWithError("output differs from pixman by more than rounding");
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    SetPixels(state, kSpriteSize * kSprites, kSpriteSize);
    VYN_DestroySurface(s);
    VYN_DestroySurface(d);
}

// Expands without a semicolon and yields the benchmark pointer, so Arg and the range calls can be
// chained. UseRealTime bases the rates on wall-clock time.
#define CASE(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()
CASE(BM_Copy_memcpy);
CASE(BM_Copy_VYN);
CASE(BM_Convert_pixman)->DenseRange(0, 6);
CASE(BM_Convert_VYN)->DenseRange(0, 6);
CASE(BM_Blend_pixman);
CASE(BM_Blend_VYN)->Arg(0)->Arg(1);
// The first list is the kScales index, the second 0 for nearest and 1 for bilinear, which makes
// four runs.
CASE(BM_Scale_pixman)->ArgsProduct({ { 0, 1 }, { 0, 1 } });
CASE(BM_Scale_VYN)->ArgsProduct({ { 0, 1 }, { 0, 1 } });
CASE(BM_Fill_pixman)->Arg(4)->Arg(2);
CASE(BM_Fill_VYN)->Arg(4)->Arg(2);
CASE(BM_Sprites_pixman);
CASE(BM_Sprites_VYN);

} // namespace

BENCHMARK_MAIN();
