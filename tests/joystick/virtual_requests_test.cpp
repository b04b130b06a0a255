// Requests to a virtual joystick reach the application's callbacks: rumble with its repeat
// suppression, LEDs, effects, player indices, and the capability properties.
#include <vector>

#include "joystick_fixture.h"

using namespace joystick_test;

namespace {

// Receives the callbacks of one virtual joystick and keeps what arrived, so a test can tell a
// request that reached the device from one the library held back. The callbacks are static and
// find their object through userdata, so a recorder must outlive any call the library may still
// make, including the stop requests sent on closing.
struct Recorder {
    std::vector<std::pair<int, int>> rumbles;
    std::vector<std::pair<int, int>> trigger_rumbles;
    int leds = 0;
    // What SetLED returns; set to false to act as a device that cannot be reached.
    bool led_result = true;
    std::vector<int> effects;
    std::vector<int> player_indices;

    static bool VYNCALL Rumble(void *u, uint16_t low, uint16_t high)
    {
        static_cast<Recorder *>(u)->rumbles.emplace_back(low, high);
        return true;
    }
    static bool VYNCALL RumbleTriggers(void *u, uint16_t left, uint16_t right)
    {
        static_cast<Recorder *>(u)->trigger_rumbles.emplace_back(left, right);
        return true;
    }
    static bool VYNCALL SetLED(void *u, uint8_t, uint8_t, uint8_t)
    {
        auto *self = static_cast<Recorder *>(u);
        // Counted before the result is looked at, so failed attempts are included.
        ++self->leds;
        if (!self->led_result) {
            VYN_SetError("LED unreachable");
        }
        return self->led_result;
    }
    // Keeps just the size; the payload is ignored.
    static bool VYNCALL SendEffect(void *u, const void *, int size)
    {
        static_cast<Recorder *>(u)->effects.push_back(size);
        return true;
    }
    static void VYNCALL SetPlayerIndex(void *u, int index)
    {
        static_cast<Recorder *>(u)->player_indices.push_back(index);
    }
};

// Fills in the five request callbacks and stores the recorder's address as userdata. The recorder
// is not copied, so it must stay where it is while the device can call back.
VYN_VirtualJoystickDesc WithCallbacks(Recorder *recorder, uint16_t type = VYN_JOYSTICK_TYPE_GAMEPAD)
{
    VYN_VirtualJoystickDesc desc = Desc(type, 2, 4);
    desc.userdata = recorder;
    desc.Rumble = Recorder::Rumble;
    desc.RumbleTriggers = Recorder::RumbleTriggers;
    desc.SetLED = Recorder::SetLED;
    desc.SendEffect = Recorder::SendEffect;
    desc.SetPlayerIndex = Recorder::SetPlayerIndex;
    return desc;
}

using VirtualRequests = JoystickTest;

// The second, identical request succeeds without reaching the callback, so one entry is recorded.
// The duration of 100000 ms is cut to 65535, which shows in the stored expiration time.
TEST_F(VirtualRequests, RepeatedRumbleIsNotSentAgainAndLongRequestsAreCapped)
{
    Recorder recorder;
    VYN_Joystick *joystick = AttachAndOpen(WithCallbacks(&recorder));
    ASSERT_NE(joystick, nullptr);
    const uint64_t before = VYN_GetTicks();
    ASSERT_TRUE(VYN_RumbleJoystick(joystick, 0xFFFF, 0xFFFF, 100000));
    ASSERT_TRUE(VYN_RumbleJoystick(joystick, 0xFFFF, 0xFFFF, 100000));
    const uint64_t after = VYN_GetTicks();
    ASSERT_EQ(recorder.rumbles.size(), 1u);
    EXPECT_EQ(recorder.rumbles[0], std::make_pair(0xFFFF, 0xFFFF));
    const VYN_Joystick *inner = joystick;
    // The expiration is the clock at the time of the call plus the capped duration, and the call
    // happened between before and after. An uncapped duration would land about 34 seconds above
    // the upper bound.
    EXPECT_GE(inner->rumble_expiration, before + 65535);
    EXPECT_LE(inner->rumble_expiration, after + 65535);

    // Stopping is a change and reaches the device.
    ASSERT_TRUE(VYN_RumbleJoystick(joystick, 0, 0, 0));
    ASSERT_EQ(recorder.rumbles.size(), 2u);
    EXPECT_EQ(recorder.rumbles[1], std::make_pair(0, 0));
    // Stopping clears both timers, so a later update has nothing left to expire or send again.
    EXPECT_EQ(inner->rumble_expiration, 0u);
    EXPECT_EQ(inner->rumble_resend, 0u);

    ASSERT_TRUE(VYN_RumbleJoystickTriggers(joystick, 10, 20, 50));
    ASSERT_EQ(recorder.trigger_rumbles.size(), 1u);
    EXPECT_EQ(recorder.trigger_rumbles[0], std::make_pair(10, 20));
    VYN_CloseJoystick(joystick); // stops the trigger rumble while the recorder still exists
}

// Each list ends with two entries: the values requested and the 0, 0 that closing sends. Rumble
// and trigger rumble are stopped separately, and the 10000 ms durations make sure neither had run
// out by itself.
TEST_F(VirtualRequests, ClosingStopsAnActiveRumble)
{
    Recorder recorder;
    VYN_Joystick *joystick = AttachAndOpen(WithCallbacks(&recorder));
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_RumbleJoystick(joystick, 100, 200, 10000));
    ASSERT_TRUE(VYN_RumbleJoystickTriggers(joystick, 300, 400, 10000));
    VYN_CloseJoystick(joystick);
    ASSERT_EQ(recorder.rumbles.size(), 2u);
    EXPECT_EQ(recorder.rumbles[1], std::make_pair(0, 0));
    ASSERT_EQ(recorder.trigger_rumbles.size(), 2u);
    EXPECT_EQ(recorder.trigger_rumbles[1], std::make_pair(0, 0));
}

