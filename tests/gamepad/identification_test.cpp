// The controller identification tables: controller types and their override, the gamepad
// type guess, class lists with their hints, ignore rules, vendor names in device names and
// the Steam virtual gamepad information.
#include <cstdio>
#include <string>

#include "gamepad_test_driver.h"
#include "joystick/controller_identification.h"
#include "joystick/controller_identification_table.h"

namespace {

using gptest::GamepadTest;

class Identification : public GamepadTest {};

TEST_F(Identification, ControllerTypeTable)
{
    // Pins the table size, so adding or dropping an entry means changing this number too.
    EXPECT_EQ(VYN_GetControllerTypeTableSize(), 570);
    const struct {
        uint16_t vendor, product;
        // Pads that have an Xbox mode get types of their own, and the gamepad type guess later
        // resolves these by purpose. The pair 0x28DE/0x11FF shares its vendor with the Steam Deck
        // but stays unknown, so the vendor alone doesn't decide.
        int type;
    } cases[] = {
        { 0x28DE, 0x1205, VYN_CONTROLLER_TYPE_STEAM_DECK }, { 0x045E, 0x028E, VYN_CONTROLLER_TYPE_XBOX360 },
        { 0x045E, 0x0B12, VYN_CONTROLLER_TYPE_XBOXONE },    { 0x054C, 0x0268, VYN_CONTROLLER_TYPE_PS3 },
        { 0x054C, 0x09CC, VYN_CONTROLLER_TYPE_PS4 },        { 0x054C, 0x0CE6, VYN_CONTROLLER_TYPE_PS5 },
        { 0x057E, 0x2009, VYN_CONTROLLER_TYPE_SWITCH_PRO }, { 0x0F0D, 0x00DC, VYN_CONTROLLER_TYPE_SWITCH_XBOX_MODE },
        { 0x9886, 0x0024, VYN_CONTROLLER_TYPE_PS4_XBOX_MODE }, { 0x28DE, 0x11FF, VYN_CONTROLLER_TYPE_UNKNOWN },
        { 0x1234, 0x5678, VYN_CONTROLLER_TYPE_UNKNOWN },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VYN_GetControllerTypeFromVIDPID(c.vendor, c.product, nullptr, false), c.type)
            << std::hex << c.vendor << "/" << c.product;
    }
    EXPECT_STREQ(VYN_GetControllerNameFromVIDPID(0x0E6F, 0x0166), "PDP Mass Effect: Andromeda Controller");
    EXPECT_STREQ(VYN_GetControllerNameFromVIDPID(0x2563, 0x0575), "Retro Controller");
    // This pair has a type, PS5, but no name. A null name therefore doesn't mean that the
    // controller is missing from the table.
    EXPECT_EQ(VYN_GetControllerNameFromVIDPID(0x054C, 0x0CE6), nullptr);
}

TEST_F(Identification, TypeOverrideHint)
{
    // Two entries stand for the pair 0x0ABC/0x0DEF. The lower-case one decides although it comes
    // second, which gives PS3 and not the "x" of the first.
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_GAMECONTROLLERTYPE, "0x1234/0x5678=PS5,0X0ABC/0X0DEF=x,0x0abc/0x0def=PS3"));
    EXPECT_EQ(VYN_GetControllerTypeFromVIDPID(0x1234, 0x5678, nullptr, false), VYN_CONTROLLER_TYPE_PS5);
    // The gamepad type guess follows the override as well, because it builds on the controller
    // type.
    EXPECT_EQ(VYN_GuessGamepadTypeFromVIDPID(0x1234, 0x5678, nullptr, false), VYN_GAMEPAD_TYPE_PS5);
    EXPECT_EQ(VYN_GetControllerTypeFromVIDPID(0x0ABC, 0x0DEF, nullptr, false), VYN_CONTROLLER_TYPE_PS3);
    // Setting the hint again replaces the whole list, and the long k_eControllerType_ spelling is
    // accepted next to the short one.
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_GAMECONTROLLERTYPE, "0x1234/0x5678=k_eControllerType_SwitchProController"));
    EXPECT_EQ(VYN_GetControllerTypeFromVIDPID(0x1234, 0x5678, nullptr, false), VYN_CONTROLLER_TYPE_SWITCH_PRO);
    // An override is tried before the table and is final: this pair is an Xbox 360 pad in the
    // table, yet "Wheel" makes it unknown instead of falling back. Resetting the hint brings the
    // table entry back.
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_GAMECONTROLLERTYPE, "0x045e/0x028e=Wheel"));
    EXPECT_EQ(VYN_GetControllerTypeFromVIDPID(0x045E, 0x028E, nullptr, false), VYN_CONTROLLER_TYPE_UNKNOWN);
    VYN_ResetHint(VYN_HINT_GAMECONTROLLERTYPE);
    EXPECT_EQ(VYN_GetControllerTypeFromVIDPID(0x045E, 0x028E, nullptr, false), VYN_CONTROLLER_TYPE_XBOX360);
}

