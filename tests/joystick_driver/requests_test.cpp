// Requests through the core to a backend: rumble timers, failures, missing operations, LEDs,
// player slots told to the backend, and the rules of the driver table.
#include "fake_joystick_driver.h"
#include "joystick/virtual/virtual_joystick.h"

using fake::DriverTest;

namespace {

using Requests = DriverTest;
using Pair = std::pair<int, int>;

// Calls the public joystick functions on a fake device and checks both the answer the caller gets
// and the requests the backend recorded. Flags in fake::log() choose whether the backend succeeds,
// and entries of its operation table can be cleared before the subsystem starts. Timer tests read
// the deadlines from the joystick and pass chosen clock values to VYN_UpdateJoystickTimers while
// holding the joystick lock. The remaining tests cover player slots, the order of drivers and how
// opens are counted.
TEST_F(Requests, RumbleIsResentEveryTwoSecondsUntilItExpires)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 0, 1);
    ASSERT_NE(joystick, nullptr);
    // The duration is far longer than the 2000 between resends, so several resends fit in before
    // the rumble expires.
    ASSERT_TRUE(VYN_RumbleJoystick(joystick, 0xFFFF, 0x8000, 100000));
    ASSERT_EQ(fake::log().rumbles.size(), 1u);
    const uint64_t expiration = joystick->rumble_expiration;
    uint64_t resend = joystick->rumble_resend;
    ASSERT_NE(resend, 0u);
    ASSERT_GT(expiration, resend);

    // The timers are driven with chosen clock values, so nothing here depends on real time.
    VYN_LockJoysticks();
    // One tick before the deadline nothing is sent; at exactly the deadline the request is
    // repeated, so the comparison includes the deadline itself.
    VYN_UpdateJoystickTimers(joystick, resend - 1);
    EXPECT_EQ(fake::log().rumbles.size(), 1u);
    VYN_UpdateJoystickTimers(joystick, resend);
    ASSERT_EQ(fake::log().rumbles.size(), 2u);
    EXPECT_EQ(fake::log().rumbles[1], Pair(0xFFFF, 0x8000));
    EXPECT_EQ(joystick->rumble_resend, resend + 2000);
    resend = joystick->rumble_resend;
    // The next deadline counts from the clock value passed in, not from the old deadline. An
    // update that comes 10 late moves it to resend + 10 + 2000, and missed time is not made up
    // with extra sends.
    VYN_UpdateJoystickTimers(joystick, resend + 10);
    EXPECT_EQ(joystick->rumble_resend, resend + 10 + 2000);
    EXPECT_EQ(fake::log().rumbles.size(), 3u);

    // At expiration a single stop request of 0, 0 is sent and the old strength is not repeated as
    // well, so the count goes from 3 to 4. Both deadlines return to 0, which means that no timer
    // is running.
    VYN_UpdateJoystickTimers(joystick, expiration);
    VYN_UnlockJoysticks();
    ASSERT_EQ(fake::log().rumbles.size(), 4u);
    EXPECT_EQ(fake::log().rumbles[3], Pair(0, 0));
    EXPECT_EQ(joystick->rumble_expiration, 0u);
    EXPECT_EQ(joystick->rumble_resend, 0u);
    EXPECT_EQ(joystick->low_frequency_rumble, 0);
}

TEST_F(Requests, FailedRumbleStopsResendingAndKeepsTheLastGoodRequest)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 0, 1);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_RumbleJoystick(joystick, 100, 200, 5000));
    fake::log().rumble_result = false;
    EXPECT_FALSE(VYN_RumbleJoystick(joystick, 300, 400, 5000));
    EXPECT_STREQ(VYN_GetError(), "rumble motor stuck");
    // With the resend time at 0, later updates do not repeat a request that the device refused.
    // The stored strengths stay 100 and 200 because 300 and 400 never took effect.
    EXPECT_EQ(joystick->rumble_resend, 0u);
    EXPECT_EQ(joystick->low_frequency_rumble, 100);
    EXPECT_EQ(joystick->high_frequency_rumble, 200);
}

