// The registry of property groups: creation, lookup, destruction, the global group and
// shutdown.
#include "VYN_internal.h"
#include "core/properties_internal.h"

namespace vyn::props {
namespace {

// Guards creation and teardown of the registry. Each path that gets true from VYN_ShouldInit or
// VYN_ShouldQuit must finish with VYN_SetInitialized.
VYN_InitState g_registry_init;
VYN_RWLock *g_registry_lock = nullptr;
VYN_HashTable *g_registry = nullptr;  // ID -> Group *, guarded by g_registry_lock

// IDs are never reused, not even across VYN_Quit.
std::atomic<uint32_t> g_last_id{0};
// 0 means that no global group exists; the first request creates one and VYN_QuitProperties resets
// it.
std::atomic<uint32_t> g_global_id{0};

// The ID itself is stored in the key pointer, so keys need no allocation and must never be
// dereferenced.
const void *IDKey(VYN_PropertiesID id)
{
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(id));
}

// Lets lookups fail early instead of using a registry lock that does not exist yet.
bool RegistryReady()
{
    return VYN_GetAtomicInt(&g_registry_init.status) == VYN_INIT_STATUS_INITIALIZED;
}

bool InitRegistry()
{
    if (VYN_ShouldInit(&g_registry_init)) {
        g_registry_lock = VYN_CreateRWLock();
        // The registry gets no destroy callback: removing an entry leaves the group alone, and
        // only its reference count decides when it is freed.
        g_registry = HashTable_Create(0, false, HashTable_HashID, HashTable_MatchID, nullptr, nullptr);
        // Either creation may fail, so both are undone and the state is set back, which lets a
        // later call try again.
        if (!g_registry_lock || !g_registry) {
            HashTable_Destroy(g_registry);
            VYN_DestroyRWLock(g_registry_lock);
            g_registry = nullptr;
            g_registry_lock = nullptr;
            VYN_SetInitialized(&g_registry_init, false);
            return false;
        }
        VYN_SetInitialized(&g_registry_init, true);
    }
    return true;
}

// 0 once the counter has handed out every 32-bit value.
VYN_PropertiesID TakeID()
{
    // A failed exchange reloads `last`, so the limit is checked again on each round. A plain
    // increment would wrap and start reusing IDs. From UINT32_MAX - 1 one more ID comes out, and
    // after that only 0.
    uint32_t last = g_last_id.load();
    do {
        if (last == UINT32_MAX) {
            return 0;
        }
    } while (!g_last_id.compare_exchange_weak(last, last + 1));
    return last + 1;
}

// Destroy callback of a group's table. It frees the duplicated name along with the property.
void DestroyPropertyEntry(void *, const void *key, const void *value)
{
    VYN_free(const_cast<void *>(key));
    DestroyProperty(static_cast<Property *>(const_cast<void *>(value)));
}

// Also used by VYN_CreateProperties for groups that were never registered. Otherwise it must be
// reached only through the last ReleaseGroup.
void FreeGroup(Group *group)
{
    HashTable_Destroy(group->table);
    VYN_DestroyMutex(group->lock);
    group->~Group();
    VYN_free(group);
}

// The reference is taken while the registry lock is still held. DestroyGroup needs the write lock
// to unregister the group before it drops the registry's reference, so a group found here cannot
// be freed before its count goes up.
Group *FindAndReference(VYN_PropertiesID id)
{
    Group *group = nullptr;
    VYN_LockRWLockForReading(g_registry_lock);
    const void *value = nullptr;
    if (g_registry && HashTable_Find(g_registry, IDKey(id), &value)) {
        group = static_cast<Group *>(const_cast<void *>(value));
        group->refs.fetch_add(1);
    }
    VYN_UnlockRWLock(g_registry_lock);
    return group;
}

// Takes the group out of the registry and destroys its properties; the caller holds a
// reference, which this releases. Waits for anyone holding the group's lock.
void DestroyGroup(Group *group, bool unregister)
{
    VYN_LockMutex(group->lock);
    VYN_HashTable *table = group->table;
    // When two threads destroy the same group, the second one finds no table and gives back only
    // its own reference.
    if (table) {
        if (unregister) {
            // The registry lock is taken while the group's lock is held. Code that holds the
            // registry lock must therefore never wait for a group's lock, or the two could
            // deadlock.
            VYN_LockRWLockForWriting(g_registry_lock);
            HashTable_Remove(g_registry, IDKey(group->id));
            VYN_UnlockRWLock(g_registry_lock);
        }
        // Cleanups may call back into property functions; they find the group gone.
        group->table = nullptr;
        HashTable_Destroy(table);
        group->refs.fetch_sub(1);  // the registry's reference; ours keeps the group alive
    }
    VYN_UnlockMutex(group->lock);
    // With no other users the count goes from 2 to 1 above and to 0 here, which frees the group.
    // The mutex must be unlocked before that.
    ReleaseGroup(group);
}

// Used at shutdown, after the registry pointer was detached. It takes the reference that
// DestroyGroup releases, and skips unregistering because the table is being walked.
bool DestroyDetachedGroup(void *, const VYN_HashTable *, const void *, const void *value)
{
    Group *group = static_cast<Group *>(const_cast<void *>(value));
    group->refs.fetch_add(1);
    DestroyGroup(group, false);
    return true;
}

} // namespace

