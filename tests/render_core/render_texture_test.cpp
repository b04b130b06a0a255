// Textures on the software renderer, which lists few formats, so wrappers are exercised too.
#include "render_fixture.h"

#include <cstring>
#include <vector>

// A refused texture must leave the renderer usable, so both cases share one renderer. A single
// zero side is enough to be refused.
TEST_F(RenderSurfaceTest, CreationErrors)
{
    MakeRenderer(8, 8);
    struct Case {
        VYN_PixelFormat format;
        VYN_TextureAccess access;
        int w, h;
        const char *error;
    } cases[] = {
        { VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STATIC, 0, 10, "Texture dimensions can't be 0" },
        { VYN_PIXELFORMAT_INDEX8, VYN_TEXTUREACCESS_TARGET, 4, 4, "Palettized textures can't be render targets" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_CreateTexture(renderer, c.format, c.access, c.w, c.h), nullptr);
        EXPECT_STREQ(VYN_GetError(), c.error);
    }
}

TEST_F(RenderSurfaceTest, WrapperPropagatesSettingsAndReadsBack)
{
    MakeRenderer(8, 8);
    // RGB565 is not listed for an XRGB8888 output: a wrapper converts on update.
    VYN_Texture *texture = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_RGB565, VYN_TEXTUREACCESS_STREAMING, 2, 2);
    ASSERT_NE(texture, nullptr) << VYN_GetError();
    // The wrapper reports the format the caller asked for, not that of the native texture behind
    // it.
    EXPECT_EQ(texture->format, VYN_PIXELFORMAT_RGB565);
    // Nearest scaling keeps the stretched texels from blending, so the colour checks below can be
    // exact. The setting has to reach the native texture, which is the one drawn.
    ASSERT_TRUE(VYN_SetTextureScaleMode(texture, VYN_SCALEMODE_NEAREST));
    EXPECT_FALSE(VYN_SetTextureScaleMode(texture, VYN_ScaleMode(3)));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'scaleMode' is invalid");

    void *pixels = nullptr;
    int pitch = 0;
    // With this rectangle the returned pointer is at texel (1, 1) and not at the start of the
    // texture, so the single write below sets the bottom-right texel.
    const VYN_Rect one = { 1, 1, 1, 1 };
    ASSERT_TRUE(VYN_LockTexture(texture, &one, &pixels, &pitch)) << VYN_GetError();
    *static_cast<uint16_t *>(pixels) = 0xF800; // red
    // Unlocking is what converts the written pixels into the native texture; the draw must come
    // after it.
    VYN_UnlockTexture(texture);
    ASSERT_TRUE(VYN_RenderTexture(renderer, texture, nullptr, nullptr)) << VYN_GetError();
    // The 2x2 texture is stretched over 8x8 pixels, 4x4 for each texel. Pixel (7, 7) lies in the
    // red texel (1, 1), and pixel (0, 0) in texel (0, 0), which was not written.
    const VYN_Color c = PixelAt(7, 7);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(PixelAt(0, 0).r, 0);
}

// A rectangle that misses the texture leaves nothing to copy and counts as success. A null pixel
// pointer or a zero pitch is still an error.
TEST_F(RenderSurfaceTest, UpdateOutsideTextureIsNoOp)
{
    MakeRenderer(4, 4);
    VYN_Texture *texture = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_XRGB8888, VYN_TEXTUREACCESS_STATIC, 2, 2);
    ASSERT_NE(texture, nullptr);
    const uint32_t pixel = 0xFFFFFFFF;
    const VYN_Rect outside = { 5, 5, 1, 1 };
    EXPECT_TRUE(VYN_UpdateTexture(texture, &outside, &pixel, 4));
    EXPECT_FALSE(VYN_UpdateTexture(texture, nullptr, nullptr, 4));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'pixels' is invalid");
    EXPECT_FALSE(VYN_UpdateTexture(texture, nullptr, &pixel, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'pitch' is invalid");
}

// Drawing with an unchanged colour after a colour-scale change must use the new scale.
TEST_F(RenderSurfaceTest, color_scale_reaches_pixels)
{
    MakeRenderer(4, 4);
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 200, 100, 50, 255));
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_SetRenderColorScale(renderer, 0.5f));
    // Covers columns 0 and 1 only. There the scaled colour is 200 * 0.5 = 100, 100 * 0.5 = 50 and
    // 50 * 0.5 = 25, while column 3 keeps the unscaled 200 of the first fill.
    const VYN_FRect half = { 0, 0, 2, 4 };
    ASSERT_TRUE(VYN_RenderFillRect(renderer, &half));
    const VYN_Color scaled = PixelAt(0, 0);
    EXPECT_EQ(scaled.r, 100);
    EXPECT_EQ(scaled.g, 50);
    EXPECT_EQ(scaled.b, 25);
    EXPECT_EQ(PixelAt(3, 0).r, 200);
}

