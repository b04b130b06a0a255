// The host's natives that the driver handles besides the surface: metrics, orientation,
// insets, theme, focus, the screen keyboard, keys, touch, mouse, pens, cursors, Vulkan.
#include <string>
#include <vector>

#include "android_fixture.h"

using namespace androidtest;

namespace {

// Plays the part of the Android host against the video driver. A test either calls a native that
// the activity would call, or makes an API call that has to reach the host. It then checks the
// drained events, the public getters or the log of calls the host received. Draining empties the
// queue, so a test that looks at several event types keeps the batch and filters it with this
// helper, which preserves arrival order. The fixture below makes the window on first use, and most
// host counts depend on clearing the log just before the call under test.
std::vector<VYN_Event> OfType(const std::vector<VYN_Event> &events, uint32_t type)
{
    std::vector<VYN_Event> out;
    for (const VYN_Event &event : events) {
        if (event.type == type) {
            out.push_back(event);
        }
    }
    return out;
}

// Adds a window made on demand to the shared fixture, so tests of the display, the theme or the
// screen saver can run without one.
class AndroidNatives : public AndroidVideo {
protected:
    VYN_Window *Window()
    {
        // The window is made once and reused, so calling this twice in a test gives the same one.
        // After a failure the pointer stays null, and the next call tries again.
        if (!window_) {
            window_ = VYN_CreateWindow("natives", 320, 200, 0);
            // This has to be an EXPECT, because a fatal gtest assertion cannot be used in a
            // function that returns a value. The callers stop the test themselves with ASSERT_NE
            // on the result.
            EXPECT_NE(window_, nullptr) << VYN_GetError();
            // Drops the events caused by creation, so that later counts hold only what the test
            // itself provokes.
            DrainEvents();
        }
        return window_;
    }
    VYN_Window *window_ = nullptr;
};

TEST_F(AndroidNatives, TheDisplayComesFromTheHostMetrics)
{
    const VYN_DisplayID display = VYN_GetPrimaryDisplay();
    ASSERT_NE(display, 0u);
    const VYN_DisplayMode *mode = VYN_GetDesktopDisplayMode(display);
    ASSERT_NE(mode, nullptr);
    // Until an EGL surface exists there is no chosen config to take a format from, so the mode
    // carries this default.
    EXPECT_EQ(mode->format, VYN_PIXELFORMAT_RGB565) << "no EGL surface yet";
    EXPECT_EQ(mode->w, 1080);
    EXPECT_EQ(mode->h, 1920);
    EXPECT_FLOAT_EQ(mode->refresh_rate, 60.0f);
    // The host's density shows up as the content scale of 2 and not as pixel density, which stays
    // 1. The mode's 1080 by 1920 is therefore already in pixels.
    EXPECT_FLOAT_EQ(mode->pixel_density, 1.0f);
    EXPECT_FLOAT_EQ(VYN_GetDisplayContentScale(display), 2.0f);
    EXPECT_EQ(HostCount("initTouch"), 1);
}

TEST_F(AndroidNatives, TheThemeIsTheLastOneReportedAndChangesOnce)
{
    EXPECT_EQ(VYN_GetSystemTheme(), VYN_SYSTEM_THEME_UNKNOWN);
    UiNative("onNativeDarkModeChanged", "(Z)V", { Z(true) });
    EXPECT_EQ(VYN_GetSystemTheme(), VYN_SYSTEM_THEME_DARK);
    // Repeats the same value on purpose: the drain below collects the results of both reports and
    // must find a single change event.
    UiNative("onNativeDarkModeChanged", "(Z)V", { Z(true) });
    EXPECT_EQ(CountEvents(DrainEvents(), VYN_EVENT_SYSTEM_THEME_CHANGED), 1);

    // Reported while video is down: the next start takes it.
    VYN_QuitSubSystem(VYN_INIT_VIDEO);
    UiNative("onNativeDarkModeChanged", "(Z)V", { Z(false) });
    ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO));
    EXPECT_EQ(VYN_GetSystemTheme(), VYN_SYSTEM_THEME_LIGHT);
}

