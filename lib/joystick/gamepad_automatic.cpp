// Mappings made for devices that no database entry matches: Android pads described by the
// button and axis masks of their GUID, Joy-Cons on Android, HID-driver devices (a standard
// body with family extras, or a device-specific body) and SInput devices (a body decoded
// from the GUID).
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/gamepad_internal.h"
#include "joystick/joystick_internal.h"

namespace {

// A small growing text buffer; a failed allocation poisons it.
struct Text {
    // Owned by the object and null until the first Add.
    char *data = nullptr;
    size_t len = 0;
    size_t cap = 0;
    // Once set it stays set: later Add calls do nothing and Release returns null. A builder can
    // therefore chain many Add calls and look only at the final result.
    bool failed = false;

    // After Release data is null, so the text handed to the caller is not freed here.
    ~Text() { VYN_free(data); }

    // Keeps data a terminated string after every successful call. len counts the characters
    // without the terminator, which is why the size test asks for one byte more.
    void Add(const char *s)
    {
        const size_t n = VYN_strlen(s);
        if (failed) {
            return;
        }
        if (len + n + 1 > cap) {
            // Twice the needed size, so a run of short fields seldom reallocates: a first "a:b0,"
            // needs 6 bytes and gets 12.
            const size_t grown = (len + n + 1) * 2;
            // The result goes into a separate pointer because a failed realloc leaves the old
            // block allocated. data still holds that block, and the destructor frees it.
            char *p = static_cast<char *>(VYN_realloc(data, grown));
            if (!p) {
                failed = true;
                return;
            }
            data = p;
            cap = grown;
        }
        VYN_memcpy(data + len, s, n + 1);
        len += n;
    }

    // fmt must take a string and then an int, in that order. The result is cut to 63 characters,
    // far above what the short element names used here need.
    void AddFormat(const char *fmt, const char *name, int number)
    {
        char field[64];
        VYN_snprintf(field, sizeof(field), fmt, name, number);
        Add(field);
    }

