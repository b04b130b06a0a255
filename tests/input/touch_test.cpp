// Touch registry: devices, fingers down and spares, finger events, and the pointer events
// made from touch.
#include "input_fixture.h"

using input_test::Drain;

namespace {

// Default device of the helpers below. It is not 0, because 0 ends the list that
// VYN_GetTouchDevices returns.
constexpr VYN_TouchID kScreen = 10;

// Sends finger reports to registered touch devices and checks the finger events, the stored finger
// records and the mouse events made from them. A device has to be added before its fingers are
// sent, and the helpers use kScreen unless told otherwise. One finger at a time holds the pointer:
// it moves the mouse and keeps the left button pressed until it is lifted or its device is
// removed.
class TouchTest : public InputTest {
protected:
    void SetUp() override
    {
        // GoogleTest runs only the most derived SetUp, so the base one has to be called here or it
        // would not run.
        InputTest::SetUp();
        // Start from an empty registry: no "mouse_input" device.
        VYN_SetHint("VYN_MOUSE_TOUCH_EVENTS", "0");
    }
    void Down(VYN_FingerID f, float x, float y, VYN_TouchID t = kScreen)
    {
        VYN_SendTouch(0, t, f, window, VYN_EVENT_FINGER_DOWN, x, y, 0.5f);
    }
    // Reports a lift at (0.9, 0.9), where none of the fingers lifted in these tests is, so that a
    // test can tell the stored position from the reported one.
    void Up(VYN_FingerID f, VYN_TouchID t = kScreen)
    {
        VYN_SendTouch(0, t, f, window, VYN_EVENT_FINGER_UP, 0.9f, 0.9f, 0.0f);
    }
    std::vector<VYN_Event> Fingers()
    {
        return Drain({VYN_EVENT_FINGER_DOWN, VYN_EVENT_FINGER_UP, VYN_EVENT_FINGER_MOTION, VYN_EVENT_FINGER_CANCELED});
    }
    std::vector<VYN_Event> Pointer()
    {
        return Drain({VYN_EVENT_MOUSE_MOTION, VYN_EVENT_MOUSE_BUTTON_DOWN, VYN_EVENT_MOUSE_BUTTON_UP});
    }
};

TEST_F(TouchTest, RegistryAndQueries)
{
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int count = -1;
    VYN_TouchID *ids = VYN_GetTouchDevices(&count);
    // An empty registry still gives an allocated list holding just the 0 terminator, so null is
    // left to mean failure and the caller frees the list even here.
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ids[0], 0u);
    VYN_free(ids);

    EXPECT_EQ(VYN_AddTouch(kScreen, VYN_TOUCH_DEVICE_DIRECT, "screen"), 0);
    // Adding a known ID returns its existing index and changes nothing: the name stays "screen"
    // and the type stays direct, as checked below.
    EXPECT_EQ(VYN_AddTouch(kScreen, VYN_TOUCH_DEVICE_INDIRECT_ABSOLUTE, "again"), 0);
    // A null name is accepted and reads back as an empty string.
    EXPECT_EQ(VYN_AddTouch(11, VYN_TOUCH_DEVICE_INDIRECT_RELATIVE, nullptr), 1);
    ids = VYN_GetTouchDevices(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], kScreen);
    EXPECT_EQ(ids[1], 11u);
    EXPECT_EQ(ids[2], 0u);
    VYN_free(ids);
    EXPECT_STREQ(VYN_GetTouchDeviceName(kScreen), "screen");
    EXPECT_STREQ(VYN_GetTouchDeviceName(11), "");
    EXPECT_EQ(VYN_GetTouchDeviceType(kScreen), VYN_TOUCH_DEVICE_DIRECT);
    EXPECT_EQ(VYN_GetTouchDeviceType(11), VYN_TOUCH_DEVICE_INDIRECT_RELATIVE);

    // This ID is 2^32 + 5. The lookup uses all 64 bits, but the message prints only the low 32,
    // hence the 5.
    EXPECT_EQ(VYN_GetTouchDeviceName(0x100000005ull), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Unknown touch device id 5, cannot reset");
    EXPECT_EQ(VYN_GetTouchDeviceType(77), VYN_TOUCH_DEVICE_INVALID);
    // Clears the error of the failed lookups above, so the empty string below proves that the next
    // call sets none.
    VYN_ClearError();
    EXPECT_EQ(VYN_GetTouchFingers(VYN_PEN_TOUCHID, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), ""); // the synthetic devices are looked up silently

    VYN_DelTouch(kScreen); // the last device moves into the freed slot
    ids = VYN_GetTouchDevices(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], 11u);
    VYN_free(ids);
}

