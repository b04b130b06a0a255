// The mapping database through its public interface: adding, replacing, priorities, CRC
// fields, conditions, label rewrites, the output form and mapping files.
#include <string>
#include <vector>

#include "gamepad_test_driver.h"

namespace {

using gptest::GamepadTest;

// These tests add mapping strings and compare what the database gives back character for
// character, so field order, commas and the added platform field all matter. A typical test builds
// a GUID with PlainGUID, clears its name CRC, adds a string that starts with the GUID's text, and
// reads the entry back through MappingFor or AllMappings. The return value of
// VYN_AddGamepadMapping is checked along the way: 1 for a new entry, 0 for an update or an entry
// whose hint condition is false, -1 for an error.
std::string GUIDText(VYN_GUID guid)
{
    char text[33];
    VYN_GUIDToString(guid, text, sizeof(text));
    return text;
}

// A USB device GUID without a driver signature: no automatic mapping applies to it.
VYN_GUID PlainGUID(const char *name, uint16_t product = 0x5678)
{
    // The name feeds the CRC part of the GUID, so two names give two GUIDs for the same vendor and
    // product. Numbers are stored low byte first: 0x1234 and 0x5678 show up in the text as 3412
    // and 7856.
    return VYN_CreateJoystickGUID(0x03, 0x1234, product, 0, nullptr, name, 0, 0);
}

VYN_GUID WithoutCRC(VYN_GUID guid)
{
    // Bytes 2 and 3 hold the name CRC, the fifth to eighth hex digits of the text. The GUID is
    // passed by value, so the caller's copy keeps its CRC.
    guid.data[2] = guid.data[3] = 0;
    return guid;
}

std::string MappingFor(VYN_GUID guid)
{
    // The caller owns the returned text, so it is copied before it is freed. A missing mapping
    // becomes an empty string, which lets tests compare without a null check.
    char *text = VYN_GetGamepadMappingForGUID(guid);
    std::string result = text ? text : "";
    VYN_free(text);
    return result;
}

std::vector<std::string> AllMappings()
{
    int count = 0;
    // Only the list pointer is freed, not the single strings, and the strings must be copied out
    // before that.
    char **list = VYN_GetGamepadMappings(&count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back(list[i]);
    }
    VYN_free(list);
    return out;
}

class MappingStrings : public GamepadTest {};

TEST_F(MappingStrings, AddThenUpdateAndOutputForm)
{
    // The CRC is cleared because a GUID that carries one is stored with those bytes zeroed and an
    // extra crc field, which would not match the plain text expected here.
    const std::string g = GUIDText(WithoutCRC(PlainGUID("Pad")));
    EXPECT_EQ(VYN_AddGamepadMapping((g + ",Pad,a:b0,b:b1,").c_str()), 1);
    EXPECT_EQ(MappingFor(VYN_StringToGUID(g.c_str())), g + ",Pad,a:b0,b:b1,platform:Android,");
    // The same GUID again replaces the entry and reports an update.
    EXPECT_EQ(VYN_AddGamepadMapping((g + ", Pad 2 ,  x:b2,y:b3  ").c_str()), 0);
    // Spaces inside the name field are kept, spaces around the bindings are dropped, and the
    // missing last comma is supplied: "  x:b2,y:b3  " is stored as "x:b2,y:b3,".
    EXPECT_EQ(MappingFor(VYN_StringToGUID(g.c_str())), g + ", Pad 2 ,x:b2,y:b3,platform:Android,");
    // A platform field is kept once and not added again; a second one is cut off.
    EXPECT_EQ(VYN_AddGamepadMapping((g + ",Pad,a:b0,platform:Android,b:b1,platform:Linux,").c_str()), 0);
    // The text ends right before the second platform field. b:b1 survives because it stands
    // between the two, and the first platform field stays where it was instead of moving to the
    // end.
    EXPECT_EQ(MappingFor(VYN_StringToGUID(g.c_str())), g + ",Pad,a:b0,platform:Android,b:b1,");
}

TEST_F(MappingStrings, ParseErrors)
{
    // The rows fail at successive stages: no string at all, no comma to end the GUID, and no
    // second comma to end the name. The last two messages quote the whole input.
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        { nullptr, "Parameter 'mappingString' is invalid" },
        { "nocomma", "Couldn't parse GUID from nocomma" },
        { "03000000341200007856000000000000,nameonly", "Couldn't parse name from 03000000341200007856000000000000,nameonly" },
    };
    for (const auto &c : cases) {
        // Clearing the error first means that the message compared below must come from this call
        // and not from the row before.
        VYN_ClearError();
        EXPECT_EQ(VYN_AddGamepadMapping(c.text), -1);
        EXPECT_STREQ(VYN_GetError(), c.error);
    }
    // A lookup miss is an error too: it returns null and sets its own message. Product 0x9999 is
    // used because nothing here adds an entry for it.
    EXPECT_EQ(VYN_GetGamepadMappingForGUID(PlainGUID("Nobody", 0x9999)), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Mapping not available");
}

TEST_F(MappingStrings, LowerPriorityDoesNotReplace)
{
    const std::string g = GUIDText(WithoutCRC(PlainGUID("Pad")));
    // The user's mapping enters through the hint and reaches the database on the reload, so the
    // hint has to be set first.
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_GAMECONTROLLERCONFIG, (g + ",User Pad,a:b5,").c_str()));
    ASSERT_TRUE(VYN_ReloadGamepadMappings());
    EXPECT_EQ(MappingFor(VYN_StringToGUID(g.c_str())), g + ",User Pad,a:b5,platform:Android,");
    // An application mapping ranks below the user's: reported as an update, nothing changes.
    EXPECT_EQ(VYN_AddGamepadMapping((g + ",App Pad,a:b6,").c_str()), 0);
    // Reading the entry back is what tells a refused update from a real one, since both return 0.
    EXPECT_EQ(MappingFor(VYN_StringToGUID(g.c_str())), g + ",User Pad,a:b5,platform:Android,");
    // The hint is reset so that later tests do not load this user mapping.
    VYN_ResetHint(VYN_HINT_GAMECONTROLLERCONFIG);
}

