// The built-in layout, the keymap lookup order, keycode options, scancode and key names.
#include "input_fixture.h"

#include "input/keymap.h"

namespace {

// Checks the translation between scancodes, keycodes, modifiers and names in both directions. A
// lookup asks the keymap installed with VYN_SetKeymap first and uses the built-in layout where
// that has no entry. When the last argument of VYN_GetKeyFromScancode is true, the lookup is for a
// key event: Shift no longer picks the character, and the keymap's flags and the keycode options
// hint decide the result. The installed keymap is used through its pointer, so a flag changed
// later takes effect at the next lookup.
class KeymapTest : public InputTest {};

TEST_F(KeymapTest, BuiltInLayout)
{
    // Shift and Caps each turn scancode 4 into 'A' and cancel each other when combined. Keys
    // without a character give 0x40000000 plus the scancode, for example 57, which is 0x39, gives
    // 0x40000039. Scancodes without a key give 0, and so do a letter and a digit under
    // VYN_KMOD_MODE, a level this layout does not fill.
    struct Case {
        int scancode;
        VYN_Keymod mod;
        VYN_Keycode key;
    } cases[] = {
        {0, 0, 0},           {3, 0, 0},          {4, 0, 'a'},         {29, 0, 'z'},
        {4, VYN_KMOD_LSHIFT, 'A'}, {4, VYN_KMOD_CAPS, 'A'}, {4, VYN_KMOD_RSHIFT | VYN_KMOD_CAPS, 'a'},
        {4, VYN_KMOD_MODE, 0}, {30, 0, '1'},      {39, 0, '0'},        {30, VYN_KMOD_SHIFT, '!'},
        {31, VYN_KMOD_SHIFT, '@'}, {38, VYN_KMOD_SHIFT, '('}, {39, VYN_KMOD_SHIFT, ')'},
        {40, 0, 13},         {41, 0, 27},        {42, 0, 8},          {43, 0, 9},
        {44, 0, ' '},        {45, 0, '-'},       {45, VYN_KMOD_SHIFT, '_'}, {49, 0, '\\'},
        {49, VYN_KMOD_SHIFT, '|'}, {50, 0, '#'}, {50, VYN_KMOD_SHIFT, '#'}, {52, VYN_KMOD_SHIFT, '"'},
        {53, VYN_KMOD_SHIFT, '~'}, {56, 0, '/'}, {56, VYN_KMOD_SHIFT, '?'}, {30, VYN_KMOD_MODE, 0},
        {57, 0, 0x40000039}, {58, 0, 0x4000003A}, {76, 0, 127},       {100, 0, 0},
        {130, 0, 0},         {133, 0, 0x40000085}, {135, 0, 0},       {153, 0, 0x40000099},
        {165, 0, 0},         {175, 0, 0},        {176, 0, 0x400000B0}, {222, 0, 0},
        {224, 0, 0x400000E0}, {232, 0, 0},       {256, 0, 0},         {257, 0, 0x40000101},
        {290, 0, 0x40000122}, {291, 0, 0},       {511, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_GetKeyFromScancode(VYN_Scancode(c.scancode), c.mod, false), c.key)
            << c.scancode << " mod " << c.mod;
    }
    // 511 in the table is still in range and merely has no key. 512 is the first invalid scancode;
    // it also gives 0, so the error text is what sets it apart.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_Scancode(512), 0, false), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'scancode' is invalid");
    // Key events ignore the modifiers.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, VYN_KMOD_LSHIFT, true), VYNK_A);
}

TEST_F(KeymapTest, ReverseLookup)
{
    // The modifiers that must be held come back with the scancode: 'Z' is 29 with Shift. '#' sits
    // on 50 with and without Shift, and the plain form is reported. Several keycodes may share a
    // scancode, as VYNK_MULTI_KEY_COMPOSE and VYNK_RHYPER share 101. A key the layout lacks gives
    // 0 for both values.
    struct Case {
        VYN_Keycode key;
        int scancode;
        VYN_Keymod mod;
    } cases[] = {
        {0, 0, 0},        {'a', 4, 0},     {'Z', 29, VYN_KMOD_SHIFT}, {'!', 30, VYN_KMOD_SHIFT},
        {'1', 30, 0},     {'#', 50, 0},    {'?', 56, VYN_KMOD_SHIFT}, {13, 40, 0},
        {127, 76, 0},     {0x4000003A, 58, 0}, {VYNK_LEFT_TAB, 43, 0}, {VYNK_MULTI_KEY_COMPOSE, 101, 0},
        {VYNK_LMETA, 227, 0}, {VYNK_RMETA, 231, 0}, {VYNK_RHYPER, 101, 0}, {VYNK_LHYPER, 0, 0},
        {0xE9, 0, 0},
        // A scancode keycode beyond the key state must not yield an index past it.
        {0x40000000 | 600, 0, 0},
    };
    for (const Case &c : cases) {
        // No case expects 0x7777, so a lookup that left the variable alone would be noticed, even
        // one that finds nothing.
        VYN_Keymod mod = 0x7777;
        EXPECT_EQ(VYN_GetScancodeFromKey(c.key, &mod), VYN_Scancode(c.scancode)) << std::hex << c.key;
        EXPECT_EQ(mod, c.mod) << std::hex << c.key;
    }
    // The modifier output is optional and may be null.
    EXPECT_EQ(VYN_GetScancodeFromKey('a', nullptr), VYN_SCANCODE_A);
}

TEST_F(KeymapTest, KeymapLookupOrderAndReverseEntries)
{
    VYN_Keymap *keymap = VYN_CreateKeymap(false);
    ASSERT_NE(keymap, nullptr);
    // Needed for the key event lookup at the end, which would pass over a keymap without Latin
    // letters.
    keymap->latin_letters = true;
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_A, VYN_KMOD_RSHIFT, 'X'); // stored as both Shift bits
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_A, VYN_KMOD_CAPS, 'Y');
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_A, 0, 'q');
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_B, VYN_KMOD_MODE, 'M');
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_C, VYN_KMOD_LALT, 'w'); // reverse keeps the smaller set
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_C, 0, 'w');
    VYN_SetKeymap(keymap);

    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, VYN_KMOD_LSHIFT, false), 'X');
    // There is no entry for Shift and Caps together. The Caps entry is then taken ahead of the
    // Shift entry.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, VYN_KMOD_LSHIFT | VYN_KMOD_CAPS, false), 'Y');
    // Ctrl does not select a character, so it is left out of the search and the Caps entry is
    // found.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, VYN_KMOD_CAPS | VYN_KMOD_LCTRL, false), 'Y');
    // Nothing is stored for this level, so the search ends at the entry without modifiers.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, VYN_KMOD_LEVEL5, false), 'q');
    // Shift has no entry on top of the mode level and is dropped, which leaves 'M'.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_B, VYN_KMOD_MODE | VYN_KMOD_SHIFT, false), 'M');
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_B, 0, false), 'b'); // no entry: built-in
    VYN_Keymod mod = 0;
    // 'w' was stored with Alt first and without modifiers second. The answer is the plain entry,
    // so the order of storing does not decide.
    EXPECT_EQ(VYN_GetScancodeFromKey('w', &mod), VYN_SCANCODE_C);
    EXPECT_EQ(mod, 0);
    EXPECT_EQ(VYN_GetScancodeFromKey('X', &mod), VYN_SCANCODE_A);
    EXPECT_EQ(mod, VYN_KMOD_SHIFT);
    // Key events: modifiers ignored, the keymap used (it has Latin letters).
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, VYN_KMOD_LSHIFT, true), 'q');
}