TEST_F(AndroidNatives, AnOrientationWaitsForTheDesktopSizeThatAgreesWithIt)
{
    // The natural orientation says how the degrees are read. With portrait, a rotation of 90 means
    // landscape.
    UiNative("nativeSetNaturalOrientation", "(I)V", { I(VYN_ORIENTATION_PORTRAIT) });
    DrainEvents();
    // The rotation arrives while the desktop is still 1080 by 1920. Announcing landscape now would
    // contradict the desktop mode, so the driver has to hold the event back.
    UiNative("onNativeRotationChanged", "(I)V", { I(90) });
    EXPECT_EQ(CountEvents(DrainEvents(), VYN_EVENT_DISPLAY_ORIENTATION), 0) << "the desktop is still portrait";

    // The arguments are the surface size, the device size, the density and the refresh rate. The
    // device becomes 1920 by 1080, which is wider than high and so agrees with the rotation held
    // back above.
    UiNative("nativeSetScreenResolution", "(IIIIFF)V", { I(480), I(640), I(1920), I(1080), F(2.0f), F(60.0f) });
    UiNative("onNativeResize", "()V");
    std::vector<VYN_Event> events = DrainEvents();
    // Positions in the drained batch, where -1 means not seen. They are kept because the test is
    // about the order of the two events and not just their presence.
    int mode_changed = -1, orientation = -1;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].type == VYN_EVENT_DISPLAY_DESKTOP_MODE_CHANGED && mode_changed < 0) {
            mode_changed = int(i);
        }
        if (events[i].type == VYN_EVENT_DISPLAY_ORIENTATION) {
            orientation = int(i);
            EXPECT_EQ(events[i].display.data1, VYN_ORIENTATION_LANDSCAPE);
        }
    }
    // Checked first because a missing mode change would leave -1 here, and then an orientation
    // event at any position would pass the comparison below.
    ASSERT_GE(mode_changed, 0);
    ASSERT_GT(orientation, mode_changed);
    EXPECT_EQ(VYN_GetCurrentDisplayOrientation(VYN_GetPrimaryDisplay()), VYN_ORIENTATION_LANDSCAPE);

    // On a naturally landscape device the degrees turn a quarter further.
    UiNative("nativeSetNaturalOrientation", "(I)V", { I(VYN_ORIENTATION_LANDSCAPE) });
    // The desktop is landscape by now, so these take effect without waiting for a new size. A
    // landscape device at 0 degrees stands where a portrait one stands at 90, and 180 gives the
    // flipped form.
    const struct {
        int degrees;
        VYN_DisplayOrientation expected;
    } cases[] = { { 0, VYN_ORIENTATION_LANDSCAPE }, { 180, VYN_ORIENTATION_LANDSCAPE_FLIPPED } };
    for (const auto &c : cases) {
        UiNative("onNativeRotationChanged", "(I)V", { I(c.degrees) });
        EXPECT_EQ(VYN_GetCurrentDisplayOrientation(VYN_GetPrimaryDisplay()), c.expected) << c.degrees;
    }
}

TEST_F(AndroidNatives, InsetsBecomeTheWindowSafeArea)
{
    VYN_Window *window = Window();
    ASSERT_NE(window, nullptr);
    // The order is left, right, top, bottom. In the 640 by 480 window the safe area then starts at
    // (10, 30), loses 10 + 20 from its width and 30 + 40 from its height, and measures 610 by 410.
    UiNative("onNativeInsetsChanged", "(IIII)V", { I(10), I(20), I(30), I(40) });
    VYN_Rect rect{};
    ASSERT_TRUE(VYN_GetWindowSafeArea(window, &rect));
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.y, 30);
    EXPECT_EQ(rect.w, 640 - 30);
    EXPECT_EQ(rect.h, 480 - 70);
    EXPECT_EQ(CountEvents(DrainEvents(), VYN_EVENT_WINDOW_SAFE_AREA_CHANGED), 1);
}

