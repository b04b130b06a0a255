// The mapping database: one list of entries in insertion order, plus the two entries named
// "default" and "xinput". Adding a mapping string evaluates its conditions, rewrites label
// hints, moves a GUID's name CRC into a "crc:" field and replaces or appends the entry.
#include "VYN_internal.h"

#include "core/hints_internal.h"
#include "joystick/controller_identification.h"
#include "joystick/gamepad_internal.h"
#include "joystick/gamepad_mapping_index.h"
#include "joystick/joystick_internal.h"

namespace {

// Turns mapping text into list entries and finds entries by device GUID.
// VYN_PrivateAddGamepadMapping wraps AddInBatch in an index batch; AddInBatch parses the text and
// passes the pieces to AddOrUpdate, which updates an entry in place or links and indexes a new one
// at the tail. Lookups walk the candidates for a hashed key, then compare GUID bytes and the CRC
// held in the mapping text. The list owns its entries and their strings, while the default and
// xinput pointers merely alias entries in it. The public add, export and by-GUID functions take
// the joystick lock; the internal ones leave that to their caller.
GamepadMappingItem *g_head = nullptr;
GamepadMappingItem *g_tail = nullptr;
GamepadMappingItem *g_default = nullptr;
GamepadMappingItem *g_xinput = nullptr;

constexpr char kGameCubeHint[] = "VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS";
constexpr char kButtonLabelsHint[] = "VYN_GAMECONTROLLER_USE_BUTTON_LABELS";

// The default and xinput entries are stored with an all-zero GUID, so this test keeps them out of
// device lookups and out of the exported list.
bool IsZeroGUID(const VYN_GUID &guid)
{
    for (uint8_t byte : guid.data) {
        if (byte) {
            return false;
        }
    }
    return true;
}

// Bytes 2 and 3 hold the name CRC. Stored GUIDs have them zeroed and keep the CRC in the mapping's
// "crc:" field, so a GUID must pass through here before a byte comparison with a stored one.
void ClearCRC(VYN_GUID &guid)
{
    guid.data[2] = 0;
    guid.data[3] = 0;
}

// Equal GUIDs (ignoring CRC and version) have equal keys: lookups visit only the entries
// indexed under the key, and still compare the bytes.
uint64_t LookupKey(VYN_GUID guid)
{
    ClearCRC(guid);
    guid.data[12] = guid.data[13] = 0;
    uint64_t low = 0, high = 0;
    // The result depends on the machine's byte order, so the key suits comparison in memory but
    // not storage.
    VYN_memcpy(&low, guid.data, 8);
    VYN_memcpy(&high, guid.data + 8, 8);
    // With a plain exclusive or, every GUID whose two halves are equal would collapse to key 0;
    // the multiplication prevents that.
    return low ^ (high * 0x9E3779B97F4A7C15ull);
}

// Exchanges every occurrence of `a` with `b` (both the same length) in place.
void SwapTokens(char *text, const char *a, const char *b)
{
    // One pass handles both directions, because two passes would turn `a` into `b` and then
    // everything into `a`. After a hit, p lands on the token's last byte and the loop steps past
    // it, so a fresh replacement is not matched again. With ",a:" and ",b:", "x,a:b0,b:b1" becomes
    // "x,b:b0,a:b1".
    const size_t len = VYN_strlen(a);
    for (char *p = text; *p; ++p) {
        if (VYN_strncmp(p, a, len) == 0) {
            VYN_memcpy(p, b, len);
            p += len - 1;
        } else if (VYN_strncmp(p, b, len) == 0) {
            VYN_memcpy(p, a, len);
            p += len - 1;
        }
    }
}

// Replaces the first `old_len` bytes at `at` by `with`; returns the new buffer or NULL.
char *Splice(char *text, size_t at, size_t old_len, const char *with)
{
    // On success the old buffer is freed and pointers into it go stale; on failure it stays valid
    // and still belongs to the caller. `at + old_len` must not exceed the text length, since the
    // sizes are unsigned.
    const size_t total = VYN_strlen(text);
    const size_t with_len = VYN_strlen(with);
    char *result = static_cast<char *>(VYN_malloc(total - old_len + with_len + 1));
    if (!result) {
        return nullptr;
    }
    VYN_memcpy(result, text, at);
    VYN_memcpy(result + at, with, with_len);
    // The size covers the tail and its terminator. Inserting "!" at 5 in a 12-byte text allocates
    // 14 bytes and copies 7 tail bytes plus the terminator.
    VYN_strlcpy(result + at + with_len, text + at + old_len, total - at - old_len + 1);
    VYN_free(text);
    return result;
}

// A hint wins over an environment variable of the same name; when neither is set, default_value
// decides.
bool EvaluateHintCondition(const char *name, bool default_value)
{
    const char *value = VYN_GetHint(name);
    if (!value) {
        value = VYN_GetEnvironmentVariable(VYN_GetEnvironment(), name);
    }
    return value ? VYN_GetStringBoolean(value, default_value) : default_value;
}

// Step over the first "hint:" field. Returns false when its condition rejects the mapping;
// may rewrite *text (label hints).
bool ApplyHintField(char **text)
{
    // Only the first "hint:" field is considered, and a mapping without one is accepted.
    char *field = VYN_strstr(*text, "hint:");
    if (!field) {
        return true;
    }
    const char *p = field + 5;
    const bool negate = (*p == '!');
    if (negate) {
        ++p;
    }
    char name[128];
    size_t n = 0;
    // The name ends at a comma, a colon or 127 characters, which leaves room for the terminator.
    while (p[n] && p[n] != ',' && p[n] != ':' && n < sizeof(name) - 1) {
        name[n] = p[n];
        ++n;
    }
    name[n] = '\0';
    const char *after = p + n;
    bool default_value = false;
    // ":=" after the name gives the value used when the hint is unset: "hint:FOO:=1" defaults to
    // true, "hint:FOO" to false.
    if (after[0] == ':' && after[1] == '=') {
        default_value = VYN_atoi(after + 2) != 0;
    }
    const bool gamecube = VYN_strcmp(name, kGameCubeHint) == 0;
    const bool labels = VYN_strcmp(name, kButtonLabelsHint) == 0;
    if (gamecube || labels) {
        // For the two label hints the user's setting is not read here; only the '!' decides. With
        // it the letters stay as they are. Without it they are swapped and the '!' is added, so
        // feeding the stored text back in does not swap them a second time.
        if (negate) {
            return true;
        }
        // The swaps keep the text's length, so `field` still marks the hint when the '!' is
        // spliced in 5 bytes further on.
        if (gamecube) {
            SwapTokens(*text, ",b:", ",x:");
        } else {
            SwapTokens(*text, ",a:", ",b:");
            SwapTokens(*text, ",x:", ",y:");
        }
        // The positional form becomes the label form: "hint:" gains its '!'.
        char *fixed = Splice(*text, size_t(field - *text) + 5, 0, "!");
        if (!fixed) {
            return false;
        }
        *text = fixed;
        return true;
    }
    // The inequality acts as an exclusive or: for "hint:!FOO:=1" with FOO unset, the condition is
    // true, equals negate, and the mapping is rejected.
    return EvaluateHintCondition(name, default_value) != negate;
}

// Both bounds are optional and inclusive. With "sdk>=:21,sdk<=:25," versions 21 to 25 pass, while
// 20 and 26 set an error.
bool CheckSDKFields(const char *text)
{
    const int sdk = VYN_GetAndroidSDKVersion();
    if (const char *min = VYN_strstr(text, "sdk>=:")) {
        const int minimum = VYN_atoi(min + 6);
        if (sdk < minimum) {
            VYN_SetError("SDK version %d < minimum version %d", sdk, minimum);
            return false;
        }
    }
    if (const char *max = VYN_strstr(text, "sdk<=:")) {
        const int maximum = VYN_atoi(max + 6);
        if (sdk > maximum) {
            VYN_SetError("SDK version %d > maximum version %d", sdk, maximum);
            return false;
        }
    }
    return true;
}

// Replaces any "crc:" field by one holding `crc`.
char *RewriteCRCField(char *mapping, uint16_t crc)
{
    // Takes ownership of `mapping` and frees it even on failure, so the caller must replace its
    // pointer with the result, NULL included.
    char *field = VYN_strstr(mapping, "crc:");
    size_t before_len = VYN_strlen(mapping);
    const char *after = "";
    if (field) {
        before_len = size_t(field - mapping);
        const char *end = VYN_strchr(field, ',');
        after = end ? end + 1 : "";
    }
    // A comma is added only when the text before the field lacks one. For CRC 0x0abc, "a:b0"
    // becomes "a:b0,crc:0abc,", and "a:b0,crc:1234,b:b1" becomes "a:b0,crc:0abc,b:b1".
    const bool need_comma = before_len > 0 && mapping[before_len - 1] != ',';
    char *before = VYN_strndup(mapping, before_len);
    char *result = nullptr;
    if (before) {
        VYN_asprintf(&result, "%s%s%s%.4x,%s", before, need_comma ? "," : "", "crc:", crc, after);
        VYN_free(before);
    }
    VYN_free(mapping);
    return result;
}

// Also drops the '\r' left on lines with CRLF endings. Blank input gives an empty string rather
// than NULL, and the caller frees the copy.
char *TrimmedCopy(const char *start)
{
    while (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n') {
        ++start;
    }
    size_t len = VYN_strlen(start);
    while (len > 0 && (start[len - 1] == ' ' || start[len - 1] == '\t' || start[len - 1] == '\r' ||
                       start[len - 1] == '\n')) {
        --len;
    }
    return VYN_strndup(start, len);
}

// Returns 0 when there is no field, so in FindExact an entry without one matches a GUID whose CRC
// bytes are zero.
uint16_t MappingCRC(const char *mapping)
{
    const char *field = VYN_strstr(mapping, "crc:");
    return field ? uint16_t(VYN_strtoul(field + 4, nullptr, 16)) : 0;
}

// The entry for exactly this device GUID and name CRC (no fallbacks).
GamepadMappingItem *FindExact(VYN_GUID guid)
{
    uint16_t crc = 0;
    VYN_GetJoystickGUIDInfo(guid, nullptr, nullptr, nullptr, &crc);
    ClearCRC(guid);
    const uint64_t key = LookupKey(guid);
    for (GamepadMappingItem *item = VYN_FirstGamepadMappingCandidate(key, g_head); item;
         item = VYN_NextGamepadMappingCandidate(item)) {
        // The key leaves out the version bytes but this comparison includes them, so two versions
        // of one device share a key and still keep separate entries.
        if (item->key == key && !IsZeroGUID(item->guid) && VYN_memcmp(&item->guid, &guid, sizeof(guid)) == 0 &&
            MappingCRC(item->mapping) == crc) {
            return item;
        }
    }
    return nullptr;
}

// Takes over `name` and `mapping` whatever the outcome: they end up in an entry or are freed, so
// the caller must not touch them afterwards, even on NULL. `lookup_guid` still carries the CRC for
// matching, while `stored_guid` has it cleared. `kind` is 1 for default, 2 for xinput and 0 for a
// device GUID.
GamepadMappingItem *AddOrUpdate(const VYN_GUID &lookup_guid, const VYN_GUID &stored_guid, int kind, char *name,
                                char *mapping, int priority, bool *added)
{
    GamepadMappingItem *item = nullptr;
    if (kind == 1) {
        item = g_default;
    } else if (kind == 2) {
        item = g_xinput;
    } else {
        item = FindExact(lookup_guid);
    }
    if (item) {
        *added = false;
        // Equal priority replaces too, so the later of two equals wins: an entry of priority 1
        // gives way to 1 or 2 but not to 0. The entry keeps its address and list position, while
        // pointers to its old strings go stale.
        if (priority >= item->priority) {
            VYN_free(item->name);
            VYN_free(item->mapping);
            item->name = name;
            item->mapping = mapping;
            item->priority = priority;
        } else {
            VYN_free(name);
            VYN_free(mapping);
        }
        VYN_NoteGamepadMappingChanged(item);
        return item;
    }
    // Zeroed memory leaves `next` null, which makes the new entry a valid end of the list.
    item = static_cast<GamepadMappingItem *>(VYN_calloc(1, sizeof(GamepadMappingItem)));
    if (!item) {
        VYN_free(name);
        VYN_free(mapping);
        return nullptr;
    }
    item->guid = stored_guid;
    item->key = LookupKey(stored_guid);
    item->name = name;
    item->mapping = mapping;
    item->priority = priority;
    VYN_IndexGamepadMapping(item); // when it cannot grow, lookups fall back to walking the list
    if (g_tail) {
        g_tail->next = item;
    } else {
        g_head = item;
    }
    g_tail = item;
    if (kind == 1) {
        g_default = item;
    } else if (kind == 2) {
        g_xinput = item;
    }
    *added = true;
    return item;
}

// Returns 1 for a new entry, 0 when an entry already existed (replaced or not) or the hint
// condition turned the mapping away, and -1 on error. `*item_out` is written only on reaching an
// entry, so the caller clears it first.
int AddInBatch(const char *source, int priority, GamepadMappingItem **item_out)
{
    const char *comma = VYN_strchr(source, ',');
    if (!comma) {
        VYN_SetError("Couldn't parse GUID from %s", source);
        return -1;
    }
    char guid_text[64];
    // The size is the GUID text plus its terminator, capped at the buffer: 32 digits before the
    // comma give a size of 33.
    VYN_strlcpy(guid_text, source, VYN_min(sizeof(guid_text), size_t(comma - source) + 1));
    int kind = 0;
    VYN_GUID guid;
    VYN_zero(guid);
    if (VYN_strcasecmp(guid_text, "default") == 0) {
        kind = 1;
    } else if (VYN_strcasecmp(guid_text, "xinput") == 0) {
        kind = 2;
    } else {
        guid = VYN_StringToGUID(guid_text);
    }

    char *text = VYN_strdup(source);
    if (!text) {
        return -1;
    }
    if (kind == 0) {
        uint16_t vendor = 0, product = 0;
        VYN_GetJoystickGUIDInfo(guid, &vendor, &product, nullptr, nullptr);
        // GameCube-class devices whose text lacks the label hint get it appended with default 1.
        // This has to precede ApplyHintField, which then exchanges the b and x fields if the text
        // has no earlier hint.
        if (VYN_IsVIDPIDInClass(VYN_VIDPID_GAMECUBE, vendor, product) && !VYN_strstr(text, kGameCubeHint)) {
            char *extended = nullptr;
            VYN_asprintf(&extended, "%s%shint:%s:=1,", text,
                         (*text && text[VYN_strlen(text) - 1] != ',') ? "," : "", kGameCubeHint);
            VYN_free(text);
            if (!extended) {
                return -1;
            }
            text = extended;
        }
    }
    if (!ApplyHintField(&text)) {
        VYN_free(text);
        return 0;
    }
    if (!CheckSDKFields(text)) {
        VYN_free(text);
        return -1;
    }

    // These pointers are taken only now because ApplyHintField may have replaced the buffer. In
    // "guid,Pad,a:b0," the name is "Pad" and the mapping "a:b0,"; text with a single comma is
    // refused.
    const char *first = VYN_strchr(text, ',');
    const char *second = first ? VYN_strchr(first + 1, ',') : nullptr;
    if (!second) {
        VYN_SetError("Couldn't parse name from %s", text);
        VYN_free(text);
        return -1;
    }
    char *name = VYN_strndup(first + 1, size_t(second - first - 1));
    char *mapping = TrimmedCopy(second + 1);
    if (!mapping) {
        VYN_SetError("Couldn't parse %s", text);
        VYN_free(name);
        VYN_free(mapping);
        VYN_free(text);
        return -1;
    }
    VYN_free(text);
    if (!name) {
        VYN_free(mapping);
        return -1;
    }

    VYN_GUID lookup = guid;
    uint16_t crc = 0;
    VYN_GetJoystickGUIDInfo(guid, nullptr, nullptr, nullptr, &crc);
    // The CRC may come from the GUID or from the text. The GUID's wins and is written into the
    // text; otherwise the text's value is put into `lookup`, so FindExact sees the same CRC either
    // way.
    if (kind == 0 && crc) {
        mapping = RewriteCRCField(mapping, crc);
        if (!mapping) {
            VYN_free(name);
            return -1;
        }
    } else if (kind == 0) {
        if (const char *field = VYN_strstr(mapping, "crc:")) {
            const uint16_t from_text = uint16_t(VYN_strtoul(field + 4, nullptr, 16));
            if (from_text) {
                VYN_SetJoystickGUIDCRC(&lookup, from_text);
            }
        }
    }
    VYN_GUID stored = guid;
    ClearCRC(stored);

    bool added = false;
    GamepadMappingItem *item = AddOrUpdate(lookup, stored, kind, name, mapping, priority, &added);
    if (!item) {
        return -1;
    }
    if (item_out) {
        *item_out = item;
    }
    return added ? 1 : 0;
}

// Compares with whatever VYN_GetPlatform reports, ignoring case. A line without a "platform:"
// field does not pass.
bool IsAndroidLine(const char *line)
{
    const char *field = VYN_strstr(line, "platform:");
    if (!field) {
        return false;
    }
    field += 9;
    const char *end = VYN_strchr(field, ',');
    const size_t len = end ? size_t(end - field) : VYN_strlen(field);
    const char *platform = VYN_GetPlatform();
    // Both names compared whole: an empty or shortened platform field names no platform.
    return len == VYN_strlen(platform) && VYN_strncasecmp(field, platform, len) == 0;
}

} // namespace