TEST_F(MappingStrings, NameCRCMovesIntoCRCField)
{
    const VYN_GUID with_crc = PlainGUID("Pad A");
    uint16_t crc = 0;
    VYN_GetJoystickGUIDInfo(with_crc, nullptr, nullptr, nullptr, &crc);
    // A zero CRC would make the test meaningless, as zero bytes in a GUID stand for no CRC.
    ASSERT_NE(crc, 0);
    char field[16];
    // The precision pads to four lower-case digits, so a CRC of 0xab would give "crc:00ab,".
    VYN_snprintf(field, sizeof(field), "crc:%.4x,", crc);
    const std::string bare = GUIDText(WithoutCRC(with_crc));
    // An old crc field is replaced by the GUID's.
    EXPECT_EQ(VYN_AddGamepadMapping((GUIDText(with_crc) + ",Pad A,a:b0,crc:beef,b:b1,").c_str()), 1);
    // Searching the list for the complete string checks two things at once: the GUID text has lost
    // its CRC, and the new crc field took the place of crc:beef between a:b0 and b:b1.
    const std::vector<std::string> all = AllMappings();
    const std::string expected = bare + ",Pad A,a:b0," + field + "b:b1,platform:Android,";
    EXPECT_NE(std::find(all.begin(), all.end(), expected), all.end()) << expected;
}

TEST_F(MappingStrings, CRCEntryWinsForItsNameOnly)
{
    const VYN_GUID pad_a = PlainGUID("Pad A");
    const VYN_GUID pad_b = PlainGUID("Pad B");
    const std::string bare = GUIDText(WithoutCRC(pad_a));
    // Both adds return 1 although the GUIDs differ only in the CRC: an entry with a CRC does not
    // replace the general one, and both stay in the database.
    ASSERT_EQ(VYN_AddGamepadMapping((bare + ",Any Pad,a:b0,").c_str()), 1);
    ASSERT_EQ(VYN_AddGamepadMapping((GUIDText(pad_a) + ",Only A,a:b1,").c_str()), 1);

    const VYN_JoystickID a = gptest::AddDevice("Pad A", pad_a);
    const VYN_JoystickID b = gptest::AddDevice("Pad B", pad_b);
    // Pad A matches the CRC entry although the general entry was added first. Pad B has another
    // CRC, so it falls back to the general entry.
    EXPECT_STREQ(VYN_GetGamepadNameForID(a), "Only A");
    EXPECT_STREQ(VYN_GetGamepadNameForID(b), "Any Pad");
}