// A 2-row NV12 texture has one chroma row: row 1's update belongs to it and must not run
// past the plane.
TEST_F(RenderSurfaceTest, nv12_partial_update_odd_row)
{
    MakeRenderer(2, 2);
    VYN_Texture *texture = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_NV12, VYN_TEXTUREACCESS_STATIC, 2, 2);
    ASSERT_NE(texture, nullptr) << VYN_GetError();
    const uint8_t gray[] = { 128, 128, 128, 128, 128, 128 }; // Y 2x2, then one UV pair
    ASSERT_TRUE(VYN_UpdateTexture(texture, nullptr, gray, 2)) << VYN_GetError();
    const uint8_t row1[] = { 128, 128, 255, 128 }; // Y row, then U = 255, V = 128
    // Luma row 1 uses chroma row 1 / 2 = 0, the only one. The source holds one row of two Y bytes
    // followed by a single UV pair, so the pair has to be read right after that row.
    const VYN_Rect rect = { 0, 1, 2, 1 };
    ASSERT_TRUE(VYN_UpdateTexture(texture, &rect, row1, 2)) << VYN_GetError();
    ASSERT_TRUE(VYN_RenderTexture(renderer, texture, nullptr, nullptr));
    // Both rows have Y = 128 and share the UV pair. Raising U from 128 to 255 shifts the colour
    // towards blue, so the top row must turn blue although only row 1 was updated, and the two
    // rows must match.
    const VYN_Color top = PixelAt(0, 0);
    const VYN_Color bottom = PixelAt(0, 1);
    EXPECT_GT(top.b, top.r + 40) << "shared chroma row not updated";
    EXPECT_EQ(top.b, bottom.b);
    EXPECT_EQ(top.r, bottom.r);
}

// A packed 4:2:2 lock must point at the rectangle, not at the start of the plane.
TEST_F(RenderSurfaceTest, packed_yuv_lock_honours_rect)
{
    MakeRenderer(4, 4);
    VYN_Texture *texture = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_YUY2, VYN_TEXTUREACCESS_STREAMING, 4, 2);
    ASSERT_NE(texture, nullptr) << VYN_GetError();
    void *base = nullptr;
    int pitch = 0;
    // A full lock gives the start of the plane, against which the partial lock is measured. The
    // comparison relies on the buffer staying in place between the two locks.
    ASSERT_TRUE(VYN_LockTexture(texture, nullptr, &base, &pitch)) << VYN_GetError();
    VYN_UnlockTexture(texture);
    void *part = nullptr;
    int part_pitch = 0;
    // This format stores two pixels in 4 bytes, so x = 3 belongs to the pair that starts at x = 2,
    // at byte 4. With y = 1 the expected offset is one pitch plus 4.
    const VYN_Rect rect = { 3, 1, 1, 1 };
    ASSERT_TRUE(VYN_LockTexture(texture, &rect, &part, &part_pitch));
    VYN_UnlockTexture(texture);
    EXPECT_EQ(part_pitch, pitch);
    EXPECT_EQ(static_cast<uint8_t *>(part), static_cast<uint8_t *>(base) + pitch + 4);

    // A rectangle outside the texture would point outside the plane.
    const VYN_Rect outside = { 2, 2, 2, 1 };
    EXPECT_FALSE(VYN_LockTexture(texture, &outside, &part, &part_pitch));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'rect' is invalid");
}

