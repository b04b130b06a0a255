// Describing virtual devices: the descriptor layout, validation, names, GUIDs, and that the
// application's Cleanup runs exactly once whichever way the device goes.
#include <cstddef>
#include <string>

#include "joystick_fixture.h"

using namespace joystick_test;

namespace {

// These offsets are the binary contract with applications and assume 8-byte pointers. From Update
// at 72 to the end at 136 there is room for eight callback pointers, Cleanup being the last at
// 128. The 4-byte axis_mask ends at 36, so four bytes of padding precede name at 40. Adding or
// reordering a field moves the later ones and breaks callers built against the old layout.
TEST(VirtualDescriptor, LayoutMatchesTheInterface)
{
    EXPECT_EQ(sizeof(VYN_VirtualJoystickDesc), 136u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, type), 4u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, vendor_id), 8u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, nsensors), 22u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, button_mask), 28u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, axis_mask), 32u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, name), 40u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, touchpads), 48u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, sensors), 56u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, userdata), 64u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, Update), 72u);
    EXPECT_EQ(offsetof(VYN_VirtualJoystickDesc, Cleanup), 128u);
    EXPECT_EQ(sizeof(VYN_VirtualJoystickTouchpadDesc), 8u);
    EXPECT_EQ(sizeof(VYN_VirtualJoystickSensorDesc), 8u);
}

using VirtualAttach = JoystickTest;

// The version field must match the size of the struct, which is what VYN_INIT_INTERFACE() stores
// there. Both 0 and a size one byte short are refused, and no device is left behind by the failed
// calls.
TEST_F(VirtualAttach, RejectsMissingAndUninitialisedDescriptors)
{
    EXPECT_EQ(VYN_AttachVirtualJoystick(nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'desc' is invalid");

    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 2, 2);
    desc.version = 0;
    EXPECT_EQ(VYN_AttachVirtualJoystick(&desc), 0u);
    EXPECT_STREQ(VYN_GetError(), "Invalid desc, should be initialized with VYN_INIT_INTERFACE()");
    desc.version = sizeof(desc) - 1;
    EXPECT_EQ(VYN_AttachVirtualJoystick(&desc), 0u);
    EXPECT_FALSE(VYN_HasJoystick());
}

// userdata points to a plain int, so each device can be given its own counter. The int has to live
// until the device is gone, because Cleanup writes through the pointer.
struct CleanupCounter {
    static void VYNCALL Cleanup(void *userdata) { ++*static_cast<int *>(userdata); }
};

// Cleanup also runs when attaching fails on the descriptor's contents. The application must
// therefore not release userdata itself after such a failure, or it would be released twice. The
// counter goes up by one per failed call: 1, then 2.
TEST_F(VirtualAttach, MissingTouchpadOrSensorDescriptionsFailAndCleanUpOnce)
{
    int cleanups = 0;
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 2, 2);
    desc.userdata = &cleanups;
    desc.Cleanup = CleanupCounter::Cleanup;

    // One touchpad is announced while the touchpads pointer is still null; the count and its array
    // have to agree.
    desc.ntouchpads = 1;
    EXPECT_EQ(VYN_AttachVirtualJoystick(&desc), 0u);
    EXPECT_STREQ(VYN_GetError(), "desc missing touchpad descriptions");
    EXPECT_EQ(cleanups, 1);

    // The touchpad count goes back to 0 so that the sensor check is the one that fails here.
    desc.ntouchpads = 0;
    desc.nsensors = 2;
    EXPECT_EQ(VYN_AttachVirtualJoystick(&desc), 0u);
    EXPECT_STREQ(VYN_GetError(), "desc missing sensor descriptions");
    EXPECT_EQ(cleanups, 2);
    EXPECT_FALSE(VYN_HasJoystick());
}

