// The hint store: named settings with priorities, environment overrides and change
// callbacks, kept as pointer properties of one property group.
#include "VYN_internal.h"
#include "android/jni_bridge.h"

#include <atomic>

namespace {

// One registration in a hint's singly linked list. The node belongs to the Hint record; userdata
// stays the caller's and is not freed with it.
struct HintWatch {
    VYN_HintCallback callback;
    void *userdata;
    HintWatch *next;
};

// The record behind one property of the store. Setting a hint or watching it creates one, so a
// record with a NULL value is normal and its presence does not mean the hint was set.
struct Hint {
    char *value;                 // owned copy, or NULL
    VYN_HintPriority priority;   // VYN_HINT_DEFAULT when only watched or after a reset
    HintWatch *callbacks;        // newest first
};

// 0 means no store exists. It is created by the first set or watch and taken away by
// VYN_QuitHints.
std::atomic<VYN_PropertiesID> g_hint_store{0};

// Cleanup of a store property, so it also runs when the whole store is destroyed. It is the one
// place where a record goes together with its watch list.
void VYNCALL CleanupHint(void *, void *value)
{
    Hint *hint = static_cast<Hint *>(value);
    for (HintWatch *watch = hint->callbacks; watch;) {
        HintWatch *next = watch->next;
        VYN_free(watch);
        watch = next;
    }
    VYN_free(hint->value);
    VYN_free(hint);
}

// Readers pass create = false, so that a mere lookup makes no store. The result is 0 when there is
// none or creation failed, and callers must test for that.
VYN_PropertiesID GetHintStore(bool create)
{
    VYN_PropertiesID store = g_hint_store.load();
    if (store == 0 && create) {
        store = VYN_CreateProperties();
        VYN_PropertiesID expected = 0;
        // On failure compare_exchange_strong writes the winner's id into expected. The loser
        // destroys its own group and goes on with that id, so both threads end up with one store.
        if (store != 0 && !g_hint_store.compare_exchange_strong(expected, store)) {
            VYN_DestroyProperties(store);  // another thread published its store first
            store = expected;
        }
    }
    return store;
}

// Holds the store's recursive lock for a scope.
class StoreLock {
public:
    // Recursion matters here: callbacks run with this lock held and may call back into the hint
    // functions, and UpdateAndroidFlag calls VYN_GetHint, which locks again.
    explicit StoreLock(VYN_PropertiesID store) : store_(store) { VYN_LockProperties(store_); }
    ~StoreLock() { VYN_UnlockProperties(store_); }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    VYN_PropertiesID store_;
};

Hint *FindHint(VYN_PropertiesID store, const char *name)
{
    return static_cast<Hint *>(VYN_GetPointerProperty(store, name, nullptr));
}

// The hint's own name is looked up first. Only the two driver hints have a second variable name,
// tried when the first is not set.
const char *GetHintEnvironment(const char *name)
{
    VYN_Environment *env = VYN_GetEnvironment();
    const char *value = VYN_GetEnvironmentVariable(env, name);
    if (!value) {
        if (VYN_strcmp(name, VYN_HINT_VIDEO_DRIVER) == 0) {
            value = VYN_GetEnvironmentVariable(env, "VYN_VIDEODRIVER");
        } else if (VYN_strcmp(name, VYN_HINT_AUDIO_DRIVER) == 0) {
            value = VYN_GetEnvironmentVariable(env, "VYN_AUDIODRIVER");
        }
    }
    return value;
}

// Two NULLs are equal, but NULL and "" differ, so going from unset to empty counts as a change.
bool SameValue(const char *a, const char *b)
{
    if (a == b) {
        return true;
    }
    return a && b && VYN_strcmp(a, b) == 0;
}

// The activity's flag follows the value the hint actually has now, so a refused set
// leaves it alone.
void UpdateAndroidFlag(const char *name)
{
    if (VYN_strcmp(name, VYN_HINT_ANDROID_ALLOW_RECREATE_ACTIVITY) == 0) {
        Android_SetAllowRecreateActivity(VYN_GetStringBoolean(VYN_GetHint(name), false));
    }
}

// Tells the watchers, then drops the value; the record and its watches stay. The new value passed
// on is the environment's: with "1" stored and no variable set, callbacks get "1" and NULL. While
// they run the record still holds the old value, so a callback must use its argument and not
// VYN_GetHint. If the two texts are equal nobody is called, but the stored value is still cleared.
void ResetHintLocked(VYN_PropertiesID store, const char *name, const char *env)
{
    Hint *hint = FindHint(store, name);
    if (!hint) {
        return;
    }
    if (!SameValue(env, hint->value)) {
        for (HintWatch *watch = hint->callbacks; watch;) {
            HintWatch *next = watch->next;  // the callback may remove itself
            watch->callback(watch->userdata, name, hint->value, env);
            watch = next;
        }
    }
    VYN_free(hint->value);
    hint->value = nullptr;
    hint->priority = VYN_HINT_DEFAULT;
}

// Unlinks and frees the first registration of (callback, userdata); the store is locked.
void RemoveWatchLocked(Hint *hint, VYN_HintCallback callback, void *userdata)
{
    // Walks the links rather than the nodes, so the head and a middle node are unlinked by the
    // same assignment.
    for (HintWatch **link = &hint->callbacks; *link; link = &(*link)->next) {
        HintWatch *watch = *link;
        if (watch->callback == callback && watch->userdata == userdata) {
            *link = watch->next;
            VYN_free(watch);
            return;
        }
    }
}

// Filled in two passes over the store: the first counts into capacity, the second copies names up
// to that limit. The names are owned copies, freed by VYN_ResetHints.
struct NameList {
    char **names;
    int count;
    int capacity;
};

void VYNCALL CountHint(void *userdata, VYN_PropertiesID, const char *)
{
    ++static_cast<NameList *>(userdata)->capacity;
}

// A name that cannot be copied is left out, so that hint keeps its value while the others are
// reset.
void VYNCALL CollectHint(void *userdata, VYN_PropertiesID, const char *name)
{
    NameList *list = static_cast<NameList *>(userdata);
    if (list->count < list->capacity) {
        char *copy = VYN_strdup(name);
        if (copy) {
            list->names[list->count++] = copy;
        }
    }
}

} // namespace