TEST_F(TouchTest, FingersDownUpMotionAndCancel)
{
    ASSERT_GE(VYN_AddTouch(kScreen, VYN_TOUCH_DEVICE_DIRECT, ""), 0);
    int count = -1;
    VYN_Finger **fingers = VYN_GetTouchFingers(kScreen, &count);
    // A device with no fingers down gives a list with only its null terminator, not a null
    // pointer.
    ASSERT_NE(fingers, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(fingers[0], nullptr);
    VYN_free(fingers);

    Down(1, 0.1f, 0.2f);
    Down(1, 0.3f, 0.4f); // already down: cancelled at its old place first
    auto events = Fingers();
    // Three events from two calls: the first down, the cancel of that finger, and the second down.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].type, uint32_t(VYN_EVENT_FINGER_CANCELED));
    EXPECT_EQ(events[1].tfinger.x, 0.1f);
    EXPECT_EQ(events[2].type, uint32_t(VYN_EVENT_FINGER_DOWN));
    EXPECT_EQ(events[2].tfinger.x, 0.3f);
    EXPECT_EQ(events[2].tfinger.windowID, VYN_GetWindowID(window));
    EXPECT_EQ(events[2].tfinger.touchID, kScreen);

    VYN_SendTouchMotion(0, kScreen, 2, window, 0.5f, 0.5f, 1.0f); // not down: becomes a down
    VYN_SendTouchMotion(0, kScreen, 2, window, 0.5f, 0.5f, 1.0f); // unchanged: nothing
    VYN_SendTouchMotion(0, kScreen, 2, window, 0.75f, 0.25f, 1.0f);
    events = Fingers();
    // Three motion reports, two events: the first turns into a down and the repeat is swallowed.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_FINGER_DOWN));
    EXPECT_EQ(events[1].type, uint32_t(VYN_EVENT_FINGER_MOTION));
    // The deltas run from the stored position: 0.75 - 0.5 = 0.25 and 0.25 - 0.5 = -0.25. These
    // values are exact in binary, so comparing floats for equality works.
    EXPECT_EQ(events[1].tfinger.dx, 0.25f);
    EXPECT_EQ(events[1].tfinger.dy, -0.25f);

    Down(3, 0.9f, 0.1f);
    Up(1);
    events = Fingers();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, uint32_t(VYN_EVENT_FINGER_UP));
    EXPECT_EQ(events[1].tfinger.x, 0.3f); // the stored position, not the one reported
    EXPECT_EQ(events[1].tfinger.dx, 0.0f);
    EXPECT_EQ(events[1].tfinger.pressure, 0.0f);
    Up(1); // no longer down: nothing
    EXPECT_TRUE(Fingers().empty());

    fingers = VYN_GetTouchFingers(kScreen, &count);
    ASSERT_NE(fingers, nullptr);
    // Finger 1 was lifted from the front of 1, 2, 3. The rest close up in order, unlike the device
    // list, where the last entry fills the gap.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(fingers[0]->id, 2u); // order of going down is kept
    EXPECT_EQ(fingers[1]->id, 3u);
    EXPECT_EQ(fingers[1]->x, 0.9f);
    EXPECT_EQ(fingers[2], nullptr);
    VYN_free(fingers);

    Down(4, 0.2f, 0.2f); // reuses the spare record
    fingers = VYN_GetTouchFingers(kScreen, &count);
    ASSERT_EQ(count, 3);
    // A reused record still goes to the end of the list, behind fingers 2 and 3.
    EXPECT_EQ(fingers[2]->id, 4u);
    VYN_free(fingers);
}

