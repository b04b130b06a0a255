// Scancode names and the name <-> scancode functions.
#include "VYN_internal.h"

#include "input/keymap.h"

namespace {

// Maps scancodes to readable names and back through one array indexed by scancode. The static list
// of default names is copied into that array at start-up, and every lookup then reads the array,
// so a name replaced through VYN_SetScancodeName is seen in both directions. Entries are plain
// pointers without copies, and nothing here locks them.
struct NameEntry {
    int scancode;
    const char *name;
};

// Default names as pairs, since the numbers have gaps, such as 130 to 132. The order of rows does
// not matter to the constructor, but each scancode must be below VYN_SCANCODE_COUNT because it is
// used as an index unchecked. If a scancode appeared twice, the later row would win.
const NameEntry kNames[] = {
    {4, "A"}, {5, "B"}, {6, "C"}, {7, "D"}, {8, "E"}, {9, "F"}, {10, "G"}, {11, "H"}, {12, "I"}, {13, "J"},
    {14, "K"}, {15, "L"}, {16, "M"}, {17, "N"}, {18, "O"}, {19, "P"}, {20, "Q"}, {21, "R"}, {22, "S"},
    {23, "T"}, {24, "U"}, {25, "V"}, {26, "W"}, {27, "X"}, {28, "Y"}, {29, "Z"},
    {30, "1"}, {31, "2"}, {32, "3"}, {33, "4"}, {34, "5"}, {35, "6"}, {36, "7"}, {37, "8"}, {38, "9"},
    {39, "0"}, {40, "Return"}, {41, "Escape"}, {42, "Backspace"}, {43, "Tab"}, {44, "Space"}, {45, "-"},
    {46, "="}, {47, "["}, {48, "]"}, {49, "\\"}, {50, "#"}, {51, ";"}, {52, "'"}, {53, "`"}, {54, ","},
    {55, "."}, {56, "/"}, {57, "CapsLock"}, {58, "F1"}, {59, "F2"}, {60, "F3"}, {61, "F4"}, {62, "F5"},
    {63, "F6"}, {64, "F7"}, {65, "F8"}, {66, "F9"}, {67, "F10"}, {68, "F11"}, {69, "F12"},
    {70, "PrintScreen"}, {71, "ScrollLock"}, {72, "Pause"}, {73, "Insert"}, {74, "Home"}, {75, "PageUp"},
    {76, "Delete"}, {77, "End"}, {78, "PageDown"}, {79, "Right"}, {80, "Left"}, {81, "Down"}, {82, "Up"},
    {83, "Numlock"}, {84, "Keypad /"}, {85, "Keypad *"}, {86, "Keypad -"}, {87, "Keypad +"},
    {88, "Keypad Enter"}, {89, "Keypad 1"}, {90, "Keypad 2"}, {91, "Keypad 3"}, {92, "Keypad 4"},
    {93, "Keypad 5"}, {94, "Keypad 6"}, {95, "Keypad 7"}, {96, "Keypad 8"}, {97, "Keypad 9"},
    {98, "Keypad 0"}, {99, "Keypad ."}, {100, "NonUSBackslash"}, {101, "Application"}, {102, "Power"},
    {103, "Keypad ="}, {104, "F13"}, {105, "F14"}, {106, "F15"}, {107, "F16"}, {108, "F17"}, {109, "F18"},
    {110, "F19"}, {111, "F20"}, {112, "F21"}, {113, "F22"}, {114, "F23"}, {115, "F24"}, {116, "Execute"},
    {117, "Help"}, {118, "Menu"}, {119, "Select"}, {120, "Stop"}, {121, "Again"}, {122, "Undo"},
    {123, "Cut"}, {124, "Copy"}, {125, "Paste"}, {126, "Find"}, {127, "Mute"}, {128, "VolumeUp"},
    {129, "VolumeDown"}, {133, "Keypad ,"}, {134, "Keypad = (AS400)"}, {135, "International 1"},
    {136, "International 2"}, {137, "International 3"}, {138, "International 4"}, {139, "International 5"},
    {140, "International 6"}, {141, "International 7"}, {142, "International 8"}, {143, "International 9"},
    {144, "Language 1"}, {145, "Language 2"}, {146, "Language 3"}, {147, "Language 4"}, {148, "Language 5"},
    {149, "Language 6"}, {150, "Language 7"}, {151, "Language 8"}, {152, "Language 9"}, {153, "AltErase"},
    {154, "SysReq"}, {155, "Cancel"}, {156, "Clear"}, {157, "Prior"}, {158, "Return"}, {159, "Separator"},
    {160, "Out"}, {161, "Oper"}, {162, "Clear / Again"}, {163, "CrSel"}, {164, "ExSel"},
    {176, "Keypad 00"}, {177, "Keypad 000"}, {178, "ThousandsSeparator"}, {179, "DecimalSeparator"},
    {180, "CurrencyUnit"}, {181, "CurrencySubUnit"}, {182, "Keypad ("}, {183, "Keypad )"},
    {184, "Keypad {"}, {185, "Keypad }"}, {186, "Keypad Tab"}, {187, "Keypad Backspace"}, {188, "Keypad A"},
    {189, "Keypad B"}, {190, "Keypad C"}, {191, "Keypad D"}, {192, "Keypad E"}, {193, "Keypad F"},
    {194, "Keypad XOR"}, {195, "Keypad ^"}, {196, "Keypad %"}, {197, "Keypad <"}, {198, "Keypad >"},
    {199, "Keypad &"}, {200, "Keypad &&"}, {201, "Keypad |"}, {202, "Keypad ||"}, {203, "Keypad :"},
    {204, "Keypad #"}, {205, "Keypad Space"}, {206, "Keypad @"}, {207, "Keypad !"},
    {208, "Keypad MemStore"}, {209, "Keypad MemRecall"}, {210, "Keypad MemClear"}, {211, "Keypad MemAdd"},
    {212, "Keypad MemSubtract"}, {213, "Keypad MemMultiply"}, {214, "Keypad MemDivide"},
    {215, "Keypad +/-"}, {216, "Keypad Clear"}, {217, "Keypad ClearEntry"}, {218, "Keypad Binary"},
    {219, "Keypad Octal"}, {220, "Keypad Decimal"}, {221, "Keypad Hexadecimal"}, {224, "Left Ctrl"},
    {225, "Left Shift"}, {226, "Left Alt"}, {227, "Left GUI"}, {228, "Right Ctrl"}, {229, "Right Shift"},
    {230, "Right Alt"}, {231, "Right GUI"}, {257, "ModeSwitch"}, {258, "Sleep"}, {259, "Wake"},
    {260, "ChannelUp"}, {261, "ChannelDown"}, {262, "MediaPlay"}, {263, "MediaPause"},
    {264, "MediaRecord"}, {265, "MediaFastForward"}, {266, "MediaRewind"}, {267, "MediaTrackNext"},
    {268, "MediaTrackPrevious"}, {269, "MediaStop"}, {270, "Eject"}, {271, "MediaPlayPause"},
    {272, "MediaSelect"}, {273, "AC New"}, {274, "AC Open"}, {275, "AC Close"}, {276, "AC Exit"},
    {277, "AC Save"}, {278, "AC Print"}, {279, "AC Properties"}, {280, "AC Search"}, {281, "AC Home"},
    {282, "AC Back"}, {283, "AC Forward"}, {284, "AC Stop"}, {285, "AC Refresh"}, {286, "AC Bookmarks"},
    {287, "SoftLeft"}, {288, "SoftRight"}, {289, "Call"}, {290, "EndCall"},
};

struct NameTable {
    const char *names[VYN_SCANCODE_COUNT];
    // Writes only the slots listed in kNames. The others are null because g_names has static
    // storage, which is zeroed before any constructor runs; a NameTable on the stack would hold
    // indeterminate pointers in the gaps.
    NameTable()
    {
        for (const NameEntry &e : kNames) {
            names[e.scancode] = e.name;
        }
    }
};

// Constant-initialised at load: the table outlives every init/quit cycle, as names are the
// caller's pointers.
NameTable g_names;

} // namespace