TEST_F(MappingStrings, HintAndSDKConditions)
{
    const std::string g = GUIDText(WithoutCRC(PlainGUID("Pad")));
    const std::string body = ",Pad,a:b0,";
    // The flag is not set, so the value after := decides. A default of 0 makes the condition
    // false; the entry is left out, yet the call returns 0 and not -1.
    EXPECT_EQ(VYN_AddGamepadMapping((g + body + "hint:VYN_TEST_PAD_FLAG:=0,").c_str()), 0);
    EXPECT_EQ(VYN_GetGamepadMappingForGUID(VYN_StringToGUID(g.c_str())), nullptr);
    // The exclamation mark inverts the condition, so a default of 1 is false here as well.
    EXPECT_EQ(VYN_AddGamepadMapping((g + body + "hint:!VYN_TEST_PAD_FLAG:=1,").c_str()), 0);
    EXPECT_EQ(VYN_GetGamepadMappingForGUID(VYN_StringToGUID(g.c_str())), nullptr);
    ASSERT_TRUE(VYN_SetHint("VYN_TEST_PAD_FLAG", "1"));
    // The set value 1 overrides the default 0, so the string refused above is now accepted. The
    // result 1 also proves that the earlier attempts stored nothing.
    EXPECT_EQ(VYN_AddGamepadMapping((g + body + "hint:VYN_TEST_PAD_FLAG:=0,").c_str()), 1);
    VYN_ResetHint("VYN_TEST_PAD_FLAG");

    // The bounds are derived from the running device's version, so the test holds on any release.
    // On SDK 33 the refused bounds are a minimum of 34 and a maximum of 32.
    const int sdk = VYN_GetAndroidSDKVersion();
    const std::string too_new = g + body + "sdk>=:" + std::to_string(sdk + 1) + ",";
    EXPECT_EQ(VYN_AddGamepadMapping(too_new.c_str()), -1);
    EXPECT_EQ(std::string(VYN_GetError()),
              "SDK version " + std::to_string(sdk) + " < minimum version " + std::to_string(sdk + 1));
    const std::string too_old = g + body + "sdk<=:" + std::to_string(sdk - 1) + ",";
    EXPECT_EQ(VYN_AddGamepadMapping(too_old.c_str()), -1);
    EXPECT_EQ(std::string(VYN_GetError()),
              "SDK version " + std::to_string(sdk) + " > maximum version " + std::to_string(sdk - 1));
    // A minimum equal to the current version passes, so the bound is inclusive. The result is 0
    // because the entry added while the flag was set is still there.
    EXPECT_EQ(VYN_AddGamepadMapping((g + body + "sdk>=:" + std::to_string(sdk) + ",").c_str()), 0);
}

TEST_F(MappingStrings, LabelHintsRewriteTheFaceButtons)
{
    // All rows start from a:b0,b:b1,x:b2,y:b3. Button labels swap the names a with b and x with y;
    // GameCube labels swap only b with x. The stored hint is the negated one, which marks the
    // entry as already in label form, so the third row passes through unchanged.
    const struct {
        uint16_t product;
        const char *hint;
        const char *stored;
    } cases[] = {
        { 0x0001, "hint:VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,",
          "b:b0,a:b1,y:b2,x:b3,hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1," },
        { 0x0002, "hint:VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS:=1,",
          "a:b0,x:b1,b:b2,y:b3,hint:!VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS:=1," },
        // The label form is taken as it is.
        { 0x0003, "hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,",
          "a:b0,b:b1,x:b2,y:b3,hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1," },
    };
    for (const auto &c : cases) {
        // A separate product per row gives a separate GUID, so each add is a new entry and returns
        // 1.
        const std::string g = GUIDText(WithoutCRC(PlainGUID("Pad", c.product)));
        ASSERT_EQ(VYN_AddGamepadMapping((g + ",Pad,a:b0,b:b1,x:b2,y:b3," + c.hint).c_str()), 1);
        EXPECT_EQ(MappingFor(VYN_StringToGUID(g.c_str())), g + ",Pad," + c.stored + "platform:Android,");
    }
    // The element names trade places, so each binding now drives the labelled button.
    // Pads on the GameCube list get the GameCube labels without asking.
    const std::string gc = GUIDText(VYN_CreateJoystickGUID(0x03, 0x057E, 0x0337, 0, nullptr, nullptr, 0, 0));
    // The input carries no hint, yet b and x trade names and the negated GameCube hint is
    // appended, just as if the hint had been written out.
    ASSERT_EQ(VYN_AddGamepadMapping((gc + ",GC,a:b0,b:b1,x:b2,").c_str()), 1);
    EXPECT_EQ(MappingFor(VYN_StringToGUID(gc.c_str())),
              gc + ",GC,a:b0,x:b1,b:b2,hint:!VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS:=1,platform:Android,");
}