TEST_F(TouchTest, FirstFingerDrivesThePointer)
{
    ASSERT_GE(VYN_AddTouch(kScreen, VYN_TOUCH_DEVICE_DIRECT, ""), 0);
    Down(1, 1.0f, 0.5f);
    auto pointer = Pointer();
    // The motion comes before the press, so the button goes down where the finger is.
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_EQ(pointer[0].type, uint32_t(VYN_EVENT_MOUSE_MOTION));
    EXPECT_EQ(pointer[0].motion.which, VYN_TOUCH_MOUSEID);
    EXPECT_EQ(pointer[0].motion.x, 639.0f); // x = 1.0 is the last pixel
    EXPECT_EQ(pointer[0].motion.y, 240.0f);
    EXPECT_EQ(pointer[1].type, uint32_t(VYN_EVENT_MOUSE_BUTTON_DOWN));
    EXPECT_EQ(pointer[1].button.which, VYN_TOUCH_MOUSEID);
    EXPECT_EQ(pointer[1].button.button, VYN_BUTTON_LEFT);

    // Finger 1 still holds the pointer, so the down, motion and up of a second finger make no
    // mouse events.
    Down(2, 0.1f, 0.1f);
    VYN_SendTouchMotion(0, kScreen, 2, window, 0.2f, 0.2f, 0.5f);
    Up(2);
    EXPECT_TRUE(Pointer().empty());
    VYN_SendTouchMotion(0, kScreen, 1, window, 0.5f, 0.5f, 0.5f);
    pointer = Pointer();
    ASSERT_EQ(pointer.size(), 1u);
    // 0.5 * 640 = 320. The same scale would put 1.0 at 640, outside the window, so that case is
    // held to 639.
    EXPECT_EQ(pointer[0].motion.x, 320.0f);
    Up(1);
    pointer = Pointer();
    // Lifting gives only the button release. The place reported with the lift does not move the
    // pointer.
    ASSERT_EQ(pointer.size(), 1u);
    EXPECT_EQ(pointer[0].type, uint32_t(VYN_EVENT_MOUSE_BUTTON_UP));

    Down(5, 0.25f, 0.25f); // the next finger takes over
    pointer = Pointer();
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_EQ(pointer[1].type, uint32_t(VYN_EVENT_MOUSE_BUTTON_DOWN));
}

TEST_F(TouchTest, RemovingTheTrackedDeviceReleasesThePointer)
{
    ASSERT_GE(VYN_AddTouch(kScreen, VYN_TOUCH_DEVICE_DIRECT, ""), 0);
    ASSERT_GE(VYN_AddTouch(20, VYN_TOUCH_DEVICE_DIRECT, ""), 0);
    Down(1, 0.5f, 0.5f);
    Drain();
    EXPECT_EQ(VYN_GetMouseState(nullptr, nullptr), VYN_BUTTON_LMASK);
    // Removes the device while its finger is still down. The left button has to be released here,
    // as no finger-up will follow from that device.
    VYN_DelTouch(kScreen);
    EXPECT_EQ(VYN_GetMouseState(nullptr, nullptr), 0u);
    // And another device can drive the pointer again.
    Down(1, 0.5f, 0.5f, 20);
    auto pointer = Pointer();
    ASSERT_FALSE(pointer.empty());
    // Only the last event is checked: whatever comes before it, the sequence has to end with a
    // press.
    EXPECT_EQ(pointer.back().type, uint32_t(VYN_EVENT_MOUSE_BUTTON_DOWN));
    EXPECT_EQ(VYN_GetMouseState(nullptr, nullptr), VYN_BUTTON_LMASK);
}

TEST_F(TouchTest, PointerEmulationFollowsItsHint)
{
    ASSERT_GE(VYN_AddTouch(kScreen, VYN_TOUCH_DEVICE_DIRECT, ""), 0);
    VYN_SetHint("VYN_TOUCH_MOUSE_EVENTS", "0");
    Down(1, 0.5f, 0.5f);
    VYN_SendTouchMotion(0, kScreen, 1, window, 0.6f, 0.5f, 0.5f);
    Up(1);
    // Drained once and filtered twice, because a second drain would find the queue already
    // emptied.
    auto all = Drain();
    EXPECT_TRUE(input_test::Only(all, {VYN_EVENT_MOUSE_MOTION, VYN_EVENT_MOUSE_BUTTON_DOWN}).empty());
    // Turning the hint off leaves the finger events themselves alone: down, motion and up all
    // arrive.
    EXPECT_EQ(input_test::Only(all, {VYN_EVENT_FINGER_DOWN, VYN_EVENT_FINGER_MOTION, VYN_EVENT_FINGER_UP}).size(),
              3u);
}

TEST_F(TouchTest, PinchEventsArePosted)
{
    // Pinches are sent without any touch device or finger being registered; the call posts them
    // directly with the given scale.
    VYN_SendPinch(VYN_EVENT_PINCH_BEGIN, 0, window, 1.0f);
    VYN_SendPinch(VYN_EVENT_PINCH_UPDATE, 0, window, 1.5f);
    VYN_SendPinch(VYN_EVENT_PINCH_END, 0, window, 1.5f);
    auto events = Drain({VYN_EVENT_PINCH_BEGIN, VYN_EVENT_PINCH_UPDATE, VYN_EVENT_PINCH_END});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].pinch.scale, 1.5f);
}

} // namespace
