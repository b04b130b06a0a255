// The process-wide registry of live objects behind handle validation. It records only
// address -> kind; the objects belong to their subsystems.
#include "VYN_internal.h"

#include <atomic>


namespace {

constexpr const char *kParamChecksHint = VYN_HINT_INVALID_PARAM_CHECKS;

VYN_InitState g_registry_init;
// NULL before the first registration and after shutdown. Queries load it directly and treat NULL
// as an empty registry.
std::atomic<VYN_HashTable *> g_registry{ nullptr };
// Written by the hint callback, read on every handle check; survives VYN_Quit.
std::atomic<bool> g_full_checks{ true };

// Only the first character counts: a value starting with 0 or 1 selects the light check, and
// anything else, including an unset hint, selects the full one.
void VYNCALL ParamChecksChanged(void *userdata, const char *name, const char *oldValue, const char *newValue)
{
    const bool light = newValue && (newValue[0] == '0' || newValue[0] == '1');
    // Relaxed order is enough because the flag stands alone and publishes no other data.
    g_full_checks.store(!light, std::memory_order_relaxed);
}

const char *ObjectTypeName(VYN_ObjectType type)
{
    switch (type) {
    case VYN_OBJECT_WINDOW: return "VYN_Window";
    case VYN_OBJECT_RENDERER: return "VYN_Renderer";
    case VYN_OBJECT_TEXTURE: return "VYN_Texture";
    case VYN_OBJECT_JOYSTICK: return "VYN_Joystick";
    case VYN_OBJECT_GAMEPAD: return "VYN_Gamepad";
    case VYN_OBJECT_HAPTIC: return "VYN_Haptic";
    case VYN_OBJECT_SENSOR: return "VYN_Sensor";
    case VYN_OBJECT_HIDAPI_DEVICE: return "hidapi device";
    case VYN_OBJECT_HIDAPI_JOYSTICK: return "hidapi joystick";
    case VYN_OBJECT_THREAD: return "thread";
    case VYN_OBJECT_TRAY: return "VYN_Tray";
    default: return "unknown object";
    }
}

// Creates the table on first use. Only registration comes through here, so a mere query never
// creates it. If creation fails, the state is set back and the next registration tries again.
VYN_HashTable *GetRegistry()
{
    if (VYN_ShouldInit(&g_registry_init)) {
        // Keys are hashed with murmur rather than as the address value itself: objects are
        // 16-byte aligned, and a plain address hash would home entries on 1/16 of the slots.
        VYN_HashTable *table = HashTable_Create(0, true, HashTable_HashPointer, HashTable_MatchPointer,
                                                nullptr, nullptr);
        g_registry.store(table);
        if (table) {
            VYN_AddHintCallback(kParamChecksHint, ParamChecksChanged, nullptr);
        }
        VYN_SetInitialized(&g_registry_init, table != nullptr);
    }
    return g_registry.load();
}

// The kind is stored in the value pointer itself, as VYN_RegisterObject writes it; the pointer
// must never be dereferenced.
inline VYN_ObjectType KindOf(const void *value)
{
    return static_cast<VYN_ObjectType>(reinterpret_cast<uintptr_t>(value));
}

// Carries the filter and the output array through the table walk.
struct ListState {
    VYN_ObjectType type;
    void **objects;
    int capacity;
    int found;
};

bool VYNCALL CollectObject(void *userdata, const VYN_HashTable *table, const void *key, const void *value)
{
    ListState *state = static_cast<ListState *>(userdata);
    if (KindOf(value) == state->type) {
        if (state->objects && state->found < state->capacity) {
            state->objects[state->found] = const_cast<void *>(key);
        }
        // Counts matches even when the array is full or NULL. With room for 2 and 3 matching
        // objects, 2 are written and the result is 3, so a caller can ask for the count first.
        state->found++;
    }
    return true;
}

bool VYNCALL LogLeakedObject(void *userdata, const VYN_HashTable *table, const void *key, const void *value)
{
    VYN_LogDebug(VYN_LOG_CATEGORY_SYSTEM, "Leaked %s (%p)", ObjectTypeName(KindOf(value)), key);
    return true;
}

} // namespace

bool VYN_RegisterObject(void *object, VYN_ObjectType type, bool valid)
{
    VYN_HashTable *registry = GetRegistry();
    if (!registry) {
        return false;
    }
    if (valid) {
        return HashTable_Insert(registry, object, reinterpret_cast<const void *>(static_cast<uintptr_t>(type)), true);
    }
    // Unregistering reports success even when the object was not in the table.
    HashTable_Remove(registry, object);
    return true;
}

bool VYN_IsObjectRegistered(void *object, VYN_ObjectType type)
{
    VYN_HashTable *registry = g_registry.load();
    if (!object || !registry) {
        return false;
    }
    const void *value = nullptr;
    // The kind has to match as well: an address registered as a texture is not accepted as a
    // window.
    return HashTable_Find(registry, object, &value) && KindOf(value) == type;
}

bool VYN_ObjectValid(void *object, VYN_ObjectType type)
{
    if (!object) {
        return false;
    }
    // In light mode any pointer that is not NULL passes, without a lookup.
    if (!g_full_checks.load(std::memory_order_relaxed)) {
        return true;
    }
    return VYN_IsObjectRegistered(object, type);
}

int VYN_ListObjects(VYN_ObjectType type, void **objects, int count)
{
    // The result is the total number of matches, which can be larger than `count`, and 0 when
    // there is no registry.
    ListState state = { type, objects, count, 0 };
    VYN_HashTable *registry = g_registry.load();
    if (registry) {
        HashTable_Iterate(registry, CollectObject, &state);
    }
    return state.found;
}

void VYN_QuitObjectRegistry(void)
{
    if (!VYN_ShouldQuit(&g_registry_init)) {
        return;
    }
    // The pointer is swapped out before the table is destroyed, so later queries see an empty
    // registry.
    VYN_HashTable *registry = g_registry.exchange(nullptr);
    if (registry) {
        // Whatever is still registered is only logged; the objects themselves are not freed.
        HashTable_Iterate(registry, LogLeakedObject, nullptr);
        HashTable_Destroy(registry);
    }
    // The arguments must match those given to VYN_AddHintCallback, since they identify the
    // callback.
    VYN_RemoveHintCallback(kParamChecksHint, ParamChecksChanged, nullptr);
    VYN_SetInitialized(&g_registry_init, false);
}
