// Window surfaces of the headless drivers: the plain XRGB8888 framebuffer, its invalidation by
// pixel-size changes, and saving frames.
#include "video_fixture.h"

#include <cstdio>

namespace {

using WindowSurface = VideoTest;
using OffscreenWindowSurface = OffscreenVideoTest;

TEST_F(WindowSurface, PlainFramebufferOfThePixelSize)
{
    VYN_Window *window = VYN_CreateWindow("w", 64, 48, 0);
    EXPECT_FALSE(VYN_WindowHasSurface(window));
    VYN_Surface *surface = VYN_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr) << VYN_GetError();
    EXPECT_TRUE(VYN_WindowHasSurface(window));
    EXPECT_EQ(surface->w, 64);
    EXPECT_EQ(surface->h, 48);
    EXPECT_EQ(surface->format, VYN_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(VYN_GetWindowSurface(window), surface); // still valid: the same one
    EXPECT_TRUE(VYN_UpdateWindowSurface(window)) << VYN_GetError();

    // The window owns it; the application cannot destroy it.
    VYN_DestroySurface(surface);
    EXPECT_EQ(VYN_GetWindowSurface(window), surface);
    EXPECT_TRUE(VYN_DestroyWindowSurface(window));
    EXPECT_FALSE(VYN_WindowHasSurface(window));
}

TEST_F(WindowSurface, APixelSizeChangeInvalidatesTheSurface)
{
    VYN_Window *window = VYN_CreateWindow("w", 64, 48, 0);
    ASSERT_NE(VYN_GetWindowSurface(window), nullptr);
    ASSERT_TRUE(VYN_SetWindowSize(window, 80, 60));
    EXPECT_FALSE(VYN_UpdateWindowSurface(window));
    EXPECT_STREQ(VYN_GetError(),
                 "Window surface is invalid, please call VYN_GetWindowSurface() to get a new surface");
    VYN_Surface *surface = VYN_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 80);
    EXPECT_EQ(surface->h, 60);
    EXPECT_TRUE(VYN_UpdateWindowSurface(window));
}

TEST_F(WindowSurface, UpdateArgumentsAreChecked)
{
    VYN_Window *window = VYN_CreateWindow("w", 16, 16, 0);
    ASSERT_NE(VYN_GetWindowSurface(window), nullptr);
    const VYN_Rect rect = { 0, -100, 16, 8 };
    EXPECT_TRUE(VYN_UpdateWindowSurfaceRects(window, &rect, 1));
    EXPECT_FALSE(VYN_UpdateWindowSurfaceRects(window, nullptr, 1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'rects' is invalid");
    EXPECT_FALSE(VYN_UpdateWindowSurfaceRects(window, &rect, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'numrects' is invalid");
}

TEST_F(WindowSurface, MissingDriverSurfaceIsReported)
{
    VYN_Window *window = VYN_CreateWindow("w", 16, 16, 0);
    ASSERT_NE(VYN_GetWindowSurface(window), nullptr);
    VYN_ClearProperty(VYN_GetWindowProperties(window), "VYN.internal.window.surface");
    EXPECT_FALSE(VYN_UpdateWindowSurface(window));
    EXPECT_STREQ(VYN_GetError(), "Couldn't find dummy surface for window");
}

TEST_F(OffscreenWindowSurface, MissingDriverSurfaceIsReported)
{
    VYN_Window *window = VYN_CreateWindow("w", 16, 16, 0);
    // No renderer in this build: the offscreen driver's own framebuffer is used.
    ASSERT_NE(VYN_GetWindowSurface(window), nullptr) << VYN_GetError();
    VYN_ClearProperty(VYN_GetWindowProperties(window), "VYN.internal.window.surface");
    EXPECT_FALSE(VYN_UpdateWindowSurface(window));
    EXPECT_STREQ(VYN_GetError(), "Couldn't find offscreen surface for window");
}

TEST(WindowSurfaceFrames, SavedAsNumberedBMPFiles)
{
    VYN_SetHint(VYN_HINT_VIDEO_DUMMY_SAVE_FRAMES, "1");
    ASSERT_TRUE(video_test::StartVideo("dummy")) << VYN_GetError();
    VYN_Window *window = VYN_CreateWindow("w", 8, 4, 0);
    ASSERT_NE(VYN_GetWindowSurface(window), nullptr);
    const bool saved = VYN_UpdateWindowSurface(window);
    const std::string error = VYN_GetError();
    char first[64], second[64];
    std::snprintf(first, sizeof(first), "VYN_window%u-00000001.bmp", unsigned(VYN_GetWindowID(window)));
    std::snprintf(second, sizeof(second), "VYN_window%u-00000002.bmp", unsigned(VYN_GetWindowID(window)));
    if (!saved && error == "Saving BMP files is not available") {
        VYN_Quit();
        GTEST_SKIP() << "the BMP writer is not part of this build";
    }
    ASSERT_TRUE(saved) << error;
    ASSERT_TRUE(VYN_UpdateWindowSurface(window));
    FILE *file = std::fopen(first, "rb");
    ASSERT_NE(file, nullptr) << first;
    char magic[2] = {};
    EXPECT_EQ(std::fread(magic, 1, 2, file), 2u);
    std::fclose(file);
    EXPECT_EQ(magic[0], 'B');
    EXPECT_EQ(magic[1], 'M');
    EXPECT_EQ(std::remove(first), 0);
    EXPECT_EQ(std::remove(second), 0);
    VYN_Quit();
}

} // namespace
