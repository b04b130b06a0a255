// The vendor/product class lists (old Xbox One pads, arcade sticks, blocked devices, ...):
// each is its built-in entries plus those of an "included" hint, minus those of an
// "excluded" hint. Hint values list "0xVVVV" "0xPPPP" pairs with anything in between, or
// name a file holding such a list with a leading "@". A hint change re-reads its list.
#include "VYN_internal.h"

#include "core/memory.h"
#include "joystick/controller_identification.h"
#include "joystick/joystick_internal.h"

namespace {

// VYN_JOYSTICK_OLD_XBOXONE_CONTROLLERS
const uint32_t kBuiltin_JOYSTICK_OLD_XBOXONE_CONTROLLERS[] = {
    0x00006686, 0x007918a1, 0x007918c2, 0x007918c8, 0x007918cf, 0x03f00495, 0x045e02d1, 0x045e02dd,
    0x045e02e0, 0x045e02e3, 0x045e02ea, 0x045e02fd, 0x045e02ff, 0x045e0867, 0x045e0b00, 0x045e0b05,
    0x045e0b0a, 0x045e0b0c, 0x045e0b20, 0x045e0b21, 0x045e0b22, 0x046d0000, 0x046d1004, 0x046d1007,
    0x046d1008, 0x046df301, 0x073802a0, 0x07384a01, 0x07387263, 0x0738b738, 0x0738cb29, 0x0738f401,
    0x0c120e17, 0x0c120e1c, 0x0c120e22, 0x0c120e30, 0x0d629a1a, 0x0d629a1b, 0x0e000e00, 0x0e6f012a,
    0x0e6f0139, 0x0e6f013b, 0x0e6f013a, 0x0e6f0145, 0x0e6f0146, 0x0e6f0152, 0x0e6f015b, 0x0e6f015c,
    0x0e6f015d, 0x0e6f015f, 0x0e6f0160, 0x0e6f0161, 0x0e6f0162, 0x0e6f0163, 0x0e6f0164, 0x0e6f0165,
    0x0e6f0166, 0x0e6f0167, 0x0e6f0205, 0x0e6f0206, 0x0e6f0246, 0x0e6f0261, 0x0e6f0262, 0x0e6f02a0,
    0x0e6f02a1, 0x0e6f02a2, 0x0e6f02a3, 0x0e6f02a4, 0x0e6f02a5, 0x0e6f02a6, 0x0e6f02a7, 0x0e6f02a8,
    0x0e6f02a9, 0x0e6f02aa, 0x0e6f02ab, 0x0e6f02ac, 0x0e6f02ad, 0x0e6f02ae, 0x0e6f02af, 0x0e6f02b0,
    0x0e6f02b1, 0x0e6f02b2, 0x0e6f02b3, 0x0e6f02b5, 0x0e6f02b6, 0x0e6f02b8, 0x0e6f02bd, 0x0e6f02be,
    0x0e6f02bf, 0x0e6f02c0, 0x0e6f02c1, 0x0e6f02c2, 0x0e6f02c3, 0x0e6f02c4, 0x0e6f02c5, 0x0e6f02c6,
    0x0e6f02c7, 0x0e6f02c8, 0x0e6f02c9, 0x0e6f02ca, 0x0e6f02cb, 0x0e6f02cd, 0x0e6f02ce, 0x0e6f02cf,
    0x0e6f02d5, 0x0e6f0346, 0x0e6f0446, 0x0e6ff501, 0x0f0d0063, 0x0f0d0067, 0x0f0d0078, 0x0f0d0097,
    0x0f0d00ba, 0x0f0d00c0, 0x0f0d00c5, 0x0f0d00d8, 0x0f0d00ed, 0x0fff02a1, 0x12ab0304, 0x14300291,
    0x143002a9, 0x1430070b, 0x14300719, 0x146b0611, 0x15320a00, 0x15320a03, 0x15320a14, 0x15320a15,
    0x16d00f3f, 0x1bad028e, 0x1bad02a0, 0x1bad5500, 0x20ab55ef, 0x24c6541a, 0x24c6542a, 0x24c6543a,
    0x24c65509, 0x24c6551a, 0x24c6561a, 0x24c6581a, 0x24c6591a, 0x24c6592a, 0x24c6791a, 0x25160069,
    0x25b10360, 0x2c222203, 0x2e240652, 0x2e241618, 0x2e241688, 0x2f240011, 0x2f24002e, 0x2f240050,
    0x2f240053, 0x2f24008f, 0x2f240091, 0x2f2400b7, 0xd2d2d2d2,
};
// VYN_JOYSTICK_ARCADESTICK_DEVICES
const uint32_t kBuiltin_JOYSTICK_ARCADESTICK_DEVICES[] = {
    0x0079181a, 0x0079181b, 0x0c120ef6, 0x0e6f0109, 0x0f0d0016, 0x0f0d001b, 0x0f0d0063, 0x0f0d006a,
    0x0f0d0078, 0x0f0d008a, 0x0f0d008c, 0x0f0d00aa, 0x0f0d00ed, 0x0f0d011c, 0x0f0d011e, 0x0f0d0184,
    0x146b0604, 0x15320a00, 0x1badf03d, 0x1badf502, 0x1badf504, 0x1badf506, 0x20d6a715, 0x24c65000,
    0x24c65501, 0x24c6550e, 0x2c222300, 0x2c222302, 0x2c222303, 0x2c222500, 0x2c222502, 0x2c222503,
};
// VYN_JOYSTICK_BLACKLIST_DEVICES
const uint32_t kBuiltin_JOYSTICK_BLACKLIST_DEVICES[] = {
    0x045e009d, 0x045e00b0, 0x045e00b4, 0x045e0730, 0x045e0745, 0x045e0748, 0x045e0750, 0x045e0768,
    0x045e0773, 0x045e07a5, 0x045e07b2, 0x045e0800, 0x046dc30a, 0x04d9a0df, 0x056a0010, 0x056a0011,
    0x056a0012, 0x056a0013, 0x056a0014, 0x056a0015, 0x056a0016, 0x056a0017, 0x056a0018, 0x056a0019,
    0x056a00d1, 0x056a030e, 0x09da054f, 0x09da1410, 0x09da3043, 0x09da31b5, 0x09da3997, 0x09da3f8b,
    0x09da51f4, 0x09da5589, 0x09da7b22, 0x09da7f2d, 0x09da8090, 0x09da9033, 0x09da9066, 0x09da9090,
    0x09da90c0, 0x09daf012, 0x09daf32a, 0x09daf613, 0x09daf624, 0x1b1c1b3c, 0x1d57ad03, 0x1e7d2e4a,
    0x20a0422d, 0x2516001f, 0x25160028, 0x04d98008, 0x04d98009, 0x04d9a292, 0x04d9a293, 0x04f2a13c,
    0x0e6f018a, 0x15320266, 0x15320282, 0x20d60002, 0x256c006d, 0x256c006e, 0x26ce01a2, 0x32971969,
    0x34340121, 0x34340211, 0x343402a0, 0x34340353, 0x3434d030,
};
// VYN_JOYSTICK_FLIGHTSTICK_DEVICES
const uint32_t kBuiltin_JOYSTICK_FLIGHTSTICK_DEVICES[] = {
    0x044f0402, 0x044fb10a, 0x046dc215, 0x05836258, 0x0583688f, 0x05837070, 0x0583a019, 0x0583a131,
    0x0583a209, 0x0583b010, 0x0583b012, 0x0583b013, 0x07382221, 0x10f57084, 0x231d0126, 0x231d0127,
    0x231d0200, 0x33444391, 0x33448390, 0x362c0001,
};
// VYN_JOYSTICK_GAMECUBE_DEVICES
const uint32_t kBuiltin_JOYSTICK_GAMECUBE_DEVICES[] = {
    0x00791843, 0x00791844, 0x00791846, 0x057e0337, 0x057e2073, 0x05e30681, 0x09268888, 0x0e6f0185,
    0x1a34f705, 0x20d6a711,
};
// VYN_ROG_GAMEPAD_MICE
const uint32_t kBuiltin_ROG_GAMEPAD_MICE[] = {
    0x0b0518e3, 0x0b0518e5, 0x0b051906, 0x0b051958, 0x0b051a18, 0x0b051a1a, 0x0b051a1c,
};
// VYN_JOYSTICK_THROTTLE_DEVICES
const uint32_t kBuiltin_JOYSTICK_THROTTLE_DEVICES[] = {
    0x044f0404, 0x0738a221, 0x10f57085, 0x33440196,
};
// VYN_JOYSTICK_WHEEL_DEVICES
const uint32_t kBuiltin_JOYSTICK_WHEEL_DEVICES[] = {
    0x00791864, 0x044fb65d, 0x044fb65e, 0x044fb664, 0x044fb669, 0x044fb66d, 0x044fb66d, 0x044fb66e,
    0x044fb66f, 0x044fb677, 0x044fb67f, 0x044fb691, 0x044fb692, 0x044fb696, 0x046dc24f, 0x046dc260,
    0x046dc261, 0x046dc262, 0x046dc266, 0x046dc267, 0x046dc268, 0x046dc269, 0x046dc26d, 0x046dc26e,
    0x046dc272, 0x046dc294, 0x046dc295, 0x046dc298, 0x046dc299, 0x046dc29a, 0x046dc29b, 0x046dca03,
    0x04830522, 0x0483a355, 0x0583a132, 0x0583a133, 0x0583a202, 0x0583b002, 0x0583b005, 0x0583b008,
    0x0583b009, 0x0583b018, 0x0eb70001, 0x0eb70004, 0x0eb70005, 0x0eb70006, 0x0eb70007, 0x0eb70011,
    0x0eb70020, 0x0eb70197, 0x0eb7038e, 0x0eb70e03, 0x11ff0511, 0x1209ffb0, 0x16d00d5a, 0x16d00d5f,
    0x16d00d60, 0x16d00d61, 0x2433f300, 0x2433f301, 0x2433f303, 0x2433f306, 0x34160301, 0x34160302,
    0x346e0000, 0x346e0002, 0x346e0004, 0x346e0005, 0x346e0006, 0x36e6400f,
};
// VYN_JOYSTICK_ZERO_CENTERED_DEVICES
const uint32_t kBuiltin_JOYSTICK_ZERO_CENTERED_DEVICES[] = {
    0x05a03232, 0x0e8f3013,
};

// A growable array of keys, each with the vendor ID in the high 16 bits and the product ID in the
// low 16. It has no destructor and a copy shares the array, so only one of two copies may be
// passed to Clear.
struct ParsedList {
    uint32_t *entries = nullptr;
    int count = 0;
    int capacity = 0;
};

// The hint names and built-in table stay fixed, while each parsed list is replaced as a whole when
// its hint changes. An element's address is the userdata of its hint callbacks, so it must not
// move while they are registered.
struct ClassList {
    const char *included_hint;
    const char *excluded_hint; // may be null
    const uint32_t *builtin;
    int builtin_count;
    ParsedList included;
    ParsedList excluded;
};

#define VYN_BUILTIN(array) array, int(VYN_arraysize(array))

// Indexed directly by VYN_VIDPIDClass, so the rows must keep the order of that enum:
// VYN_VIDPID_ARCADE_STICK is 1 and selects the second row. A class added to the enum without a row
// here would get null hint names and no entries.
ClassList g_lists[VYN_VIDPID_CLASS_COUNT] = {
    { "VYN_JOYSTICK_OLD_XBOXONE_CONTROLLERS", "VYN_JOYSTICK_OLD_XBOXONE_CONTROLLERS_EXCLUDED",
      VYN_BUILTIN(kBuiltin_JOYSTICK_OLD_XBOXONE_CONTROLLERS), {}, {} },
    { "VYN_JOYSTICK_ARCADESTICK_DEVICES", "VYN_JOYSTICK_ARCADESTICK_DEVICES_EXCLUDED",
      VYN_BUILTIN(kBuiltin_JOYSTICK_ARCADESTICK_DEVICES), {}, {} },
    { "VYN_JOYSTICK_BLACKLIST_DEVICES", "VYN_JOYSTICK_BLACKLIST_DEVICES_EXCLUDED",
      VYN_BUILTIN(kBuiltin_JOYSTICK_BLACKLIST_DEVICES), {}, {} },
    { "VYN_JOYSTICK_FLIGHTSTICK_DEVICES", "VYN_JOYSTICK_FLIGHTSTICK_DEVICES_EXCLUDED",
      VYN_BUILTIN(kBuiltin_JOYSTICK_FLIGHTSTICK_DEVICES), {}, {} },
    { "VYN_JOYSTICK_GAMECUBE_DEVICES", "VYN_JOYSTICK_GAMECUBE_DEVICES_EXCLUDED",
      VYN_BUILTIN(kBuiltin_JOYSTICK_GAMECUBE_DEVICES), {}, {} },
    { "VYN_ROG_GAMEPAD_MICE", "VYN_ROG_GAMEPAD_MICE_EXCLUDED", VYN_BUILTIN(kBuiltin_ROG_GAMEPAD_MICE), {}, {} },
    { "VYN_JOYSTICK_THROTTLE_DEVICES", "VYN_JOYSTICK_THROTTLE_DEVICES_EXCLUDED",
      VYN_BUILTIN(kBuiltin_JOYSTICK_THROTTLE_DEVICES), {}, {} },
    { "VYN_JOYSTICK_WHEEL_DEVICES", "VYN_JOYSTICK_WHEEL_DEVICES_EXCLUDED", VYN_BUILTIN(kBuiltin_JOYSTICK_WHEEL_DEVICES),
      {}, {} },
    { "VYN_JOYSTICK_ZERO_CENTERED_DEVICES", nullptr, VYN_BUILTIN(kBuiltin_JOYSTICK_ZERO_CENTERED_DEVICES), {}, {} },
    { "VYN_GAMECONTROLLER_IGNORE_DEVICES", nullptr, nullptr, 0, {}, {} },
    { "VYN_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", nullptr, nullptr, 0, {}, {} },
};

// Read and written only under the joystick lock; it keeps a second load from registering the
// callbacks again. Lookups ignore it, so before a load they answer from the built-in tables alone.
bool g_loaded = false;
// Guards the parsed lists. Hint callbacks may run on any thread with the hint store busy,
// so they take no joystick lock; they parse first and only swap the result in under this.
VYN_SpinLock g_lists_lock = 0;

// Holds the lists lock for a scope, so the early returns in the lookups release it too. A copy
// would unlock it a second time, hence the deleted copy operations.
class ListsLockGuard {
public:
    ListsLockGuard() { VYN_LockSpinlock(&g_lists_lock); }
    ~ListsLockGuard() { VYN_UnlockSpinlock(&g_lists_lock); }
    ListsLockGuard(const ListsLockGuard &) = delete;
    ListsLockGuard &operator=(const ListsLockGuard &) = delete;
};

void Clear(ParsedList &list)
{
    VYN_free(list.entries);
    list = ParsedList{};
}

// Adds an entry, growing a full array by 16 slots: the first entry allocates 16, the 17th makes it
// 32. When memory runs out it returns false and leaves the list as it was.
bool Append(ParsedList &list, uint32_t entry)
{
    if (list.count == list.capacity) {
        const int capacity = list.capacity + 16;
        // A failed realloc leaves the old block allocated, so the result is checked before it
        // replaces entries; otherwise that block would be lost.
        void *grown = VYN_realloc(list.entries, size_t(capacity) * sizeof(uint32_t));
        if (!grown) {
            return false;
        }
        list.entries = static_cast<uint32_t *>(grown);
        list.capacity = capacity;
    }
    list.entries[list.count++] = entry;
    return true;
}

// Pairs of "0x" numbers: vendor, then product; an unpaired trailing number is dropped.
template <typename Visit>
void ScanPairs(const char *text, Visit visit)
{
    const char *p = VYN_strstr(text, "0x");
    while (p) {
        char *end = nullptr;
        // In "0x045e, 0x02d1" this stops at the comma, the search for the product goes on from
        // there, and visit gets 0x045e02d1. Base 0 lets strtoul accept the 0x prefix.
        const unsigned long vendor = VYN_strtoul(p, &end, 0);
        const char *q = VYN_strstr(end, "0x");
        if (!q) {
            break;
        }
        const unsigned long product = VYN_strtoul(q, &end, 0);
        // Each number is cut to 16 bits so that a long one cannot spill into the other half of the
        // key: 0x1045e counts as 0x045e. The visitor returns false to end the scan early.
        if (!visit((uint32_t(vendor & 0xFFFF) << 16) | uint32_t(product & 0xFFFF))) {
            return;
        }
        p = VYN_strstr(end, "0x");
    }
}

// The text of a list value: the value itself, or the contents of the "@file" it names
// (returned in *owned, to be freed by the caller).
const char *ListText(const char *value, char **owned)
{
    *owned = nullptr;
    // Callers take a null result as an empty list, so an unset hint, an empty one and a file load
    // that yields null all end the same way.
    if (!value || !*value) {
        return nullptr;
    }
    if (*value != '@') {
        return value;
    }
    *owned = static_cast<char *>(VYN_LoadFile(value + 1, nullptr));
    return *owned;
}

// Replaces a list with what a hint value holds; null or empty clears it. Loading, scanning and
// allocating happen on a local list before the lock is taken, so a lookup on another thread sees
// either the whole old list or the whole new one.
void Parse(ParsedList &list, const char *value)
{
    ParsedList parsed;
    char *owned = nullptr;
    if (const char *text = ListText(value, &owned)) {
        // A failed Append ends the scan, and the entries gathered up to then become the list.
        ScanPairs(text, [&parsed](uint32_t entry) { return Append(parsed, entry); });
    }
    VYN_free(owned);
    ParsedList old;
    {
        ListsLockGuard lock;
        // Only pointers and counts are copied. The old array now belongs to old and the new one to
        // list, so parsed must not be cleared afterwards.
        old = list;
        list = parsed;
    }
    // Freeing can wait until the lock is released, since lookups scan the lists with the lock held
    // and none can still be in the old array.
    Clear(old);
}

// The scan is linear, so entries need no order and duplicates do no harm. For a list in g_lists
// the caller must hold the lists lock.
bool Contains(const ParsedList &list, uint32_t key)
{
    for (int i = 0; i < list.count; ++i) {
        if (list.entries[i] == key) {
            return true;
        }
    }
    return false;
}

// The userdata is the ClassList registered at load. It does not tell which of the two lists a hint
// feeds, so each list has its own callback.
void VYNCALL IncludedChanged(void *userdata, const char *, const char *, const char *value)
{
    Parse(static_cast<ClassList *>(userdata)->included, value);
}

void VYNCALL ExcludedChanged(void *userdata, const char *, const char *, const char *value)
{
    Parse(static_cast<ClassList *>(userdata)->excluded, value);
}

} // namespace

