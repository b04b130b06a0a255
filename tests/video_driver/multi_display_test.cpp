// Several displays: layout without bounds of their own, lookup by position, display events,
// mode normalisation and the closest-mode search.
#include "test_video_fixture.h"

namespace {

using Displays = TestVideo;

// A helper that returns a value can't use ASSERT_TRUE, so a failed lookup is recorded with
// EXPECT_TRUE and the test goes on with the zeroed rectangle.
VYN_Rect Bounds(VYN_DisplayID id)
{
    VYN_Rect rect = {};
    EXPECT_TRUE(VYN_GetDisplayBounds(id, &rect)) << VYN_GetError();
    return rect;
}

TEST_F(Displays, DisplaysWithoutBoundsSitRightOfTheOnePrecedingThem)
{
    // An x of -1 means that the driver gives no bounds, and the core then places the display at
    // the right edge of the one before it: 1920 for the second, 1920 + 800 = 2720 for the third.
    const VYN_DisplayID second = VYN_TestVideo_AddDisplay(800, 600, -1, 0, 1.0f, 60.0f, "second", false);
    const VYN_DisplayID third = VYN_TestVideo_AddDisplay(640, 480, -1, 0, 1.0f, 60.0f, nullptr, false);
    const VYN_Rect b2 = Bounds(second), b3 = Bounds(third);
    EXPECT_EQ(b2.x, 1920);
    EXPECT_EQ(b2.y, 0);
    EXPECT_EQ(b2.w, 800);
    EXPECT_EQ(b3.x, 1920 + 800);
    EXPECT_STREQ(VYN_GetDisplayName(second), "second");
    // A display without a name is named after its ID in decimal. Comparing with a std::string
    // compares the text, not the pointers.
    EXPECT_EQ(VYN_GetDisplayName(third), std::to_string(third));
    // The desktop is the union of all displays: the widths add up to 3360 because they sit side by
    // side, while the height is that of the tallest one.
    EXPECT_EQ(VYN_GetVideoDevice()->desktop_bounds.w, 1920 + 800 + 640);
    EXPECT_EQ(VYN_GetVideoDevice()->desktop_bounds.h, 1080);

    int count = 0;
    VYN_DisplayID *ids = VYN_GetDisplays(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ids[0], VYN_GetPrimaryDisplay());
    EXPECT_EQ(ids[1], second);
    EXPECT_EQ(ids[2], third);
    VYN_free(ids);

    // Removing one keeps the order of the others and the layout follows.
    VYN_TestVideo_RemoveDisplay(second, false);
    // With the 800 wide display gone, the third one moves from 2720 to 1920, so callers must not
    // keep old bounds after a removal.
    EXPECT_EQ(Bounds(third).x, 1920);
}

TEST_F(Displays, APointBetweenTwoDisplaysGoesToTheEarlierOne)
{
    // The primary covers x 0..1919. A point is 90 px right of its last column.
    const VYN_DisplayID primary = VYN_GetPrimaryDisplay();
    const VYN_Point p = { 2009, 50 };
    const VYN_DisplayID nearer = VYN_TestVideo_AddDisplay(100, 100, 2098, 0, 1.0f, 60.0f, nullptr, false);
    EXPECT_EQ(VYN_GetDisplayForPoint(&p), nearer); // 89 px away
    // The nearer display has to go first, or it would still win at 89 px and the tie below would
    // never be tested.
    VYN_TestVideo_RemoveDisplay(nearer, false);
    VYN_TestVideo_AddDisplay(100, 100, 2099, 0, 1.0f, 60.0f, nullptr, false);
    // On equal distances the display earlier in the list wins, so a later one must be strictly
    // nearer to be chosen.
    EXPECT_EQ(VYN_GetDisplayForPoint(&p), primary); // 90 px from both
}

TEST_F(Displays, FarAwayPointsDoNotOverflowTheDistance)
{
    // 32-bit squares would wrap here and pick the farther display.
    const VYN_DisplayID primary = VYN_GetPrimaryDisplay();
    VYN_TestVideo_AddDisplay(100, 100, -60000, 0, 1.0f, 60.0f, nullptr, false);
    // The point is 100000 px from the primary and 161820 px from the other display, whose last
    // column is -59901. The squares are 10000000000 and 26185712400; cut to 32 bits they become
    // 1410065408 and 415908624, which would make the farther display look nearer.
    const VYN_Point p = { 101919, 0 };
    EXPECT_EQ(VYN_GetDisplayForPoint(&p), primary);
    // The centre of this rectangle is (101920, 0), one pixel from the point above, so the
    // rectangle lookup meets the same large distances.
    const VYN_Rect r = { 101900, -10, 40, 20 };
    EXPECT_EQ(VYN_GetDisplayForRect(&r), primary);
}

TEST_F(Displays, AddAndRemoveSendEventsWhenAsked)
{
    const VYN_DisplayID quiet = VYN_TestVideo_AddDisplay(640, 480, -1, 0, 1.0f, 60.0f, nullptr, false);
    EXPECT_TRUE(video_test::DrainVideoEvents().empty());
    const VYN_DisplayID added = VYN_TestVideo_AddDisplay(640, 480, -1, 0, 1.0f, 60.0f, nullptr, true);
    auto events = video_test::DrainVideoEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, VYN_EVENT_DISPLAY_ADDED);
    EXPECT_EQ(events[0].id, added);
    VYN_TestVideo_RemoveDisplay(added, true);
    // The quiet display is removed without an event, so the single event in the queue must belong
    // to the other one.
    VYN_TestVideo_RemoveDisplay(quiet, false);
    events = video_test::DrainVideoEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, VYN_EVENT_DISPLAY_REMOVED);
    EXPECT_EQ(events[0].id, added);
    // The name lookup for a removed ID returns null and also sets the error text checked next, so
    // no other call may come between the two.
    EXPECT_EQ(VYN_GetDisplayName(added), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Invalid display");
}

