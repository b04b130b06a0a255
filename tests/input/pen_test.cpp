// Pens: registration, axes and status, proximity (immediate and deferred), tip and eraser,
// buttons, and the pointer and touch events made from them.
#include "input_fixture.h"

using input_test::Drain;
using input_test::TypesOf;

namespace {

// Feeds pen reports into the library through the VYN_SendPen calls and checks what lands in the
// event queue. One report can yield two kinds of event, the pen's own and the mouse or finger
// events made from it, so the helpers sort each drain into two lists. A test sends reports, then
// collects either list. Asking for one leaves the other's events stored, so a test that needs a
// clean start has to empty both.
class PenTest : public InputTest {
protected:
    // Registers a direct pen on the fixture's window. With in_proximity left true, registration
    // itself queues a proximity-in event, which is why many tests drain once before they start.
    // The check is EXPECT rather than ASSERT because ASSERT cannot be used in a function that
    // returns a value.
    VYN_PenID AddPen(uint64_t handle, bool in_proximity = true)
    {
        VYN_PenInfo info = {};
        info.device_type = VYN_PEN_DEVICE_TYPE_DIRECT;
        const VYN_PenID id = VYN_AddPenDevice(0, "stylus", window, &info, handle, in_proximity);
        EXPECT_NE(id, 0u);
        return id;
    }
    static inline const std::vector<uint32_t> kPenTypes = {VYN_EVENT_PEN_PROXIMITY_IN, VYN_EVENT_PEN_PROXIMITY_OUT, VYN_EVENT_PEN_DOWN,
                      VYN_EVENT_PEN_UP, VYN_EVENT_PEN_BUTTON_DOWN, VYN_EVENT_PEN_BUTTON_UP,
                      VYN_EVENT_PEN_MOTION, VYN_EVENT_PEN_AXIS};
    static inline const std::vector<uint32_t> kEmulatedTypes = {VYN_EVENT_MOUSE_MOTION, VYN_EVENT_MOUSE_BUTTON_DOWN, VYN_EVENT_MOUSE_BUTTON_UP,
                      VYN_EVENT_FINGER_DOWN, VYN_EVENT_FINGER_UP, VYN_EVENT_FINGER_MOTION,
                      VYN_EVENT_FINGER_CANCELED};
    // Each drain splits the queue into the pen's own events and those made from them; each
    // getter hands out (and forgets) what has been collected so far.
    void Take()
    {
        // Takes the whole queue at once. Events in neither type list are dropped here, since this
        // local copy is all that is left of them.
        auto all = Drain();
        for (const VYN_Event &e : input_test::Only(all, kPenTypes)) {
            // Appends instead of replacing, so events set aside while the other getter ran are
            // still there when their own getter is called.
            pen_events.push_back(e);
        }
        for (const VYN_Event &e : input_test::Only(all, kEmulatedTypes)) {
            made.push_back(e);
        }
    }
    std::vector<VYN_Event> PenEvents()
    {
        Take();
        // Returns the collected events and leaves the member empty in one step, so no event is
        // handed out twice.
        return std::exchange(pen_events, {});
    }
    std::vector<VYN_Event> Emulated()
    {
        Take();
        return std::exchange(made, {});
    }
    // Events already taken off the queue but not yet asked for by a getter.
    std::vector<VYN_Event> pen_events, made;
};

TEST_F(PenTest, RegistrationStatusAndPenTouchDevice)
{
    // The pen touch device does not exist until the first pen is added, so this has to run before
    // AddPen.
    EXPECT_EQ(VYN_GetTouchDeviceType(VYN_PEN_TOUCHID), VYN_TOUCH_DEVICE_INVALID);
    // Added out of proximity, so no proximity event is queued and the axis events below can be
    // counted exactly.
    const VYN_PenID pen = AddPen(42, false);
    EXPECT_STREQ(VYN_GetTouchDeviceName(VYN_PEN_TOUCHID), "pen_input");
    // The hint acts at once: "0" removes the pen touch device and "1" brings it back, while the
    // pen itself stays registered, as the lookup by handle then shows.
    VYN_SetHint("VYN_PEN_TOUCH_EVENTS", "0");
    EXPECT_EQ(VYN_GetTouchDeviceType(VYN_PEN_TOUCHID), VYN_TOUCH_DEVICE_INVALID);
    VYN_SetHint("VYN_PEN_TOUCH_EVENTS", "1");
    EXPECT_EQ(VYN_GetTouchDeviceType(VYN_PEN_TOUCHID), VYN_TOUCH_DEVICE_DIRECT);

    EXPECT_EQ(VYN_FindPenByHandle(42), pen);
    EXPECT_EQ(VYN_FindPenByHandle(43), 0u);
    EXPECT_EQ(VYN_GetPenDeviceType(pen), VYN_PEN_DEVICE_TYPE_DIRECT);
    EXPECT_EQ(VYN_GetPenDeviceType(0), VYN_PEN_DEVICE_TYPE_INVALID);
    EXPECT_STREQ(VYN_GetError(), "Invalid pen instance ID");
    // An ID that was not handed out fails like 0 does, and a null axis array with a count of 0 is
    // accepted when only the state is wanted.
    EXPECT_EQ(VYN_GetPenStatus(pen + 1000, nullptr, 0), 0u);
    EXPECT_STREQ(VYN_GetError(), "Invalid pen instance ID");

    VYN_SendPenAxis(0, pen, window, VYN_PEN_AXIS_PRESSURE, 0.5f);
    VYN_SendPenAxis(0, pen, window, VYN_PEN_AXIS_PRESSURE, 0.5f); // unchanged: nothing
    VYN_SendPenAxis(0, pen, window, VYN_PEN_AXIS_TANGENTIAL_PRESSURE, 0.25f);
    auto events = PenEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].paxis.axis, uint32_t(VYN_PEN_AXIS_PRESSURE));
    EXPECT_EQ(events[0].paxis.value, 0.5f);
    EXPECT_EQ(events[0].paxis.which, pen);
    EXPECT_EQ(events[0].paxis.pen_state, 0u); // axis reports do not bring the pen in
    float axes[9];
    // Prefilled with -1 so that a slot the call sets to 0 can be told from one it leaves alone.
    // Slots 7 and 8 must come back as 0.
    std::fill(std::begin(axes), std::end(axes), -1.0f);
    // The status is 0 because the pen is neither near nor touching, yet its stored axis values are
    // still reported.
    EXPECT_EQ(VYN_GetPenStatus(pen, axes, 9), 0u);
    EXPECT_EQ(axes[0], 0.5f);
    EXPECT_EQ(axes[6], 0.25f);
    EXPECT_EQ(axes[7], 0.0f);
    EXPECT_EQ(axes[8], 0.0f);

    std::vector<std::pair<VYN_PenID, uint64_t>> removed;
    // A lambda without captures converts to a plain function pointer, so the list has to reach it
    // through userdata.
    VYN_RemoveAllPenDevices(
        [](VYN_PenID id, uint64_t handle, void *userdata) {
            static_cast<std::vector<std::pair<VYN_PenID, uint64_t>> *>(userdata)->push_back({id, handle});
        },
        &removed);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].first, pen);
    EXPECT_EQ(removed[0].second, 42u);
    EXPECT_EQ(VYN_FindPenByHandle(42), 0u);
}

