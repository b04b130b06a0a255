// Player slots: a taken slot passes to the newcomer and the previous owner moves to the first
// free slot.
#include "joystick_fixture.h"

using namespace joystick_test;

namespace {

using PlayerSlots = JoystickTest;

TEST_F(PlayerSlots, TakingAnOccupiedSlotMovesTheOwnerToTheLowestFreeOne)
{
    VYN_Joystick *a = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 2, 2));
    VYN_Joystick *b = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 2, 2));
    VYN_Joystick *c = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 2, 2));
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(VYN_SetJoystickPlayerIndex(a, 0));
    ASSERT_TRUE(VYN_SetJoystickPlayerIndex(c, 2));
    // Slot 1 is free: the first owner of slot 0 goes there.
    ASSERT_TRUE(VYN_SetJoystickPlayerIndex(b, 0));
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(b), 0);
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(a), 1);
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(c), 2);

    // No free slot: the displaced owner goes to the end of the table.
    ASSERT_TRUE(VYN_SetJoystickPlayerIndex(c, 0));
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(c), 0);
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(a), 1);
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(b), 2);
}

TEST_F(PlayerSlots, SlotsGrowOnDemandAndFreeOnRemoval)
{
    VYN_JoystickID id = 0;
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 1, 1), &id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_SetJoystickPlayerIndex(joystick, 7));
    EXPECT_EQ(VYN_GetJoystickPlayerIndexForID(id), 7);
    EXPECT_EQ(VYN_GetJoystickFromPlayerIndex(6), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'player_index' is invalid");
    ASSERT_TRUE(VYN_DetachVirtualJoystick(id));
    EXPECT_EQ(VYN_GetJoystickPlayerIndexForID(id), -1);
    EXPECT_EQ(VYN_GetJoystickFromPlayerIndex(7), nullptr);
    VYN_CloseJoystick(joystick);
}

} // namespace
