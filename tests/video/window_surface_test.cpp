// Window surfaces of the headless drivers: the plain XRGB8888 framebuffer, its invalidation by
// pixel-size changes, and saving frames.
#include "video_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "io/android/android_io_host.h"

namespace {

using WindowSurface = VideoTest;
using OffscreenWindowSurface = OffscreenVideoTest;

// Walks one surface through its life: absent after window creation, made by the first
// VYN_GetWindowSurface, returned again as the same pointer, and gone after
// VYN_DestroyWindowSurface. VYN_WindowHasSurface is asked before and after to show each change.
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
    // Growing the window from 64x48 to 80x60 leaves the old surface stale but does not replace it.
    // The update below therefore has to fail, and only the next VYN_GetWindowSurface yields a
    // surface of 80x60 that can be updated again.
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
    // The rectangle covers rows -100 to -93, wholly above the 16x16 window, and is still accepted:
    // rectangles need not touch the window. Refused are a null array with a count of 1 and a count
    // of 0 with a real array, and the error names the parameter at fault.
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
    // Takes the driver's surface away behind the window's back. The window still counts its own
    // surface as valid, so the update gets as far as the driver, whose lookup then fails with its
    // own message.
    VYN_ClearProperty(VYN_GetWindowProperties(window), "VYN.internal.window.surface");
    EXPECT_FALSE(VYN_UpdateWindowSurface(window));
    EXPECT_STREQ(VYN_GetError(), "Couldn't find dummy surface for window");
}

TEST_F(OffscreenWindowSurface, MissingDriverSurfaceIsReported)
{
    VYN_Window *window = VYN_CreateWindow("w", 16, 16, 0);
    // No renderer in this build: the offscreen driver's own framebuffer is used.
    ASSERT_NE(VYN_GetWindowSurface(window), nullptr) << VYN_GetError();
    // The same property name serves this driver too; only the driver named in the error differs
    // from the dummy case.
    VYN_ClearProperty(VYN_GetWindowProperties(window), "VYN.internal.window.surface");
    EXPECT_FALSE(VYN_UpdateWindowSurface(window));
    EXPECT_STREQ(VYN_GetError(), "Couldn't find offscreen surface for window");
}

TEST(WindowSurfaceFrames, SavedAsNumberedBMPFiles)
{
    // Relative paths resolve below the app's internal storage, which the Java host names:
    // stand in for it with a scratch directory.
    char scratch[] = "/tmp/vyn_frames_XXXXXX";
    // mkdtemp overwrites the X's in place, so the path must be a writable array; from here on it
    // holds the real directory name.
    ASSERT_NE(mkdtemp(scratch), nullptr);
    Android_IOHostDouble host = {};
    host.internal_storage_path = scratch;
    Android_IO_SetHostDouble(&host);

    VYN_SetHint(VYN_HINT_VIDEO_DUMMY_SAVE_FRAMES, "1");
    ASSERT_TRUE(video_test::StartVideo("dummy")) << VYN_GetError();
    VYN_Window *window = VYN_CreateWindow("w", 8, 4, 0);
    ASSERT_NE(VYN_GetWindowSurface(window), nullptr);
    ASSERT_TRUE(VYN_UpdateWindowSurface(window)) << VYN_GetError();
    ASSERT_TRUE(VYN_UpdateWindowSurface(window)) << VYN_GetError();
    const unsigned id = unsigned(VYN_GetWindowID(window));
    for (int frame = 1; frame <= 2; ++frame) {
        char name[96];
        // Frames count from 1 with eight digits: for a window ID of 3, the two updates above give
        // VYN_window3-00000001.bmp and VYN_window3-00000002.bmp.
        std::snprintf(name, sizeof(name), "%s/VYN_window%u-%08d.bmp", scratch, id, frame);
        FILE *file = std::fopen(name, "rb");
        ASSERT_NE(file, nullptr) << name;
        char magic[2] = {};
        EXPECT_EQ(std::fread(magic, 1, 2, file), 2u);
        std::fclose(file);
        EXPECT_EQ(magic[0], 'B');
        EXPECT_EQ(magic[1], 'M');
        // Each file is deleted once checked because rmdir below succeeds only on an empty
        // directory. That last check thus also shows that no further file was written there.
        EXPECT_EQ(std::remove(name), 0);
    }
    VYN_Quit();
    Android_IO_SetHostDouble(nullptr);
    EXPECT_EQ(rmdir(scratch), 0);
}

} // namespace