// Two devices with separate counters show which one each Cleanup call belongs to: the first leaves
// by detaching, the second is still attached when the subsystem quits.
TEST_F(VirtualAttach, CleanupRunsOnceOnDetachAndOnceOnQuit)
{
    int detached = 0, quit = 0;
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 1, 1);
    desc.Cleanup = CleanupCounter::Cleanup;
    desc.userdata = &detached;
    const VYN_JoystickID first = VYN_AttachVirtualJoystick(&desc);
    // The descriptor can be changed and reused after attaching. The first device keeps the
    // userdata it was attached with, so detaching it raises detached and not quit.
    desc.userdata = &quit;
    ASSERT_NE(VYN_AttachVirtualJoystick(&desc), 0u);
    VYN_Joystick *open = VYN_OpenJoystick(first);
    ASSERT_NE(open, nullptr);

    EXPECT_TRUE(VYN_DetachVirtualJoystick(first));
    // The handle is still open at this point: Cleanup runs at the detach and does not wait for the
    // last close. The close below must not run it again.
    EXPECT_EQ(detached, 1);
    EXPECT_FALSE(VYN_DetachVirtualJoystick(first));
    EXPECT_STREQ(VYN_GetError(), "Virtual joystick data not found");
    VYN_CloseJoystick(open);
    EXPECT_EQ(detached, 1);

    // Quitting here and not in TearDown keeps the counters alive for the callback, since they are
    // locals of this test body.
    VYN_QuitSubSystem(VYN_INIT_JOYSTICK);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(detached, 1);
}

// A raw type number and the name a device of that type gets when its descriptor gives none.
struct NameCase {
    uint16_t type;
    const char *name;
};

// Joins the subsystem fixture with the parameter interface, so each case starts with a freshly
// initialised subsystem.
class VirtualDefaultName : public JoystickTest, public ::testing::WithParamInterface<NameCase> {};

// Desc leaves name unset, which is what makes the library choose a name from the type.
TEST_P(VirtualDefaultName, ComesFromTheType)
{
    VYN_VirtualJoystickDesc desc = Desc(GetParam().type, 0, 1);
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u);
    EXPECT_STREQ(VYN_GetJoystickNameForID(id), GetParam().name);
}

// Types 1 to 9 have names of their own. 10 lies past them and falls back to the same name as 0, so
// an out-of-range type is accepted and not rejected.
INSTANTIATE_TEST_SUITE_P(Types, VirtualDefaultName,
                         ::testing::Values(NameCase{ 0, "Virtual Joystick" }, NameCase{ 1, "Virtual Controller" },
                                           NameCase{ 2, "Virtual Wheel" }, NameCase{ 3, "Virtual Arcade Stick" },
                                           NameCase{ 4, "Virtual Flight Stick" }, NameCase{ 5, "Virtual Dance Pad" },
                                           NameCase{ 6, "Virtual Guitar" }, NameCase{ 7, "Virtual Drum Kit" },
                                           NameCase{ 8, "Virtual Arcade Pad" }, NameCase{ 9, "Virtual Throttle" },
                                           NameCase{ 10, "Virtual Joystick" }));

// The GUID is put together from the descriptor, low byte first: virtual bus 0xFF, CRC of the name,
// vendor 0x1234 as 0x34, 0x12, product 0xABCD as 0xCD, 0xAB, version 0, then the signature 'v' and
// the type in the last byte. The getters by id must agree with those bytes.
TEST_F(VirtualAttach, GUIDIsVirtualBusWithSignatureAndType)
{
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4);
    desc.vendor_id = 0x1234;
    desc.product_id = 0xABCD;
    desc.name = "Stick";
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u);
    const VYN_GUID guid = VYN_GetJoystickGUIDForID(id);
    // The CRC covers the five letters of the name without the terminating zero.
    const uint16_t crc = VYN_crc16(0, "Stick", 5);
    const uint8_t expected[16] = { 0xFF, 0x00, uint8_t(crc), uint8_t(crc >> 8), 0x34, 0x12, 0, 0,
                                   0xCD, 0xAB, 0, 0, 0, 0, 'v', VYN_JOYSTICK_TYPE_FLIGHT_STICK };
    EXPECT_EQ(0, memcmp(guid.data, expected, 16));
    EXPECT_EQ(VYN_GetJoystickVendorForID(id), 0x1234);
    EXPECT_EQ(VYN_GetJoystickProductForID(id), 0xABCD);
    EXPECT_EQ(VYN_GetJoystickProductVersionForID(id), 0);
    EXPECT_EQ(VYN_GetJoystickTypeForID(id), VYN_JOYSTICK_TYPE_FLIGHT_STICK);
    EXPECT_TRUE(VYN_IsJoystickVirtual(id));
    EXPECT_EQ(VYN_GetJoystickPathForID(id), nullptr);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_EQ(VYN_GetJoystickPlayerIndexForID(id), -1);
}