TEST_F(Requests, TriggerRumbleHasItsOwnTimers)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 0, 1);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_RumbleJoystickTriggers(joystick, 5, 6, 1000));
    // The main rumble deadline stays 0, which shows that the two kinds of rumble do not share a
    // timer.
    EXPECT_EQ(joystick->rumble_expiration, 0u);
    const uint64_t expiration = joystick->trigger_rumble_expiration;
    ASSERT_NE(expiration, 0u);
    VYN_LockJoysticks();
    VYN_UpdateJoystickTimers(joystick, expiration);
    VYN_UnlockJoysticks();
    // The two records are the request itself and the stop sent at expiration. The main rumble list
    // must stay empty, so the stop went to the triggers alone.
    ASSERT_EQ(fake::log().trigger_rumbles.size(), 2u);
    EXPECT_EQ(fake::log().trigger_rumbles[1], Pair(0, 0));
    EXPECT_TRUE(fake::log().rumbles.empty());
}

TEST_F(Requests, FailedLEDWriteIsNotRemembered)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 0, 1);
    ASSERT_NE(joystick, nullptr);
    fake::log().led_result = false;
    EXPECT_FALSE(VYN_SetJoystickLED(joystick, 10, 20, 30));
    EXPECT_STREQ(VYN_GetError(), "LED write failed");
    // The retry of the same colour must reach the device and report its failure again.
    EXPECT_FALSE(VYN_SetJoystickLED(joystick, 10, 20, 30));
    // The fake backend counts attempts, so both refused writes are included.
    EXPECT_EQ(fake::log().leds, 2);
    fake::log().led_result = true;
    EXPECT_TRUE(VYN_SetJoystickLED(joystick, 10, 20, 30));
    EXPECT_TRUE(VYN_SetJoystickLED(joystick, 10, 20, 30));
    // The first success is the third write. The repeat of the same colour succeeds without
    // reaching the device, because the colour is now remembered, and the count stays at 3.
    EXPECT_EQ(fake::log().leds, 3);
}

// Clears optional entries of the driver table before the base SetUp brings the subsystem up, since
// the table may only be changed before that point.
class MissingOperations : public DriverTest {
protected:
    void SetUp() override
    {
        fake::driver().Rumble = nullptr;
        fake::driver().RumbleTriggers = nullptr;
        fake::driver().SetLED = nullptr;
        fake::driver().GetDevicePlayerIndex = nullptr;
        fake::driver().SetDevicePlayerIndex = nullptr;
        fake::driver().Close = nullptr;
        DriverTest::SetUp();
    }
};

TEST_F(MissingOperations, AreAnsweredByTheCore)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 0, 1);
    ASSERT_NE(joystick, nullptr);
    EXPECT_FALSE(VYN_RumbleJoystick(joystick, 1, 1, 100));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_FALSE(VYN_RumbleJoystickTriggers(joystick, 1, 1, 100));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_FALSE(VYN_SetJoystickLED(joystick, 1, 1, 1));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    // The effect entry is not among those cleared in SetUp, but the answer must be the same.
    EXPECT_FALSE(VYN_SendJoystickEffect(joystick, "x", 1));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    // The core keeps the player index itself, so setting it works even when the driver has no
    // operation to be told through.
    EXPECT_TRUE(VYN_SetJoystickPlayerIndex(joystick, 1));
    EXPECT_EQ(VYN_GetJoystickPlayerIndex(joystick), 1);
    // Update and close must also get by without the cleared entries; the check is that both calls
    // return.
    VYN_UpdateJoysticks();
    VYN_CloseJoystick(joystick);
}

TEST_F(Requests, DevicePlayerIndexIsTakenAndEveryMoveIsToldToTheDriver)
{
    // The last argument is the player index that the device reports, and the core must adopt it.
    // The recorded pair holds the device index first, then the player index.
    const VYN_JoystickID first = fake::AddDevice("One", 0, 1, 0, 'h', 2);
    EXPECT_EQ(VYN_GetJoystickPlayerIndexForID(first), 2);
    ASSERT_EQ(fake::log().player_index_calls.size(), 1u);
    EXPECT_EQ(fake::log().player_index_calls[0], Pair(0, 2));

    // The second device asks for slot 2 as well. The newcomer gets it and the first device moves
    // to slot 0, so the driver hears about the newcomer, Pair(1, 2), before the moved one, Pair(0,
    // 0).
    const VYN_JoystickID second = fake::AddDevice("Two", 0, 1, 0, 'h', 2);
    EXPECT_EQ(VYN_GetJoystickPlayerIndexForID(second), 2);
    EXPECT_EQ(VYN_GetJoystickPlayerIndexForID(first), 0);
    ASSERT_EQ(fake::log().player_index_calls.size(), 3u);
    EXPECT_EQ(fake::log().player_index_calls[1], Pair(1, 2));
    EXPECT_EQ(fake::log().player_index_calls[2], Pair(0, 0));
}

