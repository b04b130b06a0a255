// Displays of the headless drivers: list, name, bounds, modes, orientation, lookup by position,
// the screen saver switch.
#include "video_fixture.h"

namespace {

using DisplayTest = VideoTest;

TEST_F(DisplayTest, OneDisplayWithAnIDFromTheSharedCounter)
{
    // The list holds count IDs followed by a zero, so it can be walked without the count. The
    // caller owns it and releases it with VYN_free.
    int count = 0;
    VYN_DisplayID *ids = VYN_GetDisplays(&count);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_NE(ids[0], 0u);
    EXPECT_EQ(ids[1], 0u);
    EXPECT_EQ(VYN_GetPrimaryDisplay(), ids[0]);
    EXPECT_EQ(VYN_GetDisplayName(ids[0]), std::to_string(ids[0]));

    // Windows draw from the same counter.
    VYN_Window *window = VYN_CreateWindow("w", 10, 10, 0);
    ASSERT_NE(window, nullptr);
    // The window was created after the display, so a shared rising counter must give it the larger
    // ID.
    EXPECT_GT(VYN_GetWindowID(window), ids[0]);
    VYN_free(ids);
}

TEST_F(DisplayTest, DesktopModeIsTheCurrentModeRecord)
{
    const VYN_DisplayID id = VYN_GetPrimaryDisplay();
    const VYN_DisplayMode *desktop = VYN_GetDesktopDisplayMode(id);
    ASSERT_NE(desktop, nullptr);
    // Comparing pointers shows that both getters return the same record, so the field checks below
    // cover the current mode as well.
    EXPECT_EQ(VYN_GetCurrentDisplayMode(id), desktop); // the record itself, not a copy
    EXPECT_EQ(desktop->displayID, id);
    EXPECT_EQ(desktop->format, VYN_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(desktop->w, 1024);
    EXPECT_EQ(desktop->h, 768);
    EXPECT_EQ(desktop->pixel_density, 1.0f);
    EXPECT_EQ(desktop->refresh_rate, 0.0f);
    EXPECT_EQ(desktop->refresh_rate_numerator, 0);
    // The denominator stays 1 for an unspecified rate, so dividing the pair yields 0 rather than
    // dividing by zero.
    EXPECT_EQ(desktop->refresh_rate_denominator, 1);
    EXPECT_EQ(sizeof(VYN_DisplayMode), 40u);
}

TEST_F(DisplayTest, BoundsOrientationAndScale)
{
    const VYN_DisplayID id = VYN_GetPrimaryDisplay();
    // The nines make the zero origin meaningful: a call that left x and y untouched would be
    // noticed.
    VYN_Rect rect = { 9, 9, 9, 9 };
    ASSERT_TRUE(VYN_GetDisplayBounds(id, &rect));
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.w, 1024);
    EXPECT_EQ(rect.h, 768);
    ASSERT_TRUE(VYN_GetDisplayUsableBounds(id, &rect));
    EXPECT_EQ(rect.w, 1024);
    EXPECT_EQ(VYN_GetNaturalDisplayOrientation(id), VYN_ORIENTATION_LANDSCAPE);
    EXPECT_EQ(VYN_GetCurrentDisplayOrientation(id), VYN_ORIENTATION_LANDSCAPE);
    EXPECT_EQ(VYN_GetDisplayContentScale(id), 1.0f);
    const VYN_PropertiesID props = VYN_GetDisplayProperties(id);
    ASSERT_NE(props, 0u);
    // Presence is checked separately, and the default passed below is true, so a false result can
    // come only from a stored value.
    EXPECT_TRUE(VYN_HasProperty(props, VYN_PROP_DISPLAY_HDR_ENABLED_BOOLEAN));
    EXPECT_FALSE(VYN_GetBooleanProperty(props, VYN_PROP_DISPLAY_HDR_ENABLED_BOOLEAN, true));
}

TEST_F(DisplayTest, UnknownDisplayAndNullArguments)
{
    // Offset from the only display's ID, so it names no display. Each getter then reports failure
    // in its own return type: false, nullptr, the unknown orientation or 0.0f.
    const VYN_DisplayID bad = VYN_GetPrimaryDisplay() + 1000;
    VYN_Rect rect;
    EXPECT_FALSE(VYN_GetDisplayBounds(bad, &rect));
    EXPECT_STREQ(VYN_GetError(), "Invalid display");
    EXPECT_EQ(VYN_GetDisplayName(bad), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Invalid display");
    EXPECT_EQ(VYN_GetNaturalDisplayOrientation(bad), VYN_ORIENTATION_UNKNOWN);
    EXPECT_EQ(VYN_GetDisplayContentScale(bad), 0.0f);
    EXPECT_EQ(VYN_GetDesktopDisplayMode(bad), nullptr);

    // A valid display is passed here so that the missing rect is the only possible complaint.
    EXPECT_FALSE(VYN_GetDisplayBounds(VYN_GetPrimaryDisplay(), nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'rect' is invalid");
    EXPECT_EQ(VYN_GetDisplayForPoint(nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'point' is invalid");
    EXPECT_EQ(VYN_GetDisplayForRect(nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'rect' is invalid");
    EXPECT_FALSE(VYN_GetClosestFullscreenDisplayMode(VYN_GetPrimaryDisplay(), 640, 480, 0.0f, false, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'closest' is invalid");
}

TEST_F(DisplayTest, NoFullscreenModesOnTheHeadlessDisplay)
{
    const VYN_DisplayID id = VYN_GetPrimaryDisplay();
    // Starts at -1 so that the expected 0 proves the count was written.
    int count = -1;
    VYN_DisplayMode **modes = VYN_GetFullscreenDisplayModes(id, &count);
    // Having no modes is not a failure: the result is still an allocated list that holds only its
    // null terminator and must be freed.
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(modes[0], nullptr);
    VYN_free(modes);

    VYN_DisplayMode closest;
    // The filler makes the output's state visible. A failed search must clear the whole structure,
    // and the byte comparison below would find any leftover 0xAB.
    VYN_memset(&closest, 0xAB, sizeof(closest));
    EXPECT_FALSE(VYN_GetClosestFullscreenDisplayMode(id, 640, 480, 60.0f, false, &closest));
    EXPECT_STREQ(VYN_GetError(), "Couldn't find any matching video modes");
    const VYN_DisplayMode zero = {};
    EXPECT_EQ(VYN_memcmp(&closest, &zero, sizeof(zero)), 0);
}

TEST_F(DisplayTest, EveryPointMapsToTheOnlyDisplay)
{
    const VYN_DisplayID id = VYN_GetPrimaryDisplay();
    // Far away points too: the distance must not overflow.
    const VYN_Point points[] = { { 10, 10 }, { -5, -5 }, { 2000000000, 2000000000 }, { -2000000000, 100 } };
    for (const VYN_Point &p : points) {
        EXPECT_EQ(VYN_GetDisplayForPoint(&p), id) << p.x << "," << p.y;
    }
    // This rectangle lies wholly outside the 1024 by 768 display, so the lookup must fall back to
    // the nearest display rather than require an overlap.
    const VYN_Rect rect = { 5000, 5000, 100, 100 };
    EXPECT_EQ(VYN_GetDisplayForRect(&rect), id);
}

TEST_F(DisplayTest, ScreenSaverIsSuspendedByDefaultAndSwitches)
{
    // The headless drivers have no screen saver operation: the switch records the wish and
    // reports that the platform part is unsupported.
    EXPECT_FALSE(VYN_ScreenSaverEnabled());
    EXPECT_FALSE(VYN_EnableScreenSaver());
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_TRUE(VYN_ScreenSaverEnabled());
    EXPECT_TRUE(VYN_EnableScreenSaver()); // already enabled: nothing to do
    EXPECT_FALSE(VYN_DisableScreenSaver());
    EXPECT_FALSE(VYN_ScreenSaverEnabled());
    // The saver is already suspended, so the call succeeds without reaching the unsupported
    // platform part.
    EXPECT_TRUE(VYN_DisableScreenSaver());
}

// Starts video itself so that the hint is in place beforehand, and therefore also shuts down
// itself. The saver is then enabled without a call to VYN_EnableScreenSaver.
TEST(DisplayHints, AllowScreenSaverKeepsItEnabled)
{
    VYN_SetHint(VYN_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    ASSERT_TRUE(video_test::StartVideo("dummy")) << VYN_GetError();
    EXPECT_TRUE(VYN_ScreenSaverEnabled());
    VYN_Quit();
}

// Where the hint is not accepted, expected holds the full display bounds.
struct UsableBoundsCase {
    const char *hint;
    VYN_Rect expected;
};

class UsableBoundsHint : public ::testing::TestWithParam<UsableBoundsCase> {
protected:
    void TearDown() override { VYN_Quit(); }
};

TEST_P(UsableBoundsHint, OverridesOnlyWithFourNumbers)
{
    // Set before video starts, so the override is in place by the time the bounds are asked for.
    VYN_SetHint(VYN_HINT_DISPLAY_USABLE_BOUNDS, GetParam().hint);
    ASSERT_TRUE(video_test::StartVideo("offscreen")) << VYN_GetError();
    VYN_Rect rect;
    ASSERT_TRUE(VYN_GetDisplayUsableBounds(VYN_GetPrimaryDisplay(), &rect));
    const VYN_Rect &e = GetParam().expected;
    EXPECT_EQ(rect.x, e.x);
    EXPECT_EQ(rect.y, e.y);
    EXPECT_EQ(rect.w, e.w);
    EXPECT_EQ(rect.h, e.h);
}

// Four numbers replace the rectangle as x, y, width and height. Three are rejected as a whole:
// "1,2,3" gives 0, 0, 1024, 768 with none of its numbers mixed in.
INSTANTIATE_TEST_SUITE_P(Cases, UsableBoundsHint,
                         ::testing::Values(UsableBoundsCase{ "10,20,300,400", { 10, 20, 300, 400 } },
                                           UsableBoundsCase{ "1,2,3", { 0, 0, 1024, 768 } },
                                           UsableBoundsCase{ "", { 0, 0, 1024, 768 } }));

TEST_F(DisplayTest, SystemThemeIsUnknownOnHeadlessDrivers)
{
    EXPECT_EQ(VYN_GetSystemTheme(), VYN_SYSTEM_THEME_UNKNOWN);
}

} // namespace