TEST_F(KeymapTest, KeycodeOptions)
{
    VYN_Keymap *keymap = VYN_CreateKeymap(false);
    ASSERT_NE(keymap, nullptr);
    keymap->french_numbers = true;
    // The digit row of this map is swapped: the key alone gives '&' and Shift gives '1'. Its
    // letter key gives a character outside Latin.
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_1, 0, '&');
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_1, VYN_KMOD_SHIFT, '1');
    VYN_SetKeymapEntry(keymap, VYN_SCANCODE_A, 0, 0x444);
    VYN_SetKeymap(keymap);

    // Defaults (french_numbers, latin_letters): a non-Latin keymap is ignored for key events.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, 0, true), VYNK_A);
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, 0, false), 0x444u);
    // Changed after the keymap was installed, and the lookups that follow already see it.
    keymap->latin_letters = true;
    // With french_numbers a key event names the digit key '1', although the character it types
    // without Shift is '&'.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_1, 0, true), '1');
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_1, 0, false), '&');

    // Without options the keymap's own characters reach key events: '&' here, and 0x444 even
    // though the map has no Latin letters.
    VYN_SetHint("VYN_KEYCODE_OPTIONS", "none");
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_1, 0, true), '&');
    keymap->latin_letters = false;
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, 0, true), 0x444u);
    keymap->thai_keyboard = true;
    // A Thai keymap is passed over for key events even when the options are switched off.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_A, 0, true), VYNK_A);

    VYN_SetHint("VYN_KEYCODE_OPTIONS", "hide_numpad");
    // Keypad keys are reported as their counterparts on the main keyboard. Num Lock still counts
    // here: keypad 1 is '1' with it and End without it. F1 is no keypad key and passes unchanged.
    struct Case {
        VYN_Scancode scancode;
        VYN_Keymod mod;
        VYN_Keycode key;
    } cases[] = {
        {VYN_SCANCODE_KP_DIVIDE, 0, '/'},       {VYN_SCANCODE_KP_ENTER, 0, 13},
        {VYN_SCANCODE_KP_1, 0, VYNK_END},       {VYN_SCANCODE_KP_1, VYN_KMOD_NUM, '1'},
        {VYN_SCANCODE_KP_5, 0, 0x4000009C},     {VYN_SCANCODE_KP_0, 0, VYNK_INSERT},
        {VYN_SCANCODE_KP_PERIOD, 0, 127},       {VYN_SCANCODE_KP_PERIOD, VYN_KMOD_NUM, '.'},
        {VYN_SCANCODE_KP_EQUALSAS400, 0, '='},  {VYN_SCANCODE_KP_C, 0, 'c'},
        {VYN_SCANCODE_KP_PLUSMINUS, 0, 177},    {VYN_SCANCODE_KP_AT, 0, '@'},
        {VYN_SCANCODE_F1, 0, VYNK_F1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_GetKeyFromScancode(c.scancode, c.mod, true), c.key) << c.scancode;
    }
    // Only key events are filtered.
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_SCANCODE_KP_1, 0, false), VYNK_KP_1);
}