TEST_F(Requests, StateSettersRefuseJoysticksThatAreNotVirtual)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 1, 1, 1);
    ASSERT_NE(joystick, nullptr);
    EXPECT_FALSE(VYN_IsJoystickVirtual(VYN_GetJoystickID(joystick)));
    EXPECT_FALSE(VYN_SetJoystickVirtualAxis(joystick, 0, 1));
    EXPECT_STREQ(VYN_GetError(), "joystick isn't virtual");
    EXPECT_FALSE(VYN_SetJoystickVirtualButton(joystick, 0, true));
    EXPECT_STREQ(VYN_GetError(), "joystick isn't virtual");
    // Null data with a count of 0 holds no reading, so the expected error must come from the check
    // that the joystick is virtual.
    EXPECT_FALSE(VYN_SendJoystickVirtualSensorData(joystick, 1, 0, nullptr, 0));
    EXPECT_STREQ(VYN_GetError(), "joystick isn't virtual");
}

TEST_F(Requests, TestDriverComesFirstAndDevicesListInDriverOrder)
{
    // Driver order decides the order of the device list checked below.
    EXPECT_EQ(VYN_GetJoystickDriver(0), &fake::driver());
    EXPECT_EQ(VYN_GetJoystickDriver(1), &VYN_HIDAPI_JoystickDriver);
    EXPECT_EQ(VYN_GetJoystickDriver(2), &VYN_ANDROID_JoystickDriver);
    EXPECT_EQ(VYN_GetJoystickDriver(3), &VYN_VIRTUAL_JoystickDriver);
    EXPECT_EQ(VYN_GetJoystickDriverCount(), 4);

    VYN_VirtualJoystickDesc desc;
    VYN_INIT_INTERFACE(&desc);
    desc.nbuttons = 1;
    // The virtual joystick is attached before the fake device, yet must be listed after it: the
    // list follows driver order, not the order of arrival.
    const VYN_JoystickID virtual_id = VYN_AttachVirtualJoystick(&desc);
    const VYN_JoystickID fake_id = fake::AddDevice("Pad", 0, 1);
    int count = 0;
    // The array belongs to the caller, who frees it with VYN_free.
    VYN_JoystickID *ids = VYN_GetJoysticks(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], fake_id);
    EXPECT_EQ(ids[1], virtual_id);
    VYN_free(ids);

    VYN_LockJoysticks();
    // No driver reports the device as present yet. Once the flag is set, the fake driver claims it
    // and the virtual driver is told so. Asking on behalf of the fake driver still gives false,
    // because a driver's own claim does not count.
    EXPECT_FALSE(VYN_JoystickHandledByAnotherDriver(&VYN_VIRTUAL_JoystickDriver, 1, 2, 3, "x"));
    fake::log().present = true;
    EXPECT_TRUE(VYN_JoystickHandledByAnotherDriver(&VYN_VIRTUAL_JoystickDriver, 1, 2, 3, "x"));
    EXPECT_FALSE(VYN_JoystickHandledByAnotherDriver(&fake::driver(), 1, 2, 3, "x"));
    VYN_UnlockJoysticks();
}

TEST_F(Requests, OpenIsCalledOncePerHandle)
{
    const VYN_JoystickID id = fake::AddDevice("Pad", 0, 1);
    VYN_Joystick *a = VYN_OpenJoystick(id);
    VYN_Joystick *b = VYN_OpenJoystick(id);
    // The second open returns the same handle, so the backend is opened once, and the two closes
    // below give it a single close.
    EXPECT_EQ(a, b);
    EXPECT_EQ(fake::log().opens, 1);
    EXPECT_STREQ(VYN_GetJoystickName(a), "Pad");
    uint16_t vendor = 0;
    VYN_GetJoystickGUIDInfo(VYN_GetJoystickGUID(a), &vendor, nullptr, nullptr, nullptr);
    EXPECT_EQ(vendor, 0x1234);
    EXPECT_EQ(VYN_GetJoystickVendor(a), 0x1234);
    EXPECT_EQ(VYN_GetJoystickProduct(a), 0x5678);
    EXPECT_EQ(VYN_GetJoystickProductVersion(a), 0x0100);
    VYN_CloseJoystick(a);
    VYN_CloseJoystick(b);
    EXPECT_EQ(fake::log().closes, 1);
}

} // namespace