    // Hands ownership of the buffer to the caller. Null means either a failed allocation or that
    // nothing was added. It must be the last call on the object, since len and cap are not reset.
    char *Release()
    {
        if (failed || !data) {
            return nullptr;
        }
        char *result = data;
        data = nullptr;
        return result;
    }
};

// Uses buttons b0 to b10, axes a0 to a5 and hat 0, so the fields added by AddHIDExtras start at
// b11 or above. The closing comma is needed because those fields are appended directly.
constexpr char kHIDStandard[] =
    "a:b0,b:b1,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,"
    "x:b2,y:b3,";
// Differs from the standard body in that b reads b2 and x reads b1, and in the hint field at its
// end.
constexpr char kHIDGameCube[] =
    "a:b0,b:b2,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,"
    "x:b1,y:b3,hint:!VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS:=1,";

// The hint is read on each call, so a change affects the next mapping that is built and leaves
// texts already returned as they are. Without the hint the sideways layouts are used.
bool VerticalJoyCons()
{
    return VYN_GetHintBoolean("VYN_JOYSTICK_HIDAPI_VERTICAL_JOY_CONS", false);
}

// Accepts standard GUIDs on bus 0x05 unless byte 14 holds one of the listed letters. That byte is
// also the low half of the axis mask in AndroidMaskBody. The letters do not collide with masks
// made of the six axis bits used there, which reach at most 0x3F, while the lowest letter, 'g', is
// 0x67.
bool IsAndroidGUID(const VYN_GUID &guid)
{
    if (!VYN_IsJoystickGUIDStandard(guid) || VYN_GetJoystickGUIDBus(guid) != 0x05) {
        return false;
    }
    switch (guid.data[14]) {
    case 'h': case 'v': case 'x': case 'r': case 'w': case 'g': case 'm': return false;
    default: return true;
    }
}

// Builds the body from two little-endian masks, buttons in bytes 12 and 13, axes in 14 and 15,
// where bit n stands for input n. For example, buttons 0x0011 with axes 0x0003 give
// "a:b0,b:b4,leftx:a0,lefty:a1,".
char *AndroidMaskBody(const VYN_GUID &guid)
{
    uint16_t buttons = uint16_t(guid.data[12] | (guid.data[13] << 8));
    const uint16_t axes = uint16_t(guid.data[14] | (guid.data[15] << 8));
    // At least one of the four face buttons must be present, otherwise the device gets no
    // automatic mapping.
    if (!(buttons & 0x0F)) {
        return nullptr;
    }
    Text text;
    if (buttons & (1 << 0)) {
        text.Add("a:b0,");
    }
    if (buttons & (1 << 1)) {
        text.Add("b:b1,");
    } else if (buttons & (1 << 4)) {
        // Pads without a B button use BACK for it.
        text.Add("b:b4,");
        // Clearing bit 4 keeps the test for back below from binding b4 a second time.
        buttons &= uint16_t(~((1 << 1) | (1 << 4)));
    }
    if (buttons & (1 << 2)) {
        text.Add("x:b2,");
    }
    if (buttons & (1 << 3)) {
        text.Add("y:b3,");
    }
    if (buttons & (1 << 4)) {
        text.Add("back:b4,");
    }
    // Below SDK level 30 the guide bit is ignored, so such a pad simply has no guide binding.
    if ((buttons & (1 << 5)) && VYN_GetAndroidSDKVersion() >= 30) {
        text.Add("guide:b5,");
    }
    static const char *const kRest[] = {
        "start:b6,", "leftstick:b7,", "rightstick:b8,", "leftshoulder:b9,", "rightshoulder:b10,",
        "dpup:b11,", "dpdown:b12,", "dpleft:b13,", "dpright:b14,",
    };
    // Entry bit - 6 belongs to mask bit 6 to 14, so the order of kRest must follow the bit
    // numbers. Bit 15 is ignored.
    for (int bit = 6; bit <= 14; ++bit) {
        if (buttons & (1 << bit)) {
            text.Add(kRest[bit - 6]);
        }
    }
    static const char *const kAxes[] = { "leftx:a0,", "lefty:a1,", "rightx:a2,", "righty:a3,", "lefttrigger:a4,",
                                         "righttrigger:a5," };
    // Only the low six axis bits are read, and higher ones add nothing.
    for (int bit = 0; bit < 6; ++bit) {
        if (axes & (1 << bit)) {
            text.Add(kAxes[bit]);
        }
    }
    return text.Release();
}

// Body of an SInput device, decoded from the capability code in the version field and the
// face style in the top bits of byte 15.
char *SInputBody(const VYN_GUID &guid)
{
    // c is a mixed-radix number. Its digits have bases 5, 3, 4, 3, 4, 3 and 4, and each divisor is
    // the product of the bases before it. For example 8271 gives k 1, touch 1, backguide 3,
    // paddles 2, triggers 1, shoulders 2 and sticks 3.
    const int c = guid.data[12] | (guid.data[13] << 8);
    const int s = guid.data[15] >> 5;
    const int k = c % 5;
    const int touch = (c / 5) % 3;
    const int backguide = (c / 15) % 4;
    const int paddles = (c / 60) % 3;
    const int triggers = (c / 180) % 4;
    const int shoulders = (c / 720) % 3;
    const int sticks = (c / 2160) % 4;

    Text text;
    // s is a three-bit value from 0 to 7, and everything except 2, 3 and 4 falls back to abxy.
    switch (s) {
    case 2: text.Add("face:axby,"); break;
    case 3: text.Add("face:bayx,"); break;
    case 4: text.Add("face:sony,"); break;
    default: text.Add("face:abxy,"); break;
    }
    // Number of the first axis not taken by a stick. The trigger axes follow directly: a0 and a1
    // without sticks, a2 and a3 with one, a4 and a5 with two.
    int axis = 0;
    if (sticks == 1) {
        text.Add("leftx:a0,lefty:a1,");
        axis = 2;
    } else if (sticks == 2) {
        text.Add("rightx:a0,righty:a1,");
        axis = 2;
    } else if (sticks == 3) {
        text.Add("leftx:a0,lefty:a1,rightx:a2,righty:a3,");
        axis = 4;
    }
    // Values 1 and 3 give trigger axes. Value 2 gives trigger buttons instead, and 3 adds two more
    // buttons under misc names; both are numbered further down.
    if (triggers == 1 || triggers == 3) {
        text.AddFormat("%s:a%d,", "lefttrigger", axis);
        text.AddFormat("%s:a%d,", "righttrigger", axis + 1);
    }
    // These take b0 to b3 whatever the code says, which is why the counter below starts at 4.
    text.Add("a:b0,b:b1,x:b2,y:b3,");
    text.Add("dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,");

    // misc1..misc6 are the only such names there are: a number past misc6 (or one already
    // taken) gets the lowest free one, and no name at all when none is left.
    bool misc_used[7] = {};
    misc_used[0] = true;
    misc_used[1] = (backguide == 3); // misc1 has its own place in the order then
    const int next_misc_fallback = 1;
    // Writes the name to out and marks its number as taken. With k 4 and backguide 3, numbers 1 to
    // 5 are taken: a request for 6 succeeds, and the following request for 7 finds nothing free
    // and returns false.
    auto misc_name = [&](int wanted, char *out, size_t size) -> bool {
        int number = wanted;
        if (number > 6 || number < 1 || misc_used[number]) {
            number = 0;
            for (int i = next_misc_fallback; i <= 6; ++i) {
                if (!misc_used[i]) {
                    number = i;
                    break;
                }
            }
            if (!number) {
                return false;
            }
        }
        misc_used[number] = true;
        VYN_snprintf(out, size, "misc%d", number);
        return true;
    };
    // Reserve the k extra buttons' names (misc2 ...) ahead, as they come last in the order but
    // keep their fixed names.
    for (int i = 0; i < k && 2 + i <= 6; ++i) {
        misc_used[2 + i] = true;
    }

    // Buttons are numbered in the order they are added, so moving any block below renumbers every
    // later input. For code 8271 the sticks get b4 and b5, the shoulders b6 and b7, paddle2 b8,
    // paddle1 b9, start b10, back b11, guide b12, misc1 b13, paddle4 b14, paddle3 b15, touchpad
    // b16 and misc2 b17.
    int button = 4;
    auto add_button = [&](const char *name) { text.AddFormat("%s:b%d,", name, button++); };
    if (sticks == 1 || sticks == 3) {
        add_button("leftstick");
    }
    if (sticks == 2 || sticks == 3) {
        add_button("rightstick");
    }
    if (shoulders >= 1) {
        add_button("leftshoulder");
    }
    if (shoulders == 2) {
        add_button("rightshoulder");
    }
    // First misc number after the reserved ones, but at least 3: k 0 and 1 both give 3, and k 3
    // gives 5.
    int m = k + 2;
    if (m < 3) {
        m = 3;
    }
    char name[16];
    if (triggers == 2) {
        add_button("lefttrigger");
        add_button("righttrigger");
    } else if (triggers == 3) {
        for (int i = 0; i < 2; ++i) {
            if (misc_name(m + i, name, sizeof(name))) {
                add_button(name);
            } else {
                ++button; // the input stays numbered even without a name for it
            }
        }
    }
    if (paddles >= 1) {
        add_button("paddle2");
        add_button("paddle1");
    }
    add_button("start");
    if (backguide >= 1) {
        add_button("back");
    }
    if (backguide >= 2) {
        add_button("guide");
    }
    if (backguide == 3) {
        add_button("misc1");
    }
    // The second pair of paddles is numbered after the system buttons, not next to the first pair.
    if (paddles == 2) {
        add_button("paddle4");
        add_button("paddle3");
    }
    if (touch >= 1) {
        add_button("touchpad");
        if (touch == 2) {
            // With triggers 3 the numbers m and m + 1 have already been asked for, so the second
            // touch button asks for the next one. Otherwise it asks for the first number after the
            // reserved ones: with k 1 that is misc3.
            const int wanted = (triggers == 3) ? m + 2 : k + 2;
            if (misc_name(wanted, name, sizeof(name))) {
                add_button(name);
            } else {
                ++button;
            }
        }
    }
    // The names come straight from the loop index and not from misc_name, which would find them
    // reserved and hand out others.
    for (int i = 0; i < k; ++i) {
        VYN_snprintf(name, sizeof(name), "misc%d", 2 + i);
        add_button(name);
    }
    return text.Release();
}

// Returns a string literal that the caller must copy and not free, or null when the standard body
// should be used. Exact vendor and product matches are tried first, and kind, byte 15 of the GUID,
// decides only for vendor 0x057E when no product matched.
const char *HIDDeviceBody(uint16_t vendor, uint16_t product, uint8_t kind)
{
    const bool vertical = VerticalJoyCons();
    // Tested before the vendor blocks, because product 0x0337 shares vendor 0x057E and would
    // otherwise be chosen by kind.
    if ((vendor == 0x057E && product == 0x0337) ||
        (vendor == 0x0079 && (product == 0x1843 || product == 0x1844 || product == 0x1846))) {
        // The '~' after a1 and a3 makes ParseInput swap the ends of the axis, which inverts both
        // vertical stick directions.
        return "a:b0,b:b2,dpdown:b6,dpleft:b4,dpright:b5,dpup:b7,lefttrigger:a4,leftx:a0,lefty:a1~,rightshoulder:b9,"
               "righttrigger:a5,rightx:a2,righty:a3~,start:b8,x:b1,y:b3,misc3:b11,misc4:b10,"
               "hint:!VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS:=1,";
    }
    if (vendor == 0x2DC8) {
// A macro and not a constant, so that the compiler can join the paddle fields to it as adjacent
// literals. It must end in a comma for that.
#define VYN_8BITDO_BODY                                                                                        \
    "a:b1,b:b0,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,leftstick:b7,"    \
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6," \
    "x:b3,y:b2,hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,"
        switch (product) {
        case 0x6000:
        case 0x6001:
        case 0x6100:
        case 0x6101: return VYN_8BITDO_BODY;
        case 0x6003:
        case 0x6006: return VYN_8BITDO_BODY "paddle1:b14,paddle2:b13,";
        case 0x6009: return VYN_8BITDO_BODY "paddle1:b12,paddle2:b11,paddle3:b14,paddle4:b13,";
        // Other products of this vendor end with null and take the standard body. Product 0x6012
        // is one of them and gets its paddles from AddHIDExtras.
        default: break;
        }
#undef VYN_8BITDO_BODY
    }
    if (vendor == 0x057E) {
        switch (product) {
        case 0x2073:
            return "a:b1,b:b3,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b4,leftshoulder:b6,lefttrigger:a4,"
                   "leftx:a0,lefty:a1,rightshoulder:b7,righttrigger:a5,rightx:a2,righty:a3,start:b5,x:b0,y:b2,misc1:b8,"
                   "misc2:b9,misc3:b10,misc4:b11,hint:!VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS:=1,";
        case 0x2069:
            return "a:b0,b:b1,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,"
                   "leftstick:b7,lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,"
                   "rightx:a2,righty:a3,start:b6,x:b2,y:b3,misc1:b11,misc2:b12,paddle1:b13,paddle2:b14,"
                   "hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,";
        case 0x2067:
            // Held upright, the device fills only one side of a gamepad; held sideways, it is a
            // small pad of its own. The choice also changes which inputs are read: for product
            // 0x2066 the stick is a2 and a3 upright, but a0 and a1 sideways.
            return vertical ? "back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b9,leftstick:b7,"
                              "lefttrigger:a4,leftx:a0,lefty:a1,misc1:b11,paddle2:b14,paddle4:b16,"
                            : "a:b1,b:b2,guide:b5,leftshoulder:b9,leftstick:b7,leftx:a0,lefty:a1,rightshoulder:b10,"
                              "start:b6,x:b3,y:b0,paddle2:b14,paddle4:b16,";
        case 0x2066:
            return vertical ? "a:b0,b:b1,guide:b5,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,"
                              "start:b6,x:b2,y:b3,misc2:b12,paddle1:b13,paddle3:b15,"
                              "hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,"
                            : "a:b1,b:b3,guide:b5,leftshoulder:b9,leftstick:b7,leftx:a0,lefty:a1,rightshoulder:b10,"
                              "start:b6,x:b0,y:b2,misc2:b12,paddle1:b13,paddle3:b15,"
                              "hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,";
        case 0x2068:
            return "a:b0,b:b1,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,"
                   "leftstick:b7,lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,"
                   "rightx:a2,righty:a3,start:b6,x:b2,y:b3,misc1:b11,misc2:b12,paddle1:b13,paddle2:b14,paddle3:b15,"
                   "paddle4:b16,hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,";
        default:
            break;
        }
        switch (kind) {
        case 0x80:
            return "a:b0,b:b1,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,start:b6,x:b2,y:b3,";
        case 0x81:
            // The d-pad is given as b11 to b14 here, which RemapHIDDpadButtons in
            // gamepad_bindings.cpp turns into reads of hat 0.
            return "a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,"
                   "lefttrigger:a4,leftx:a0,lefty:a1,start:b6,x:b2,y:b3,";
        case 1:
            return vertical ? "back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b9,leftstick:b7,"
                              "lefttrigger:a4,leftx:a0,lefty:a1,misc1:b11,paddle2:b13,paddle4:b15,"
                            : "a:b0,b:b1,guide:b5,leftshoulder:b9,leftstick:b7,leftx:a0,lefty:a1,rightshoulder:b10,"
                              "start:b6,x:b2,y:b3,paddle2:b13,paddle4:b15,";
        case 2:
            return vertical ? "a:b0,b:b1,guide:b5,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,"
                              "start:b6,x:b2,y:b3,paddle1:b12,paddle3:b14,"
                            : "a:b0,b:b1,guide:b5,leftshoulder:b9,leftstick:b7,leftx:a0,lefty:a1,rightshoulder:b10,"
                              "start:b6,x:b2,y:b3,paddle1:b12,paddle3:b14,";
        case 7:
        case 9:
        case 10:
            return "a:b0,b:b1,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b9,rightshoulder:b10,"
                   "start:b6,";
        case 8:
            return "a:b0,b:b1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b9,rightshoulder:b10,";
        case 11:
            return "a:b0,b:b1,back:b4,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b9,lefttrigger:a4,"
                   "rightshoulder:b10,righttrigger:a5,start:b6,x:b2,y:b3,"
                   "hint:!VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1,";
        case 12:
            // Inputs and elements of different kinds are mixed here. The x button reads axis a5
            // and counts as down from raw value -1 upwards, while righttrigger reads button b7 and
            // is either 0 or 32767.
            return "a:b0,b:b1,back:b3,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,"
                   "lefttrigger:a4,leftx:a0,lefty:a1,misc1:b11,misc2:b4,rightshoulder:b10,righttrigger:b7,start:b6,"
                   "x:a5,y:b2,";
        case 13:
            return "a:b0,b:b1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b5,leftshoulder:b9,"
                   "rightshoulder:b10,righttrigger:a5,start:b6,x:b2,y:b3,misc1:b11,";
        // An unknown kind is no failure: HIDBody goes on with the standard body and its extras.
        default:
            return nullptr;
        }
    }
    return nullptr;
}

// Appends fields to a body that already ends in a comma. The first matching branch wins, so the
// guess by type is used only for devices that no explicit test recognises. Some of the strings
// have no closing comma, so nothing may be added to the text after this call.
void AddHIDExtras(Text &text, uint16_t vendor, uint16_t product, uint8_t kind, const char *name)
{
    if (vendor == 0x2DC8 && product == 0x6012) {
        text.Add("paddle1:b12,paddle2:b11,paddle3:b14,paddle4:b13,");
    } else if (VYN_IsJoystickSteamController(vendor, product)) {
        text.Add("paddle1:b11,paddle2:b12,");
    } else if (VYN_IsJoystickSteamDeck(vendor, product)) {
        text.Add("misc1:b11,paddle1:b12,paddle2:b13,paddle3:b14,paddle4:b15,touchpad:b17,misc2:b16,misc3:b19,misc4:b18");
    } else if (VYN_IsJoystickSteamKind10(vendor, product)) {
        text.Add("misc1:b11,paddle1:b12,paddle2:b13,paddle3:b14,paddle4:b15,touchpad:b17,misc2:b16,misc3:b19,misc4:b18"
                 ",misc5:b21,misc6:b20");
    } else if (VYN_IsJoystickNintendoSwitchPro(vendor, product)) {
        text.Add("misc1:b11,");
    } else if (VYN_IsJoystickNintendoSwitchJoyConPair(vendor, product)) {
        text.Add("misc1:b11,paddle1:b12,paddle2:b13,paddle3:b14,paddle4:b15,");
    } else if (VYN_IsJoystickAmazonLunaController(vendor, product)) {
        text.Add("misc1:b11,");
    } else if (VYN_IsJoystickGoogleStadiaController(vendor, product)) {
        text.Add("misc1:b11,misc2:b12,");
    } else if (VYN_IsJoystickNVIDIASHIELDController(vendor, product)) {
        text.Add("misc1:b11,");
        if (product == 0x7210) {
            text.Add("touchpad:b12,misc2:b13,misc3:b14,");
        }
    } else if (VYN_IsJoystickHoriSteamController(vendor, product)) {
        text.Add("paddle1:b13,paddle2:b12,paddle3:b15,paddle4:b14,misc1:b11,misc3:b16,misc4:b17");
    } else if (VYN_IsJoystickFlydigiController(vendor, product)) {
        text.Add("paddle1:b11,paddle2:b12,paddle3:b13,paddle4:b14,");
        // Kind 0x15 passes this test as well, so it gets misc2 to misc6, while kind 4 stops at
        // misc3.
        if (kind >= 0x10 || kind == 4) {
            text.Add("misc2:b15,misc3:b16,");
            if (kind == 0x15) {
                text.Add("misc4:b17,misc5:b18,misc6:b19");
            }
        }
    } else {
        switch (VYN_GuessGamepadTypeFromVIDPID(vendor, product, name, false)) {
        case VYN_GAMEPAD_TYPE_XBOXONE:
            // The paddle numbers are interleaved: paddle1 and paddle2 read b11 and b13, paddle3
            // and paddle4 read b12 and b14.
            if (VYN_IsJoystickXboxOneElite(vendor, product)) {
                text.Add("paddle1:b11,paddle2:b13,paddle3:b12,paddle4:b14,");
            } else if (!VYN_IsVIDPIDInClass(VYN_VIDPID_OLD_XBOXONE, vendor, product)) {
                text.Add("misc1:b11,");
            }
            break;
        case VYN_GAMEPAD_TYPE_PS4: text.Add("touchpad:b11,"); break;
        case VYN_GAMEPAD_TYPE_PS5:
            text.Add("touchpad:b11,misc1:b12,");
            // The four paddles come on top of the touchpad and misc1 fields, in descending order
            // from b16 to b13.
            if (VYN_IsJoystickDualSenseEdge(vendor, product)) {
                text.Add("paddle1:b16,paddle2:b15,paddle3:b14,paddle4:b13,");
            }
            break;
        default:
            if (vendor == 0 && product == 0) {
                text.Add("misc1:b11,");
            }
            break;
        }
    }
}

// Each result is a heap string for the caller to free. Null stands both for "no mapping" and for a
// failed allocation.
char *HIDBody(const VYN_GUID &guid, const char *name)
{
    uint16_t vendor = 0, product = 0;
    VYN_GetJoystickGUIDInfo(guid, &vendor, &product, nullptr, nullptr);
    // Wheels get no automatic gamepad mapping, and the test comes first so that no later branch
    // can give them one.
    if (VYN_IsVIDPIDInClass(VYN_VIDPID_WHEEL, vendor, product)) {
        return nullptr;
    }
    if (VYN_IsJoystickSInputController(vendor, product)) {
        return SInputBody(guid);
    }
    if (const char *body = HIDDeviceBody(vendor, product, guid.data[15])) {
        return VYN_strdup(body);
    }
    Text text;
    text.Add(VYN_IsVIDPIDInClass(VYN_VIDPID_GAMECUBE, vendor, product) ? kHIDGameCube : kHIDStandard);
    AddHIDExtras(text, vendor, product, guid.data[15], name);
    return text.Release();
}

} // namespace