// Bulk loaders open their own batch around many calls, so batches nest and each begin needs its
// end. Keeping the parsing in AddInBatch lets its many early returns all pass through the end call
// here.
int VYN_PrivateAddGamepadMapping(const char *text, int priority, GamepadMappingItem **item_out)
{
    if (item_out) {
        *item_out = nullptr;
    }
    if (!text) {
        VYN_SetInvalidParamError("mappingString");
        return -1;
    }
    VYN_BeginGamepadMappingBatch();
    const int result = AddInBatch(text, priority, item_out);
    VYN_EndGamepadMappingBatch();
    return result;
}

// An entry with a "crc:" field matches only the same nonzero CRC and is returned at once. The
// first entry without the field is kept as fallback, unless exact_crc is set and the GUID has a
// CRC. For CRC 0x0abc, an entry with "crc:0abc" beats an earlier plain one; without it the plain
// one is returned, or NULL under exact_crc.
GamepadMappingItem *VYN_FindGamepadMapping(VYN_GUID guid, bool match_version, bool exact_crc)
{
    uint16_t crc = 0;
    VYN_GetJoystickGUIDInfo(guid, nullptr, nullptr, nullptr, &crc);
    ClearCRC(guid);
    if (!match_version) {
        guid.data[12] = guid.data[13] = 0;
    }
    const uint64_t key = LookupKey(guid);
    GamepadMappingItem *fallback = nullptr;
    for (GamepadMappingItem *item = VYN_FirstGamepadMappingCandidate(key, g_head); item;
         item = VYN_NextGamepadMappingCandidate(item)) {
        // When the index cannot serve the lookup, the candidates are the plain list, so entries
        // with other keys must be skipped here.
        if (item->key != key || IsZeroGUID(item->guid)) {
            continue;
        }
        VYN_GUID candidate = item->guid;
        ClearCRC(candidate);
        if (!match_version) {
            candidate.data[12] = candidate.data[13] = 0;
        }
        if (VYN_memcmp(&candidate, &guid, sizeof(guid)) != 0) {
            continue;
        }
        if (const char *field = VYN_strstr(item->mapping, "crc:")) {
            if (crc && uint16_t(VYN_strtoul(field + 4, nullptr, 16)) == crc) {
                return item;
            }
        } else if (!fallback && (!exact_crc || crc == 0)) {
            fallback = item;
        }
    }
    return fallback;
}

