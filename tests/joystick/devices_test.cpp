// Opening devices, handle checks, identity getters, GUID reading and the pump step.
#include "events/events_internal.h"
#include "joystick_fixture.h"

using namespace joystick_test;

namespace {

using Devices = JoystickTest;

// Opening an id that is already open returns the same pointer and takes another reference, so each
// VYN_OpenJoystick needs its own VYN_CloseJoystick. VYN_GetJoystickFromID finds open devices only:
// it gives null before the first open and again after the second close, although the device stays
// attached throughout.
TEST_F(Devices, OpeningTwiceSharesOneHandleUntilTheLastClose)
{
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 3, 2, 1, 1);
    desc.name = "Shared";
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(VYN_GetJoystickFromID(id), nullptr);
    VYN_Joystick *first = VYN_OpenJoystick(id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(VYN_OpenJoystick(id), first);
    EXPECT_EQ(VYN_GetJoystickFromID(id), first);
    EXPECT_EQ(VYN_GetNumJoystickAxes(first), 3);
    EXPECT_EQ(VYN_GetNumJoystickButtons(first), 2);
    EXPECT_EQ(VYN_GetNumJoystickHats(first), 1);
    EXPECT_EQ(VYN_GetNumJoystickBalls(first), 1);
    EXPECT_STREQ(VYN_GetJoystickName(first), "Shared");
    // A virtual device has no path. The getter reports this with null plus an error, so null here
    // does not mean a bad handle.
    EXPECT_EQ(VYN_GetJoystickPath(first), nullptr);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_EQ(VYN_GetJoystickSerial(first), nullptr);
    EXPECT_EQ(VYN_GetJoystickFirmwareVersion(first), 0);
    EXPECT_TRUE(VYN_JoystickConnected(first));
    EXPECT_EQ(VYN_GetJoystickConnectionState(first), VYN_JOYSTICK_CONNECTION_INVALID);
    int percent = 0;
    EXPECT_EQ(VYN_GetJoystickPowerInfo(first, &percent), VYN_POWERSTATE_UNKNOWN);
    // percent starts at 0, so reading -1 shows that the call wrote it: an unknown power state
    // still fills the output.
    EXPECT_EQ(percent, -1);

    VYN_CloseJoystick(first);
    EXPECT_EQ(VYN_GetJoystickFromID(id), first); // one reference left
    VYN_CloseJoystick(first);
    EXPECT_EQ(VYN_GetJoystickFromID(id), nullptr);
}

// Two kinds of bad input are covered: an instance id that no device has, whose error text carries
// the number, and a handle that no open call returned, whose error names the parameter.
TEST_F(Devices, UnknownDevicesAndHandlesAreRejected)
{
    EXPECT_EQ(VYN_OpenJoystick(12345), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Joystick 12345 not found");
    EXPECT_EQ(VYN_GetJoystickPathForID(12345), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Joystick 12345 not found");
    // The GUID getter returns by value and has no null to give, so an unknown id yields sixteen
    // zero bytes.
    VYN_GUID guid = VYN_GetJoystickGUIDForID(12345);
    for (uint8_t byte : guid.data) {
        EXPECT_EQ(byte, 0);
    }

    // A non-null address of live memory that is not a joystick. A plain null test would let it
    // through, so the handle check has to tell real handles from other pointers.
    VYN_Joystick *bogus = reinterpret_cast<VYN_Joystick *>(&guid);
    // The calls fail with different values: null, 0, -1 or false. Each lambda turns its own
    // failure value into true, so one loop can check them all; the lambdas capture nothing and
    // therefore convert to plain function pointers.
    struct Getter {
        const char *what;
        bool (*call)(VYN_Joystick *);
    };
    const Getter getters[] = {
        { "name", [](VYN_Joystick *j) { return VYN_GetJoystickName(j) == nullptr; } },
        { "id", [](VYN_Joystick *j) { return VYN_GetJoystickID(j) == 0; } },
        { "axes", [](VYN_Joystick *j) { return VYN_GetNumJoystickAxes(j) == -1; } },
        { "connected", [](VYN_Joystick *j) { return !VYN_JoystickConnected(j); } },
        { "rumble", [](VYN_Joystick *j) { return !VYN_RumbleJoystick(j, 1, 1, 1); } },
        { "led", [](VYN_Joystick *j) { return !VYN_SetJoystickLED(j, 1, 1, 1); } },
        { "player", [](VYN_Joystick *j) { return !VYN_SetJoystickPlayerIndex(j, 0); } },
        { "props", [](VYN_Joystick *j) { return VYN_GetJoystickProperties(j) == 0; } },
    };
    for (VYN_Joystick *handle : { static_cast<VYN_Joystick *>(nullptr), bogus }) {
        for (const Getter &getter : getters) {
            // Every row expects the same message. Without clearing, the text left by the previous
            // getter would satisfy the check for one that sets no error.
            VYN_ClearError();
            EXPECT_TRUE(getter.call(handle)) << getter.what;
            EXPECT_STREQ(VYN_GetError(), "Parameter 'joystick' is invalid") << getter.what;
        }
    }
    VYN_CloseJoystick(nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'joystick' is invalid");
}

// One row: the raw GUID bytes, then the four values expected from them.
struct GUIDInfoCase {
    uint8_t bytes[16];
    uint16_t vendor, product, version, crc;
};

// The fields are 16-bit with the low byte first: bus in bytes 0-1, CRC in 2-3, vendor in 4-5,
// product in 8-9, version in 12-13. In the first row 0x5E, 0x04 reads as vendor 0x045E and 0x14,
// 0x01 as version 0x0114. The bus decides how much of the rest is believed. A plain TEST is
// enough, since no device or subsystem is involved.
TEST(JoystickGUIDInfo, StandardGUIDsCarryTheirIdentity)
{
    const GUIDInfoCase cases[] = {
        // USB device.
        { { 0x03, 0, 0x34, 0x12, 0x5E, 0x04, 0, 0, 0x8E, 0x02, 0, 0, 0x14, 0x01, 0, 0 }, 0x045E, 0x028E, 0x0114, 0x1234 },
        // Virtual bus counts as standard.
        { { 0xFF, 0, 0x01, 0x00, 0x01, 0x00, 0, 0, 0x02, 0x00, 0, 0, 0, 0, 'v', 1 }, 1, 2, 0, 1 },
        // Name in place of the ids: not standard, but the CRC is still read.
        { { 0x05, 0, 0xCD, 0xAB, 'G', 'a', 'm', 'e', 'p', 'a', 'd', 0, 0, 0, 0, 0 }, 0, 0, 0, 0xABCD },
        // A bus outside the known range tells nothing.
        { { 0x20, 0, 0xCD, 0xAB, 0x5E, 0x04, 0, 0, 0x8E, 0x02, 0, 0, 1, 0, 0, 0 }, 0, 0, 0, 0 },
        // 16-bit bus: 0x01FF is not the virtual bus.
        { { 0xFF, 0x01, 0xCD, 0xAB, 0x5E, 0x04, 0, 0, 0x8E, 0x02, 0, 0, 1, 0, 0, 0 }, 0, 0, 0, 0 },
    };
    for (const GUIDInfoCase &c : cases) {
        VYN_GUID guid;
        memcpy(guid.data, c.bytes, 16);
        // The outputs start at 1 so that an expected 0 passes only when the call really writes it,
        // instead of leaving the variable alone.
        uint16_t vendor = 1, product = 1, version = 1, crc = 1;
        VYN_GetJoystickGUIDInfo(guid, &vendor, &product, &version, &crc);
        EXPECT_EQ(vendor, c.vendor);
        EXPECT_EQ(product, c.product);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(crc, c.crc);
        // Each output is optional, so a caller may pass null for the values it does not want.
        VYN_GetJoystickGUIDInfo(guid, nullptr, nullptr, nullptr, nullptr);
    }
}

// The type of an open joystick is the one given in its descriptor. The second device shows that a
// declared gamepad is reported as such, so the first result is not just a fixed answer.
TEST_F(Devices, OpenJoystickOfUnknownTypeStaysUnknownWithoutAGamepadMapping)
{
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 1, 1));
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(VYN_GetJoystickType(joystick), VYN_JOYSTICK_TYPE_UNKNOWN);
    VYN_Joystick *pad = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 2, 2));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(VYN_GetJoystickType(pad), VYN_JOYSTICK_TYPE_GAMEPAD);
}