// The guess combines IDs, name and purpose. With IDs of 0 the name decides. For 0x057E/0x2007 the
// name "NES Controller (R)" turns a right Joy-Con into a standard pad, and for 0x200E the name
// chooses left, right or pair, with right used when there is no name. The for_display flag can
// change the answer for the same pair: 0x0F0D/0x00DC shows as a Switch Pro but otherwise counts as
// an Xbox 360 pad.
TEST_F(Identification, GamepadTypeGuess)
{
    const struct {
        uint16_t vendor, product;
        const char *name;
        bool for_display;
        int type;
    } cases[] = {
        { 0, 0, "Wireless Gamepad", false, VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO },
        { 0, 0, "Some Pad", false, VYN_GAMEPAD_TYPE_STANDARD },
        { 0x057E, 0x2007, "NES Controller (R)", false, VYN_GAMEPAD_TYPE_STANDARD },
        { 0x057E, 0x2007, "Joy-Con (R)", false, VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT },
        { 0x057E, 0x200E, nullptr, false, VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT },
        { 0x057E, 0x200E, "Joy-Con (L)", false, VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT },
        { 0x057E, 0x200E, "Joy-Con L+R", false, VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR },
        { 0x057E, 0x0337, nullptr, true, VYN_GAMEPAD_TYPE_GAMECUBE },
        { 0x057E, 0x0337, nullptr, false, VYN_GAMEPAD_TYPE_STANDARD },
        { 0x0F0D, 0x00DC, nullptr, true, VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO },
        { 0x0F0D, 0x00DC, nullptr, false, VYN_GAMEPAD_TYPE_XBOX360 },
        { 0x9886, 0x0024, nullptr, true, VYN_GAMEPAD_TYPE_PS4 },
        { 0x9886, 0x0024, nullptr, false, VYN_GAMEPAD_TYPE_STANDARD },
        { 0x0F0D, 0x00C1, nullptr, false, VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VYN_GuessGamepadTypeFromVIDPID(c.vendor, c.product, c.name, c.for_display), c.type)
            << std::hex << c.vendor << "/" << c.product << " " << (c.name ? c.name : "");
    }
}

TEST_F(Identification, ClassListsWithHints)
{
    EXPECT_TRUE(VYN_IsVIDPIDInClass(VYN_VIDPID_WHEEL, 0x046D, 0xC24F));
    // The excluded list wins over the built-in one and takes effect at once. It matches the exact
    // pair, so 0xC260 from the same vendor is still a wheel.
    ASSERT_TRUE(VYN_SetHint("VYN_JOYSTICK_WHEEL_DEVICES_EXCLUDED", "0x046D/0xC24F"));
    EXPECT_FALSE(VYN_IsVIDPIDInClass(VYN_VIDPID_WHEEL, 0x046D, 0xC24F));
    EXPECT_TRUE(VYN_IsVIDPIDInClass(VYN_VIDPID_WHEEL, 0x046D, 0xC260));
    VYN_ResetHint("VYN_JOYSTICK_WHEEL_DEVICES_EXCLUDED");
    EXPECT_TRUE(VYN_IsVIDPIDInClass(VYN_VIDPID_WHEEL, 0x046D, 0xC24F));

    // Loose pair syntax: anything between numbers is ignored; a trailing half pair is dropped.
    ASSERT_TRUE(VYN_SetHint("VYN_JOYSTICK_FLIGHTSTICK_DEVICES", "stick 0x1111 and 0x2222; 0x3333"));
    EXPECT_TRUE(VYN_IsVIDPIDInClass(VYN_VIDPID_FLIGHT_STICK, 0x1111, 0x2222));
    // Asking for product 0 shows that the missing half isn't filled in with zero.
    EXPECT_FALSE(VYN_IsVIDPIDInClass(VYN_VIDPID_FLIGHT_STICK, 0x3333, 0x0000));
    // ID 0 belongs to no device, so its type is unknown.
    EXPECT_EQ(VYN_GetJoystickTypeForID(0), VYN_JOYSTICK_TYPE_UNKNOWN);

    // A list read from a file.
    const std::string path = std::string(testing::TempDir()) + "vyn_gamepad_list.txt";
    FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("0x4444/0x5555\n0x6666/0x7777\n", file);
    std::fclose(file);
    // A leading "@" makes the rest of the hint a file name. The check uses the file's second line,
    // so reading has to go past the first.
    ASSERT_TRUE(VYN_SetHint("VYN_JOYSTICK_THROTTLE_DEVICES", ("@" + path).c_str()));
    EXPECT_TRUE(VYN_IsVIDPIDInClass(VYN_VIDPID_THROTTLE, 0x6666, 0x7777));
    // The same "@" form works when the text is passed directly, without a hint.
    EXPECT_TRUE(VYN_VIDPIDListTextContains(("@" + path).c_str(), 0x4444, 0x5555));
    std::remove(path.c_str());
    VYN_ResetHint("VYN_JOYSTICK_FLIGHTSTICK_DEVICES");
    VYN_ResetHint("VYN_JOYSTICK_THROTTLE_DEVICES");
    EXPECT_FALSE(VYN_IsVIDPIDInClass(VYN_VIDPID_THROTTLE, 0x6666, 0x7777));
}