// The last colour is remembered and an equal one is not sent again. The third call uses the same
// numbers in another order, so the comparison has to be made per channel.
TEST_F(VirtualRequests, SameLEDColourIsSentOnce)
{
    Recorder recorder;
    VYN_Joystick *joystick = AttachAndOpen(WithCallbacks(&recorder));
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_SetJoystickLED(joystick, 1, 2, 3));
    ASSERT_TRUE(VYN_SetJoystickLED(joystick, 1, 2, 3));
    EXPECT_EQ(recorder.leds, 1);
    ASSERT_TRUE(VYN_SetJoystickLED(joystick, 3, 2, 1));
    EXPECT_EQ(recorder.leds, 2);
}

// A colour that failed must not count as the current one, or the next request for it would be
// skipped and report success. Traced through: two failed calls make leds 2, the first success
// makes it 3, and the repeat after that is held back, so it stays 3.
TEST_F(VirtualRequests, FailedLEDIsRetriedInsteadOfReportedAsDone)
{
    Recorder recorder;
    recorder.led_result = false;
    VYN_Joystick *joystick = AttachAndOpen(WithCallbacks(&recorder));
    ASSERT_NE(joystick, nullptr);
    EXPECT_FALSE(VYN_SetJoystickLED(joystick, 9, 9, 9));
    // The message set inside the callback reaches the caller unchanged.
    EXPECT_STREQ(VYN_GetError(), "LED unreachable");
    EXPECT_FALSE(VYN_SetJoystickLED(joystick, 9, 9, 9));
    EXPECT_EQ(recorder.leds, 2);
    recorder.led_result = true;
    EXPECT_TRUE(VYN_SetJoystickLED(joystick, 9, 9, 9));
    EXPECT_TRUE(VYN_SetJoystickLED(joystick, 9, 9, 9));
    EXPECT_EQ(recorder.leds, 3);
}