// The device is attached directly and not through AttachAndOpen, because that helper drops the
// pending events and the arrival would be lost.
TEST_F(VirtualAttach, AnnouncesArrivalAndRemoval)
{
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 1, 1);
    desc.name = "Short-lived";
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u);
    auto added = OfType(DrainJoystickEvents(), VYN_EVENT_JOYSTICK_ADDED);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].jdevice.which, id);

    // Starting at -1 makes sure that the count of 1 comes from the call.
    int count = -1;
    VYN_JoystickID *ids = VYN_GetJoysticks(&count);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], id);
    // The list is closed by a 0 after its count entries, so reading one past the count is valid.
    // The caller owns the array and frees it with VYN_free.
    EXPECT_EQ(ids[1], 0u);
    VYN_free(ids);

    ASSERT_TRUE(VYN_DetachVirtualJoystick(id));
    auto removed = OfType(DrainJoystickEvents(), VYN_EVENT_JOYSTICK_REMOVED);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].jdevice.which, id);
    EXPECT_FALSE(VYN_HasJoystick());
    EXPECT_FALSE(VYN_IsJoystickVirtual(id));
    // The name of a device that went away is still known.
    EXPECT_STREQ(VYN_GetJoystickNameForID(id), "Short-lived");
    // No device in this test had this id, unlike the detached one above, so there is no remembered
    // name to return.
    EXPECT_EQ(VYN_GetJoystickNameForID(id + 1000), nullptr);
    EXPECT_EQ(std::string(VYN_GetError()), "Joystick " + std::to_string(id + 1000) + " not found");
}

// A fresh id per attach keeps an id saved by the application from silently naming a later device,
// even when the same descriptor is attached again.
TEST_F(VirtualAttach, InstanceIdsAreNeverReused)
{
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 1, 1);
    const VYN_JoystickID first = VYN_AttachVirtualJoystick(&desc);
    ASSERT_TRUE(VYN_DetachVirtualJoystick(first));
    const VYN_JoystickID second = VYN_AttachVirtualJoystick(&desc);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
}

// With no axis mask, a gamepad with six axes has its triggers on axes 4 and 5. A trigger rests at
// the minimum because 0 is the middle of the range and would read as half pulled; the stick axes
// do rest at 0.
TEST_F(VirtualAttach, GamepadTriggersRestAtTheBottom)
{
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 6, 4));
    ASSERT_NE(joystick, nullptr);
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_EQ(VYN_GetJoystickAxis(joystick, axis), 0) << axis;
    }
    EXPECT_EQ(VYN_GetJoystickAxis(joystick, 4), VYN_JOYSTICK_AXIS_MIN);
    EXPECT_EQ(VYN_GetJoystickAxis(joystick, 5), VYN_JOYSTICK_AXIS_MIN);
    VYN_CloseJoystick(joystick);
}

TEST_F(VirtualAttach, TriggerAxesFollowTheMaskAndStopAtTheAxisCount)
{
    // Left x and the two triggers only: the triggers are joystick axes 1 and 2.
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 3, 2);
    // Bits 0, 4 and 5 are set. Joystick axes are handed out to the set bits in order, so bit 0
    // becomes axis 0, bit 4 axis 1 and bit 5 axis 2.
    desc.axis_mask = 0x01 | 0x10 | 0x20;
    VYN_Joystick *joystick = AttachAndOpen(desc);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(VYN_GetJoystickAxis(joystick, 0), 0);
    EXPECT_EQ(VYN_GetJoystickAxis(joystick, 1), VYN_JOYSTICK_AXIS_MIN);
    EXPECT_EQ(VYN_GetJoystickAxis(joystick, 2), VYN_JOYSTICK_AXIS_MIN);

    // Four sticks announced but only two axes: no trigger gets an axis.
    VYN_VirtualJoystickDesc narrow = Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 2, 2);
    // Bits 0 to 5 are set, which would put the triggers on axes 4 and 5. The device has only axes
    // 0 and 1, so the walk over the mask must end at naxes and leave both at 0.
    narrow.axis_mask = 0x3F;
    VYN_Joystick *other = AttachAndOpen(narrow);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(VYN_GetJoystickAxis(other, 0), 0);
    EXPECT_EQ(VYN_GetJoystickAxis(other, 1), 0);
}

} // namespace