TEST_F(KeymapTest, ScancodeNames)
{
    // Scancodes in range but without a key, such as 130 and 291, have an empty name rather than a
    // null one.
    struct Case {
        int scancode;
        const char *name;
    } cases[] = {
        {0, ""},          {4, "A"},        {39, "0"},         {40, "Return"},       {49, "\\"},
        {52, "'"},        {57, "CapsLock"}, {69, "F12"},      {83, "Numlock"},      {99, "Keypad ."},
        {104, "F13"},     {115, "F24"},    {130, ""},         {134, "Keypad = (AS400)"},
        {143, "International 9"}, {152, "Language 9"}, {158, "Return"}, {162, "Clear / Again"},
        {177, "Keypad 000"}, {200, "Keypad &&"}, {215, "Keypad +/-"}, {221, "Keypad Hexadecimal"},
        {225, "Left Shift"}, {231, "Right GUI"}, {257, "ModeSwitch"}, {273, "AC New"},
        {290, "EndCall"}, {291, ""},       {511, ""},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(VYN_GetScancodeName(VYN_Scancode(c.scancode)), c.name) << c.scancode;
    }
    EXPECT_STREQ(VYN_GetScancodeName(VYN_Scancode(512)), "");
    EXPECT_STREQ(VYN_GetError(), "Parameter 'scancode' is invalid");

    // Every name leads back to its scancode (the second "Return" to the first).
    for (int s = 1; s < VYN_SCANCODE_COUNT; ++s) {
        const char *name = VYN_GetScancodeName(VYN_Scancode(s));
        if (*name) {
            // 40 and 158 are both called "Return" and the search by name stops at the first, so
            // 158 leads back to 40.
            EXPECT_EQ(VYN_GetScancodeFromName(name), VYN_Scancode(s == 158 ? 40 : s)) << name;
        }
    }
    EXPECT_EQ(VYN_GetScancodeFromName("left shift"), VYN_SCANCODE_LSHIFT);
    // The cast gives the list one element type; a bare nullptr next to the strings would not
    // compile.
    for (const char *bad : {(const char *)nullptr, "", "NoSuchKey"}) {
        // The message is the same for all three inputs. Without clearing it, the first failure
        // would also satisfy the checks of the other two.
        VYN_ClearError();
        EXPECT_EQ(VYN_GetScancodeFromName(bad), VYN_SCANCODE_UNKNOWN);
        EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
    }

    // The name table keeps the pointer and makes no copy, so the text has to outlive the table's
    // use of it.
    static const char custom[] = "Custom";
    EXPECT_TRUE(VYN_SetScancodeName(VYN_Scancode(300), custom));
    EXPECT_EQ(VYN_GetScancodeName(VYN_Scancode(300)), custom); // the pointer itself
    EXPECT_FALSE(VYN_SetScancodeName(VYN_Scancode(512), custom));
    EXPECT_TRUE(VYN_SetScancodeName(VYN_Scancode(300), nullptr));
}