TEST_F(AndroidNatives, FocusAndTheScreenKeyboardAreReportedOnce)
{
    ASSERT_NE(Window(), nullptr);
    // Only a window can lose focus, which is why the test makes one before this call.
    UiNative("nativeFocusChanged", "(Z)V", { Z(false) });
    EXPECT_EQ(CountEvents(DrainEvents(), VYN_EVENT_WINDOW_FOCUS_LOST), 1);

    UiNative("onNativeScreenKeyboardShown", "()V");
    // The second report changes nothing, since the keyboard already counts as shown, so it must
    // not produce another event.
    UiNative("onNativeScreenKeyboardShown", "()V");
    UiNative("onNativeScreenKeyboardHidden", "()V");
    const std::vector<VYN_Event> events = DrainEvents();
    EXPECT_EQ(CountEvents(events, VYN_EVENT_SCREEN_KEYBOARD_SHOWN), 1);
    EXPECT_EQ(CountEvents(events, VYN_EVENT_SCREEN_KEYBOARD_HIDDEN), 1);
}

TEST_F(AndroidNatives, PinchesReachTheWindow)
{
    VYN_Window *window = Window();
    ASSERT_NE(window, nullptr);
    UiNative("onNativePinchStart", "()V");
    UiNative("onNativePinchUpdate", "(F)V", { F(1.5f) });
    UiNative("onNativePinchEnd", "()V");
    const std::vector<VYN_Event> events = DrainEvents();
    // These are fatal assertions because the checks below index element 0 of the filtered lists.
    ASSERT_EQ(OfType(events, VYN_EVENT_PINCH_BEGIN).size(), 1u);
    ASSERT_EQ(OfType(events, VYN_EVENT_PINCH_UPDATE).size(), 1u);
    ASSERT_EQ(OfType(events, VYN_EVENT_PINCH_END).size(), 1u);
    // The scale passes through exactly as the host gave it.
    EXPECT_FLOAT_EQ(OfType(events, VYN_EVENT_PINCH_UPDATE)[0].pinch.scale, 1.5f);
    // The native carries no window, so the driver has to fill in the ID of its own window.
    EXPECT_EQ(OfType(events, VYN_EVENT_PINCH_BEGIN)[0].pinch.windowID, VYN_GetWindowID(window));
}

TEST_F(AndroidNatives, TheScreenKeyboardGetsTheInputTypeAndReturnsWithANewSurface)
{
    VYN_Window *window = Window();
    ASSERT_NE(window, nullptr);
    // Asks for the screen keyboard explicitly, so the result does not depend on whether a hardware
    // keyboard is reported.
    VYN_SetHint(VYN_HINT_ENABLE_SCREEN_KEYBOARD, "1");
    HostClear();
    // The expected type is a sum of Android's input type flags: 1 for text, 16384 for sentence
    // capitals, 32768 for autocorrect, 65536 for completion and 131072 for multi-line, which makes
    // 245761.
    ASSERT_TRUE(VYN_StartTextInput(window)) << VYN_GetError();
    // Text class, sentence capitals, autocorrect and completion, multi-line.
    EXPECT_EQ(HostCount("showTextInput(245761,"), 1) << HostCalls();
    // Ends the first session, so that the start below is a new request with its own properties.
    ASSERT_TRUE(VYN_StopTextInput(window));

    const VYN_PropertiesID props = VYN_CreateProperties();
    // An explicit type replaces the computed one entirely. The host must see 3 and not 3 combined
    // with the default flags.
    VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_ANDROID_INPUTTYPE_NUMBER, 3);
    HostClear();
    ASSERT_TRUE(VYN_StartTextInputWithProperties(window, props)) << VYN_GetError();
    EXPECT_EQ(HostCount("showTextInput(3,"), 1) << HostCalls();

    // Tells the driver that the keyboard is up. The surface change below is then expected to ask
    // for it again, with the type of the running session.
    UiNative("onNativeScreenKeyboardShown", "()V");
    // Clears the log so that the count below can only come from the surface change and not from
    // the start of text input.
    HostClear();
    UiNative("onNativeSurfaceChanged", "()V");
    EXPECT_EQ(HostCount("showTextInput(3,"), 1) << HostCalls();
    VYN_DestroyProperties(props);
}

