// Window creation on the headless drivers: sizes, placement, flag checks, IDs and the list.
#include "video_fixture.h"

namespace {

using WindowCreate = VideoTest;
using OffscreenWindowCreate = OffscreenVideoTest;

TEST_F(WindowCreate, TinySizesBecomeOnePixelAndAreCentred)
{
    // Width 0 and height -5 are both raised to 1 instead of being refused, and a null title reads
    // back as an empty string. On the 1024x768 dummy display the centre is then x = 1023 / 2 = 511
    // and y = 767 / 2 = 383, both rounded down.
    VYN_Window *window = VYN_CreateWindow(nullptr, 0, -5, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    int w = 0, h = 0, x = 0, y = 0;
    VYN_GetWindowSize(window, &w, &h);
    VYN_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(x, (1024 - 1) / 2);
    EXPECT_EQ(y, (768 - 1) / 2);
    EXPECT_STREQ(VYN_GetWindowTitle(window), "");
    EXPECT_EQ(VYN_GetWindowFlags(window) & VYN_WINDOW_HIDDEN, 0u);
}

// One requested position and the position a 200x100 window must report for it.
struct PlacementCase {
    int64_t x, y;
    int expected_x, expected_y;
};

class WindowPlacement : public WindowCreate, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(WindowPlacement, PlacesOnThePrimaryDisplay)
{
    const PlacementCase &c = GetParam();
    const VYN_PropertiesID props = VYN_CreateProperties();
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_X_NUMBER, c.x);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_Y_NUMBER, c.y);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_WIDTH_NUMBER, 200);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_HEIGHT_NUMBER, 100);
    VYN_Window *window = VYN_CreateWindowWithProperties(props);
    // The set is released before the assertion, so a refused creation does not leak it. The window
    // does not depend on it after creation.
    VYN_DestroyProperties(props);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    int x = 0, y = 0;
    VYN_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, c.expected_x);
    EXPECT_EQ(y, c.expected_y);
}

// Centring 200x100 on 1024x768 gives (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334. Undefined
// and centred requests both end there, and the 7 put into the low bits must not change that. The
// axes are resolved separately, as in 30 with 334, and plain coordinates pass through unchanged,
// negative ones included.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacement,
    ::testing::Values(PlacementCase{ VYN_WINDOWPOS_UNDEFINED, VYN_WINDOWPOS_UNDEFINED, 412, 334 },
                      PlacementCase{ VYN_WINDOWPOS_CENTERED | 7, VYN_WINDOWPOS_CENTERED, 412, 334 },
                      PlacementCase{ 30, VYN_WINDOWPOS_CENTERED, 30, 334 },
                      PlacementCase{ 30, 40, 30, 40 }, PlacementCase{ -20, -30, -20, -30 }));

TEST_F(WindowCreate, TooLargeForUsableBoundsUsesFullBounds)
{
    // The hint shrinks the usable area to 100x100 at the origin and must be in place before the
    // windows are created, since placement happens then. The small window fits and is centred
    // inside it: (100 - 50) / 2 = 25.
    VYN_SetHint(VYN_HINT_DISPLAY_USABLE_BOUNDS, "0,0,100,100");
    VYN_Window *small = VYN_CreateWindow("small", 50, 50, 0);
    VYN_Window *big = VYN_CreateWindow("big", 200, 50, 0);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    int x = 0, y = 0;
    VYN_GetWindowPosition(small, &x, &y);
    EXPECT_EQ(x, 25);
    EXPECT_EQ(y, 25);
    VYN_GetWindowPosition(big, &x, &y);
    // A width of 200 does not fit into 100, so both axes fall back to the full display, although
    // the height of 50 would have fitted. That gives 412 and 359 instead of a y of 25.
    EXPECT_EQ(x, (1024 - 200) / 2);
    EXPECT_EQ(y, (768 - 50) / 2);
}

// A set of creation flags that must be refused, whether the request names a parent, and the
// complete error text expected.
struct FlagErrorCase {
    VYN_WindowFlags flags;
    bool with_parent;
    const char *error;
};

class WindowFlagErrors : public WindowCreate, public ::testing::WithParamInterface<FlagErrorCase> {};

