// Creation, validity, reference counts, palettes, alternate images, locking and blit state.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "VYN.h"

namespace {

TEST(SurfaceCreate, SizesAndPitches)
{
    // A surface without area is valid but has no pixel memory. It carries the PREALLOCATED flag
    // although the caller supplied no buffer.
    VYN_Surface *empty = VYN_CreateSurface(0, 10, VYN_PIXELFORMAT_RGB24);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->pitch, 0);
    EXPECT_EQ(empty->pixels, nullptr);
    EXPECT_TRUE(empty->flags & VYN_SURFACE_PREALLOCATED);
    VYN_DestroySurface(empty);

    VYN_Surface *s = VYN_CreateSurface(3, 2, VYN_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    // Three pixels of 3 bytes make 9, rounded up to a multiple of 4.
    EXPECT_EQ(s->pitch, 12);
    EXPECT_EQ(s->refcount, 1);
    EXPECT_FALSE(s->flags & VYN_SURFACE_PREALLOCATED);
    EXPECT_TRUE(s->flags & VYN_SURFACE_SIMD_ALIGNED);
    EXPECT_EQ((uintptr_t)s->pixels % VYN_GetSIMDAlignment(), 0u);
    // 24 bytes are two rows of 12, so the padding must be zeroed as well.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(static_cast<uint8_t *>(s->pixels)[i], 0);
    VYN_DestroySurface(s);

    uint8_t buf[18];
    // For a caller's buffer the pitch is taken as given, so 9 is not rounded up to 12. The buffer
    // has to outlive the surface.
    s = VYN_CreateSurfaceFrom(3, 2, VYN_PIXELFORMAT_RGB24, buf, 9);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pitch, 9);
    EXPECT_TRUE(s->flags & VYN_SURFACE_PREALLOCATED);
    VYN_DestroySurface(s);
    // 8 is one byte short of a row.
    EXPECT_EQ(VYN_CreateSurfaceFrom(3, 2, VYN_PIXELFORMAT_RGB24, buf, 8), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'pitch' is invalid");

    VYN_Surface *bits = VYN_CreateSurface(9, 1, VYN_PIXELFORMAT_INDEX1MSB);
    EXPECT_EQ(bits->pitch, 4); // 2 bytes, aligned to 4
    VYN_DestroySurface(bits);
}

TEST(SurfaceCreate, ParameterErrors)
{
    // Each call has a single bad argument, so the message must name exactly that one. Zero is a
    // valid width, as shown above; negative values are not.
    EXPECT_EQ(VYN_CreateSurface(-1, 1, VYN_PIXELFORMAT_RGB24), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'width' is invalid");
    EXPECT_EQ(VYN_CreateSurface(1, -1, VYN_PIXELFORMAT_RGB24), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'height' is invalid");
    EXPECT_EQ(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_UNKNOWN), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'format' is invalid");
}

TEST(SurfaceCreate, PitchThatDoesNotFitAnIntIsRefused)
{
    // A 2^30-wide 32-bit image has a 2^32-byte row: refused instead of truncated.
    EXPECT_EQ(VYN_CreateSurface(1 << 30, 1, VYN_PIXELFORMAT_ARGB8888), nullptr);
    EXPECT_STREQ(VYN_GetError(), "width * bpp would overflow");
    // The pitch of 0 is too small as well, but the row size is checked first, so the overflow is
    // what gets reported.
    EXPECT_EQ(VYN_CreateSurfaceFrom(1 << 30, 1, VYN_PIXELFORMAT_ARGB8888, nullptr, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "width * bpp would overflow");
    // At one byte per pixel the row still fits an int; rounding it up to a multiple of 4 gives
    // 2^31, which does not.
    EXPECT_EQ(VYN_CreateSurface(INT_MAX, 1, VYN_PIXELFORMAT_INDEX8), nullptr);
    EXPECT_STREQ(VYN_GetError(), "aligning pitch would overflow");
    // The pitch of 262144 is fine by itself, but 65536 such rows make 2^34 bytes.
    EXPECT_EQ(VYN_CreateSurface(65536, 65536, VYN_PIXELFORMAT_ARGB8888), nullptr);
    EXPECT_STREQ(VYN_GetError(), "height * pitch would overflow");
}

TEST(SurfaceCreate, InitialBlendMode)
{
    VYN_Surface *a = VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_ARGB8888);
    VYN_Surface *x = VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_XRGB8888);
    VYN_BlendMode m;
    // The starting mode follows the format: with an alpha channel it is BLEND, without one it is
    // NONE.
    ASSERT_TRUE(VYN_GetSurfaceBlendMode(a, &m));
    EXPECT_EQ(m, VYN_BLENDMODE_BLEND);
    ASSERT_TRUE(VYN_GetSurfaceBlendMode(x, &m));
    EXPECT_EQ(m, VYN_BLENDMODE_NONE);
    EXPECT_EQ(VYN_GetSurfaceColorspace(a), VYN_COLORSPACE_SRGB);
    VYN_DestroySurface(a);
    VYN_DestroySurface(x);
}

TEST(SurfaceValidity, MarkerAndReferenceCount)
{
    // Zeroed memory lacks whatever marks a real surface. The size is set to 1 by 1 so that it
    // cannot be the reason for the refusal.
    VYN_Surface fake;
    std::memset(&fake, 0, sizeof(fake));
    fake.w = fake.h = 1;
    EXPECT_FALSE(VYN_LockSurface(&fake));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'surface' is invalid");
    EXPECT_FALSE(VYN_SetSurfaceAlphaMod(nullptr, 1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'surface' is invalid");
    // This object lives on the stack, so destroying it has to leave it alone instead of freeing
    // it.
    VYN_DestroySurface(&fake); // ignored

    VYN_Surface *s = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_XRGB8888);
    // The blit reports its own parameter names, so the message tells which of the two surfaces was
    // bad.
    EXPECT_FALSE(VYN_BlitSurface(&fake, nullptr, s, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src' is invalid");
    EXPECT_FALSE(VYN_BlitSurface(s, nullptr, &fake, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dst' is invalid");

    // Takes a second reference by hand. The first destroy then just lowers the count, which is why
    // `s` may still be read afterwards; the second one ends it.
    ++s->refcount;
    VYN_DestroySurface(s);
    EXPECT_EQ(s->refcount, 1);
    EXPECT_TRUE(VYN_SetSurfaceAlphaMod(s, 10)); // still valid
    VYN_DestroySurface(s);
}

TEST(SurfacePalette, CreateAndSet)
{
    VYN_Surface *rgb = VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(VYN_CreateSurfacePalette(rgb), nullptr);
    EXPECT_STREQ(VYN_GetError(), "The surface is not indexed format");
    VYN_Palette *p16 = VYN_CreatePalette(16);
    EXPECT_FALSE(VYN_SetSurfacePalette(rgb, p16));
    EXPECT_STREQ(VYN_GetError(), "Surface doesn't use a palette");

    VYN_Surface *one = VYN_CreateSurface(8, 1, VYN_PIXELFORMAT_INDEX1LSB);
    // The palette belongs to the surface, so the test does not destroy it. One bit per pixel gives
    // two colours, with index 0 at full red and index 1 at none.
    VYN_Palette *p = VYN_CreateSurfacePalette(one);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->ncolors, 2);
    EXPECT_EQ(p->colors[0].r, 255);
    EXPECT_EQ(p->colors[1].r, 0);
    EXPECT_EQ(VYN_GetSurfacePalette(one), p);
    // 16 colours are more than a 1-bit index can address.
    EXPECT_FALSE(VYN_SetSurfacePalette(one, p16));
    EXPECT_STREQ(VYN_GetError(), "Palette doesn't match surface format");

    VYN_Surface *i8 = VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_INDEX8);
    // INDEX8 accepts a palette with fewer than 256 colours. The count of 2 is the test's own
    // reference plus the surface's.
    ASSERT_TRUE(VYN_SetSurfacePalette(i8, p16));
    EXPECT_EQ(p16->refcount, 2);
    // The key is checked against the palette, not the format: with 16 colours the last valid index
    // is 15.
    EXPECT_FALSE(VYN_SetSurfaceColorKey(i8, true, 16));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'key' is invalid");
    // Setting null gives the surface's reference back, so the test is again the sole owner and has
    // to destroy the palette.
    ASSERT_TRUE(VYN_SetSurfacePalette(i8, nullptr));
    EXPECT_EQ(p16->refcount, 1);
    VYN_DestroyPalette(p16);
    VYN_DestroySurface(i8);
    VYN_DestroySurface(one);
    VYN_DestroySurface(rgb);
}

TEST(SurfaceImages, AlternatesAreReferenced)
{
    VYN_Surface *s = VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888);
    VYN_Surface *big = VYN_CreateSurface(8, 8, VYN_PIXELFORMAT_XRGB8888);
    EXPECT_FALSE(VYN_SurfaceHasAlternateImages(s));
    EXPECT_FALSE(VYN_AddSurfaceAlternateImage(s, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'image' is invalid");
    ASSERT_TRUE(VYN_AddSurfaceAlternateImage(s, big));
    // The surface takes its own reference and does not take over the caller's.
    EXPECT_EQ(big->refcount, 2);
    int count = 0;
    // The list starts with the surface itself, followed by its alternates and a null that is not
    // counted. The caller frees the array, not the surfaces in it.
    VYN_Surface **images = VYN_GetSurfaceImages(s, &count);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(images[0], s);
    EXPECT_EQ(images[1], big);
    EXPECT_EQ(images[2], nullptr);
    VYN_free(images);
    VYN_RemoveSurfaceAlternateImages(s);
    EXPECT_EQ(big->refcount, 1);
    // Added again after the removal, so that the test can give up its own reference first.
    VYN_AddSurfaceAlternateImage(s, big);
    VYN_DestroySurface(big); // the surface still holds one
    EXPECT_EQ(big->refcount, 1);
    // `big` must not be destroyed again here: the test has already given up its reference, and the
    // remaining one is held by `s`.
    VYN_DestroySurface(s);
}

TEST(SurfaceLock, Flags)
{
    VYN_Surface *s = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_XRGB8888);
    ASSERT_TRUE(VYN_LockSurface(s));
    // Locks nest, so two locks need two unlocks. After the first unlock the surface still counts
    // as locked.
    ASSERT_TRUE(VYN_LockSurface(s));
    EXPECT_TRUE(s->flags & VYN_SURFACE_LOCKED);
    VYN_Surface *d = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_XRGB8888);
    // A locked source is enough to refuse the blit; `d` is not locked.
    EXPECT_FALSE(VYN_BlitSurface(s, nullptr, d, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Surfaces must not be locked during blit");
    VYN_UnlockSurface(s);
    EXPECT_TRUE(s->flags & VYN_SURFACE_LOCKED);
    VYN_UnlockSurface(s);
    EXPECT_FALSE(s->flags & (VYN_SURFACE_LOCKED | VYN_SURFACE_LOCK_NEEDED));
    VYN_DestroySurface(d);
    VYN_DestroySurface(s);
}

TEST(SurfaceState, ModulationKeyBlendClip)
{
    VYN_Surface *s = VYN_CreateSurface(10, 10, VYN_PIXELFORMAT_XRGB8888);
    uint8_t r, g, b, a;
    ASSERT_TRUE(VYN_SetSurfaceColorMod(s, 255, 255, 254));
    ASSERT_TRUE(VYN_GetSurfaceColorMod(s, &r, &g, &b));
    EXPECT_EQ(b, 254);
    EXPECT_FALSE(VYN_GetSurfaceColorMod(nullptr, &r, &g, &b));
    EXPECT_EQ(r, 255);
    EXPECT_FALSE(VYN_GetSurfaceAlphaMod(nullptr, &a));
    // `a` had no value before, so the 255 was stored by the call that failed: the getter hands out
    // full alpha even for a null surface.
    EXPECT_EQ(a, 255);

    // Starts at 7 to show that the failing getter overwrites it with 0.
    uint32_t key = 7;
    EXPECT_FALSE(VYN_GetSurfaceColorKey(s, &key));
    EXPECT_EQ(key, 0u);
    EXPECT_STREQ(VYN_GetError(), "Surface doesn't have a colorkey");
    ASSERT_TRUE(VYN_SetSurfaceColorKey(s, true, 0x123456));
    EXPECT_TRUE(VYN_SurfaceHasColorKey(s));
    ASSERT_TRUE(VYN_GetSurfaceColorKey(s, &key));
    EXPECT_EQ(key, 0x123456u);
    // With false the key is switched off, whatever key value is passed along.
    ASSERT_TRUE(VYN_SetSurfaceColorKey(s, false, 0));
    EXPECT_FALSE(VYN_SurfaceHasColorKey(s));

    VYN_BlendMode m;
    // A well-formed mode, but one that surfaces do not support.
    const VYN_BlendMode custom = VYN_ComposeCustomBlendMode(VYN_BLENDFACTOR_ONE, VYN_BLENDFACTOR_ONE,
                                                            VYN_BLENDOPERATION_MAXIMUM, VYN_BLENDFACTOR_ONE,
                                                            VYN_BLENDFACTOR_ONE, VYN_BLENDOPERATION_ADD);
    // Sets a mode other than NONE first. The later NONE then shows that the refused mode did not
    // leave MUL in place but reset it.
    ASSERT_TRUE(VYN_SetSurfaceBlendMode(s, VYN_BLENDMODE_MUL));
    EXPECT_FALSE(VYN_SetSurfaceBlendMode(s, custom));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    ASSERT_TRUE(VYN_GetSurfaceBlendMode(s, &m));
    EXPECT_EQ(m, VYN_BLENDMODE_NONE);
    // Refused as a bad parameter, which is a different error from a mode that is merely
    // unsupported.
    EXPECT_FALSE(VYN_SetSurfaceBlendMode(s, VYN_BLENDMODE_INVALID));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'blendMode' is invalid");
    // Factors that describe a built-in mode give back that mode's own constant, so the two can be
    // compared directly.
    EXPECT_EQ(VYN_ComposeCustomBlendMode(VYN_BLENDFACTOR_SRC_ALPHA, VYN_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                         VYN_BLENDOPERATION_ADD, VYN_BLENDFACTOR_ONE,
                                         VYN_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, VYN_BLENDOPERATION_ADD),
              VYN_BLENDMODE_BLEND);

    // The request covers x -5..3 and y 2..102. Cut to the 10 by 10 surface it becomes x 0..3 and y
    // 2..10, so the getter returns the cut rectangle, not the requested one.
    VYN_Rect r1 = { -5, 2, 8, 100 }, out;
    EXPECT_TRUE(VYN_SetSurfaceClipRect(s, &r1));
    ASSERT_TRUE(VYN_GetSurfaceClipRect(s, &out));
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(out.w, 3);
    EXPECT_EQ(out.h, 8);
    VYN_Rect outside = { 20, 20, 5, 5 };
    // Returns false because no part of the rectangle lies on the surface.
    EXPECT_FALSE(VYN_SetSurfaceClipRect(s, &outside));
    // Null restores the full surface as the clip and counts as success.
    EXPECT_TRUE(VYN_SetSurfaceClipRect(s, nullptr));
    ASSERT_TRUE(VYN_GetSurfaceClipRect(s, &out));
    EXPECT_EQ(out.w, 10);
    EXPECT_FALSE(VYN_GetSurfaceClipRect(s, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'rect' is invalid");

    EXPECT_FALSE(VYN_SurfaceHasRLE(s));
    ASSERT_TRUE(VYN_SetSurfaceRLE(s, true));
    EXPECT_TRUE(VYN_SurfaceHasRLE(s));
    VYN_DestroySurface(s);
}

} // namespace