TEST_F(AndroidNatives, TheSoftReturnKeyHidesTheInputMethodOnlyByHint)
{
    VYN_Window *window = Window();
    ASSERT_NE(window, nullptr);
    // Calls the native through JNI directly because its boolean answer is what matters here. The
    // result is written through a reference capture, so this relies on OnUiThread finishing the
    // lambda before it returns.
    auto soft_return = [] {
        bool answer = false;
        OnUiThread([&](JNIEnv *e) {
            jclass cls = e->FindClass("org/libvyn/app/VYNActivity");
            answer = e->CallStaticBooleanMethod(cls, e->GetStaticMethodID(cls, "onNativeSoftReturnKey", "()Z"));
            e->DeleteLocalRef(cls);
        });
        return answer;
    };
    ASSERT_TRUE(VYN_StartTextInput(window));
    // Without the hint the native answers false and text input goes on, which leaves the return
    // key to be handled as an ordinary key.
    EXPECT_FALSE(soft_return());
    EXPECT_TRUE(VYN_TextInputActive(window));
    VYN_SetHint(VYN_HINT_RETURN_KEY_HIDES_IME, "1");
    // With the hint set, a true answer means that the key was used up, and text input must have
    // stopped by the time the native returns.
    EXPECT_TRUE(soft_return());
    EXPECT_FALSE(VYN_TextInputActive(window));

    ASSERT_TRUE(VYN_StartTextInput(window));
    // A second way to end text input from the host: losing the keyboard focus stops it without any
    // return key.
    UiNative("onNativeKeyboardFocusLost", "()V");
    EXPECT_FALSE(VYN_TextInputActive(window));
}

TEST_F(AndroidNatives, TitleResizableAndMinimiseAreHostRequests)
{
    VYN_Window *window = Window();
    ASSERT_NE(window, nullptr);
    HostClear();
    ASSERT_TRUE(VYN_SetWindowTitle(window, "Hello"));
    EXPECT_EQ(HostCount("setActivityTitle(Hello)"), 1) << HostCalls();
    ASSERT_TRUE(VYN_SetWindowResizable(window, true));
    // The size sent is that of the surface, 640 by 480, and not the 320 by 200 the window was
    // requested with. The third argument is the new resizable state, and the last is empty because
    // no orientation hint is set.
    EXPECT_EQ(HostCount("setOrientation(640,480,true,)"), 1) << HostCalls();
    ASSERT_TRUE(VYN_MinimizeWindow(window));
    EXPECT_EQ(HostCount("minimizeWindow"), 1) << HostCalls();
}

TEST_F(AndroidNatives, AMessageBoxGoesToTheHostWithItsButtonsInDisplayOrder)
{
    ASSERT_NE(Window(), nullptr);
    // The button IDs differ from the array positions, so a result that is an index instead of an
    // ID would be noticed.
    const VYN_MessageBoxButtonData buttons[] = {
        { VYN_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 10, "Yes" },
        { 0, 20, "No" },
        { VYN_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 30, "Cancel" },
    };
    VYN_MessageBoxColorScheme scheme;
    for (int i = 0; i < VYN_MESSAGEBOX_COLOR_COUNT; ++i) {
        // Red, green and blue follow different formulas, so swapped channels or entries would
        // show. Entry 1 is 10, 21, EF in hex, and with full alpha in front the host must receive
        // FF1021EF.
        scheme.colors[i] = { uint8_t(0x10 * i), uint8_t(0x20 + i), uint8_t(0xF0 - i) };
    }
    // The right-to-left flag makes the driver hand over the buttons in reverse: Cancel, No, Yes.
    // Flags, IDs and texts travel in separate arrays, so the three have to be reversed together to
    // stay matched.
    const VYN_MessageBoxData data = { VYN_MESSAGEBOX_WARNING | VYN_MESSAGEBOX_BUTTONS_RIGHT_TO_LEFT,
                                      nullptr, "Title", "Text", 3, buttons, &scheme };
    // The answer is prepared before the box is shown, because the call below returns only once it
    // has one. The host replies with a button ID, here that of No.
    CallVoid("org/libvyn/app/VYNActivity", "setMessageboxAnswer", "(I)V", 20);
    HostClear();
    int chosen = -1;
    ASSERT_TRUE(VYN_ShowMessageBox(&data, &chosen)) << VYN_GetError();
    EXPECT_EQ(chosen, 20);
    // The first argument is the two flags of the data combined, 288, passed on unchanged.
    EXPECT_EQ(HostCount("messageboxShowMessageBox(288,Title,Text)"), 1) << HostCalls();
    EXPECT_EQ(HostCount("messageboxArrays([2, 0, 1],[30, 20, 10],[Cancel, No, Yes],"
                        "[FF0020F0,FF1021EF,FF2022EE,FF3023ED,FF4024EC])"),
              1)
        << HostCalls();
}