bool VYN_LoadVIDPIDClassLists(void)
{
    VYN_JoystickLockGuard lock;
    if (g_loaded) {
        return true;
    }
    g_loaded = true;
    // Adding a callback calls it once with the current value, which parses the list.
    for (ClassList &list : g_lists) {
        // Parse takes the lists lock while the joystick lock is held here, so code that holds the
        // lists lock must not ask for the joystick lock.
        VYN_AddHintCallback(list.included_hint, IncludedChanged, &list);
        if (list.excluded_hint) {
            VYN_AddHintCallback(list.excluded_hint, ExcludedChanged, &list);
        }
    }
    return true;
}

void VYN_FreeVIDPIDClassLists(void)
{
    VYN_JoystickLockGuard lock;
    if (!g_loaded) {
        return;
    }
    g_loaded = false;
    for (ClassList &list : g_lists) {
        // The callbacks go first; otherwise a hint change could fill a list again after it was
        // emptied.
        VYN_RemoveHintCallback(list.included_hint, IncludedChanged, &list);
        if (list.excluded_hint) {
            VYN_RemoveHintCallback(list.excluded_hint, ExcludedChanged, &list);
        }
        // Parsing null swaps in an empty list under the lists lock, so a lookup running at the
        // same time is not left with a freed array. The built-in tables stay in use.
        Parse(list.included, nullptr);
        Parse(list.excluded, nullptr);
    }
}