// Raw lookup for internal callers: null means out of range or unnamed, and no error is set.
// VYN_GetScancodeName reports the same cases differently.
const char *VYN_GetScancodeNameInternal(int scancode)
{
    if (scancode < 0 || scancode >= VYN_SCANCODE_COUNT) {
        return nullptr;
    }
    return g_names.names[scancode];
}

bool VYN_SetScancodeName(VYN_Scancode scancode, const char *name)
{
    if (int(scancode) < 0 || int(scancode) >= VYN_SCANCODE_COUNT) {
        return VYN_SetInvalidParamError("scancode");
    }
    // Stores the pointer itself, so the string must stay valid and unchanged for as long as it can
    // be looked up. A null name makes the scancode nameless; the default is not restored.
    g_names.names[scancode] = name;
    return true;
}

// Returns a string in every case, so callers need no null check. An invalid scancode gives "" and
// sets an error, while a valid one without a name, such as 130 by default, gives "" without one.
const char *VYN_GetScancodeName(VYN_Scancode scancode)
{
    if (int(scancode) < 0 || int(scancode) >= VYN_SCANCODE_COUNT) {
        VYN_SetInvalidParamError("scancode");
        return "";
    }
    const char *name = g_names.names[scancode];
    return name ? name : "";
}

VYN_Scancode VYN_GetScancodeFromName(const char *name)
{
    // An empty name is refused here, so a scancode that was given an empty name cannot be found by
    // it.
    if (!name || !*name) {
        VYN_SetInvalidParamError("name");
        return VYN_SCANCODE_UNKNOWN;
    }
    // Scans upwards and ignores case, so the lowest scancode wins when names repeat. "return"
    // gives 40, although 158 has the same default name. After scancode 4 is renamed to "Q",
    // looking up "q" gives 4 and no longer 20.
    for (int i = 0; i < VYN_SCANCODE_COUNT; ++i) {
        const char *candidate = g_names.names[i];
        // Nameless slots hold null and must be skipped before the comparison.
        if (candidate && VYN_strcasecmp(name, candidate) == 0) {
            return VYN_Scancode(i);
        }
    }
    // Reached when no name matched; the error tells this apart from a successful lookup that
    // returns a scancode.
    VYN_SetInvalidParamError("name");
    return VYN_SCANCODE_UNKNOWN;
}