// NULL until a "default" mapping has been added; the database keeps ownership of the entry.
GamepadMappingItem *VYN_GetDefaultGamepadMapping(void)
{
    return g_default;
}

GamepadMappingItem *VYN_GetGamepadMappingList(void)
{
    return g_head;
}

// Compares addresses and does not read through `item`, so it can be asked about an entry that may
// already have been freed.
bool VYN_IsGamepadMappingInDatabase(const GamepadMappingItem *item)
{
    for (GamepadMappingItem *p = g_head; p; p = p->next) {
        if (p == item) {
            return true;
        }
    }
    return false;
}

// Entry pointers obtained earlier become invalid here. The aliases and the index must be reset
// along with the list, or the next "default" mapping would be written into freed memory.
void VYN_FreeGamepadMappingDatabase(void)
{
    while (g_head) {
        GamepadMappingItem *next = g_head->next;
        VYN_free(g_head->name);
        VYN_free(g_head->mapping);
        VYN_free(g_head);
        g_head = next;
    }
    g_tail = nullptr;
    g_default = nullptr;
    g_xinput = nullptr;
    VYN_ClearGamepadMappingIndex();
}

// The caller frees the result. `guid` is printed only for device entries; the two special ones
// print their keyword, which AddInBatch recognises when the string is added again.
char *VYN_CreateGamepadMappingString(const GamepadMappingItem *item, VYN_GUID guid)
{
    char guid_text[33];
    if (item == g_default) {
        VYN_strlcpy(guid_text, "default", sizeof(guid_text));
    } else if (item == g_xinput) {
        VYN_strlcpy(guid_text, "xinput", sizeof(guid_text));
    } else {
        VYN_GUIDToString(guid, guid_text, sizeof(guid_text));
    }
    char *mapping = VYN_strdup(item->mapping);
    if (!mapping) {
        return nullptr;
    }
    const char *platform_suffix = "";
    const char *separator = "";
    if (char *platform = VYN_strstr(mapping, "platform:")) {
        // Keeps the first platform field and cuts the text where a second one begins.
        if (char *second = VYN_strstr(platform + 9, "platform:")) {
            *second = '\0';
        }
    } else {
        platform_suffix = "platform:Android,";
        const size_t len = VYN_strlen(mapping);
        // The comma is added only after non-empty text that lacks one: "a:b0" becomes
        // "a:b0,platform:Android,".
        separator = (len > 0 && mapping[len - 1] != ',') ? "," : "";
    }
    char *result = nullptr;
    VYN_asprintf(&result, "%s,%s,%s%s%s", guid_text, item->name, mapping, separator, platform_suffix);
    VYN_free(mapping);
    return result;
}