// Returns a heap string that the caller frees, or null when no mapping can be made. HID-driver
// GUIDs are handled first and never reach the Android branches.
char *VYN_CreateAutomaticGamepadMappingText(VYN_GUID guid, const char *name)
{
    uint16_t vendor = 0, product = 0;
    VYN_GetJoystickGUIDInfo(guid, &vendor, &product, nullptr, nullptr);
    if (VYN_IsJoystickHIDAPIGUID(guid)) {
        return HIDBody(guid, name);
    }
    if (IsAndroidGUID(guid)) {
        // For this vendor the masks are not used: any product other than the two below gets no
        // mapping.
        if (vendor == 0x057E) {
            const bool vertical = VerticalJoyCons();
            if (product == 0x2006) {
                // Held sideways, the stick is turned a quarter: leftx reads a1, and lefty reads a0
                // inverted. The four d-pad buttons, b11 to b14, become the face buttons.
                return VYN_strdup(
                    vertical ? "back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,leftshoulder:b9,leftstick:b7,"
                               "lefttrigger:b15,leftx:a0,lefty:a1,misc1:b18,"
                             : "a:b13,b:b12,guide:b18,leftstick:b7,leftx:a1,lefty:a0~,start:b4,x:b11,y:b14,"
                               "paddle2:b9,paddle4:b15,");
            }
            if (product == 0x2007) {
                // Turned the other way from product 0x2006, so here leftx is the inverted axis and
                // lefty is not.
                return VYN_strdup(
                    vertical ? "a:b0,b:b1,guide:b5,rightshoulder:b10,rightstick:b8,righttrigger:b16,rightx:a0,"
                               "righty:a1,start:b6,x:b3,y:b2,"
                             : "a:b1,b:b2,guide:b5,leftstick:b8,leftx:a1~,lefty:a0,start:b6,x:b0,y:b3,paddle1:b10,"
                               "paddle3:b16,");
            }
            return nullptr;
        }
        return AndroidMaskBody(guid);
    }
    return nullptr;
}

// The name the Joy-Con bodies carry on Android.
const char *VYN_GetAutomaticGamepadMappingName(VYN_GUID guid)
{
    if (!IsAndroidGUID(guid)) {
        return "*";
    }
    uint16_t vendor = 0, product = 0;
    VYN_GetJoystickGUIDInfo(guid, &vendor, &product, nullptr, nullptr);
    if (vendor == 0x057E && product == 0x2006) {
        return "Nintendo Switch Joy-Con (L)";
    }
    if (vendor == 0x057E && product == 0x2007) {
        return "Nintendo Switch Joy-Con (R)";
    }
    return "*";
}
