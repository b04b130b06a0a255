// The device-name builder: vendor and product strings as hardware reports them are often
// padded, repeat the vendor or carry a company's legal name; this makes one tidy name.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/joystick_internal.h"

namespace {

// Makes one display name in a new buffer that the caller must free. VYN_CreateJoystickName takes
// the first source that has something to offer: vendor plus product text, product text alone, a
// standard name or hex ids from the numeric ids, then the caller's default. Three passes then edit
// the chosen text in place, and each relies on the one before it. None of them lengthens the
// string, so the buffer never has to grow.
const char *SkipSpaces(const char *text)
{
    if (text) {
        while (*text == ' ') {
            ++text;
        }
    }
    return text;
}

const char *StandardGamepadName(int gamepad_type)
{
    using namespace vyn::gamepad_type;
    switch (gamepad_type) {
    case Xbox360: return "Xbox 360 Controller";
    case XboxOne: return "Xbox One Controller";
    case PS3: return "PS3 Controller";
    case PS4: return "PS4 Controller";
    case PS5: return "PS5 Controller";
    case SwitchPro: return "Nintendo Switch Pro Controller";
    default: return nullptr;
    }
}

// Characters of b that repeat the start of a, case-insensitively.
size_t PrefixMatch(const char *a, const char *b)
{
    // A well-known vendor string misspells its own name with a lower-case L.
    if (VYN_strncmp(a, "HORI ", 5) == 0 && VYN_strncmp(b, "HORl ", 5) == 0) {
        // Ordinary matching would stop at 3, after "HOR", and no separator lies at or before index
        // 3, so the repeated word would stay.
        return 5;
    }
    size_t matched = 0;
    while (*a && *b && VYN_tolower(static_cast<unsigned char>(*a)) == VYN_tolower(static_cast<unsigned char>(*b))) {
        ++a;
        ++b;
        ++matched;
    }
    return matched;
}

void TidySpaces(char *name)
{
    size_t len = VYN_strlen(name);
    while (len > 0 && name[len - 1] == ' ') {
        --len;
    }
    name[len] = '\0';
    for (size_t i = 0; i + 1 < len;) {
        if (name[i] == ' ' && name[i + 1] == ' ') {
            // Moves len - i bytes, terminator included. The index stays put afterwards, so a run
            // of three or more spaces also shrinks to one.
            VYN_memmove(&name[i], &name[i + 1], len - i);
            --len;
        } else {
            ++i;
        }
    }
}

void ReplaceVendorPrefix(char *name)
{
    int count = 0;
    const VYN_VendorNameReplacement *table = VYN_GetVendorNameReplacements(&count);
    const size_t len = VYN_strlen(name);
    for (int i = 0; i < count; ++i) {
        const size_t prefix_len = VYN_strlen(table[i].prefix);
        if (VYN_strncasecmp(name, table[i].prefix, prefix_len) != 0) {
            continue;
        }
        const size_t replacement_len = VYN_strlen(table[i].replacement);
        // The tail only ever moves left, which keeps the result inside the buffer. With a
        // 10-character prefix, a 4-character replacement and a 16-character name, 7 bytes (6 plus
        // the terminator) move to offset 4.
        if (replacement_len <= prefix_len) {
            VYN_memcpy(name, table[i].replacement, replacement_len);
            VYN_memmove(name + replacement_len, name + prefix_len, len - prefix_len + 1);
        }
        break;
    }
}

// "Logitech Logitech Dual Action" -> "Logitech Dual Action". The first position that repeats
// the start of the name decides, whether or not it leads to a removal.
void RemoveRepeatedLeadingWord(char *name)
{
    const size_t len = VYN_strlen(name);
    for (size_t j = 1; j + 1 < len; ++j) {
        const size_t m = PrefixMatch(name, &name[j]);
        if (m == 0) {
            continue;
        }
        // Walks back from the end of the match to a separator, so only whole words are cut and the
        // second copy survives. "Logi Logitech X" matches 4 characters at j = 5, finds the space
        // at index 4 and becomes "Logitech X".
        for (size_t k = m; k >= 1; --k) {
            if (name[k] == ' ' || name[k] == '-') {
                VYN_memmove(name, name + k + 1, len - k);
                break;
            }
        }
        break;
    }
}

} // namespace

char *VYN_CreateJoystickName(uint16_t vendor, uint16_t product, const char *vendor_name, const char *product_name,
                             const char *default_name)
{
    // A string made only of spaces becomes empty here and then counts as absent.
    vendor_name = SkipSpaces(vendor_name);
    product_name = SkipSpaces(product_name);

    char *name = nullptr;
    if (vendor_name && *vendor_name && product_name && *product_name) {
        const size_t size = VYN_strlen(vendor_name) + 1 + VYN_strlen(product_name) + 1;
        name = static_cast<char *>(VYN_malloc(size));
        if (name) {
            VYN_snprintf(name, size, "%s %s", vendor_name, product_name);
        }
    } else if (product_name && *product_name) {
        name = VYN_strdup(product_name);
    } else if (vendor || product) {
        const char *standard = StandardGamepadName(VYN_GuessGamepadTypeFromVIDPID(vendor, product, nullptr, true));
        if (standard) {
            name = VYN_strdup(standard);
        } else {
            // Four-digit ids need 13 characters and a terminator, for example "0x0012/0x0003", so
            // 16 bytes suffice.
            name = static_cast<char *>(VYN_malloc(16));
            if (name) {
                VYN_snprintf(name, 16, "0x%.4x/0x%.4x", vendor, product);
            }
        }
    } else if (default_name) {
        name = VYN_strdup(default_name);
    } else {
        return nullptr;
    }
    if (!name) {
        return nullptr;
    }
    // Spaces go first so that prefixes are compared with single-spaced text. Shortening the vendor
    // can create a repetition, so that check comes last: if "Foo Inc." is replaced by "Foo", "Foo
    // Inc. Foo Pad" ends as "Foo Pad".
    TidySpaces(name);
    ReplaceVendorPrefix(name);
    RemoveRepeatedLeadingWord(name);
    return name;
}