TEST_F(AndroidNatives, KeysMapThroughTheKeycodeTable)
{
    ASSERT_NE(Window(), nullptr);
    // Pairs of Android keycode and expected scancode. The last two have scancode 0: they have no
    // mapping, yet must still send a key down and a key up.
    const struct {
        int keycode;
        uint32_t scancode;
    } cases[] = {
        { 29, 4 },   { 54, 29 },  { 131, 58 }, { 142, 69 }, { 277, 123 }, { 279, 125 },
        { 66, 40 },  { 1, 287 },  { 84, 280 }, { 259, 117 }, { 17, 0 },   { 280, 0 },
    };
    for (const auto &c : cases) {
        // Down and up are sent for one code before the next, so no key stays held and each drain
        // holds exactly one pair.
        UiNative("onNativeKeyDown", "(I)V", { I(c.keycode) });
        UiNative("onNativeKeyUp", "(I)V", { I(c.keycode) });
        const std::vector<VYN_Event> events = DrainEvents();
        const std::vector<VYN_Event> down = OfType(events, VYN_EVENT_KEY_DOWN);
        const std::vector<VYN_Event> up = OfType(events, VYN_EVENT_KEY_UP);
        ASSERT_EQ(down.size(), 1u) << c.keycode;
        ASSERT_EQ(up.size(), 1u) << c.keycode;
        EXPECT_EQ(down[0].key.scancode, c.scancode) << c.keycode;
        // The raw field keeps the host's keycode, so an application can still tell unmapped keys
        // apart when their scancode is 0.
        EXPECT_EQ(down[0].key.raw, c.keycode);
        EXPECT_EQ(down[0].key.which, 1u);
        EXPECT_TRUE(down[0].key.down);
        EXPECT_FALSE(up[0].key.down);
        const std::string unknown = "Unknown keycode " + std::to_string(c.keycode);
        // Compares two truth values, so it checks both directions: 17 and 280 must be logged as
        // unknown, and a mapped key must not be.
        EXPECT_EQ(Logged(4 /* info */, "VYN", unknown.c_str()), c.scancode == 0) << c.keycode;
    }
}

