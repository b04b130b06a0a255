// Name rules: the vendor-name replacements of the device-name builder, and the name patterns
// and vendor/product lists that keep a device from being treated as a gamepad.
#include "VYN_internal.h"

#include "core/hints_internal.h"
#include "joystick/controller_identification.h"

namespace {

// VYN_GetVendorNameReplacements hands out a pointer to this static table, so the entries must stay
// valid for the life of the program. Of the two HORI spellings, the one with the final dot comes
// first: a first-match prefix scan over the reverse order would take the shorter one and leave a
// dot behind.
const VYN_VendorNameReplacement kVendorNames[] = {
    { "(Standard system devices) ", "" },
    { "8BitDo Tech Ltd", "8BitDo" },
    { "ASTRO Gaming", "ASTRO" },
    { "Bensussen Deutsch & Associates,Inc.(BDA)", "BDA" },
    { "Guangzhou Chicken Run Network Technology Co., Ltd.", "GameSir" },
    { "HORI CO.,LTD.", "HORI" },
    { "HORI CO.,LTD", "HORI" },
    { "Mad Catz Inc.", "Mad Catz" },
    { "Nintendo Co., Ltd.", "Nintendo" },
    { "NVIDIA Corporation ", "" },
    { "Performance Designed Products", "PDP" },
    { "QANBA USA, LLC", "Qanba" },
    { "QANBA USA,LLC", "Qanba" },
    { "Unknown ", "" },
};

enum class Match { Prefix, Suffix, Contains };

// The blanks inside the patterns are part of the match. "Tablet Pen" ends in " Pen" and is
// ignored, while "Pen Tablet" is not; " LED " needs a blank on both sides, so a name that ends in
// " LED" passes.
const struct {
    Match match;
    const char *text;
} kIgnoredNames[] = {
    { Match::Prefix, "uinput-" },     { Match::Contains, "Synaptics " }, { Match::Contains, "Trackpad" },
    { Match::Contains, "Clickpad" },  { Match::Contains, " Keyboard" },  { Match::Contains, " Laptop " },
    { Match::Prefix, "Mouse " },      { Match::Suffix, " Pen" },         { Match::Suffix, " Finger" },
    { Match::Contains, " LED " },     { Match::Contains, " Thelio " },
};

// Compares case-sensitively; both strings must be non-null, which VYN_IsGamepadNameIgnored checks
// for the name.
bool Matches(Match match, const char *name, const char *text)
{
    const size_t name_len = VYN_strlen(name);
    const size_t text_len = VYN_strlen(text);
    switch (match) {
    case Match::Prefix: return VYN_strncmp(name, text, text_len) == 0;
    // The length test must come first, or a name shorter than the pattern would give a pointer
    // before its start. For "Tablet Pen" (10) and " Pen" (4) the comparison starts at offset 6.
    case Match::Suffix: return name_len >= text_len && VYN_strcmp(name + name_len - text_len, text) == 0;
    // The "PG-" exemption covers only this kind of match; prefix and suffix patterns still apply
    // to such names.
    case Match::Contains:
        // Names of the "PG-" product line contain such words without being input devices
        // of a laptop.
        return VYN_strncmp(name, "PG-", 3) != 0 && VYN_strstr(name, text) != nullptr;
    }
    return false;
}

} // namespace

const VYN_VendorNameReplacement *VYN_GetVendorNameReplacements(int *count)
{
    *count = int(VYN_arraysize(kVendorNames));
    return kVendorNames;
}

bool VYN_IsGamepadNameIgnored(const char *name)
{
    // A device without a name is not ignored here, so its ids decide in
    // VYN_ShouldIgnoreGamepadDevice.
    if (!name) {
        return false;
    }
    for (const auto &pattern : kIgnoredNames) {
        if (Matches(pattern.match, name, pattern.text)) {
            return true;
        }
    }
    return false;
}

bool VYN_ShouldIgnoreGamepadDevice(uint16_t vendor_id, uint16_t product_id, uint16_t version, const char *name)
{
    if (VYN_IsGamepadNameIgnored(name)) {
        return true;
    }
    // Returns in both cases, so neither vendor/product list below can change the outcome for a
    // Steam virtual gamepad.
    if (VYN_IsJoystickSteamVirtualGamepad(vendor_id, product_id, version)) {
        const char *allow =
            VYN_GetEnvironmentVariable(VYN_GetEnvironment(), "VYN_GAMECONTROLLER_ALLOW_STEAM_VIRTUAL_GAMEPAD");
        return !VYN_GetStringBoolean(allow, false);
    }
    // Once this class has entries it works as an allow list: every id outside it is ignored, and
    // the plain ignore list is no longer consulted.
    if (VYN_VIDPIDClassHasEntries(VYN_VIDPID_GAMECONTROLLER_IGNORE_EXCEPT)) {
        return !VYN_IsVIDPIDInClass(VYN_VIDPID_GAMECONTROLLER_IGNORE_EXCEPT, vendor_id, product_id);
    }
    return VYN_IsVIDPIDInClass(VYN_VIDPID_GAMECONTROLLER_IGNORE, vendor_id, product_id);
}