// Of the three reports only the first gets through: the second repeats the stored value and the
// third is unknown, which must not overwrite a known orientation. The natural orientation is kept
// apart and stays landscape.
TEST_F(Displays, OrientationEventsStoreAChangedNonZeroOrientation)
{
    const VYN_DisplayID id = VYN_GetPrimaryDisplay();
    VYN_TestVideo_SendDisplayEvent(id, VYN_EVENT_DISPLAY_ORIENTATION, VYN_ORIENTATION_PORTRAIT, 0);
    VYN_TestVideo_SendDisplayEvent(id, VYN_EVENT_DISPLAY_ORIENTATION, VYN_ORIENTATION_PORTRAIT, 0);
    VYN_TestVideo_SendDisplayEvent(id, VYN_EVENT_DISPLAY_ORIENTATION, VYN_ORIENTATION_UNKNOWN, 0);
    EXPECT_EQ(VYN_GetCurrentDisplayOrientation(id), VYN_ORIENTATION_PORTRAIT);
    EXPECT_EQ(VYN_GetNaturalDisplayOrientation(id), VYN_ORIENTATION_LANDSCAPE);
    const auto events = video_test::DrainVideoEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data1, VYN_ORIENTATION_PORTRAIT);
}

// One change gives two events, desktop first and then current, because without an exclusive mode
// the current mode follows the desktop mode. Setting the same mode again adds none.
TEST_F(Displays, DesktopModeChangesAreReportedOnce)
{
    const VYN_DisplayID id = VYN_GetPrimaryDisplay();
    VYN_DisplayMode mode = Mode(1280, 720, 60.0f);
    VYN_TestVideo_SetDesktopMode(id, &mode);
    VYN_TestVideo_SetDesktopMode(id, &mode);
    const auto events = video_test::DrainVideoEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, VYN_EVENT_DISPLAY_DESKTOP_MODE_CHANGED);
    EXPECT_EQ(events[0].data1, 1280);
    EXPECT_EQ(events[0].data2, 720);
    EXPECT_EQ(events[1].type, VYN_EVENT_DISPLAY_CURRENT_MODE_CHANGED);
    EXPECT_EQ(VYN_GetDesktopDisplayMode(id)->w, 1280);
    EXPECT_EQ(VYN_GetDesktopDisplayMode(id)->displayID, id);
    EXPECT_EQ(Bounds(id).w, 1280);
}

// One row of input and expected result. A zero rate or numerator in the input means that the value
// is not given and has to be worked out from the other.
struct RefreshCase {
    float rate;
    int numerator, denominator; // given
    float expected_rate;
    int expected_numerator, expected_denominator;
};

// TestVideo is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class RefreshNormalisation : public TestVideo, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshNormalisation, FindsTheFraction)
{
    const RefreshCase &c = GetParam();
    VYN_DisplayMode mode = Mode(800, 600, c.rate);
    mode.refresh_rate_numerator = c.numerator;
    mode.refresh_rate_denominator = c.denominator;
    VYN_TestVideo_SetDesktopMode(VYN_GetPrimaryDisplay(), &mode);
    const VYN_DisplayMode *stored = VYN_GetDesktopDisplayMode(VYN_GetPrimaryDisplay());
    EXPECT_FLOAT_EQ(stored->refresh_rate, c.expected_rate);
    EXPECT_EQ(stored->refresh_rate_numerator, c.expected_numerator);
    EXPECT_EQ(stored->refresh_rate_denominator, c.expected_denominator);
    EXPECT_EQ(stored->pixel_density, 1.0f);
}