TEST_F(AndroidNatives, TouchIDsAndActions)
{
    VYN_Window *window = Window();
    ASSERT_NE(window, nullptr);
    // Actions 0 and 5 both put a finger down and 1 and 6 both lift one, for the first and for
    // further pointers. Action 2 moves, 3 cancels and 4 has no finger event.
    const struct {
        int device, pointer, action;
        uint32_t type; // 0: ignored
    } cases[] = {
        { 0, 0, 0, VYN_EVENT_FINGER_DOWN },     { 0, 0, 2, VYN_EVENT_FINGER_MOTION },
        { 0, 0, 1, VYN_EVENT_FINGER_UP },       { -1, 1, 5, VYN_EVENT_FINGER_DOWN },
        { -1, 1, 6, VYN_EVENT_FINGER_UP },      { 0, 2, 0, VYN_EVENT_FINGER_DOWN },
        { 0, 2, 3, VYN_EVENT_FINGER_CANCELED }, { 0, 3, 4, 0 },
    };
    float x = 0.0f;
    for (const auto &c : cases) {
        x += 0.1f; // a new position each time, so motion is motion
        UiNative("onNativeTouch", "(IIIFFF)V", { I(c.device), I(c.pointer), I(c.action), F(x), F(0.5f), F(0.75f) });
        std::vector<VYN_Event> fingers;
        for (const VYN_Event &event : DrainEvents()) {
            // Relies on the finger event types being numbered consecutively from down to canceled.
            // Other events in the batch, such as mouse events, are left out.
            if (event.type >= VYN_EVENT_FINGER_DOWN && event.type <= VYN_EVENT_FINGER_CANCELED) {
                fingers.push_back(event);
            }
        }
        if (c.type == 0) {
            EXPECT_TRUE(fingers.empty()) << c.action;
            continue;
        }
        ASSERT_EQ(fingers.size(), 1u) << c.device << "/" << c.action;
        EXPECT_EQ(fingers[0].type, c.type);
        // Device 0 becomes touch ID 1, while -1 becomes -3. Adding one to -1 as well would give 0.
        EXPECT_EQ(int64_t(fingers[0].tfinger.touchID), c.device == 0 ? 1 : -3);
        // Finger IDs are the pointer number plus one, so pointer 0 does not turn into ID 0.
        EXPECT_EQ(fingers[0].tfinger.fingerID, uint64_t(c.pointer + 1));
        // The x position is compared only where the finger lands or moves. The y position is the
        // same in every report and can be checked for each event.
        if (c.type == VYN_EVENT_FINGER_DOWN || c.type == VYN_EVENT_FINGER_MOTION) {
            EXPECT_FLOAT_EQ(fingers[0].tfinger.x, x);
        }
        EXPECT_FLOAT_EQ(fingers[0].tfinger.y, 0.5f);
        EXPECT_EQ(fingers[0].tfinger.windowID, VYN_GetWindowID(window));
    }
    EXPECT_EQ(VYN_GetTouchDeviceType(1), VYN_TOUCH_DEVICE_DIRECT);

    // A device the host announces by name, under the same ID rule.
    OnUiThread([](JNIEnv *e) {
        jclass cls = e->FindClass("org/libvyn/app/VYNActivity");
        jstring name = e->NewStringUTF("stylus pad");
        e->CallStaticVoidMethod(cls, e->GetStaticMethodID(cls, "nativeAddTouch", "(ILjava/lang/String;)V"), 5, name);
        e->DeleteLocalRef(name);
        e->DeleteLocalRef(cls);
    });
    // The name is looked up under 6 because the announced device 5 is shifted by one, just as in
    // the touch reports above.
    EXPECT_STREQ(VYN_GetTouchDeviceName(6), "stylus pad");
}

TEST_F(AndroidNatives, MouseButtonsChangeOneAtATimeAndTheWheelScrolls)
{
    ASSERT_NE(Window(), nullptr);
    // The arguments are the full button state, the action, x, y and whether the motion is
    // relative. The state is a mask of the buttons held, so the driver has to compare it with the
    // previous one to find what changed.
    UiNative("onNativeMouse", "(IIFFZ)V", { I(0x1), I(0), F(10.0f), F(20.0f), Z(false) });
    std::vector<VYN_Event> presses = OfType(DrainEvents(), VYN_EVENT_MOUSE_BUTTON_DOWN);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].button.button, 1);
    EXPECT_EQ(presses[0].button.which, 0u) << "a real mouse outside relative mode";

    // From 0x1 to 0x3 only bit 0x2 changes. That is the right button, which has number 3, and the
    // left one must not be reported again.
    UiNative("onNativeMouse", "(IIFFZ)V", { I(0x3), I(0), F(10.0f), F(20.0f), Z(false) });
    presses = OfType(DrainEvents(), VYN_EVENT_MOUSE_BUTTON_DOWN);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].button.button, 3) << "only the newly pressed right button";

    // The mask goes back from 0x3 to 0x1, so the right button is released while the left stays
    // held.
    UiNative("onNativeMouse", "(IIFFZ)V", { I(0x1), I(1), F(10.0f), F(20.0f), Z(false) });
    std::vector<VYN_Event> releases = OfType(DrainEvents(), VYN_EVENT_MOUSE_BUTTON_UP);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].button.button, 3);

    // For action 8 the two floats are scroll amounts and not a position.
    UiNative("onNativeMouse", "(IIFFZ)V", { I(0), I(8), F(1.5f), F(-2.0f), Z(false) });
    std::vector<VYN_Event> events = DrainEvents();
    std::vector<VYN_Event> wheels = OfType(events, VYN_EVENT_MOUSE_WHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_FLOAT_EQ(wheels[0].wheel.x, 1.5f);
    EXPECT_FLOAT_EQ(wheels[0].wheel.y, -2.0f);
    EXPECT_EQ(wheels[0].wheel.direction, 0u);

    // Action 7 only moves the pointer: one motion event at the new place and no button press.
    UiNative("onNativeMouse", "(IIFFZ)V", { I(0), I(7), F(30.0f), F(40.0f), Z(false) });
    events = DrainEvents();
    ASSERT_EQ(OfType(events, VYN_EVENT_MOUSE_MOTION).size(), 1u);
    EXPECT_TRUE(OfType(events, VYN_EVENT_MOUSE_BUTTON_DOWN).empty());
    EXPECT_FLOAT_EQ(OfType(events, VYN_EVENT_MOUSE_MOTION)[0].motion.x, 30.0f);
}