bool VYN_GetStringBoolean(const char *value, bool default_value)
{
    if (!value || !*value) {
        return default_value;
    }
    // Only the first character is compared with '0', so "0.5" is false as well, while "no" and
    // "off" are true.
    if (*value == '0' || VYN_strcasecmp(value, "false") == 0) {
        return false;
    }
    return true;
}

// Refusals come in two kinds: an environment variable blocks anything below override priority and
// sets an error, while a stored higher priority returns false without one. Watchers are called on
// this thread, under the store lock, and only when an existing record's value really changes.
bool VYN_SetHintWithPriority(const char *name, const char *value, VYN_HintPriority priority)
{
    if (!name || !*name) {
        return VYN_SetInvalidParamError("name");
    }
    if (priority < VYN_HINT_OVERRIDE && GetHintEnvironment(name)) {
        return VYN_SetError("An environment variable is taking priority");
    }
    const VYN_PropertiesID store = GetHintStore(true);
    if (store == 0) {
        return false;
    }
    StoreLock lock(store);
    bool result = false;
    Hint *hint = FindHint(store, name);
    if (!hint) {
        hint = static_cast<Hint *>(VYN_calloc(1, sizeof(Hint)));
        if (hint) {
            hint->value = value ? VYN_strdup(value) : nullptr;
            hint->priority = priority;
            // A failed copy must not leave a record with a NULL value, which would look like a
            // hint set to NULL. The record is not in the store yet, so it is freed here.
            if (value && !hint->value) {
                VYN_free(hint);
            } else {
                // From here the store owns the record. If the call fails, the cleanup has already
                // freed it, so there is no second free.
                result = VYN_SetPointerPropertyWithCleanup(store, name, hint, CleanupHint, nullptr);
            }
        }
    } else if (priority < hint->priority) {
        result = false;  // refused quietly: a stronger setting stays
    } else if (SameValue(hint->value, value)) {
        // An equal value wakes no watcher, but the new priority still counts: repeating a value at
        // override priority protects it from later normal sets.
        hint->priority = priority;
        result = true;
    } else {
        char *copy = value ? VYN_strdup(value) : nullptr;
        // When the copy fails, the old value and priority stay and nobody is notified.
        if (!value || copy) {
            char *old_value = hint->value;
            // The new value goes in before the callbacks run, unlike in a reset. The old text is
            // freed only after the loop, because each callback receives it.
            hint->value = copy;
            for (HintWatch *watch = hint->callbacks; watch;) {
                HintWatch *next = watch->next;  // the callback may remove itself
                watch->callback(watch->userdata, name, old_value, value);
                watch = next;
            }
            VYN_free(old_value);
            hint->priority = priority;
            result = true;
        }
    }
    UpdateAndroidFlag(name);
    return result;
}

bool VYN_SetHint(const char *name, const char *value)
{
    return VYN_SetHintWithPriority(name, value, VYN_HINT_NORMAL);
}