TEST_F(PenTest, ProximityImmediateDeferredAndWithdrawn)
{
    const VYN_PenID pen = AddPen(1);
    auto events = PenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_PEN_PROXIMITY_IN));
    EXPECT_EQ(events[0].pproximity.pen_state, VYN_PEN_INPUT_IN_PROXIMITY);
    EXPECT_EQ(events[0].pproximity.windowID, VYN_GetWindowID(window));

    // Out, then motion before the pump: nothing about proximity at all.
    VYN_SendPenProximity(0, pen, window, false, false);
    // The proximity-out sent just before is held until the pump runs. This motion arrives first
    // and cancels it, so no out and in pair is seen.
    VYN_SendPenMotion(0, pen, window, 5, 5);
    events = PenEvents();
    EXPECT_EQ(TypesOf(events), std::vector<uint32_t>{VYN_EVENT_PEN_MOTION});

    // Out, then the pump: the pen leaves.
    VYN_SendPenProximity(0, pen, window, false, false);
    // Draining pumps, and that is what turns the held proximity-out into an event.
    events = PenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_PEN_PROXIMITY_OUT));
    EXPECT_EQ(events[0].pproximity.pen_state, 0u);

    // Motion brings it back.
    VYN_SendPenMotion(0, pen, window, 6, 5);
    EXPECT_EQ(TypesOf(PenEvents()),
              (std::vector<uint32_t>{VYN_EVENT_PEN_PROXIMITY_IN, VYN_EVENT_PEN_MOTION}));
}