TEST_F(AndroidNatives, APenIsAddedOnItsFirstReportAndSendsItsButtons)
{
    ASSERT_NE(Window(), nullptr);
    // Down with the eraser bit and button 1.
    UiNative("onNativePen", "(IIIIFFF)V",
             { I(4), I(VYN_PEN_DEVICE_TYPE_DIRECT), I((1 << 30) | 0x2), I(0), F(5.0f), F(6.0f), F(0.5f) });
    std::vector<VYN_Event> events = DrainEvents();
    // Each report can yield several events, so the batch is kept and filtered by type.
    std::vector<VYN_Event> touches = OfType(events, VYN_EVENT_PEN_DOWN);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_TRUE(touches[0].ptouch.eraser);
    std::vector<VYN_Event> buttons = OfType(events, VYN_EVENT_PEN_BUTTON_DOWN);
    ASSERT_EQ(buttons.size(), 1u);
    // The bit number in the mask is the button number: 0x2 is bit 1, so button 1. Bit 30 is not a
    // button but marks the eraser, which is why a single button event is expected.
    EXPECT_EQ(buttons[0].pbutton.button, 1);
    // The driver gives the pen its own ID, so the test takes it from the event instead of assuming
    // the host's 4.
    const VYN_PenID pen = touches[0].ptouch.which;
    EXPECT_EQ(VYN_GetPenDeviceType(pen), VYN_PEN_DEVICE_TYPE_DIRECT);

    // Same pen: button 1 released and button 3 pressed, one change each; then up.
    UiNative("onNativePen", "(IIIIFFF)V",
             { I(4), I(VYN_PEN_DEVICE_TYPE_DIRECT), I(0x8), I(1), F(5.0f), F(6.0f), F(0.0f) });
    // The mask went from 0x2 to 0x8. Bit 1 was cleared and bit 3 set, which makes one release and
    // one press next to the pen being lifted.
    events = DrainEvents();
    ASSERT_EQ(OfType(events, VYN_EVENT_PEN_BUTTON_UP).size(), 1u);
    ASSERT_EQ(OfType(events, VYN_EVENT_PEN_BUTTON_DOWN).size(), 1u);
    EXPECT_EQ(OfType(events, VYN_EVENT_PEN_BUTTON_DOWN)[0].pbutton.button, 3);
    ASSERT_EQ(OfType(events, VYN_EVENT_PEN_UP).size(), 1u);
    // The same ID shows that the second report found the existing pen and did not add another.
    EXPECT_EQ(OfType(events, VYN_EVENT_PEN_UP)[0].ptouch.which, pen);
}