TEST_F(MappingStrings, BuiltinsAndListExcludeDefault)
{
    const std::vector<std::string> before = AllMappings();
    // 51 built-ins over 50 GUIDs: one Switch Pro variant is rejected by its SDK condition.
    EXPECT_EQ(before.size(), 50u);
    const std::string m30 = "05000000c82d000006500000ffff3f00,8BitDo M30 Gamepad,a:b1,b:b0,back:b4,guide:b17,"
                            "leftshoulder:b9,lefttrigger:a5,leftx:a0,lefty:a1,rightshoulder:b10,righttrigger:a4,"
                            "start:b6,x:b3,y:b2,hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,platform:Android,";
    // The first entry of the list is compared in full, which pins both the list order and the
    // rewritten form of a built-in mapping.
    EXPECT_EQ(before.front(), m30);
    // Both special entries are accepted as new, but neither appears in the list, so its size must
    // not change.
    EXPECT_EQ(VYN_AddGamepadMapping("default,Fallback,a:b0,"), 1);
    EXPECT_EQ(VYN_AddGamepadMapping("xinput,XInput,a:b0,"), 1);
    EXPECT_EQ(AllMappings().size(), before.size());
}

TEST_F(MappingStrings, FileLinesNeedTheAndroidPlatform)
{
    // Loading from a stream is stricter than VYN_AddGamepadMapping, which takes strings without a
    // platform. The last line passes the platform filter but has no GUID to parse; it is not
    // counted and does not make the whole load fail.
    const char *lines[] = {
        "03000000341200000100000000000000,Kept,a:b0,platform:Android,",
        "03000000341200000200000000000000,Kept lower case,a:b0,platform:android,",
        "03000000341200000300000000000000,No platform,a:b0,",
        "03000000341200000400000000000000,Other,a:b0,platform:Linux,",
        // An empty or shortened platform name names no platform.
        "03000000341200000500000000000000,Empty,a:b0,platform:,",
        "03000000341200000600000000000000,Prefix,a:b0,platform:An,",
        "nocomma platform:Android,",
    };
    std::string file;
    for (const char *line : lines) {
        file += std::string(line) + "\n";
    }
    VYN_IOStream *io = VYN_IOFromConstMem(file.data(), file.size());
    ASSERT_NE(io, nullptr);
    // Passing true hands the stream over to the call, so nothing below closes or uses it.
    EXPECT_EQ(VYN_AddGamepadMappingsFromIO(io, true), 2);
    // The product numbers match the GUID texts above, where product 1 is written 0100. Only
    // products 1 and 2 may have a mapping.
    for (int product = 1; product <= 6; ++product) {
        const VYN_GUID guid = VYN_CreateJoystickGUID(0x03, 0x1234, uint16_t(product), 0, nullptr, nullptr, 0, 0);
        char *text = VYN_GetGamepadMappingForGUID(guid);
        EXPECT_EQ(text != nullptr, product <= 2) << product;
        VYN_free(text);
    }
    // A file that cannot be opened gives -1, not a count of 0.
    EXPECT_EQ(VYN_AddGamepadMappingsFromFile("/nonexistent/gamepad_map.txt"), -1);
}

