// Driver table, driver choice by name and hint, renderer identity and teardown.
#include "render_fixture.h"

#include <string>

// Expects the built-in table alone, so a test that registers an extra driver has to remove it
// again. The indexes -1 and 4 are the nearest ones outside either end.
TEST(RenderDrivers, TableInPreferenceOrder)
{
    ASSERT_EQ(VYN_GetNumRenderDrivers(), 4);
    const char *expected[] = { "opengles2", "vulkan", "gpu", "software" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(VYN_GetRenderDriver(i), expected[i]);
    }
    for (int bad : { -1, 4 }) {
        EXPECT_EQ(VYN_GetRenderDriver(bad), nullptr);
        EXPECT_STREQ(VYN_GetError(), "Parameter 'index' is invalid");
    }
}

// Neither call gets as far as choosing a driver: the null argument is reported first, so no video
// setup is needed.
TEST(RenderDrivers, SoftwareRendererNeedsSurface)
{
    EXPECT_EQ(VYN_CreateSoftwareRenderer(nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'surface' is invalid");
    EXPECT_EQ(VYN_CreateRenderer(nullptr, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'window' is invalid");
}

// With no name and no hint the table is tried in order. The three entries ahead of "software" give
// no renderer here, so the last one is chosen, and the window and renderer must then point at each
// other.
TEST_F(RenderWindowTest, DefaultChoiceFallsThroughToSoftware)
{
    VYN_Window *window = VYN_CreateWindow("r", 32, 24, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_Renderer *renderer = VYN_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr) << VYN_GetError();
    EXPECT_STREQ(VYN_GetRendererName(renderer), "software");
    EXPECT_EQ(VYN_GetRenderer(window), renderer);
    EXPECT_EQ(VYN_GetRenderWindow(renderer), window);
    int w = 0, h = 0;
    EXPECT_TRUE(VYN_GetRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    // The software renderer draws into the window surface, which is checked first.
    EXPECT_EQ(VYN_CreateRenderer(window, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Surface already associated with window");
    VYN_DestroyRenderer(renderer);
    // Destroying the renderer also has to clear the window's link to it, or the window would hand
    // out a dead pointer.
    EXPECT_EQ(VYN_GetRenderer(window), nullptr);
}

// The hint is a comma-separated list tried from left to right. "vulkan,SOFTWARE" fails on its
// first entry and matches the second regardless of case. Neither "soft,ware" nor "softwarex" may
// match "software", which rules out prefix matching and matching across the comma. For "vulkan"
// alone the driver is found, so its own error is reported and not the general "not available".
TEST_F(RenderWindowTest, HintListIsMatchedWholeAndCaseInsensitively)
{
    VYN_Window *window = VYN_CreateWindow("r", 16, 16, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    struct Case {
        const char *hint;
        const char *name;  // chosen driver, or nullptr
        const char *error; // when none
    } cases[] = {
        { "vulkan,SOFTWARE", "software", nullptr },
        { "soft,ware", nullptr, "soft,ware not available" },
        { "softwarex", nullptr, "softwarex not available" },
        { "vulkan", nullptr, "The vulkan renderer is not part of this build" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        VYN_SetHint("VYN_RENDER_DRIVER", c.hint);
        VYN_Renderer *renderer = VYN_CreateRenderer(window, nullptr);
        if (c.name) {
            ASSERT_NE(renderer, nullptr) << VYN_GetError();
            EXPECT_STREQ(VYN_GetRendererName(renderer), c.name);
            // The window is reused by the next case and can hold one renderer at a time, so this
            // one has to go first.
            VYN_DestroyRenderer(renderer);
        } else {
            EXPECT_EQ(renderer, nullptr);
            EXPECT_STREQ(VYN_GetError(), c.error);
        }
    }
}

// The renderer handle outlives its window: calls on it must fail with an error and not touch the
// window, and it still has to be destroyed by its owner.
TEST_F(RenderWindowTest, WindowDestroyedLeavesDeadRenderer)
{
    VYN_Window *window = VYN_CreateWindow("r", 16, 16, 0);
    ASSERT_NE(window, nullptr);
    VYN_Renderer *renderer = VYN_CreateRenderer(window, "software");
    ASSERT_NE(renderer, nullptr) << VYN_GetError();
    VYN_Texture *texture = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STATIC, 4, 4);
    ASSERT_NE(texture, nullptr);
    VYN_DestroyWindow(window);
    EXPECT_EQ(VYN_GetRendererName(renderer), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Renderer's window has been destroyed, can't use further");
    EXPECT_FALSE(VYN_RenderClear(renderer));
    VYN_DestroyRenderer(renderer);
}

TEST_F(RenderWindowTest, CreateWindowAndRendererShowsWindow)
{
    VYN_Window *window = nullptr;
    VYN_Renderer *renderer = nullptr;
    // A null output pointer is refused up front, so nothing has been created that would need
    // cleaning up.
    EXPECT_FALSE(VYN_CreateWindowAndRenderer("r", 8, 8, 0, nullptr, &renderer));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'window' is invalid");
    ASSERT_TRUE(VYN_CreateWindowAndRenderer("r", 8, 8, 0, &window, &renderer)) << VYN_GetError();
    EXPECT_FALSE(VYN_GetWindowFlags(window) & VYN_WINDOW_HIDDEN);
    VYN_DestroyRenderer(renderer);
    VYN_DestroyWindow(window);
}

TEST_F(RenderSurfaceTest, PublishesProperties)
{
    MakeRenderer(8, 8, VYN_PIXELFORMAT_RGB565);
    VYN_PropertiesID props = VYN_GetRendererProperties(renderer);
    EXPECT_STREQ(VYN_GetStringProperty(props, VYN_PROP_RENDERER_NAME_STRING, ""), "software");
    EXPECT_EQ(VYN_GetPointerProperty(props, VYN_PROP_RENDERER_SURFACE_POINTER, nullptr), surface);
    EXPECT_TRUE(VYN_GetBooleanProperty(props, VYN_PROP_RENDERER_TEXTURE_WRAPPING_BOOLEAN, false));
    auto *formats = static_cast<const VYN_PixelFormat *>(
        VYN_GetPointerProperty(props, VYN_PROP_RENDERER_TEXTURE_FORMATS_POINTER, nullptr));
    ASSERT_NE(formats, nullptr);
    // The list begins with the surface's own format and ends with VYN_PIXELFORMAT_UNKNOWN, which
    // is how a reader finds the end. The loop therefore compares five entries for four usable
    // formats.
    const VYN_PixelFormat expected[] = { VYN_PIXELFORMAT_RGB565, VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_ARGB8888,
                                         VYN_PIXELFORMAT_INDEX8, VYN_PIXELFORMAT_UNKNOWN };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(formats[i], expected[i]) << i;
    }
}

// Window coordinates are divided by the render scale of 2: (10, 6) becomes (5, 3), and the
// relative motion of 4 becomes 2. Finger positions are first multiplied by the window size, so x
// is 0.5 * 40 / 2 = 10 and y is 0.5 * 30 / 2 = 7.5.
TEST_F(RenderWindowTest, EventsOfRendererWindowTakeRenderCoordinates)
{
    VYN_Window *window = VYN_CreateWindow("r", 40, 30, 0);
    ASSERT_NE(window, nullptr);
    VYN_Renderer *renderer = VYN_CreateRenderer(window, "software");
    ASSERT_NE(renderer, nullptr) << VYN_GetError();
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2.0f, 2.0f));

    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_MOUSE_MOTION;
    event.motion.windowID = VYN_GetWindowID(window);
    event.motion.x = 10;
    event.motion.y = 6;
    event.motion.xrel = 4;
    ASSERT_TRUE(VYN_ConvertEventToRenderCoordinates(renderer, &event));
    EXPECT_FLOAT_EQ(event.motion.x, 5);
    EXPECT_FLOAT_EQ(event.motion.y, 3);
    EXPECT_FLOAT_EQ(event.motion.xrel, 2);

    VYN_zero(event);
    event.type = VYN_EVENT_FINGER_DOWN;
    event.tfinger.x = 0.5f; // normalised: half of 40
    event.tfinger.y = 0.5f;
    ASSERT_TRUE(VYN_ConvertEventToRenderCoordinates(renderer, &event));
    EXPECT_FLOAT_EQ(event.tfinger.x, 10);
    EXPECT_FLOAT_EQ(event.tfinger.y, 7.5f);
    VYN_DestroyRenderer(renderer);
}