// Joysticks are updated from VYN_PumpEvents through a hook in VYN_event_hooks. The test never
// calls VYN_UpdateJoysticks itself, so the button event can be seen without an explicit update.
TEST_F(Devices, ThePumpUpdatesJoysticksWhileTheSubsystemRuns)
{
    EXPECT_NE(VYN_event_hooks.update_joysticks.load(), nullptr);
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 0, 1));
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_SetJoystickVirtualButton(joystick, 0, true));
    VYN_PumpEvents();
    EXPECT_EQ(OfType(DrainJoystickEvents(), VYN_EVENT_JOYSTICK_BUTTON_DOWN).size(), 1u);

    VYN_QuitSubSystem(VYN_INIT_JOYSTICK);
    // The hook has to be gone once the subsystem stops, or a later pump would call into joystick
    // code that is already shut down.
    EXPECT_EQ(VYN_event_hooks.update_joysticks.load(), nullptr);
}

// Quitting with a device attached and opened twice must still queue exactly one removal event,
// however many references are held.
TEST_F(Devices, ShutdownAnnouncesRemovalAndClosesOpenHandles)
{
    VYN_JoystickID id = 0;
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 0, 1), &id);
    ASSERT_NE(joystick, nullptr);
    VYN_OpenJoystick(id); // a second reference: shutdown closes regardless
    ASSERT_TRUE(VYN_InitSubSystem(VYN_INIT_EVENTS)); // keep the queue to look at it
    VYN_QuitSubSystem(VYN_INIT_JOYSTICK);
    auto removed = OfType(DrainJoystickEvents(), VYN_EVENT_JOYSTICK_REMOVED);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].jdevice.which, id);
    // The old pointer now fails the handle check like any foreign one, so code that still holds it
    // gets null and not the name.
    EXPECT_EQ(VYN_GetJoystickName(joystick), nullptr);
    EXPECT_FALSE(VYN_HasJoystick());
}

} // namespace