bool VYN_IsVIDPIDInClass(VYN_VIDPIDClass which, uint16_t vendor_id, uint16_t product_id)
{
    if (which < 0 || which >= VYN_VIDPID_CLASS_COUNT) {
        return false;
    }
    ListsLockGuard lock;
    const ClassList &list = g_lists[which];
    // The vendor is widened before the shift; as a promoted int, a value such as 0xd2d2 would
    // reach the sign bit.
    const uint32_t key = (uint32_t(vendor_id) << 16) | product_id;
    // Exclusion is tested first and so overrides both other sources: with "0x045e 0x02d1" in the
    // first class's excluded hint, that device gives false although the built-in table holds
    // 0x045e02d1.
    if (Contains(list.excluded, key)) {
        return false;
    }
    if (Contains(list.included, key)) {
        return true;
    }
    for (int i = 0; i < list.builtin_count; ++i) {
        if (list.builtin[i] == key) {
            return true;
        }
    }
    return false;
}

bool VYN_VIDPIDClassHasEntries(VYN_VIDPIDClass which)
{
    if (which < 0 || which >= VYN_VIDPID_CLASS_COUNT) {
        return false;
    }
    ListsLockGuard lock;
    // Excluded entries are not subtracted, so a class whose entries are all excluded still gives
    // true.
    return g_lists[which].builtin_count > 0 || g_lists[which].included.count > 0;
}

// Works on text from the caller, so it needs neither g_lists nor its lock and can be used before a
// load. An "@file" value is loaded again on each call.
bool VYN_VIDPIDListTextContains(const char *value, uint16_t vendor_id, uint16_t product_id)
{
    char *owned = nullptr;
    const char *text = ListText(value, &owned);
    bool found = false;
    if (text) {
        const uint32_t key = (uint32_t(vendor_id) << 16) | product_id;
        ScanPairs(text, [&found, key](uint32_t entry) {
            // Returning false on a match ends the scan at once; otherwise the next pair would
            // overwrite found.
            found = (entry == key);
            return !found;
        });
    }
    VYN_free(owned);
    return found;
}