TEST_P(WindowFlagErrors, AreRefused)
{
    const FlagErrorCase &c = GetParam();
    // Created in each row, even where the request does not use it, so that the window count at the
    // end is 1 for all of them.
    VYN_Window *parent = VYN_CreateWindow("parent", 100, 100, 0);
    ASSERT_NE(parent, nullptr);
    const VYN_PropertiesID props = VYN_CreateProperties();
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_FLAGS_NUMBER, int64_t(c.flags));
    if (c.with_parent) {
        VYN_SetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, parent);
    }
    EXPECT_EQ(VYN_CreateWindowWithProperties(props), nullptr);
    EXPECT_STREQ(VYN_GetError(), c.error);
    VYN_DestroyProperties(props);
    int count = 0;
    // The caller owns the returned array and frees it; only the count matters here. A count of 1
    // means just the parent is listed, so the refused request left no half-made window behind.
    VYN_free(VYN_GetWindows(&count));
    EXPECT_EQ(count, 1);
}

// The rows also pin the order of the checks. The dummy driver has neither OpenGL nor Vulkan, yet
// asking for both reports the conflict, so conflicts are looked for before driver support. The
// modal and utility row passes a parent so that the missing-parent error cannot be the answer.
// Conflict messages print the clashing bits together as eight hex digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFlagErrors,
    ::testing::Values(
        FlagErrorCase{ VYN_WINDOW_MODAL, false, "Modal windows must specify a parent window" },
        FlagErrorCase{ VYN_WINDOW_TOOLTIP, true, "That operation is not supported" },
        FlagErrorCase{ VYN_WINDOW_MODAL | VYN_WINDOW_UTILITY, true,
                       "Conflicting window type flags specified: 0x00021000" },
        FlagErrorCase{ VYN_WINDOW_OPENGL | VYN_WINDOW_VULKAN, false,
                       "Conflicting window graphics flags specified: 0x10000002" },
        FlagErrorCase{ VYN_WINDOW_OPENGL, false,
                       "OpenGL support is either not configured in VYN or not available in current VYN video "
                       "driver (dummy) or platform" },
        FlagErrorCase{ VYN_WINDOW_VULKAN, false,
                       "Vulkan support is either not configured in VYN or not available in current VYN video "
                       "driver (dummy) or platform" },
        FlagErrorCase{ VYN_WINDOW_METAL, false,
                       "Metal support is either not configured in VYN or not available in current VYN video "
                       "driver (dummy) or platform" }));

