// Open gamepads on virtual joysticks and test-backend devices: bindings, translated events,
// the guide release delay, labels, types and the device announcements.
#include <string>
#include <vector>

#include "gamepad_test_driver.h"

namespace {

using gptest::Drain;
using gptest::GamepadTest;
using gptest::OfType;

// Sixteen GUID bytes print as 32 hex digits, so 33 chars leave room for the terminator.
std::string GUIDText(VYN_GUID guid)
{
    char text[33];
    VYN_GUIDToString(guid, text, sizeof(text));
    return text;
}

// The counts cover the highest inputs bound in these tests: axis 5, button 7 and hat 0. The init
// macro runs first so that it can't overwrite the fields set after it. The name is a string
// literal, so the pointer stays good in the returned copy.
VYN_VirtualJoystickDesc GamepadDesc()
{
    VYN_VirtualJoystickDesc desc;
    VYN_INIT_INTERFACE(&desc);
    desc.type = VYN_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = 6;
    desc.nbuttons = 16;
    desc.nhats = 1;
    desc.name = "Virtual Pad";
    return desc;
}

// Drives one opened virtual pad from raw input to translated events. OpenWith has to run first,
// because the setters act on the joystick it stores. A setter changes one raw input, runs one
// update and drains the queue, so the events it returns belong to that change, and the queue is
// empty for the next step.
class GamepadDevices : public GamepadTest {
protected:
    // A virtual gamepad with the given bindings, opened; pending events dropped.
    VYN_Gamepad *OpenWith(const char *bindings, VYN_JoystickID *id_out = nullptr)
    {
        const VYN_VirtualJoystickDesc desc = GamepadDesc();
        const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
        EXPECT_NE(id, 0u) << VYN_GetError();
        // The mapping is set before the open, so the gamepad starts with these bindings. "*" takes
        // the place of the GUID and "Test Pad" is the name field, which later tests read back.
        EXPECT_TRUE(VYN_SetGamepadMapping(id, (std::string("*,Test Pad,") + bindings).c_str())) << VYN_GetError();
        VYN_Gamepad *gamepad = VYN_OpenGamepad(id);
        EXPECT_NE(gamepad, nullptr) << VYN_GetError();
        joystick_ = VYN_GetGamepadJoystick(gamepad);
        // Updating before the drain flushes events caused by the opening itself; otherwise they
        // would show up in the first setter's result.
        VYN_UpdateGamepads();
        Drain();
        if (id_out) {
            *id_out = id;
        }
        return gamepad;
    }
    std::vector<VYN_Event> SetAxis(int axis, int value)
    {
        VYN_SetJoystickVirtualAxis(joystick_, axis, int16_t(value));
        VYN_UpdateGamepads();
        return Drain();
    }
    std::vector<VYN_Event> SetButton(int button, bool down)
    {
        VYN_SetJoystickVirtualButton(joystick_, button, down);
        VYN_UpdateGamepads();
        return Drain();
    }
    std::vector<VYN_Event> SetHat(int hat, uint8_t value)
    {
        VYN_SetJoystickVirtualHat(joystick_, hat, value);
        VYN_UpdateGamepads();
        return Drain();
    }
    // Borrowed from the gamepad opened last; it is not closed on its own.
    VYN_Joystick *joystick_ = nullptr;
};

// Keeps the order of the events, so back() is the value the axis ended on.
std::vector<int> AxisValues(const std::vector<VYN_Event> &events, VYN_GamepadAxis axis)
{
    std::vector<int> values;
    for (const VYN_Event &e : OfType(events, VYN_EVENT_GAMEPAD_AXIS_MOTION)) {
        if (e.gaxis.axis == axis) {
            values.push_back(e.gaxis.value);
        }
    }
    return values;
}

// Button events as (button, down) pairs.
std::vector<std::pair<int, bool>> Buttons(const std::vector<VYN_Event> &events)
{
    std::vector<std::pair<int, bool>> out;
    for (const VYN_Event &e : events) {
        // Down and up events share the gbutton member. They are kept in queue order, so comparing
        // the result with a list also checks which event came first.
        if (e.type == VYN_EVENT_GAMEPAD_BUTTON_DOWN || e.type == VYN_EVENT_GAMEPAD_BUTTON_UP) {
            out.emplace_back(e.gbutton.button, e.gbutton.down);
        }
    }
    return out;
}

// Of the eleven fields, eight become bindings, in mapping order: a, b, leftx, lefty, lefttrigger,
// -rightx, +righty, dpup. The indexes 3 to 7 below rest on that order, so adding or moving a field
// means renumbering them.
TEST_F(GamepadDevices, BindingsFollowTheMapping)
{
    VYN_Gamepad *gamepad = OpenWith("a:b0,b:b1,a:b0,leftx:a0,lefty:a1~,lefttrigger:a4,-rightx:a2,+righty:-a3,"
                                    "dpup:h0.1,bogus:b3,x:q7,");
    ASSERT_NE(gamepad, nullptr);
    EXPECT_STREQ(VYN_GetGamepadName(gamepad), "Test Pad");
    int count = 0;
    VYN_GamepadBinding **bindings = VYN_GetGamepadBindings(gamepad, &count);
    ASSERT_NE(bindings, nullptr);
    // The repeated "a:b0" is added once; unknown names and malformed bindings are skipped.
    ASSERT_EQ(count, 8);
    // The array ends with a null entry after the counted ones.
    EXPECT_EQ(bindings[count], nullptr);
    // The "~" in "a1~" swaps the ends of the input range, so a raw 32767 is where the output range
    // begins.
    const VYN_GamepadBinding &lefty = *bindings[3];
    EXPECT_EQ(lefty.input_type, VYN_GAMEPAD_BINDTYPE_AXIS);
    EXPECT_EQ(lefty.input.axis.axis_min, 32767);
    EXPECT_EQ(lefty.input.axis.axis_max, -32768);
    // A trigger's output runs from 0 to 32767, while a stick's spans both signs, even though "a4"
    // carries no sign of its own.
    const VYN_GamepadBinding &trigger = *bindings[4];
    EXPECT_EQ(trigger.output.axis.axis_min, 0);
    EXPECT_EQ(trigger.output.axis.axis_max, 32767);
    // A sign before the output name picks half of the output axis: "-rightx" runs from 0 down to
    // -32768.
    const VYN_GamepadBinding &rightx = *bindings[5];
    EXPECT_EQ(rightx.output.axis.axis_min, 0);
    EXPECT_EQ(rightx.output.axis.axis_max, -32768);
    // Signs on both sides work separately: "-a3" takes the negative half of the input and
    // "+righty" turns it into the positive half of the output.
    const VYN_GamepadBinding &righty = *bindings[6];
    EXPECT_EQ(righty.input.axis.axis_min, 0);
    EXPECT_EQ(righty.input.axis.axis_max, -32768);
    EXPECT_EQ(righty.output.axis.axis_max, 32767);
    const VYN_GamepadBinding &hat = *bindings[7];
    EXPECT_EQ(hat.input_type, VYN_GAMEPAD_BINDTYPE_HAT);
    // In "h0.1" the 0 is the hat and the 1 is the direction mask.
    EXPECT_EQ(hat.input.hat.hat_mask, 1);
    EXPECT_EQ(hat.output.button, VYN_GAMEPAD_BUTTON_DPAD_UP);
    // The references taken above reach into this result, so they must not be read after the free.
    VYN_free(bindings);

    EXPECT_TRUE(VYN_GamepadHasButton(gamepad, VYN_GAMEPAD_BUTTON_EAST));
    // No y field is given, so the north button is unbound, although the joystick has buttons to
    // spare.
    EXPECT_FALSE(VYN_GamepadHasButton(gamepad, VYN_GAMEPAD_BUTTON_NORTH));
    EXPECT_TRUE(VYN_GamepadHasAxis(gamepad, VYN_GAMEPAD_AXIS_LEFT_TRIGGER));
    EXPECT_FALSE(VYN_GamepadHasAxis(gamepad, VYN_GAMEPAD_AXIS_RIGHT_TRIGGER));
}

// The 28-letter element name ends the parsing instead of being skipped. The "a" binding before it
// survives, while the well-formed "b:b2" after it is lost.
TEST_F(GamepadDevices, OverlongFieldStopsParsing)
{
    VYN_Gamepad *gamepad = OpenWith("a:b0,averyveryverylongelementname:b1,b:b2,");
    ASSERT_NE(gamepad, nullptr);
    EXPECT_TRUE(VYN_GamepadHasButton(gamepad, VYN_GAMEPAD_BUTTON_SOUTH));
    EXPECT_FALSE(VYN_GamepadHasButton(gamepad, VYN_GAMEPAD_BUTTON_EAST));
}

// Values are scaled linearly from the input range to the output range. For the trigger, raw 0 lies
// 32768 steps into a span of 65535, and 32768 * 32767 / 65535 = 16383.75, which is cut to 16383.
// For "-leftx" the output range runs from 0 to -32768, so pushing the raw axis up drives the
// output down.
TEST_F(GamepadDevices, TriggerAndHalfAxisScaling)
{
    VYN_Gamepad *gamepad = OpenWith("lefttrigger:a4,-leftx:a0,");
    ASSERT_NE(gamepad, nullptr);
    const struct {
        int axis;
        int value;
        VYN_GamepadAxis output;
        int expected;
    } cases[] = {
        { 4, 0, VYN_GAMEPAD_AXIS_LEFT_TRIGGER, 16383 },
        { 4, 32767, VYN_GAMEPAD_AXIS_LEFT_TRIGGER, 32767 },
        { 4, -32768, VYN_GAMEPAD_AXIS_LEFT_TRIGGER, 0 },
        { 0, 32767, VYN_GAMEPAD_AXIS_LEFTX, -32768 },
        { 0, -32768, VYN_GAMEPAD_AXIS_LEFTX, 0 },
    };
    // The order of the cases matters, because a step must change the output to produce an event.
    // The last case gets its event because the one before it left the axis at -32768.
    for (const auto &c : cases) {
        const std::vector<int> values = AxisValues(SetAxis(c.axis, c.value), c.output);
        ASSERT_FALSE(values.empty()) << c.value;
        // The last event is compared, since the final value is what counts and the polled state
        // has to agree with it.
        EXPECT_EQ(values.back(), c.expected) << c.value;
        EXPECT_EQ(VYN_GetGamepadAxis(gamepad, c.output), c.expected) << c.value;
    }
}

// A raw 0 on a full-range axis would translate to 16383, a half-pulled trigger. Before the axis
// has been moved, the gamepad has to report 0 instead.
TEST_F(GamepadDevices, TriggerRestsAtZeroWhenOpened)
{
    VYN_Gamepad *gamepad = OpenWith("righttrigger:a5,");
    ASSERT_NE(gamepad, nullptr);
    EXPECT_EQ(VYN_GetGamepadAxis(gamepad, VYN_GAMEPAD_AXIS_RIGHT_TRIGGER), 0);
}

// Both directions share raw axis 1, one on each half. A half has to be pushed to its middle to
// press: -16384 is exactly half of -32768 and is enough. Jumping to 16384 crosses over in a single
// update, and the old direction must be released before the new one is pressed. A raw value of 100
// is short of the middle, so it releases.
TEST_F(GamepadDevices, HalfAxisDpadSwitchesButtons)
{
    VYN_Gamepad *gamepad = OpenWith("dpup:-a1,dpdown:+a1,");
    ASSERT_NE(gamepad, nullptr);
    using B = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(Buttons(SetAxis(1, -16384)), (B{ { VYN_GAMEPAD_BUTTON_DPAD_UP, true } }));
    EXPECT_TRUE(VYN_GetGamepadButton(gamepad, VYN_GAMEPAD_BUTTON_DPAD_UP));
    EXPECT_EQ(Buttons(SetAxis(1, 16384)),
              (B{ { VYN_GAMEPAD_BUTTON_DPAD_UP, false }, { VYN_GAMEPAD_BUTTON_DPAD_DOWN, true } }));
    EXPECT_FALSE(VYN_GetGamepadButton(gamepad, VYN_GAMEPAD_BUTTON_DPAD_UP));
    EXPECT_TRUE(VYN_GetGamepadButton(gamepad, VYN_GAMEPAD_BUTTON_DPAD_DOWN));
    EXPECT_EQ(Buttons(SetAxis(1, 100)), (B{ { VYN_GAMEPAD_BUTTON_DPAD_DOWN, false } }));
}

TEST_F(GamepadDevices, HatsAndButtonsToButtonsAndAxes)
{
    VYN_Gamepad *gamepad = OpenWith("dpup:h0.1,dpright:h0.2,righttrigger:b7,start:b6,");
    ASSERT_NE(gamepad, nullptr);
    using B = std::vector<std::pair<int, bool>>;
    // The diagonal carries both direction bits, so one hat change presses two buttons. Moving on
    // to plain right clears the up bit alone, and the right button, still held, sends nothing.
    EXPECT_EQ(Buttons(SetHat(0, VYN_HAT_RIGHTUP)),
              (B{ { VYN_GAMEPAD_BUTTON_DPAD_UP, true }, { VYN_GAMEPAD_BUTTON_DPAD_RIGHT, true } }));
    EXPECT_EQ(Buttons(SetHat(0, VYN_HAT_RIGHT)), (B{ { VYN_GAMEPAD_BUTTON_DPAD_UP, false } }));
    // A button bound to a trigger has no values in between: pressing gives the top of the output
    // range, 32767, and releasing gives 0.
    EXPECT_EQ(AxisValues(SetButton(7, true), VYN_GAMEPAD_AXIS_RIGHT_TRIGGER), std::vector<int>{ 32767 });
    EXPECT_EQ(VYN_GetGamepadAxis(gamepad, VYN_GAMEPAD_AXIS_RIGHT_TRIGGER), 32767);
    EXPECT_EQ(AxisValues(SetButton(7, false), VYN_GAMEPAD_AXIS_RIGHT_TRIGGER), std::vector<int>{ 0 });
    const std::vector<VYN_Event> events = SetButton(6, true);
    EXPECT_EQ(Buttons(events), (B{ { VYN_GAMEPAD_BUTTON_START, true } }));
    // The update ends with a single completion event, which carries the joystick's instance ID.
    const std::vector<VYN_Event> complete = OfType(events, VYN_EVENT_GAMEPAD_UPDATE_COMPLETE);
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(complete[0].gdevice.which, VYN_GetJoystickID(joystick_));
}

// A release of the guide button within 250 ms of the press is held back and sent by a later
// update.
TEST_F(GamepadDevices, ShortGuideTapIsReleasedLater)
{
    VYN_Gamepad *gamepad = OpenWith("guide:b5,");
    ASSERT_NE(gamepad, nullptr);
    const uint64_t pressed = VYN_GetTicks();
    using B = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(Buttons(SetButton(5, true)), (B{ { VYN_GAMEPAD_BUTTON_GUIDE, true } }));
    const std::vector<VYN_Event> release = SetButton(5, false);
    // The start time was read before the press, so the difference is at least as long as the
    // button was held. If it is still below 250 ms, the release can't be due yet.
    if (VYN_GetTicks() - pressed < 250) {
        EXPECT_TRUE(Buttons(release).empty());
    }
    // 300 ms goes past the 250 ms limit. The update that follows has no new input, so the release
    // has to come from the elapsed time alone.
    VYN_Delay(300);
    VYN_UpdateGamepads();
    EXPECT_EQ(Buttons(Drain()), (B{ { VYN_GAMEPAD_BUTTON_GUIDE, false } }));
    // Another update shows that the delayed release is sent once and not repeated.
    VYN_UpdateGamepads();
    EXPECT_TRUE(Buttons(Drain()).empty());
}

// The type field picks the labels unless a face field overrides them: ps4 gives Cross on the south
// button, but with face:abxy it gives A and the type stays PS4. The last row has neither field, so
// its B comes from the hint field while the type remains standard.
TEST_F(GamepadDevices, TypeAndFaceFromMappingFields)
{
    const struct {
        const char *bindings;
        VYN_GamepadType type;
        VYN_GamepadButtonLabel south;
    } cases[] = {
        { "a:b0,type:ps4,", VYN_GAMEPAD_TYPE_PS4, VYN_GAMEPAD_BUTTON_LABEL_CROSS },
        { "a:b0,type:ps4,face:abxy,", VYN_GAMEPAD_TYPE_PS4, VYN_GAMEPAD_BUTTON_LABEL_A },
        { "a:b0,type:xboxone,face:bayx,", VYN_GAMEPAD_TYPE_XBOXONE, VYN_GAMEPAD_BUTTON_LABEL_B },
        { "a:b0,hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,", VYN_GAMEPAD_TYPE_STANDARD,
          VYN_GAMEPAD_BUTTON_LABEL_B },
    };
    for (const auto &c : cases) {
        VYN_JoystickID id = 0;
        VYN_Gamepad *gamepad = OpenWith(c.bindings, &id);
        ASSERT_NE(gamepad, nullptr);
        EXPECT_EQ(VYN_GetGamepadType(gamepad), c.type) << c.bindings;
        EXPECT_EQ(VYN_GetGamepadTypeForID(id), c.type) << c.bindings;
        // The real type describes the device and ignores the mapping, so it stays standard in each
        // row.
        EXPECT_EQ(VYN_GetRealGamepadType(gamepad), VYN_GAMEPAD_TYPE_STANDARD);
        EXPECT_EQ(VYN_GetGamepadButtonLabel(gamepad, VYN_GAMEPAD_BUTTON_SOUTH), c.south) << c.bindings;
        // Closing and detaching here gives the next row a fresh device with a new ID, so one row's
        // mapping can't reach another.
        VYN_CloseGamepad(gamepad);
        VYN_DetachVirtualJoystick(id);
    }
}

TEST_F(GamepadDevices, AnnouncementsAndRemap)
{
    const VYN_VirtualJoystickDesc desc = GamepadDesc();
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    std::vector<VYN_Event> events = Drain();
    // The joystick event has to come before the gamepad event for the same device.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, VYN_EVENT_JOYSTICK_ADDED);
    EXPECT_EQ(events[1].type, VYN_EVENT_GAMEPAD_ADDED);
    EXPECT_EQ(events[1].gdevice.which, id);
    // The virtual driver's own mapping, made on demand.
    EXPECT_TRUE(VYN_IsGamepad(id));
    char *mapping = VYN_GetGamepadMappingForID(id);
    ASSERT_NE(mapping, nullptr);
    VYN_GUID guid = VYN_GetJoystickGUIDForID(id);
    // Bytes 2 and 3 are zero in the GUID that the mapping carries, so they are cleared here before
    // the texts are compared.
    guid.data[2] = guid.data[3] = 0;
    // A result of 0 from rfind with start position 0 means that the mapping begins with this text;
    // the rest of the mapping is left unchecked.
    EXPECT_EQ(std::string(mapping).rfind(GUIDText(guid) + ",Virtual Pad,a:b0,b:b1,", 0), 0u)
        << mapping;
    VYN_free(mapping);

    VYN_Gamepad *gamepad = VYN_OpenGamepad(id);
    ASSERT_NE(gamepad, nullptr);
    // A second open returns the same pointer and counts as another reference. After one close the
    // gamepad is therefore still open and can be found by its ID; the close at the end of the test
    // matches the other open.
    EXPECT_EQ(VYN_OpenGamepad(id), gamepad);
    VYN_CloseGamepad(gamepad);
    EXPECT_EQ(VYN_GetGamepadFromID(id), gamepad);
    Drain();
    ASSERT_TRUE(VYN_SetGamepadMapping(id, "*,Renamed,a:b3,"));
    events = OfType(Drain(), VYN_EVENT_GAMEPAD_REMAPPED);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].gdevice.which, id);
    // The open gamepad is remapped in place, so the old pointer shows the new name.
    EXPECT_STREQ(VYN_GetGamepadName(gamepad), "Renamed");

    // Button 3 is "a" in the mapping just set. It is held down so that the detach has something to
    // release.
    VYN_SetJoystickVirtualButton(VYN_GetGamepadJoystick(gamepad), 3, true);
    VYN_UpdateGamepads();
    Drain();
    ASSERT_TRUE(VYN_DetachVirtualJoystick(id));
    events = Drain();
    // A held button is released before the gamepad goes.
    std::vector<uint32_t> types;
    for (const VYN_Event &e : events) {
        if (e.type == VYN_EVENT_GAMEPAD_BUTTON_UP || e.type == VYN_EVENT_GAMEPAD_REMOVED) {
            types.push_back(e.type);
        }
    }
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), uint32_t(VYN_EVENT_GAMEPAD_BUTTON_UP));
    EXPECT_EQ(types.back(), uint32_t(VYN_EVENT_GAMEPAD_REMOVED));
    // The pointer stays usable after the device has gone, until the last close.
    EXPECT_FALSE(VYN_GamepadConnected(gamepad));
    EXPECT_STREQ(VYN_GetGamepadNameForID(id), "Renamed");
    VYN_CloseGamepad(gamepad);
}

