// Mappings made for devices that no entry matches: exact bodies for Android masks, Joy-Cons,
// HID-driver devices and SInput codes, and how a device picks them up.
#include <string>

#include "gamepad_test_driver.h"
#include "joystick/gamepad_internal.h"

namespace {

using gptest::GamepadTest;

// An Android-reported GUID: Bluetooth bus, ids, then button and axis masks in bytes 12-15.
VYN_GUID AndroidGUID(uint16_t vendor, uint16_t product, uint16_t buttons, uint16_t axes)
{
    VYN_GUID guid = VYN_CreateJoystickGUID(0x05, vendor, product, 0, nullptr, "Pad", 0, 0);
    // Each mask is stored low byte first: buttons 0x7FFF become 0xFF in byte 12 and 0x7F in byte
    // 13.
    guid.data[12] = uint8_t(buttons);
    guid.data[13] = uint8_t(buttons >> 8);
    guid.data[14] = uint8_t(axes);
    guid.data[15] = uint8_t(axes >> 8);
    return guid;
}

VYN_GUID HIDGUID(uint16_t vendor, uint16_t product, uint16_t version = 0, uint8_t data = 0)
{
    // The 'h' marks the GUID as coming from the HID driver, and data is that driver's own byte.
    // The SInput test passes its capability code as the version.
    return VYN_CreateJoystickGUID(0x03, vendor, product, version, nullptr, "Pad", 'h', data);
}

std::string Body(VYN_GUID guid, const char *name = "Pad")
{
    char *text = VYN_CreateAutomaticGamepadMappingText(guid, name);
    // A null result becomes "(none)", so a device without a mapping can be compared as text like
    // the others. The text is copied before it is freed.
    std::string result = text ? text : "(none)";
    VYN_free(text);
    return result;
}

// The trailing comma lets the tests append the extras of a device family directly.
constexpr char kHIDStandard[] =
    "a:b0,b:b1,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,"
    "x:b2,y:b3,";

class AutomaticMappings : public GamepadTest {};

// Bit n of the button mask stands for button bn. 0x0011 sets bits 0 and 4, hence a:b0 and b:b4,
// and axis mask 0x0003 gives a0 and a1. 0x0070 sets bits 4 to 6 alone, none of which is a face
// button.
TEST_F(AutomaticMappings, AndroidMasks)
{
    // Without a B button, BACK takes its place and is not BACK as well.
    EXPECT_EQ(Body(AndroidGUID(0x1234, 0x5678, 0x0011, 0x0003)), "a:b0,b:b4,leftx:a0,lefty:a1,");
    // Buttons 0 to 14 and axes 0 to 5 are all present; whether guide is expected depends on the
    // Android SDK version at run time.
    EXPECT_EQ(Body(AndroidGUID(0x1234, 0x5678, 0x7FFF, 0x003F)),
              std::string("a:b0,b:b1,x:b2,y:b3,back:b4,") + (VYN_GetAndroidSDKVersion() >= 30 ? "guide:b5," : "") +
                  "start:b6,leftstick:b7,rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,"
                  "dpleft:b13,dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,");
    // No face button at all: no mapping.
    EXPECT_EQ(Body(AndroidGUID(0x1234, 0x5678, 0x0070, 0x0003)), "(none)");
}

TEST_F(AutomaticMappings, AndroidJoyConLeft)
{
    // Both masks are full, yet the expected body is not the generic one: the vendor and product
    // ids decide here.
    const VYN_GUID guid = AndroidGUID(0x057E, 0x2006, 0xFFFF, 0xFFFF);
    EXPECT_EQ(Body(guid), "a:b13,b:b12,guide:b18,leftstick:b7,leftx:a1,lefty:a0~,start:b4,x:b11,y:b14,paddle2:b9,"
                          "paddle4:b15,");
    EXPECT_STREQ(VYN_GetAutomaticGamepadMappingName(guid), "Nintendo Switch Joy-Con (L)");
    // The same GUID must now give the upright layout: b11 to b14 turn from face buttons into the
    // d-pad, and the stick axes are no longer swapped.
    ASSERT_TRUE(VYN_SetHint("VYN_JOYSTICK_HIDAPI_VERTICAL_JOY_CONS", "1"));
    EXPECT_EQ(Body(guid), "back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,leftshoulder:b9,leftstick:b7,"
                          "lefttrigger:b15,leftx:a0,lefty:a1,misc1:b18,");
    // Reset before the next check, so that the hint affects neither it nor later tests.
    VYN_ResetHint("VYN_JOYSTICK_HIDAPI_VERTICAL_JOY_CONS");
    EXPECT_EQ(Body(AndroidGUID(0x057E, 0x2009, 0xFFFF, 0xFFFF)), "(none)");
}

TEST_F(AutomaticMappings, HIDBodiesWithFamilyExtras)
{
    // Rows built on kHIDStandard differ from it by their extras alone, while rows written out in
    // full have another layout. For example, 0x2DC8/0x6009 swaps a with b and x with y.
    const struct {
        uint16_t vendor, product;
        uint8_t data;
        std::string expected;
    } cases[] = {
        { 0x054C, 0x0DF2, 0, std::string(kHIDStandard) + "touchpad:b11,misc1:b12,paddle1:b16,paddle2:b15,paddle3:b14,"
                                                         "paddle4:b13," },
        { 0x054C, 0x05C4, 0, std::string(kHIDStandard) + "touchpad:b11," },
        { 0x045E, 0x0B00, 0, std::string(kHIDStandard) + "paddle1:b11,paddle2:b13,paddle3:b12,paddle4:b14," },
        { 0x045E, 0x0B12, 0, std::string(kHIDStandard) + "misc1:b11," },
        { 0x045E, 0x02D1, 0, kHIDStandard }, // an old Xbox One pad has no share button
        { 0x2DC8, 0x6009, 0,
          "a:b1,b:b0,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,leftstick:b7,"
          "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,"
          "start:b6,x:b3,y:b2,hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,paddle1:b12,paddle2:b11,paddle3:b14,"
          "paddle4:b13," },
        { 0x2DC8, 0x6012, 0, std::string(kHIDStandard) + "paddle1:b12,paddle2:b11,paddle3:b14,paddle4:b13," },
        { 0x0079, 0x1843, 0,
          "a:b0,b:b2,dpdown:b6,dpleft:b4,dpright:b5,dpup:b7,lefttrigger:a4,leftx:a0,lefty:a1~,rightshoulder:b9,"
          "righttrigger:a5,rightx:a2,righty:a3~,start:b8,x:b1,y:b3,misc3:b11,misc4:b10,"
          "hint:!VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS:=1," },
        { 0x057E, 0x1234, 8, "a:b0,b:b1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b9,rightshoulder:b10," },
        { 0x046D, 0xC24F, 0, "(none)" }, // a wheel
    };
    for (const auto &c : cases) {
        // The ids are printed in hex on failure, as they appear in the table, to point to the
        // failing row.
        EXPECT_EQ(Body(HIDGUID(c.vendor, c.product, 0, c.data)), c.expected) << std::hex << c.vendor << "/" << c.product;
    }
}

// The capability code is a mixed-radix number, in which each weight leaves room for the smaller
// digits. The first code is 6480 + 1440 + 540 + 120 + 30 + 10 + 4 = 8624, and dividing by 2160,
// 720, 180, 60, 15 and 5 in turn gives back 3, 2, 3, 2, 2, 2 and the remainder 4. Buttons are
// numbered in order of what is present. The unnamed touch extra still uses up b18, so misc2
// follows at b19. The last GUID byte selects the face style: 4 << 5 gives sony, 0 gives abxy.
TEST_F(AutomaticMappings, SInputBodyFromCapabilityCode)
{
    // sticks 3, shoulders 2, triggers 3, paddles 2, back+guide, touch with an extra, 4 extras.
    const uint16_t code = 2160 * 3 + 720 * 2 + 180 * 3 + 60 * 2 + 15 * 2 + 5 * 2 + 4;
    // The trigger and touch extras would be misc7 and misc8, which are no element names:
    // the first takes the free misc1, the other stays unnamed.
    EXPECT_EQ(Body(HIDGUID(0x2E8A, 0x10C6, code, 4 << 5)),
              "face:sony,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,a:b0,b:b1,x:b2,y:b3,"
              "dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftstick:b4,rightstick:b5,leftshoulder:b6,"
              "rightshoulder:b7,misc6:b8,misc1:b9,paddle2:b10,paddle1:b11,start:b12,back:b13,guide:b14,paddle4:b15,"
              "paddle3:b16,touchpad:b17,misc2:b19,misc3:b20,misc4:b21,misc5:b22,");
    // A small pad: left stick, one shoulder, digital triggers.
    EXPECT_EQ(Body(HIDGUID(0x38D2, 0x1014, 2160 * 1 + 720 * 1 + 180 * 2, 0)),
              "face:abxy,leftx:a0,lefty:a1,a:b0,b:b1,x:b2,y:b3,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
              "leftstick:b4,leftshoulder:b5,lefttrigger:b6,righttrigger:b7,start:b8,");
}

TEST_F(AutomaticMappings, DeviceGetsItsAutomaticMapping)
{
    // The same masks as in AndroidMasks, so the body to expect is already known.
    const VYN_GUID guid = AndroidGUID(0x1234, 0x5678, 0x0011, 0x0003);
    const VYN_JoystickID id = gptest::AddDevice("Mask Pad", guid);
    EXPECT_TRUE(VYN_IsGamepad(id));
    EXPECT_STREQ(VYN_GetGamepadNameForID(id), "Mask Pad");
    char *mapping = VYN_GetGamepadMappingForID(id);
    ASSERT_NE(mapping, nullptr);
    VYN_GUID bare = guid;
    // Bytes 2 and 3 hold the CRC. The mapping text carries it in a separate crc field, so the GUID
    // expected at its front has them cleared.
    bare.data[2] = bare.data[3] = 0;
    // 32 hex digits and the terminator.
    char text[33];
    VYN_GUIDToString(bare, text, sizeof(text));
    uint16_t crc = 0;
    // Read from the untouched guid, since bare no longer has the CRC.
    VYN_GetJoystickGUIDInfo(guid, nullptr, nullptr, nullptr, &crc);
    char crc_field[16];
    // Padded to four hex digits: 0x2A becomes "crc:002a,".
    VYN_snprintf(crc_field, sizeof(crc_field), "crc:%.4x,", crc);
    // The name field of an automatic mapping is "*", although the gamepad itself reports the
    // device's name.
    EXPECT_EQ(std::string(mapping), std::string(text) + ",*,a:b0,b:b4,leftx:a0,lefty:a1," + crc_field + "platform:Android,");
    VYN_free(mapping);
}

TEST_F(AutomaticMappings, HIDDpadButtonsBecomeHatBits)
{
    const VYN_GUID guid = HIDGUID(0x1234, 0x0001);
    char text[33];
    VYN_GUIDToString(guid, text, sizeof(text));
    // The mapping names the d-pad as buttons b11 to b14, and the gamepad opened below must see hat
    // bits instead.
    ASSERT_GE(VYN_AddGamepadMapping((std::string(text) + ",Pad,a:b0,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
                                                         "misc1:b15,").c_str()), 0);
    const VYN_JoystickID id = gptest::AddDevice("Pad", guid, 6, 20, 1);
    VYN_Gamepad *gamepad = VYN_OpenGamepad(id);
    ASSERT_NE(gamepad, nullptr) << VYN_GetError();
    int count = 0;
    VYN_GamepadBinding **bindings = VYN_GetGamepadBindings(gamepad, &count);
    // One binding for each of the six entries, in the order of the mapping. This has to be an
    // ASSERT because the checks below index up to 5.
    ASSERT_EQ(count, 6);
    // Hat bits in the order up, down, left, right.
    const int masks[] = { 1, 4, 8, 2 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bindings[1 + i]->input_type, VYN_GAMEPAD_BINDTYPE_HAT);
        EXPECT_EQ(bindings[1 + i]->input.hat.hat_mask, masks[i]);
    }
    EXPECT_EQ(bindings[5]->input_type, VYN_GAMEPAD_BINDTYPE_BUTTON);
    // With the four d-pad buttons gone, the later button moves down by four: b15 becomes b11.
    EXPECT_EQ(bindings[5]->input.button, 11);
    VYN_free(bindings);
    VYN_CloseGamepad(gamepad);
}

} // namespace