int VYN_AddGamepadMapping(const char *mapping)
{
    VYN_JoystickLockGuard lock;
    return VYN_PrivateAddGamepadMapping(mapping, kGamepadPriorityAPI, nullptr);
}

// Returns the number of new entries, so lines that hit an existing entry are not counted, or -1
// when loading fails. The data is read before the lock is taken, which keeps slow input from
// blocking joystick work.
int VYN_AddGamepadMappingsFromIO(VYN_IOStream *src, bool closeio)
{
    size_t size = 0;
    char *data = static_cast<char *>(VYN_LoadFile_IO(src, &size, closeio));
    if (!data) {
        VYN_SetError("Could not allocate space to read DB into memory");
        return -1;
    }
    VYN_JoystickLockGuard lock;
    VYN_BeginGamepadMappingBatch();
    int added = 0;
    char *line = data;
    while (line && *line) {
        char *end = VYN_strchr(line, '\n');
        if (end) {
            *end = '\0';
        }
        if (IsAndroidLine(line) && VYN_PrivateAddGamepadMapping(line, kGamepadPriorityAPI, nullptr) > 0) {
            ++added;
        }
        line = end ? end + 1 : nullptr;
    }
    VYN_EndGamepadMappingBatch();
    VYN_free(data);
    return added;
}