// The size passed by the caller arrives at the callback as it was given.
TEST_F(VirtualRequests, EffectsAreForwarded)
{
    Recorder recorder;
    VYN_Joystick *joystick = AttachAndOpen(WithCallbacks(&recorder));
    ASSERT_NE(joystick, nullptr);
    const unsigned char bytes[5] = { 1, 2, 3, 4, 5 };
    EXPECT_TRUE(VYN_SendJoystickEffect(joystick, bytes, 5));
    ASSERT_EQ(recorder.effects.size(), 1u);
    EXPECT_EQ(recorder.effects[0], 5);
}

// Desc sets no callbacks. Each request then fails with the unsupported error, and the rumble and
// LED capabilities read as false to match.
TEST_F(VirtualRequests, MissingCallbacksAreUnsupported)
{
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 2, 2));
    ASSERT_NE(joystick, nullptr);
    EXPECT_FALSE(VYN_RumbleJoystick(joystick, 1, 2, 100));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_FALSE(VYN_RumbleJoystickTriggers(joystick, 1, 2, 100));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_FALSE(VYN_SetJoystickLED(joystick, 1, 2, 3));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_FALSE(VYN_SendJoystickEffect(joystick, "x", 1));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");

    const VYN_PropertiesID props = VYN_GetJoystickProperties(joystick);
    EXPECT_FALSE(VYN_GetBooleanProperty(props, VYN_PROP_JOYSTICK_CAP_RUMBLE_BOOLEAN, false));
    EXPECT_FALSE(VYN_GetBooleanProperty(props, VYN_PROP_JOYSTICK_CAP_RGB_LED_BOOLEAN, false));
}

// The capabilities are derived from which callbacks the descriptor supplies: Rumble,
// RumbleTriggers and SetLED each switch on their own property.
TEST_F(VirtualRequests, CapabilitiesFollowTheCallbacks)
{
    Recorder recorder;
    VYN_Joystick *joystick = AttachAndOpen(WithCallbacks(&recorder));
    ASSERT_NE(joystick, nullptr);
    const VYN_PropertiesID props = VYN_GetJoystickProperties(joystick);
    ASSERT_NE(props, 0u);
    EXPECT_TRUE(VYN_GetBooleanProperty(props, VYN_PROP_JOYSTICK_CAP_RUMBLE_BOOLEAN, false));
    EXPECT_TRUE(VYN_GetBooleanProperty(props, VYN_PROP_JOYSTICK_CAP_TRIGGER_RUMBLE_BOOLEAN, false));
    EXPECT_TRUE(VYN_GetBooleanProperty(props, VYN_PROP_JOYSTICK_CAP_RGB_LED_BOOLEAN, false));
}

// An index set on the joystick is kept in the player table and passed on to the callback.
TEST_F(VirtualRequests, PlayerIndexReachesTheApplication)
{
    Recorder recorder;
    VYN_Joystick *joystick = AttachAndOpen(WithCallbacks(&recorder, VYN_JOYSTICK_TYPE_UNKNOWN));
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_SetJoystickPlayerIndex(joystick, 3));
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(joystick), 3);
    EXPECT_EQ(VYN_GetJoystickFromPlayerIndex(3), joystick);
    // -1 takes the joystick out of its slot, so looking up player 3 finds nothing afterwards.
    ASSERT_TRUE(VYN_SetJoystickPlayerIndex(joystick, -1));
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(joystick), -1);
    EXPECT_EQ(VYN_GetJoystickFromPlayerIndex(3), nullptr);
    // The whole list is compared, so an extra call made while attaching or opening would fail the
    // test. The -1 is forwarded too, which tells the application that the slot was given up.
    EXPECT_EQ(recorder.player_indices, (std::vector<int>{ 3, -1 }));
}

} // namespace
