// Start-up and shut-down of the input layers with video: the synthetic touch devices and
// nothing left behind from one cycle to the next.
#include "input_fixture.h"

namespace {

void UseEverything()
{
    VYN_Window *window = VYN_CreateWindow("input", 320, 200, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_AddKeyboard(3, "keys");
    VYN_SendKeyboardUnicodeKey(0, 0x4E00);
    VYN_AddTouch(7, VYN_TOUCH_DEVICE_DIRECT, "screen");
    VYN_SendTouch(0, 7, 1, window, VYN_EVENT_FINGER_DOWN, 0.5f, 0.5f, 1.0f);
    VYN_SendMouseButton(0, window, 1, VYN_BUTTON_LEFT, true);
    const VYN_PenID pen = VYN_AddPenDevice(0, nullptr, window, nullptr, 9, true);
    VYN_SendPenTouch(0, pen, window, false, true);
    VYN_Surface *surface = VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_ARGB8888);
    VYN_SetCursor(VYN_CreateColorCursor(surface, 0, 0));
    VYN_DestroySurface(surface);
    input_test::Drain();
}

bool StartVideo()
{
    VYN_SetMainReady();
    input_test::WireVideoSubsystem();
    VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "dummy");
    return VYN_Init(VYN_INIT_VIDEO);
}

TEST(InputLifecycle, SyntheticDevicesComeAndGoWithVideo)
{
    ASSERT_TRUE(StartVideo()) << VYN_GetError();
    // The pointer registers "mouse_input" before the touch layer starts; it must survive that.
    EXPECT_STREQ(VYN_GetTouchDeviceName(VYN_MOUSE_TOUCHID), "mouse_input");
    UseEverything();
    EXPECT_STREQ(VYN_GetTouchDeviceName(VYN_PEN_TOUCHID), "pen_input");
    VYN_Quit();
    int count = -1;
    VYN_TouchID *ids = VYN_GetTouchDevices(&count);
    EXPECT_EQ(count, 0);
    VYN_free(ids);
    EXPECT_FALSE(VYN_HasKeyboard());
    EXPECT_EQ(VYN_GetCursor(), nullptr);
}

TEST(InputLifecycle, RepeatedCyclesDoNotAccumulateMemory)
{
    int after[3] = {};
    for (int &n : after) {
        ASSERT_TRUE(StartVideo()) << VYN_GetError();
        UseEverything();
        VYN_Quit();
        n = VYN_GetNumAllocations();
    }
    EXPECT_EQ(after[1], after[2]);
}

} // namespace