// Planar formats keep luma and chroma in separate planes, so one pointer and one pitch cannot
// describe a part of all of them, and only a full lock is accepted.
TEST_F(RenderSurfaceTest, PlanarYUVWrapperRefusesPartialLock)
{
    MakeRenderer(4, 4);
    VYN_Texture *texture = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_YV12, VYN_TEXTUREACCESS_STREAMING, 4, 4);
    ASSERT_NE(texture, nullptr) << VYN_GetError();
    void *pixels = nullptr;
    int pitch = 0;
    const VYN_Rect rect = { 0, 0, 2, 2 };
    EXPECT_FALSE(VYN_LockTexture(texture, &rect, &pixels, &pitch));
    EXPECT_STREQ(VYN_GetError(), "YV12, IYUV, NV12, NV21 textures only support full surface locks");
    // The texture is not in an NV format, yet the error names the null plane: that argument is
    // reported first.
    EXPECT_FALSE(VYN_UpdateNVTexture(texture, nullptr, nullptr, 1, nullptr, 1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'Yplane' is invalid");
}

TEST_F(RenderSurfaceTest, TextureFromSurfaceKeepsPixelsAndModulation)
{
    MakeRenderer(2, 2);
    VYN_Surface *src = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_ARGB8888);
    ASSERT_NE(src, nullptr);
    // Opaque green, alpha byte first.
    ASSERT_TRUE(VYN_FillSurfaceRect(src, nullptr, 0xFF00FF00)); // opaque green
    ASSERT_TRUE(VYN_SetSurfaceAlphaMod(src, 128));
    VYN_Texture *texture = VYN_CreateTextureFromSurface(renderer, src);
    // Freed before the texture is used, so the texture must hold its own copy of the pixels and
    // settings.
    VYN_DestroySurface(src);
    ASSERT_NE(texture, nullptr) << VYN_GetError();
    EXPECT_EQ(texture->format, VYN_PIXELFORMAT_ARGB8888);
    uint8_t alpha = 0;
    ASSERT_TRUE(VYN_GetTextureAlphaMod(texture, &alpha));
    EXPECT_EQ(alpha, 128);
    VYN_BlendMode mode = 0;
    ASSERT_TRUE(VYN_GetTextureBlendMode(texture, &mode));
    // Nobody set a blend mode: a surface with an alpha channel starts out blending, and the
    // texture takes that over.
    EXPECT_EQ(mode, VYN_BLENDMODE_BLEND);
    // Back to full opacity, as 128 would mix the green about half and half with what is already on
    // the surface.
    ASSERT_TRUE(VYN_SetTextureAlphaMod(texture, 255));
    ASSERT_TRUE(VYN_RenderTexture(renderer, texture, nullptr, nullptr));
    EXPECT_EQ(PixelAt(1, 1).g, 255);
}

// Nothing flushes the clear explicitly, so the read-back has to run the queue before it reads. A
// null rectangle means the whole current target, 4 wide, and not the 8 wide surface behind the
// renderer.
TEST_F(RenderSurfaceTest, RenderTargetReadBack)
{
    MakeRenderer(8, 8);
    VYN_Texture *target = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_XRGB8888, VYN_TEXTUREACCESS_TARGET, 4, 4);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, target));
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 10, 20, 30, 255));
    ASSERT_TRUE(VYN_RenderClear(renderer));
    VYN_Surface *read = VYN_RenderReadPixels(renderer, nullptr);
    ASSERT_NE(read, nullptr) << VYN_GetError();
    EXPECT_EQ(read->w, 4);
    uint8_t r, g, b, a;
    // Three different channel values were drawn, so swapped red and blue would show up here.
    ASSERT_TRUE(VYN_ReadSurfacePixel(read, 3, 3, &r, &g, &b, &a));
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
    VYN_DestroySurface(read);
    // Beyond the 4x4 target, so nothing is left to read and the call fails without returning an
    // empty surface.
    const VYN_Rect outside = { 10, 10, 2, 2 };
    EXPECT_EQ(VYN_RenderReadPixels(renderer, &outside), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Can't read outside the current viewport");
}