// Here the mapping arrives after the device. Without one the device is a plain joystick that can't
// be opened as a gamepad; adding one for its GUID makes the core look again at devices already
// present and announce this one.
TEST_F(GamepadDevices, MappingAddedForAPlainDeviceAnnouncesIt)
{
    const VYN_GUID guid = VYN_CreateJoystickGUID(0x03, 0x1234, 0x4321, 0, nullptr, nullptr, 0, 0);
    const VYN_JoystickID id = gptest::AddDevice("Plain Stick", guid);
    EXPECT_FALSE(VYN_IsGamepad(id));
    EXPECT_EQ(VYN_OpenGamepad(id), nullptr);
    EXPECT_EQ(std::string(VYN_GetError()), "Couldn't find mapping for device (" + std::to_string(id) + ")");
    Drain();
    ASSERT_EQ(VYN_AddGamepadMapping((GUIDText(guid) + ",Now A Pad,a:b0,").c_str()), 1);
    const std::vector<VYN_Event> added = OfType(Drain(), VYN_EVENT_GAMEPAD_ADDED);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].gdevice.which, id);
    EXPECT_TRUE(VYN_IsGamepad(id));
    EXPECT_STREQ(VYN_GetGamepadNameForID(id), "Now A Pad");
    int count = 0;
    VYN_JoystickID *ids = VYN_GetGamepads(&count);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ids[0], id);
    VYN_free(ids);
}