TEST_F(AndroidNatives, CursorsAndRelativeModeGoThroughTheHost)
{
    ASSERT_NE(Window(), nullptr);
    // An answer of 0 stands for a host that could not make the cursor.
    CallVoid("org/libvyn/app/VYNActivity", "setCustomCursorAnswer", "(I)V", 0);
    VYN_Surface *image = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_ARGB8888);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(VYN_CreateColorCursor(image, 0, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    // The first argument is the number of pixels, 2 times 2, followed by the width, height and hot
    // spot.
    EXPECT_EQ(HostCount("createCustomCursor(4,2,2,0,0)"), 1) << HostCalls();
    VYN_DestroySurface(image);

    CallVoid("org/libvyn/app/VYNActivity", "setRelativeMouseSupported", "(Z)V", JNI_FALSE);
    HostClear();
    // The driver must ask the host for support first. On a refusal it fails without trying to
    // switch the mode, hence the count of 0 below.
    EXPECT_FALSE(VYN_SetWindowRelativeMouseMode(Window(), true));
    EXPECT_EQ(HostCount("supportsRelativeMouse"), 1) << HostCalls();
    EXPECT_EQ(HostCount("setRelativeMouseEnabled"), 0);

    CallVoid("org/libvyn/app/VYNActivity", "setRelativeMouseSupported", "(Z)V", JNI_TRUE);
    EXPECT_TRUE(VYN_SetWindowRelativeMouseMode(Window(), true)) << VYN_GetError();
    EXPECT_EQ(HostCount("setRelativeMouseEnabled(true)"), 1) << HostCalls();
}

TEST_F(AndroidNatives, HidingTheCursorShowsOneBlankHostCursor)
{
    ASSERT_NE(Window(), nullptr);
    HostClear();
    ASSERT_TRUE(VYN_HideCursor()) << VYN_GetError();
    ASSERT_TRUE(VYN_ShowCursor()) << VYN_GetError();
    ASSERT_TRUE(VYN_HideCursor()) << VYN_GetError();
    // Hiding uses a cursor of a single pixel. It is created at the first hide and reused at the
    // second, so there is one creation but two calls to set it.
    EXPECT_EQ(HostCount("createCustomCursor(1,1,1,0,0)"), 1) << HostCalls();
    EXPECT_EQ(HostCount("setCustomCursor("), 2) << HostCalls();
    // The one show between the two hides puts the system cursor back.
    EXPECT_EQ(HostCount("setSystemCursor(0)"), 1) << HostCalls();
}

TEST_F(AndroidNatives, TheDefaultSystemCursorFollowsItsHint)
{
    const struct {
        const char *hint;
        const char *call;
    } cases[] = { { "3", "setSystemCursor(3)" }, { "20", "setSystemCursor(0)" } };
    for (const auto &c : cases) {
        // Video is restarted for each case so that the default cursor is made again with the new
        // hint in place.
        VYN_QuitSubSystem(VYN_INIT_VIDEO);
        VYN_SetHint("VYN_MOUSE_DEFAULT_SYSTEM_CURSOR", c.hint);
        ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
        // Hiding first makes the show below a real change that has to reach the host. The log is
        // cleared in between to leave the hide out of the count.
        ASSERT_TRUE(VYN_HideCursor());
        HostClear();
        ASSERT_TRUE(VYN_ShowCursor());
        EXPECT_EQ(HostCount(c.call), 1) << c.hint << ": " << HostCalls();
    }
}

TEST_F(AndroidNatives, TheScreenSaverIsSuspendedThroughTheHost)
{
    HostClear();
    ASSERT_TRUE(VYN_EnableScreenSaver());
    // The second argument says whether the screen is to be kept on, so it is the reverse of the
    // screen saver state: 0 when enabled, 1 when disabled.
    EXPECT_EQ(HostCount("sendMessage(5,0)"), 1) << HostCalls();
    ASSERT_TRUE(VYN_DisableScreenSaver());
    EXPECT_EQ(HostCount("sendMessage(5,1)"), 1) << HostCalls();
}

TEST_F(AndroidNatives, TheSystemVulkanLoaderLacksTheAndroidSurface)
{
    // A null path without a library hint picks the system's own loader. The message expected next
    // needs that loader to be present and to offer VK_KHR_surface, because that extension is
    // checked first.
    EXPECT_FALSE(VYN_Vulkan_LoadLibrary(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Installed Vulkan doesn't implement the VK_KHR_android_surface extension");
    // What an instance for this driver needs, loaded or not.
    uint32_t count = 0;
    // The list is fixed by the driver and does not depend on a loaded library, so it is available
    // even after the failure above.
    const char *const *names = VYN_Vulkan_GetInstanceExtensions(&count);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0], "VK_KHR_surface");
    EXPECT_STREQ(names[1], "VK_KHR_android_surface");
}

} // namespace