TEST_F(WindowCreate, PopupWithoutTypeFlagIsRefused)
{
    VYN_Window *parent = VYN_CreateWindow("parent", 100, 100, 0);
    EXPECT_EQ(VYN_CreatePopupWindow(parent, 0, 0, 10, 10, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(),
                 "Popup windows must specify either the 'VYN_WINDOW_TOOLTIP' or the 'VYN_WINDOW_POPUP_MENU' flag");
    // With a type flag the request gets past the first check and is then refused because the dummy
    // driver has no popups, the same answer as for the tooltip row above.
    EXPECT_EQ(VYN_CreatePopupWindow(parent, 0, 0, 10, 10, VYN_WINDOW_POPUP_MENU), nullptr);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
}

TEST_F(WindowCreate, IDsListAndLookup)
{
    VYN_Window *a = VYN_CreateWindow("a", 10, 10, 0);
    VYN_Window *b = VYN_CreateWindow("b", 10, 10, VYN_WINDOW_HIDDEN);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(VYN_GetWindowID(a), 0u);
    EXPECT_NE(VYN_GetWindowID(a), VYN_GetWindowID(b));
    EXPECT_EQ(VYN_GetWindowFromID(VYN_GetWindowID(b)), b);
    EXPECT_EQ(VYN_GetWindowFromID(0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Invalid window ID");
    // Only two windows exist, so 100 past the newer ID belongs to neither. An unknown ID gets the
    // same error as the reserved 0.
    EXPECT_EQ(VYN_GetWindowFromID(VYN_GetWindowID(b) + 100), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Invalid window ID");

    int count = 0;
    VYN_Window **windows = VYN_GetWindows(&count);
    // A fatal check, because the indexing below needs two entries. The null terminator at index 2
    // is not part of the count.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(windows[0], b); // newest first
    EXPECT_EQ(windows[1], a);
    EXPECT_EQ(windows[2], nullptr);
    VYN_free(windows);

    EXPECT_NE(VYN_GetWindowFlags(b) & VYN_WINDOW_HIDDEN, 0u);
    EXPECT_EQ(VYN_GetWindowParent(a), nullptr);
}

TEST_F(WindowCreate, InvalidWindowIsRefused)
{
    // Zeroed storage that was never a window, with room behind the pointer in case the check reads
    // through it.
    int dummy_storage[64] = {};
    auto *bogus = reinterpret_cast<VYN_Window *>(dummy_storage);
    EXPECT_EQ(VYN_GetWindowID(bogus), 0u);
    EXPECT_STREQ(VYN_GetError(), "Invalid window");
    EXPECT_FALSE(VYN_ShowWindow(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Invalid window");
    VYN_Window *window = VYN_CreateWindow("gone", 10, 10, 0);
    VYN_DestroyWindow(window);
    // The pointer is stale here. A destroyed window must be recognised and refused with the same
    // error as null or foreign memory.
    EXPECT_FALSE(VYN_SetWindowSize(window, 5, 5));
    EXPECT_STREQ(VYN_GetError(), "Invalid window");
}

TEST_F(WindowCreate, TitleRules)
{
    VYN_Window *window = VYN_CreateWindow("first", 10, 10, 0);
    EXPECT_STREQ(VYN_GetWindowTitle(window), "first");
    EXPECT_TRUE(VYN_SetWindowTitle(window, "second"));
    EXPECT_STREQ(VYN_GetWindowTitle(window), "second");
    // The new title is the window's own stored string. A setter that released the old title before
    // reading the new one would read freed memory here.
    EXPECT_TRUE(VYN_SetWindowTitle(window, VYN_GetWindowTitle(window))); // same pointer
    EXPECT_TRUE(VYN_SetWindowTitle(window, nullptr));
    EXPECT_STREQ(VYN_GetWindowTitle(window), "");
}

TEST_F(WindowCreate, CreationFlagsThatSurvive)
{
    // Hidden, so that focus cannot come from being shown either.
    VYN_Window *window = VYN_CreateWindow("f", 10, 10,
                                          VYN_WINDOW_HIDDEN | VYN_WINDOW_RESIZABLE | VYN_WINDOW_BORDERLESS |
                                              VYN_WINDOW_TRANSPARENT | VYN_WINDOW_INPUT_FOCUS);
    ASSERT_NE(window, nullptr);
    const VYN_WindowFlags flags = VYN_GetWindowFlags(window);
    EXPECT_NE(flags & VYN_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(flags & VYN_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(flags & VYN_WINDOW_TRANSPARENT, 0u);
    EXPECT_EQ(flags & VYN_WINDOW_INPUT_FOCUS, 0u); // state flags are not requested

    const VYN_PropertiesID props = VYN_CreateProperties();
    // This property has the opposite sense of the flag it controls: false sets
    // VYN_WINDOW_NOT_FOCUSABLE. The boolean properties alone are enough, with no flags number and
    // no size given.
    VYN_SetBooleanProperty(props, VYN_PROP_WINDOW_CREATE_FOCUSABLE_BOOLEAN, false);
    VYN_SetBooleanProperty(props, VYN_PROP_WINDOW_CREATE_HIDDEN_BOOLEAN, true);
    VYN_SetBooleanProperty(props, VYN_PROP_WINDOW_CREATE_ALWAYS_ON_TOP_BOOLEAN, true);
    VYN_Window *other = VYN_CreateWindowWithProperties(props);
    VYN_DestroyProperties(props);
    ASSERT_NE(other, nullptr);
    const VYN_WindowFlags other_flags = VYN_GetWindowFlags(other);
    EXPECT_NE(other_flags & VYN_WINDOW_NOT_FOCUSABLE, 0u);
    EXPECT_NE(other_flags & VYN_WINDOW_HIDDEN, 0u);
    EXPECT_NE(other_flags & VYN_WINDOW_ALWAYS_ON_TOP, 0u);
}

TEST_F(WindowCreate, FullscreenAtCreationKeepsTheWindowedRect)
{
    // The request is 320x200, but while fullscreen the window reports the whole display. The
    // windowed rectangle, centred at (1024 - 320) / 2 = 352 and (768 - 200) / 2 = 284, is kept
    // aside for the way back.
    VYN_Window *window = VYN_CreateWindow("fs", 320, 200, VYN_WINDOW_FULLSCREEN);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN, 0u);
    // The position starts at -1 so that the expected 0 can only come from the call.
    int x = -1, y = -1, w = 0, h = 0;
    VYN_GetWindowPosition(window, &x, &y);
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);

    ASSERT_TRUE(VYN_SetWindowFullscreen(window, false)) << VYN_GetError();
    EXPECT_EQ(VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN, 0u);
    VYN_GetWindowPosition(window, &x, &y);
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(x, 352);
    EXPECT_EQ(y, 284);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
}

TEST_F(WindowCreate, ChildrenAreDestroyedWithTheirParent)
{
    VYN_Window *parent = VYN_CreateWindow("parent", 100, 100, 0);
    const VYN_PropertiesID props = VYN_CreateProperties();
    VYN_SetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, parent);
    VYN_Window *child = VYN_CreateWindowWithProperties(props);
    VYN_Window *grandchild = nullptr;
    // The same set serves twice. Only the parent entry is replaced, which makes the second window
    // a child of the first child and the tree three levels deep.
    VYN_SetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, child);
    grandchild = VYN_CreateWindowWithProperties(props);
    VYN_DestroyProperties(props);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(VYN_GetWindowParent(child), parent);
    EXPECT_EQ(VYN_GetWindowParent(grandchild), child);
    // Taken now because the pointers cannot be asked once the windows are gone. The destroy events
    // carry these IDs.
    const VYN_WindowID ids[] = { VYN_GetWindowID(parent), VYN_GetWindowID(child), VYN_GetWindowID(grandchild) };
    video_test::DrainVideoEvents();

    VYN_DestroyWindow(parent);
    int count = -1;
    VYN_free(VYN_GetWindows(&count));
    EXPECT_EQ(count, 0);
    const auto events = video_test::DrainVideoEvents();
    // Filled in queue order, so comparing the whole vector checks the order of destruction as well
    // as its completeness: grandchild, child, parent, each once.
    std::vector<VYN_WindowID> destroyed;
    for (const auto &e : events) {
        if (e.type == VYN_EVENT_WINDOW_DESTROYED) {
            destroyed.push_back(e.id);
        }
    }
    // Children first.
    EXPECT_EQ(destroyed, (std::vector<VYN_WindowID>{ ids[2], ids[1], ids[0] }));
}

TEST_F(WindowCreate, VideoShutdownDestroysEveryWindow)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(VYN_CreateWindow("w", 10, 10, 0), nullptr);
    }
    // Only video goes down here, and it has to clean up windows nobody destroyed. The list call
    // then returns null with an error, unlike the empty list with count 0 that a running subsystem
    // gives.
    VYN_QuitSubSystem(VYN_INIT_VIDEO);
    EXPECT_EQ(VYN_GetWindows(nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Video subsystem has not been initialized");
}

// Real contexts on the offscreen driver are covered with Mesa by the GL tests; a driver
// without OpenGL refuses such windows by name.
TEST_F(WindowCreate, OpenGLWindowsNeedADriverWithOpenGL)
{
    EXPECT_EQ(VYN_CreateWindow("gl", 10, 10, VYN_WINDOW_OPENGL), nullptr);
    EXPECT_STREQ(VYN_GetError(),
                 "OpenGL support is either not configured in VYN or not available in current VYN video driver "
                 "(dummy) or platform");
    // The refused request must not spoil the subsystem: an ordinary window can still be created
    // right after it.
    VYN_Window *window = VYN_CreateWindow("plain", 10, 10, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
}

} // namespace