// A rate alone gives a reduced fraction: 59.94 becomes 2997/50. A fraction alone gives the rate:
// 60000/1001 is 59.94006, which must be stored rounded as 59.94, since EXPECT_FLOAT_EQ allows only
// 4 units in the last place. A denominator of 0 counts as 1, and with nothing given the result is
// 0/1.
INSTANTIATE_TEST_SUITE_P(Cases, RefreshNormalisation,
                         ::testing::Values(RefreshCase{ 60.0f, 0, 0, 60.0f, 60, 1 },
                                           RefreshCase{ 59.94f, 0, 0, 59.94f, 2997, 50 },
                                           RefreshCase{ 0.0f, 0, 0, 0.0f, 0, 1 },
                                           RefreshCase{ 0.0f, 60000, 1001, 59.94f, 60000, 1001 },
                                           RefreshCase{ 0.0f, 75, 0, 75.0f, 75, 1 },
                                           RefreshCase{ 144.0f, 0, 0, 144.0f, 144, 1 }));

class ModeLists : public TestVideo {
protected:
    void SetUp() override
    {
        TestVideo::SetUp();
        id = VYN_GetPrimaryDisplay();
        // Seven unsorted entries, of which the last repeats the fifth, so six remain. The 2.0
        // density entry differs from the fifth in density alone and must not be dropped as a
        // duplicate.
        const VYN_DisplayMode modes[] = { Mode(800, 600, 60), Mode(1280, 720, 60), Mode(1920, 1080, 30),
                                          Mode(1280, 1024, 60), Mode(1920, 1080, 60), Mode(1920, 1080, 60, 2.0f),
                                          Mode(1920, 1080, 60) /* duplicate */ };
        VYN_TestVideo_SetModes(id, modes, int(std::size(modes)));
    }
    VYN_DisplayID id = 0;
};

TEST_F(ModeLists, AreFilledOnceInModeOrder)
{
    int count = 0;
    VYN_DisplayMode **modes = VYN_GetFullscreenDisplayModes(id, &count);
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(count, 6);
    // Larger widths come first, then larger heights, then higher refresh rates, and density
    // decides last. That is why the 60 Hz mode with density 2.0 stands before the 30 Hz mode with
    // density 1.0.
    const int expected[][3] = { { 1920, 1080, 60 }, { 1920, 1080, 60 }, { 1920, 1080, 30 },
                                { 1280, 1024, 60 }, { 1280, 720, 60 },  { 800, 600, 60 } };
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(modes[i]->w, expected[i][0]) << i;
        EXPECT_EQ(modes[i]->h, expected[i][1]) << i;
        EXPECT_EQ(int(modes[i]->refresh_rate), expected[i][2]) << i;
        EXPECT_EQ(modes[i]->displayID, id);
    }
    EXPECT_EQ(modes[0]->pixel_density, 1.0f); // lower density first
    EXPECT_EQ(modes[1]->pixel_density, 2.0f);
    // The array ends with a null entry that count doesn't include. One VYN_free releases the
    // result; the entries are not freed one by one.
    EXPECT_EQ(modes[count], nullptr);
    VYN_free(modes);
    // The count pointer may be null. This second request must be served from the stored list, so
    // the driver's GetDisplayModes is logged only once.
    VYN_free(VYN_GetFullscreenDisplayModes(id, nullptr));
    EXPECT_EQ(LogCount("GetDisplayModes"), 1);
}

struct ClosestCase {
    int w, h;
    float refresh;
    bool high_density;
    int expected_w, expected_h; // 0: none
    float expected_refresh;
};

class ClosestMode : public ModeLists, public ::testing::WithParamInterface<ClosestCase> {};

TEST_P(ClosestMode, Search)
{
    const ClosestCase &c = GetParam();
    // Left uninitialised on purpose of the check below: a failed search must itself clear the
    // result, so its width reads 0.
    VYN_DisplayMode closest;
    const bool found = VYN_GetClosestFullscreenDisplayMode(id, c.w, c.h, c.refresh, c.high_density, &closest);
    if (c.expected_w == 0) {
        EXPECT_FALSE(found);
        EXPECT_STREQ(VYN_GetError(), "Couldn't find any matching video modes");
        EXPECT_EQ(closest.w, 0);
        return;
    }
    ASSERT_TRUE(found) << VYN_GetError();
    EXPECT_EQ(closest.w, c.expected_w);
    EXPECT_EQ(closest.h, c.expected_h);
    EXPECT_FLOAT_EQ(closest.refresh_rate, c.expected_refresh);
}