int VYN_AddGamepadMappingsFromFile(const char *file)
{
    VYN_IOStream *stream = VYN_IOFromFile(file, "rb");
    if (!stream) {
        return -1;
    }
    // Passing true leaves closing the stream to the loader.
    return VYN_AddGamepadMappingsFromIO(stream, true);
}

// The result is one block that the caller frees once: n + 1 pointers, the last one null, followed
// by the text. Strings of 10 and 20 characters need 3 pointers and 32 bytes. Holding the lock
// across both passes keeps the measured sizes valid for the copy.
char **VYN_GetGamepadMappings(int *count)
{
    VYN_JoystickLockGuard lock;
    int n = 0;
    size_t bytes = 0;
    char **strings = nullptr;
    // First pass sizes the single allocation; the second fills it.
    for (GamepadMappingItem *item = g_head; item; item = item->next) {
        if (IsZeroGUID(item->guid)) {
            continue;
        }
        char *text = VYN_CreateGamepadMappingString(item, item->guid);
        if (!text) {
            if (count) {
                *count = 0;
            }
            return nullptr;
        }
        bytes += VYN_strlen(text) + 1;
        VYN_free(text);
        ++n;
    }
    strings = static_cast<char **>(VYN_malloc(sizeof(char *) * size_t(n + 1) + bytes));
    if (!strings) {
        if (count) {
            *count = 0;
        }
        return nullptr;
    }
    char *cursor = reinterpret_cast<char *>(strings + n + 1);
    int i = 0;
    for (GamepadMappingItem *item = g_head; item && i < n; item = item->next) {
        if (IsZeroGUID(item->guid)) {
            continue;
        }
        char *text = VYN_CreateGamepadMappingString(item, item->guid);
        if (!text) {
            VYN_free(strings);
            if (count) {
                *count = 0;
            }
            return nullptr;
        }
        const size_t len = VYN_strlen(text) + 1;
        VYN_memcpy(cursor, text, len);
        VYN_free(text);
        strings[i++] = cursor;
        cursor += len;
    }
    strings[i] = nullptr;
    if (count) {
        *count = i;
    }
    return strings;
}