// Names are matched by rule and not by a plain search: "Fancy Keyboard" is ignored but "Keyboard
// Pad" isn't, and "PG-Synaptics X" passes although it contains Synaptics. The IDs used here are on
// no list, so the name alone decides.
TEST_F(Identification, GamepadIgnoreRules)
{
    const struct {
        const char *name;
        bool ignored;
    } names[] = {
        { "Synaptics TouchPad", true }, { "PG-Synaptics X", false }, { "uinput-fpc", true },
        { "Wacom Pen", true },          { "Touch Finger", true },    { "Mouse Pad", true },
        { "Fancy Keyboard", true },     { "Keyboard Pad", false },   { "Good Pad", false },
    };
    for (const auto &c : names) {
        EXPECT_EQ(VYN_ShouldIgnoreGamepadDevice(0x1234, 0x5678, 0, c.name), c.ignored) << c.name;
    }
    // The Steam virtual gamepad is left to Steam.
    EXPECT_TRUE(VYN_ShouldIgnoreGamepadDevice(0x28DE, 0x11FF, 0, "Steam Virtual Gamepad"));

    // "Good Pad" passes the name rules above, so it is the listed pair that gets it ignored. The
    // neighbouring product 0x5679 shows that the match is exact.
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_GAMECONTROLLER_IGNORE_DEVICES, "0x1234/0x5678"));
    EXPECT_TRUE(VYN_ShouldIgnoreGamepadDevice(0x1234, 0x5678, 0, "Good Pad"));
    EXPECT_FALSE(VYN_ShouldIgnoreGamepadDevice(0x1234, 0x5679, 0, "Good Pad"));
    // An except-list wins: everything not on it is ignored.
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, "0x1234/0x5678"));
    // The pair is on both lists at this point and is kept, so the except-list also overrides the
    // ignore list.
    EXPECT_FALSE(VYN_ShouldIgnoreGamepadDevice(0x1234, 0x5678, 0, "Good Pad"));
    EXPECT_TRUE(VYN_ShouldIgnoreGamepadDevice(0x1234, 0x5679, 0, "Good Pad"));
    VYN_ResetHint(VYN_HINT_GAMECONTROLLER_IGNORE_DEVICES);
    VYN_ResetHint(VYN_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT);
}

// Company suffixes are cut and a placeholder vendor is dropped. A vendor already named in the
// product isn't repeated: "HORI CO.,LTD." with "HORI HORIPAD" becomes just "HORIPAD". The IDs are
// unknown to the controller table, so the result comes from the two strings.
TEST_F(Identification, VendorNamesInDeviceNames)
{
    const struct {
        const char *vendor;
        const char *product;
        const char *expected;
    } cases[] = {
        { "Nintendo Co., Ltd.", "Pro Controller", "Nintendo Pro Controller" },
        { "Unknown ", "Gamepad", "Gamepad" },
        { "HORI CO.,LTD.", "Fighting Stick", "HORI Fighting Stick" },
        { "HORI CO.,LTD.", "HORI HORIPAD", "HORIPAD" },
    };
    for (const auto &c : cases) {
        char *name = VYN_CreateJoystickName(0x1234, 0x5678, c.vendor, c.product, "Default");
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.expected) << c.vendor << "|" << c.product;
        // The name is allocated for the caller, who has to free it.
        VYN_free(name);
    }
}