TEST_F(GamepadDevices, InvalidGamepadIsReported)
{
    // Cleared so that an old message can't satisfy the first error check.
    VYN_ClearError();
    EXPECT_EQ(VYN_GetGamepadName(nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'gamepad' is invalid");
    EXPECT_FALSE(VYN_GetGamepadButton(nullptr, VYN_GAMEPAD_BUTTON_SOUTH));
    EXPECT_EQ(VYN_GetGamepadFromID(12345), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Gamepad 12345 not found");
    EXPECT_FALSE(VYN_SetGamepadMapping(12345, "*,Nobody,a:b0,"));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'instance_id' is invalid");
    VYN_Gamepad *gamepad = OpenWith("a:b0,");
    ASSERT_NE(gamepad, nullptr);
    // Touchpad 0 is already out of range, because this pad has none.
    EXPECT_EQ(VYN_GetNumGamepadTouchpadFingers(gamepad, 0), 0);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'touchpad' is invalid");
    EXPECT_FALSE(VYN_SetGamepadSensorEnabled(gamepad, 1, true));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
}

// A mapping set through VYN_SetGamepadMapping does not survive a reload. The gamepad stays open
// through it and is told of the change by one remapped event.
TEST_F(GamepadDevices, ReloadRemapsOpenGamepads)
{
    VYN_JoystickID id = 0;
    VYN_Gamepad *gamepad = OpenWith("a:b7,", &id);
    ASSERT_NE(gamepad, nullptr);
    EXPECT_STREQ(VYN_GetGamepadName(gamepad), "Test Pad");
    ASSERT_TRUE(VYN_ReloadGamepadMappings());
    // The application's mapping is gone; the driver's own takes its place.
    const std::vector<VYN_Event> remapped = OfType(Drain(), VYN_EVENT_GAMEPAD_REMAPPED);
    ASSERT_EQ(remapped.size(), 1u);
    EXPECT_EQ(remapped[0].gdevice.which, id);
    EXPECT_STREQ(VYN_GetGamepadName(gamepad), "Virtual Pad");
    char *mapping = VYN_GetGamepadMapping(gamepad);
    ASSERT_NE(mapping, nullptr);
    // The search starts at the comma after the GUID, so the GUID itself is not compared.
    EXPECT_NE(std::string(mapping).find(",Virtual Pad,a:b0,"), std::string::npos) << mapping;
    VYN_free(mapping);
}

class JoystickOnly : public GamepadTest {
protected:
    // The flag is set in the constructor because GoogleTest calls SetUp after construction, and
    // SetUp reads it to choose the init flags.
    JoystickOnly() { with_gamepad_subsystem_ = false; }
};

TEST_F(JoystickOnly, NoGamepadEventsWithoutTheSubsystem)
{
    const VYN_VirtualJoystickDesc desc = GamepadDesc();
    ASSERT_NE(VYN_AttachVirtualJoystick(&desc), 0u);
    const std::vector<VYN_Event> events = Drain();
    EXPECT_EQ(OfType(events, VYN_EVENT_JOYSTICK_ADDED).size(), 1u);
    EXPECT_TRUE(OfType(events, VYN_EVENT_GAMEPAD_ADDED).empty());
    // The joystick subsystem is already running with the pad attached, so the gamepad event has to
    // come from this call and not from a new device.
    ASSERT_TRUE(VYN_Init(VYN_INIT_GAMEPAD));
    // Starting the subsystem announces the gamepads already there.
    EXPECT_EQ(OfType(Drain(), VYN_EVENT_GAMEPAD_ADDED).size(), 1u);
}

// Nothing can be asserted after the open; a failure would show up as a crash or a leak report
// during TearDown.
TEST_F(JoystickOnly, GamepadLeftOpenAtShutdownIsFreed)
{
    const VYN_VirtualJoystickDesc desc = GamepadDesc();
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    ASSERT_NE(VYN_OpenGamepad(id), nullptr) << VYN_GetError();
    // TearDown's VYN_Quit stops the joystick subsystem with the gamepad still open.
}

} // namespace