// Ignores the version and accepts a mapping without a CRC. The string starts with the caller's
// GUID, not the one stored in the entry.
char *VYN_GetGamepadMappingForGUID(VYN_GUID guid)
{
    VYN_JoystickLockGuard lock;
    GamepadMappingItem *item = VYN_FindGamepadMapping(guid, false, false);
    if (!item) {
        VYN_SetError("Mapping not available");
        return nullptr;
    }
    return VYN_CreateGamepadMappingString(item, guid);
}

// The order matters because a later source of equal priority replaces an earlier one: built-in
// mappings, then the file, then the hint's text.
void VYN_LoadGamepadMappingSources(void)
{
    VYN_BeginGamepadMappingBatch();
    int count = 0;
    const char *const *builtins = VYN_GetBuiltinGamepadMappings(&count);
    for (int i = 0; i < count; ++i) {
        VYN_PrivateAddGamepadMapping(builtins[i], kGamepadPriorityDefault, nullptr);
    }
    const char *file = VYN_GetHint(VYN_HINT_GAMECONTROLLERCONFIG_FILE);
    if (file && *file) {
        VYN_AddGamepadMappingsFromFile(file);
    } else if (const char *internal = VYN_GetAndroidInternalStoragePath()) {
        char path[1024];
        const int len = VYN_snprintf(path, sizeof(path), "%s/gamepad_map.txt", internal);
        // A path that did not fit the buffer is skipped instead of opening a truncated name.
        if (len > 0 && size_t(len) < sizeof(path)) {
            VYN_AddGamepadMappingsFromFile(path);
        }
    }
    if (const char *hint = VYN_GetHint(VYN_HINT_GAMECONTROLLERCONFIG)) {
        // The loop writes terminators over the newlines, so it works on a copy of the hint.
        char *lines = VYN_strdup(hint);
        char *line = lines;
        while (line && *line) {
            char *end = VYN_strchr(line, '\n');
            if (end) {
                *end = '\0';
            }
            if (*line) {
                VYN_PrivateAddGamepadMapping(line, kGamepadPriorityUser, nullptr);
            }
            line = end ? end + 1 : nullptr;
        }
        VYN_free(lines);
    }
    VYN_EndGamepadMappingBatch();
}