// Returns whether a record existed, which includes one that was only watched and never given a
// value.
bool VYN_ResetHint(const char *name)
{
    if (!name || !*name) {
        return VYN_SetInvalidParamError("name");
    }
    const char *env = GetHintEnvironment(name);
    const VYN_PropertiesID store = GetHintStore(false);
    if (store == 0) {
        return false;
    }
    StoreLock lock(store);
    const bool existed = FindHint(store, name) != nullptr;
    ResetHintLocked(store, name, env);
    UpdateAndroidFlag(name);
    return existed;
}

void VYN_ResetHints(void)
{
    const VYN_PropertiesID store = GetHintStore(false);
    if (store == 0) {
        return;
    }
    StoreLock lock(store);
    // Work on a list of names: callbacks may set new hints, which must not touch the
    // table while it is walked.
    NameList list{nullptr, 0, 0};
    // The lock is held over both passes and the resets, so the count still fits when the names are
    // collected.
    VYN_EnumerateProperties(store, CountHint, &list);
    if (list.capacity == 0) {
        return;
    }
    list.names = static_cast<char **>(VYN_malloc(sizeof(char *) * static_cast<size_t>(list.capacity)));
    if (!list.names) {
        return;
    }
    VYN_EnumerateProperties(store, CollectHint, &list);
    for (int i = 0; i < list.count; ++i) {
        ResetHintLocked(store, list.names[i], GetHintEnvironment(list.names[i]));
        UpdateAndroidFlag(list.names[i]);
        VYN_free(list.names[i]);
    }
    VYN_free(list.names);
}

// The environment wins unless the record has override priority: with "a" in the environment and
// "b" stored, the result is "a" at normal priority and "b" at override.
const char *VYN_GetHint(const char *name)
{
    if (!name) {
        return nullptr;
    }
    // Both branches hand out the calling thread's own copy, which stays valid when the
    // hint or the environment changes later.
    const char *env = GetHintEnvironment(name);
    const VYN_PropertiesID store = GetHintStore(false);
    if (store == 0) {
        return VYN_InternThreadString(env);
    }
    StoreLock lock(store);
    const Hint *hint = FindHint(store, name);
    // An override record is decisive even when its value is NULL, so the result is then NULL
    // although a variable is set.
    if (hint && (!env || hint->priority == VYN_HINT_OVERRIDE)) {
        return VYN_InternThreadString(hint->value);
    }
    return VYN_InternThreadString(env);
}

bool VYN_GetHintBoolean(const char *name, bool default_value)
{
    return VYN_GetStringBoolean(VYN_GetHint(name), default_value);
}

// Registers the pair and calls it once at once, with the current value as both old and new, so a
// watcher needs no separate first read.
bool VYN_AddHintCallback(const char *name, VYN_HintCallback callback, void *userdata)
{
    if (!name || !*name) {
        return VYN_SetInvalidParamError("name");
    }
    if (!callback) {
        return VYN_SetInvalidParamError("callback");
    }
    const VYN_PropertiesID store = GetHintStore(true);
    if (store == 0) {
        return false;
    }
    // Allocated before an earlier registration is removed, so running out of memory leaves that
    // registration in place.
    HintWatch *watch = static_cast<HintWatch *>(VYN_malloc(sizeof(HintWatch)));
    if (!watch) {
        return false;
    }
    StoreLock lock(store);
    Hint *hint = FindHint(store, name);
    if (hint) {
        RemoveWatchLocked(hint, callback, userdata);  // a pair is never registered twice
    } else {
        hint = static_cast<Hint *>(VYN_calloc(1, sizeof(Hint)));
        if (!hint) {
            VYN_free(watch);
            return false;
        }
        hint->priority = VYN_HINT_DEFAULT;
        if (!VYN_SetPointerPropertyWithCleanup(store, name, hint, CleanupHint, nullptr)) {
            VYN_free(watch);  // the cleanup has freed the record
            return false;
        }
    }
    watch->callback = callback;
    watch->userdata = userdata;
    watch->next = hint->callbacks;
    hint->callbacks = watch;

    // Reads the effective value, which may come from the environment and not from the record. The
    // nested lock relies on the store lock being recursive.
    const char *value = VYN_GetHint(name);
    callback(userdata, name, value, value);
    return true;
}

void VYN_RemoveHintCallback(const char *name, VYN_HintCallback callback, void *userdata)
{
    if (!name || !*name) {
        return;
    }
    const VYN_PropertiesID store = GetHintStore(false);
    if (store == 0) {
        return;
    }
    StoreLock lock(store);
    if (Hint *hint = FindHint(store, name)) {
        RemoveWatchLocked(hint, callback, userdata);
    }
}

void VYN_QuitHints(void)
{
    // The id is swapped out before the store is destroyed, so later calls find no store instead of
    // a dead id, and a later set starts a new one.
    const VYN_PropertiesID store = g_hint_store.exchange(0);
    if (store != 0) {
        VYN_DestroyProperties(store);
    }
}