TEST_F(PenTest, DeferredProximityOutSurvivesTheWindowGoing)
{
    const VYN_PenID pen = AddPen(1);
    PenEvents();
    VYN_SendPenProximity(0, pen, window, false, false);
    VYN_DestroyWindow(window);
    // Clears the fixture's pointer, which would otherwise still name the destroyed window.
    window = nullptr;
    auto events = PenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_PEN_PROXIMITY_OUT));
    // The window went away between the report and the pump, so the event carries window ID 0 and
    // not a stale one.
    EXPECT_EQ(events[0].pproximity.windowID, 0u);
    EXPECT_EQ(VYN_GetPenStatus(pen, nullptr, 0) & VYN_PEN_INPUT_IN_PROXIMITY, 0u);
    // A null window is accepted, and motion still brings the pen back before it is reported.
    VYN_SendPenMotion(0, pen, nullptr, 1, 1);
    EXPECT_EQ(TypesOf(PenEvents()),
              (std::vector<uint32_t>{VYN_EVENT_PEN_PROXIMITY_IN, VYN_EVENT_PEN_MOTION}));
}

TEST_F(PenTest, TipAndEraser)
{
    const VYN_PenID pen = AddPen(1);
    // Sets the position that the tip event reports later, as VYN_SendPenTouch takes no
    // coordinates.
    VYN_SendPenMotion(0, pen, window, 64, 48);
    PenEvents();
    Emulated();
    // The eraser flag comes before the down flag in this call.
    VYN_SendPenTouch(0, pen, window, true, true);
    VYN_SendPenTouch(0, pen, window, true, true); // no change: nothing
    auto events = PenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_PEN_DOWN));
    EXPECT_TRUE(events[0].ptouch.eraser);
    EXPECT_TRUE(events[0].ptouch.down);
    EXPECT_EQ(events[0].ptouch.x, 64.0f);
    EXPECT_EQ(events[0].ptouch.pen_state,
              VYN_PEN_INPUT_DOWN | VYN_PEN_INPUT_ERASER_TIP | VYN_PEN_INPUT_IN_PROXIMITY);
    // The tip pressed the left button and put a finger on "pen_input".
    auto emulated = Emulated();
    ASSERT_EQ(emulated.size(), 2u);
    EXPECT_EQ(emulated[0].type, uint32_t(VYN_EVENT_MOUSE_BUTTON_DOWN));
    EXPECT_EQ(emulated[0].button.which, VYN_PEN_MOUSEID);
    EXPECT_EQ(emulated[1].type, uint32_t(VYN_EVENT_FINGER_DOWN));
    EXPECT_EQ(emulated[1].tfinger.touchID, VYN_PEN_TOUCHID);
    // Finger coordinates are fractions of the window: 64 / 640 = 0.1. The motion to 320 further
    // down gives 0.5 in the same way.
    EXPECT_EQ(emulated[1].tfinger.x, 0.1f);

    VYN_SendPenMotion(0, pen, window, 320, 240);
    emulated = Emulated();
    ASSERT_EQ(emulated.size(), 2u);
    EXPECT_EQ(emulated[0].motion.which, VYN_PEN_MOUSEID);
    EXPECT_EQ(emulated[0].motion.x, 320.0f);
    EXPECT_EQ(emulated[1].type, uint32_t(VYN_EVENT_FINGER_MOTION));
    EXPECT_EQ(emulated[1].tfinger.x, 0.5f);

    // Pressure has no mouse counterpart, so only a finger event is made from it.
    VYN_SendPenAxis(0, pen, window, VYN_PEN_AXIS_PRESSURE, 0.75f);
    emulated = Emulated();
    ASSERT_EQ(emulated.size(), 1u);
    EXPECT_EQ(emulated[0].tfinger.pressure, 0.75f);

    // Drops the motion and axis events that the Emulated() calls above set aside, so that only the
    // lift is counted next.
    PenEvents();
    VYN_SendPenTouch(0, pen, window, false, false);
    events = PenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_PEN_UP));
    // Lifting clears the eraser bit together with the down bit, leaving only proximity.
    EXPECT_EQ(events[0].ptouch.pen_state, VYN_PEN_INPUT_IN_PROXIMITY);
    EXPECT_EQ(TypesOf(Emulated()),
              (std::vector<uint32_t>{VYN_EVENT_MOUSE_BUTTON_UP, VYN_EVENT_FINGER_UP}));
}