Group *AcquireGroup(VYN_PropertiesID id)
{
    if (id == 0 || !RegistryReady()) {
        return nullptr;
    }
    return FindAndReference(id);
}

void ReleaseGroup(Group *group)
{
    // fetch_sub returns the count before the subtraction, so exactly one caller sees 1 and frees
    // the group.
    if (group && group->refs.fetch_sub(1) == 1) {
        FreeGroup(group);
    }
}

LockedGroup::LockedGroup(VYN_PropertiesID id)
{
    Group *group = AcquireGroup(id);
    if (!group) {
        return;
    }
    // The reference taken above keeps the mutex alive while this waits. On both failure paths
    // group_ stays NULL and the destructor has nothing to undo.
    VYN_LockMutex(group->lock);
    if (!group->table) {  // destroyed while we waited for the lock
        VYN_UnlockMutex(group->lock);
        ReleaseGroup(group);
        return;
    }
    group_ = group;
}

LockedGroup::~LockedGroup()
{
    if (group_) {
        VYN_UnlockMutex(group_->lock);
        ReleaseGroup(group_);
    }
}

} // namespace vyn::props

using namespace vyn::props;

VYN_PropertiesID VYN_CreateProperties(void)
{
    if (!InitRegistry()) {
        return 0;
    }
    Group *group = vyn::New<Group>();
    if (!group) {
        return 0;
    }
    group->lock = VYN_CreateMutex();
    group->table = HashTable_Create(0, false, HashTable_HashString, HashTable_MatchString,
                                    DestroyPropertyEntry, nullptr);
    if (!group->lock || !group->table) {
        FreeGroup(group);
        return 0;
    }
    // The ID is taken after the allocations, so a failed allocation does not use one up.
    group->id = TakeID();
    if (group->id == 0) {
        FreeGroup(group);
        VYN_SetError("Out of property group IDs");
        return 0;
    }
    // This is the registry's reference. It must be set before the insert makes the group visible
    // to other threads.
    group->refs.store(1);

    VYN_LockRWLockForWriting(g_registry_lock);
    const bool inserted = HashTable_Insert(g_registry, IDKey(group->id), group, false);
    VYN_UnlockRWLock(g_registry_lock);
    if (!inserted) {
        FreeGroup(group);
        return 0;
    }
    return group->id;
}

void VYN_DestroyProperties(VYN_PropertiesID props)
{
    Group *group = AcquireGroup(props);
    if (group) {
        DestroyGroup(group, true);
    }
}

VYN_PropertiesID VYN_GetGlobalProperties(void)
{
    VYN_PropertiesID id = g_global_id.load();
    if (id == 0) {
        id = VYN_CreateProperties();
        VYN_PropertiesID expected = 0;
        // If two threads create groups 5 and 6 and 5 is stored first, the exchange of the other
        // fails and puts 5 into `expected`; that thread destroys 6 and returns 5.
        if (id != 0 && !g_global_id.compare_exchange_strong(expected, id)) {
            VYN_DestroyProperties(id);  // another thread won the race
            id = expected;
        }
    }
    return id;
}

bool VYN_LockProperties(VYN_PropertiesID props)
{
    if (props == 0) {
        return VYN_SetInvalidParamError("props");
    }
    Group *group = AcquireGroup(props);
    if (!group) {
        return VYN_SetInvalidParamError("props");
    }
    // On success the mutex stays locked after the return, until VYN_UnlockProperties. The
    // reference can still be dropped, because a destroy from another thread must get this mutex
    // before it gives up the registry's reference.
    VYN_LockMutex(group->lock);
    const bool alive = group->table != nullptr;
    if (!alive) {
        VYN_UnlockMutex(group->lock);
    }
    ReleaseGroup(group);
    return alive ? true : VYN_SetInvalidParamError("props");
}

void VYN_UnlockProperties(VYN_PropertiesID props)
{
    Group *group = AcquireGroup(props);
    if (group) {
        VYN_UnlockMutex(group->lock);
        ReleaseGroup(group);
    }
}

void VYN_QuitProperties(void)
{
    if (!VYN_ShouldQuit(&g_registry_init)) {
        return;
    }
    const VYN_PropertiesID global = g_global_id.exchange(0);
    if (global != 0) {
        if (Group *group = FindAndReference(global)) {
            DestroyGroup(group, true);
        }
    }

    VYN_LockRWLockForWriting(g_registry_lock);
    // Detaching the table first means that cleanups which call back into property functions find
    // no registry. The walk below can then run without the registry lock.
    VYN_HashTable *registry = g_registry;
    g_registry = nullptr;
    VYN_UnlockRWLock(g_registry_lock);

    HashTable_Iterate(registry, DestroyDetachedGroup, nullptr);
    HashTable_Destroy(registry);
    VYN_DestroyRWLock(g_registry_lock);
    g_registry_lock = nullptr;
    VYN_SetInitialized(&g_registry_init, false);
}

void VYN_SetPropertiesIDCounterForTesting(uint32_t last)
{
    // Passing UINT32_MAX makes the next TakeID return 0.
    g_last_id.store(last);
}