// A minimised window still renders into target textures, and reading those back works; the
// window itself cannot be read while its queue is not drawn.
TEST_F(RenderWindowTest, hidden_window_target_readback)
{
    VYN_Window *window = VYN_CreateWindow("r", 8, 8, VYN_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_Renderer *renderer = VYN_CreateRenderer(window, "software");
    ASSERT_NE(renderer, nullptr) << VYN_GetError();
    VYN_Texture *target = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_XRGB8888, VYN_TEXTUREACCESS_TARGET, 2, 2);
    ASSERT_NE(target, nullptr) << VYN_GetError();
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, target));
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 0, 200, 0, 255));
    // Goes to the texture, so it must run even though the window is hidden.
    ASSERT_TRUE(VYN_RenderClear(renderer));
    VYN_Surface *read = VYN_RenderReadPixels(renderer, nullptr);
    ASSERT_NE(read, nullptr) << VYN_GetError();
    uint8_t r, g, b, a;
    ASSERT_TRUE(VYN_ReadSurfacePixel(read, 0, 0, &r, &g, &b, &a));
    EXPECT_EQ(g, 200);
    VYN_DestroySurface(read);

    // From here on the window is the target again. Its queued work is dropped while hidden, so a
    // read-back would return pixels that were never drawn and is refused. Presenting, by contrast,
    // still succeeds and does nothing visible.
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, nullptr));
    EXPECT_EQ(VYN_RenderReadPixels(renderer, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Can't read pixels of a hidden window");
    EXPECT_TRUE(VYN_RenderPresent(renderer));
    VYN_DestroyRenderer(renderer);
}

// Drawing goes to the native texture behind the wrapper, but the caller must get back the texture
// it passed in. Both the clear and the later draw have to use the same native texture, or the
// white would be lost.
TEST_F(RenderSurfaceTest, WrapperTargetDrawsIntoNativeAndReportsWrapper)
{
    MakeRenderer(4, 4);
    VYN_Texture *target = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_RGB565, VYN_TEXTUREACCESS_TARGET, 2, 2);
    ASSERT_NE(target, nullptr) << VYN_GetError();
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, target)) << VYN_GetError();
    EXPECT_EQ(VYN_GetRenderTarget(renderer), target);
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 255, 255, 255, 255));
    ASSERT_TRUE(VYN_RenderClear(renderer));
    // The target is released before it is drawn, since a texture should not be read while it is
    // being rendered into.
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, nullptr));
    ASSERT_TRUE(VYN_RenderTexture(renderer, target, nullptr, nullptr));
    EXPECT_EQ(PixelAt(3, 3).r, 255);

    VYN_Texture *plain = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_XRGB8888, VYN_TEXTUREACCESS_STATIC, 2, 2);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(VYN_SetRenderTarget(renderer, plain));
    EXPECT_STREQ(VYN_GetError(), "Texture not created with VYN_TEXTUREACCESS_TARGET");
    // Destroying the current target puts the window back.
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, target));
    // Without the reset the renderer would go on drawing into a texture that no longer exists.
    VYN_DestroyTexture(target);
    EXPECT_EQ(VYN_GetRenderTarget(renderer), nullptr);
}

// INDEX4 is not listed by the software renderer: the wrapper keeps an indexed surface and
// re-blits it whenever its palette's colours change.
TEST_F(RenderSurfaceTest, IndexedWrapperFollowsPaletteChanges)
{
    MakeRenderer(2, 1);
    VYN_Texture *texture = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_INDEX4LSB, VYN_TEXTUREACCESS_STATIC, 2, 1);
    ASSERT_NE(texture, nullptr) << VYN_GetError();
    VYN_Palette *palette = VYN_CreatePalette(16);
    ASSERT_NE(palette, nullptr);
    // Only the first two of the 16 entries are set, the two that the pixels below use.
    VYN_Color colors[2] = { { 0, 0, 0, 255 }, { 255, 0, 0, 255 } };
    ASSERT_TRUE(VYN_SetPaletteColors(palette, colors, 0, 2));
    // The palette is attached before the pixels arrive, so the wrapper has colours when it
    // converts the indexes.
    ASSERT_TRUE(VYN_SetTexturePalette(texture, palette)) << VYN_GetError();
    EXPECT_EQ(VYN_GetTexturePalette(texture), palette);
    const uint8_t row = 0x10; // pixel 0 -> index 0, pixel 1 -> index 1
    ASSERT_TRUE(VYN_UpdateTexture(texture, nullptr, &row, 1));
    ASSERT_TRUE(VYN_RenderTexture(renderer, texture, nullptr, nullptr)) << VYN_GetError();
    EXPECT_EQ(PixelAt(1, 0).r, 255);
    EXPECT_EQ(PixelAt(0, 0).r, 0);

    // Only the palette changes; the texture gets no new pixels. Drawing has to notice this and
    // convert the stored indexes again, so index 1 turns from red to green.
    colors[1] = VYN_Color{ 0, 255, 0, 255 };
    ASSERT_TRUE(VYN_SetPaletteColors(palette, colors, 0, 2));
    ASSERT_TRUE(VYN_RenderTexture(renderer, texture, nullptr, nullptr));
    const VYN_Color c = PixelAt(1, 0);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
    VYN_DestroyPalette(palette);
}