// A mode has to be at least as large as the request in both directions. For 1000x1000 the 1280x720
// mode is too low, and 1280x1024 is chosen ahead of 1920x1080. A width of 2000 exceeds the widest
// mode and a height of 2000 the tallest, so both find nothing. A refresh rate of 0 leaves the
// choice open, and 60 Hz wins over 30.
INSTANTIATE_TEST_SUITE_P(Cases, ClosestMode,
                         ::testing::Values(ClosestCase{ 1280, 720, 0.0f, false, 1280, 720, 60 },
                                           ClosestCase{ 1000, 1000, 0.0f, false, 1280, 1024, 60 },
                                           ClosestCase{ 1920, 1080, 30.0f, false, 1920, 1080, 30 },
                                           ClosestCase{ 1920, 1080, 0.0f, false, 1920, 1080, 60 },
                                           ClosestCase{ 640, 480, 0.0f, false, 800, 600, 60 },
                                           ClosestCase{ 2000, 100, 0.0f, false, 0, 0, 0 },
                                           ClosestCase{ 100, 2000, 0.0f, false, 0, 0, 0 }));

TEST_F(ModeLists, HighDensityModesOnlyWhenAsked)
{
    VYN_DisplayMode only_dense = Mode(3000, 2000, 60, 2.0f);
    // This replaces the list from SetUp. The only mode left is far larger than 100x100, so its
    // density is the one reason for the first search to fail.
    VYN_TestVideo_SetModes(id, &only_dense, 1);
    VYN_DisplayMode closest;
    EXPECT_FALSE(VYN_GetClosestFullscreenDisplayMode(id, 100, 100, 0.0f, false, &closest));
    ASSERT_TRUE(VYN_GetClosestFullscreenDisplayMode(id, 100, 100, 0.0f, true, &closest));
    EXPECT_EQ(closest.pixel_density, 2.0f);
}

TEST_F(Displays, ContentScaleAndHDRDefaults)
{
    VideoDisplay templ;
    // Zeroing matters because only three fields are set below. The content scale stays 0 and must
    // read back as 1.0.
    VYN_zero(templ);
    templ.desktop_mode = Mode(640, 480, 60);
    templ.HDR_headroom = 4.0f;
    templ.SDR_white_level = 0.5f;
    const VYN_DisplayID id = VYN_AddVideoDisplay(&templ, false);
    EXPECT_EQ(VYN_GetDisplayContentScale(id), 1.0f);
    EXPECT_TRUE(VYN_GetBooleanProperty(VYN_GetDisplayProperties(id), VYN_PROP_DISPLAY_HDR_ENABLED_BOOLEAN, false));
    const VideoDisplay *display = VYN_GetVideoDisplay(id);
    // A white level of 0.5 is raised to 1.0, while the headroom of 4.0 is kept and turns the HDR
    // property on.
    EXPECT_EQ(display->SDR_white_level, 1.0f);
    EXPECT_EQ(display->HDR_headroom, 4.0f);
}

TEST_F(Displays, WindowsFollowAnAddedDisplay)
{
    const VYN_PropertiesID props = VYN_CreateProperties();
    // The window starts at x 2500, beyond the primary's last column at 1919, so at first it lies
    // on no display at all.
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_X_NUMBER, 2500);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_Y_NUMBER, 100);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_WIDTH_NUMBER, 100);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_HEIGHT_NUMBER, 100);
    VYN_Window *window = VYN_CreateWindowWithProperties(props);
    VYN_DestroyProperties(props);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VYN_GetDisplayForWindow(window), VYN_GetPrimaryDisplay()); // the closest one
    video_test::DrainVideoEvents();

    // The new display covers x 1920 to 3839 and so contains the window. The window changes display
    // without moving, and the event carries the new display's ID in data1.
    const VYN_DisplayID second = VYN_TestVideo_AddDisplay(1920, 1080, 1920, 0, 1.0f, 60.0f, nullptr, true);
    EXPECT_EQ(VYN_GetDisplayForWindow(window), second);
    const auto events = video_test::DrainVideoEvents();
    const auto *changed = video_test::FindEvent(events, VYN_EVENT_WINDOW_DISPLAY_CHANGED);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(VYN_DisplayID(changed->data1), second);
}

} // namespace