TEST_F(MappingStrings, TypeStrings)
{
    // One leading plus or minus is skipped before the name is compared. In "++ps4" a sign remains
    // after that, so it matches no type.
    const struct {
        const char *text;
        VYN_GamepadType type;
    } cases[] = {
        { "ps5", VYN_GAMEPAD_TYPE_PS5 },       { "+XboxOne", VYN_GAMEPAD_TYPE_XBOXONE },
        { "-gamecube", VYN_GAMEPAD_TYPE_GAMECUBE }, { "unknown", VYN_GAMEPAD_TYPE_UNKNOWN },
        { "++ps4", VYN_GAMEPAD_TYPE_UNKNOWN }, { "wheel", VYN_GAMEPAD_TYPE_UNKNOWN },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VYN_GetGamepadTypeFromString(c.text), c.type) << c.text;
    }
    // The mapping is not symmetric: the text "unknown" gives the unknown type, but that type has
    // no text.
    EXPECT_EQ(VYN_GetGamepadStringForType(VYN_GAMEPAD_TYPE_UNKNOWN), nullptr);
    EXPECT_STREQ(VYN_GetGamepadStringForType(VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR), "joyconpair");
    EXPECT_EQ(VYN_GetGamepadAxisFromString("righttrigger"), VYN_GAMEPAD_AXIS_RIGHT_TRIGGER);
    EXPECT_STREQ(VYN_GetGamepadStringForAxis(VYN_GAMEPAD_AXIS_LEFTY), "lefty");
    EXPECT_EQ(VYN_GetGamepadButtonFromString("misc6"), VYN_GAMEPAD_BUTTON_MISC6);
    EXPECT_EQ(VYN_GetGamepadButtonFromString("misc7"), VYN_GAMEPAD_BUTTON_INVALID);
    EXPECT_STREQ(VYN_GetGamepadStringForButton(VYN_GAMEPAD_BUTTON_TOUCHPAD), "touchpad");
    // The count value lies one past the last real button and must give null instead of reading
    // beyond the name table.
    EXPECT_EQ(VYN_GetGamepadStringForButton(VYN_GAMEPAD_BUTTON_COUNT), nullptr);
}

TEST_F(MappingStrings, LabelsByType)
{
    // The four labels follow position, not letter. On the GameCube the east button is X and the
    // west one B, the same swap that the GameCube label rewrite makes.
    const struct {
        VYN_GamepadType type;
        VYN_GamepadButtonLabel south, east, west, north;
    } cases[] = {
        { VYN_GAMEPAD_TYPE_XBOX360, VYN_GAMEPAD_BUTTON_LABEL_A, VYN_GAMEPAD_BUTTON_LABEL_B, VYN_GAMEPAD_BUTTON_LABEL_X,
          VYN_GAMEPAD_BUTTON_LABEL_Y },
        { VYN_GAMEPAD_TYPE_PS4, VYN_GAMEPAD_BUTTON_LABEL_CROSS, VYN_GAMEPAD_BUTTON_LABEL_CIRCLE,
          VYN_GAMEPAD_BUTTON_LABEL_SQUARE, VYN_GAMEPAD_BUTTON_LABEL_TRIANGLE },
        { VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, VYN_GAMEPAD_BUTTON_LABEL_B, VYN_GAMEPAD_BUTTON_LABEL_A,
          VYN_GAMEPAD_BUTTON_LABEL_Y, VYN_GAMEPAD_BUTTON_LABEL_X },
        { VYN_GAMEPAD_TYPE_GAMECUBE, VYN_GAMEPAD_BUTTON_LABEL_A, VYN_GAMEPAD_BUTTON_LABEL_X, VYN_GAMEPAD_BUTTON_LABEL_B,
          VYN_GAMEPAD_BUTTON_LABEL_Y },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VYN_GetGamepadButtonLabelForType(c.type, VYN_GAMEPAD_BUTTON_SOUTH), c.south);
        EXPECT_EQ(VYN_GetGamepadButtonLabelForType(c.type, VYN_GAMEPAD_BUTTON_EAST), c.east);
        EXPECT_EQ(VYN_GetGamepadButtonLabelForType(c.type, VYN_GAMEPAD_BUTTON_WEST), c.west);
        EXPECT_EQ(VYN_GetGamepadButtonLabelForType(c.type, VYN_GAMEPAD_BUTTON_NORTH), c.north);
        // Only the face buttons carry such labels, so Start is unknown for each type in the table.
        EXPECT_EQ(VYN_GetGamepadButtonLabelForType(c.type, VYN_GAMEPAD_BUTTON_START), VYN_GAMEPAD_BUTTON_LABEL_UNKNOWN);
    }
}

} // namespace