// Five sections give three slots. The second [slot 0] is dropped and the first one's values stay,
// the negative slot is refused, and 2147483647, the largest 32-bit int, is still accepted. Leading
// blanks and a carriage return don't disturb the parsing. The text is a char array and not a
// pointer to a literal, so it may be written to.
TEST_F(Identification, SteamInfoParsing)
{
    char text[] = "\n  [slot 0]\r\nname=First\nVID=0x28de\nPID=010336\ntype=switchpro\nhandle=0x100000001\n"
                  "[slot 0]\nname=Second\n\t[slot 7]\nname=Seven\nVID=1234\n[slot -3]\nname=Negative\n"
                  "[slot 2147483647]\nname=Huge\n";
    VYN_SteamVirtualGamepadInfo *slots = nullptr;
    int count = 0;
    VYN_ParseSteamVirtualGamepadInfo(text, &slots, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(slots[0].slot, 0);
    EXPECT_STREQ(slots[0].name, "First");
    EXPECT_EQ(slots[0].vendor_id, 0x28DE);
    // Numbers follow the C prefixes: the leading 0 makes 010336 octal, which is 4318 or 0x10DE,
    // while the plain 1234 further down is read as decimal.
    EXPECT_EQ(slots[0].product_id, 010336);
    EXPECT_EQ(slots[0].type, VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO);
    // This is 2^32 + 1, so it would lose its top bit in 32 bits.
    EXPECT_EQ(slots[0].handle, 0x100000001ull);
    EXPECT_EQ(slots[1].slot, 7);
    EXPECT_EQ(slots[1].vendor_id, 1234);
    EXPECT_EQ(slots[2].slot, 2147483647);
    for (int i = 0; i < count; ++i) {
        // The names are separate allocations and go before the array that points to them.
        VYN_free(slots[i].name);
    }
    VYN_free(slots);
}

// Brings the library up by itself, because the slot file and the environment variable that names
// it have to be in place before VYN_Init.
class SteamInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = std::string(testing::TempDir()) + "vyn_steam_info.txt";
        FILE *file = std::fopen(path_.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("[slot 1]\nname=Steam Pro\nVID=0x057e\nPID=0x2009\ntype=switchpro\nhandle=42\n", file);
        std::fclose(file);
        VYN_SetEnvironmentVariable(VYN_GetEnvironment(), "SteamVirtualGamepadInfo", path_.c_str(), true);
        VYN_SetMainReady();
        VYN_SetJoystickTestDriver(&gptest::Driver());
        ASSERT_TRUE(VYN_Init(VYN_INIT_GAMEPAD)) << VYN_GetError();
    }
    void TearDown() override
    {
        // The library quits while the driver and its devices still exist; they are taken away
        // afterwards.
        VYN_Quit();
        VYN_SetJoystickTestDriver(nullptr);
        gptest::Devices().clear();
        std::remove(path_.c_str());
    }
    std::string path_;
};

// The last argument of AddDevice is slot 1, which ties the device to the [slot 1] section of the
// file. Its name, vendor and type then come from that section and not from the device, whose own
// vendor is 0x28DE.
TEST_F(SteamInfo, SlotDescribesTheDevice)
{
    const VYN_GUID guid = VYN_CreateJoystickGUID(0x03, 0x28DE, 0x11FF, 0, nullptr, "Steam Virtual Gamepad", 0, 0);
    const VYN_JoystickID id = gptest::AddDevice("Steam Virtual Gamepad", guid, 6, 20, 1, 1);
    EXPECT_STREQ(VYN_GetJoystickNameForID(id), "Steam Pro");
    EXPECT_EQ(VYN_GetGamepadVendorForID(id), 0x057E);
    EXPECT_EQ(VYN_GetRealGamepadTypeForID(id), VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO);
    // The mapping is found by the device's own GUID, not by the IDs from the slot. They are stored
    // low byte first: de28 is 0x28DE and ff11 is 0x11FF.
    ASSERT_GE(VYN_AddGamepadMapping("03000000de280000ff11000000000000,Steam Pad,a:b0,"), 0);
    VYN_Gamepad *gamepad = VYN_OpenGamepad(id);
    ASSERT_NE(gamepad, nullptr) << VYN_GetError();
    EXPECT_EQ(VYN_GetGamepadSteamHandle(gamepad), 42u);
    // The slot's Switch Pro type shows up here as swapped face buttons, and the south button is
    // labelled B.
    EXPECT_TRUE(VYN_GetGamepadJoystick(gamepad)->swap_face_buttons);
    EXPECT_EQ(VYN_GetGamepadButtonLabel(gamepad, VYN_GAMEPAD_BUTTON_SOUTH), VYN_GAMEPAD_BUTTON_LABEL_B);
}

} // namespace