TEST_F(PenTest, OnlyTheHolderDrivesPointerAndFinger)
{
    const VYN_PenID first = AddPen(1);
    const VYN_PenID second = AddPen(2);
    // The first pen to touch becomes the holder of the pointer and the finger, and keeps them
    // while its tip stays down.
    VYN_SendPenTouch(0, first, window, false, true);
    PenEvents();
    Emulated();
    VYN_SendPenMotion(0, second, window, 10, 10);
    VYN_SendPenTouch(0, second, window, false, true);
    VYN_SendPenButton(0, second, window, 1, true);
    VYN_SendPenTouch(0, second, window, false, false);
    // All four reports of the second pen arrive as pen events, but none of them moves, presses or
    // releases anything for the holder.
    EXPECT_EQ(PenEvents().size(), 4u);
    EXPECT_TRUE(Emulated().empty());
}

TEST_F(PenTest, ButtonsMapToMouseButtons)
{
    const VYN_PenID pen = AddPen(1);
    VYN_SendPenMotion(0, pen, window, 10, 10);
    PenEvents();
    Emulated();
    // Buttons run from 1 to 5. Numbers outside that range, 6 and 0 here, are dropped without an
    // event and without changing the pen's state.
    VYN_SendPenButton(0, pen, window, 6, true);
    VYN_SendPenButton(0, pen, window, 0, true);
    EXPECT_TRUE(PenEvents().empty());
    EXPECT_EQ(VYN_GetPenStatus(pen, nullptr, 0), VYN_PEN_INPUT_IN_PROXIMITY);

    VYN_SendPenButton(0, pen, window, 5, true);
    auto events = PenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].pbutton.button, 5);
    EXPECT_EQ(events[0].pbutton.pen_state, VYN_PEN_INPUT_BUTTON_5 | VYN_PEN_INPUT_IN_PROXIMITY);
    EXPECT_TRUE(Emulated().empty()); // no pointer counterpart
    VYN_SendPenButton(0, pen, window, 5, true); // already down
    EXPECT_TRUE(PenEvents().empty());

    // Indexed directly by pen button, so entry 0 is only padding. Pen button 1 maps to the right
    // button because the tip already stands for the left.
    const uint8_t expected[] = {0, VYN_BUTTON_RIGHT, VYN_BUTTON_MIDDLE, VYN_BUTTON_X1, VYN_BUTTON_X2};
    // Stops at 4, since button 5 has no mouse button to map to. The tip is up throughout, so
    // buttons reach the pointer without a touch.
    for (uint8_t b = 1; b <= 4; ++b) {
        VYN_SendPenButton(0, pen, window, b, true);
        VYN_SendPenButton(0, pen, window, b, false);
        auto emulated = Emulated();
        // The cast makes a failure print the button as a number, as a uint8_t would be streamed as
        // a character.
        ASSERT_EQ(emulated.size(), 2u) << int(b);
        EXPECT_EQ(emulated[0].button.button, expected[b]);
        EXPECT_EQ(emulated[0].button.which, VYN_PEN_MOUSEID);
        EXPECT_FALSE(emulated[1].button.down);
    }
}

TEST_F(PenTest, DisabledEventsAndEmulation)
{
    const VYN_PenID pen = AddPen(1);
    PenEvents();
    VYN_SetEventEnabled(VYN_EVENT_PEN_MOTION, false);
    VYN_SendPenMotion(0, pen, window, 100, 100);
    // With pen motion disabled, the mouse motion that would be made from it is missing as well.
    EXPECT_TRUE(Drain({VYN_EVENT_MOUSE_MOTION}).empty());
    VYN_SetEventEnabled(VYN_EVENT_PEN_MOTION, true);

    VYN_SetEventEnabled(VYN_EVENT_PEN_DOWN, false);
    VYN_SendPenTouch(0, pen, window, false, true);
    EXPECT_TRUE(PenEvents().empty());
    // Unlike motion, a disabled pen-down still presses the left mouse button; only the pen's own
    // event is held back.
    EXPECT_EQ(VYN_GetMouseState(nullptr, nullptr), VYN_BUTTON_LMASK);
    VYN_SetEventEnabled(VYN_EVENT_PEN_DOWN, true);

    // Lifts the tip while emulation is still on, so the left button is released before the hints
    // turn emulation off.
    VYN_SendPenTouch(0, pen, window, false, false);
    PenEvents();
    VYN_SetHint("VYN_PEN_MOUSE_EVENTS", "0");
    VYN_SetHint("VYN_PEN_TOUCH_EVENTS", "0");
    // Throws away the mouse and finger events made before the hints changed, so anything found
    // later would be new.
    Emulated();
    VYN_SendPenTouch(0, pen, window, false, true);
    VYN_SendPenMotion(0, pen, window, 120, 100);
    EXPECT_TRUE(Emulated().empty());
    // The hints stop only the derived events; the pen's own down and motion still arrive.
    EXPECT_EQ(PenEvents().size(), 2u);
}

} // namespace