TEST_F(KeymapTest, KeyNames)
{
    // Letters are named by their capital. Characters outside ASCII are named by their UTF-8 form,
    // here with two, three and four bytes.
    struct Case {
        VYN_Keycode key;
        const char *name;
    } cases[] = {
        {'a', "A"},        {'z', "Z"},          {'1', "1"},           {0x4000003A, "F1"},
        {13, "Return"},    {8, "Backspace"},    {9, "Tab"},           {27, "Escape"},
        {32, "Space"},     {127, "Delete"},     {VYNK_LMETA, "Left Meta"}, {VYNK_RHYPER, "Right Hyper"},
        {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(VYN_GetKeyName(c.key), c.name) << std::hex << c.key;
    }
    EXPECT_STREQ(VYN_GetKeyName(VYNK_EXTENDED_MASK | 8), "");
    EXPECT_STREQ(VYN_GetError(), "Parameter 'key' is invalid");
    // This keycode is turned into scancode 512 and fails there, so the error names the scancode
    // and not the key.
    EXPECT_STREQ(VYN_GetKeyName(VYNK_SCANCODE_MASK | 512), "");
    EXPECT_STREQ(VYN_GetError(), "Parameter 'scancode' is invalid");
    // Returned names stay valid while others are asked for.
    const char *first = VYN_GetKeyName(0xE9);
    // A second name outside ASCII would overwrite the first if both were built in one shared
    // buffer.
    VYN_GetKeyName(0xFC);
    EXPECT_STREQ(first, "\xC3\xA9");
}

TEST_F(KeymapTest, KeysFromNames)
{
    // Case does not matter, and a name gives the key without modifiers: "A" becomes 'a' and "!"
    // becomes '1', the key it is typed on. A single character is read as UTF-8.
    struct Case {
        const char *name;
        VYN_Keycode key;
    } cases[] = {
        {"Left Meta", 0x20000004}, {"left hyper", 0x20000006}, {"Return", 13}, {"F1", 0x4000003A},
        {"A", 'a'},   {"a", 'a'},   {"!", '1'},  {"\xC3\xA9", 0xE9}, {"\xE2\x82\xAC", 0x20AC},
        {"Keypad 1", 0x40000059},  {"NoSuchKey", 0},
        {"\xC3", 0},  // a cut sequence is not read past its end
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_GetKeyFromName(c.name), c.key) << c.name;
    }
    // Null gives 0 just like an unknown name.
    EXPECT_EQ(VYN_GetKeyFromName(nullptr), 0u);
}

} // namespace
