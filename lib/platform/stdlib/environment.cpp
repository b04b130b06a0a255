// Environment-variable objects and the process environment built from the C environment.
#include "VYN_internal.h"
#include "android/jni_bridge.h"
#include "platform/stdlib/stdlib_internal.h"

#include <atomic>
#include <stdlib.h>

// Keeps environment variables in lock-guarded hash tables beside the C environment. The
// process-wide object is filled from a copy of the C environment on first request and published
// through an atomic pointer, so threads racing to create it end up sharing one. Lookups and
// listings copy their results out while the lock is still held. The functions ending in _unsafe
// work on the C environment directly, and the two that write also pass the change to the
// process-wide object if it already exists.
extern char **environ;

struct VYN_Environment {
    VYN_Mutex *lock;
    // Keys point at one owned block "name\0value"; the value is the text after the terminator.
    VYN_HashTable *strings;
};

namespace {

// Null until the first VYN_GetEnvironment and again after VYN_QuitEnvironment. Its owner is this
// variable, which is why VYN_DestroyEnvironment refuses to destroy it.
std::atomic<VYN_Environment *> g_process_environment{nullptr};

void DestroyEntry(void *, const void *key, const void *)
{
    // The value lies inside the key's block, so this one call releases both; freeing the value as
    // well would hand the allocator a pointer into the middle of a block.
    VYN_free(const_cast<void *>(key));
}

// "name=value" in one block, cut at the first '='; *value points after the cut.
char *MakeEntry(const char *name, const char *value, const char **value_out)
{
    char *block = nullptr;
    if (VYN_asprintf(&block, "%s=%s", name, value) < 0 || !block) {
        return nullptr;
    }
    // Callers have checked the name with NameValid, so the first '=' is the separator even if the
    // value holds more of them: name "A" and value "b=c" give "A=b=c", cut after "A", with "b=c"
    // as the value.
    char *equals = VYN_strchr(block, '=');
    *equals = '\0';
    *value_out = equals + 1;
    return block;
}

// Rejects null, empty names and names holding '=', which would make MakeEntry cut the block in the
// wrong place.
bool NameValid(const char *name)
{
    return name && *name && !VYN_strchr(name, '=');
}

// Holds the lock for the rest of the enclosing scope, so early returns release it too.
struct Locker {
    explicit Locker(VYN_Environment *env) : env_(env) { VYN_LockMutex(env_->lock); }
    ~Locker() { VYN_UnlockMutex(env_->lock); }
    VYN_Environment *env_;
};

// The caller must make sure that no other thread still uses env, because its lock is destroyed
// along with it.
void Destroy(VYN_Environment *env)
{
    HashTable_Destroy(env->strings);
    VYN_DestroyMutex(env->lock);
    VYN_free(env);
}

} // namespace

// Returns an object the caller owns, or null when the object, its table or its lock cannot be
// created; each failure path first releases what was made before it.
VYN_Environment *VYN_CreateEnvironment(bool populated)
{
    VYN_Environment *env = static_cast<VYN_Environment *>(VYN_calloc(1, sizeof(*env)));
    if (!env) {
        return nullptr;
    }
    env->strings = HashTable_Create(16, false, HashTable_HashString, HashTable_MatchString, DestroyEntry,
                                    nullptr);
    if (!env->strings) {
        VYN_free(env);
        return nullptr;
    }
    env->lock = VYN_CreateMutex();
    if (!env->lock) {
        HashTable_Destroy(env->strings);
        VYN_free(env);
        return nullptr;
    }

    if (populated) {
        // The host may add the manifest's variables to the C environment first.
        Android_JNI_GetManifestEnvironmentVariables();
        for (char **entry = environ; entry && *entry; ++entry) {
            const char *equals = VYN_strchr(*entry, '=');
            // Entries without '=' or with nothing before it have no usable name and are left out.
            if (!equals || equals == *entry) {
                continue;
            }
            // The strings in environ belong to the C environment and may change later, so the
            // table gets its own copy.
            char *block = VYN_strdup(*entry);
            if (!block) {
                continue;
            }
            // The copy has the same layout as the original, so the offset carries over:
            // "HOME=/data" has '=' at 4, which leaves the key "HOME" and puts the value at offset
            // 5.
            block[equals - *entry] = '\0';
            // On failure the table has not taken the block, so it is freed here and the loop goes
            // on with the next entry.
            if (!HashTable_Insert(env->strings, block, block + (equals - *entry) + 1, false)) {
                VYN_free(block);
            }
        }
    }
    return env;
}

VYN_Environment *VYN_GetEnvironment(void)
{
    // The acquire load pairs with the exchange below, so a thread that sees the pointer also sees
    // the filled table and the lock behind it.
    VYN_Environment *env = g_process_environment.load(std::memory_order_acquire);
    if (!env) {
        VYN_Environment *created = VYN_CreateEnvironment(true);
        if (!created) {
            return nullptr;
        }
        // Succeeds only while the pointer is still null. On failure it writes the pointer it found
        // into env, which is then the one returned.
        if (g_process_environment.compare_exchange_strong(env, created, std::memory_order_acq_rel)) {
            env = created;
        } else {
            Destroy(created); // another thread won the race; env holds its object
        }
    }
    return env;
}

void VYN_QuitEnvironment(void)
{
    // Swapping in null before destroying means that two calls cannot destroy the same object.
    // Pointers handed out earlier become invalid, and a later VYN_GetEnvironment builds a new
    // object.
    VYN_Environment *env = g_process_environment.exchange(nullptr, std::memory_order_acq_rel);
    if (env) {
        Destroy(env);
    }
}

void VYN_DestroyEnvironment(VYN_Environment *env)
{
    if (!env || env == g_process_environment.load(std::memory_order_acquire)) {
        return;
    }
    Destroy(env);
}

const char *VYN_GetEnvironmentVariable(VYN_Environment *env, const char *name)
{
    if (!env || !name || !*name) {
        return nullptr;
    }
    Locker locker(env);
    const void *value = nullptr;
    if (!HashTable_Find(env->strings, name, &value)) {
        return nullptr;
    }
    // A copy: the entry may be replaced or removed as soon as the lock is released.
    return VYN_InternThreadString(static_cast<const char *>(value));
}

namespace {

struct Collect {
    char **pointers;
    char *text;
    int count;
};

bool CountEntry(void *userdata, const VYN_HashTable *, const void *key, const void *value)
{
    size_t *total = static_cast<size_t *>(userdata);
    total[0] += 1;
    // The two extra bytes are for the '=' and the terminator; CopyEntry must write exactly this
    // much.
    total[1] += VYN_strlen(static_cast<const char *>(key)) + 1 + VYN_strlen(static_cast<const char *>(value)) + 1;
    return true;
}

bool CopyEntry(void *userdata, const VYN_HashTable *, const void *key, const void *value)
{
    Collect *collect = static_cast<Collect *>(userdata);
    // "%s=%s" written by hand: the room was counted exactly by CountEntry.
    const size_t key_length = VYN_strlen(static_cast<const char *>(key));
    const size_t value_length = VYN_strlen(static_cast<const char *>(value));
    char *text = collect->text;
    VYN_memcpy(text, key, key_length);
    text[key_length] = '=';
    // One byte more than the value's length, so that its terminator is copied too.
    VYN_memcpy(text + key_length + 1, value, value_length + 1);
    collect->pointers[collect->count++] = text;
    collect->text += key_length + 1 + value_length + 1;
    return true;
}

} // namespace

// Returns a null-terminated array of "name=value" strings in a single allocation, so one VYN_free
// of the array releases the strings as well. An empty table gives an array holding just the null
// pointer.
char **VYN_GetEnvironmentVariables(VYN_Environment *env)
{
    if (!env) {
        VYN_SetInvalidParamError("env");
        return nullptr;
    }
    // Held across both passes: a variable added between counting and copying would overrun the
    // block.
    Locker locker(env);
    size_t total[2] = { 0, 0 }; // entries, text bytes
    HashTable_Iterate(env->strings, CountEntry, total);
    // The pointers come first, then the text. With 8-byte pointers, "A=1" and "B=22" need 3 * 8 =
    // 24 bytes of pointers and 4 + 5 = 9 bytes of text, 33 in all.
    const size_t pointer_bytes = (total[0] + 1) * sizeof(char *);
    char **result = static_cast<char **>(VYN_malloc(pointer_bytes + total[1]));
    if (!result) {
        return nullptr;
    }
    Collect collect = { result, reinterpret_cast<char *>(result) + pointer_bytes, 0 };
    HashTable_Iterate(env->strings, CopyEntry, &collect);
    result[collect.count] = nullptr;
    return result;
}

bool VYN_SetEnvironmentVariable(VYN_Environment *env, const char *name, const char *value, bool overwrite)
{
    if (!env) {
        return VYN_SetInvalidParamError("env");
    }
    if (!NameValid(name)) {
        return VYN_SetInvalidParamError("name");
    }
    if (!value) {
        return VYN_SetInvalidParamError("value");
    }
    Locker locker(env);
    if (!overwrite && HashTable_Find(env->strings, name, nullptr)) {
        return true; // keeping an existing value when asked not to overwrite is a success
    }
    const char *entry_value = nullptr;
    // Built under the lock, so the check above and the insertion act on the same state of the
    // table.
    char *block = MakeEntry(name, value, &entry_value);
    if (!block) {
        return false;
    }
    if (HashTable_Insert(env->strings, block, entry_value, overwrite)) {
        return true;
    }
    // The table did not take the block, so it is still owned here.
    VYN_free(block);
    return false;
}

bool VYN_UnsetEnvironmentVariable(VYN_Environment *env, const char *name)
{
    if (!env) {
        return VYN_SetInvalidParamError("env");
    }
    if (!NameValid(name)) {
        return VYN_SetInvalidParamError("name");
    }
    Locker locker(env);
    // Removing a variable that does not exist counts as success.
    if (!HashTable_Find(env->strings, name, nullptr)) {
        return true;
    }
    return HashTable_Remove(env->strings, name);
}

// Reads the process-wide object, so a change made directly in the C environment after that object
// was filled does not show up here.
const char *VYN_getenv(const char *name)
{
    return VYN_GetEnvironmentVariable(VYN_GetEnvironment(), name);
}

// Takes no lock and returns the C library's own pointer, which a later change to the C environment
// may invalidate.
const char *VYN_getenv_unsafe(const char *name)
{
    Android_JNI_GetManifestEnvironmentVariables();
    if (!name || !*name) {
        return nullptr;
    }
    return getenv(name);
}

int VYN_setenv_unsafe(const char *name, const char *value, int overwrite)
{
    if (!NameValid(name) || !value) {
        return -1;
    }
    VYN_Environment *env = g_process_environment.load(std::memory_order_acquire);
    // If the object does not exist yet nothing is lost: it will be filled from the C environment,
    // which setenv updates below. The result returned is that of setenv alone.
    if (env) {
        VYN_SetEnvironmentVariable(env, name, value, overwrite != 0);
    }
    return setenv(name, value, overwrite);
}

int VYN_unsetenv_unsafe(const char *name)
{
    if (!NameValid(name)) {
        return -1;
    }
    VYN_Environment *env = g_process_environment.load(std::memory_order_acquire);
    if (env) {
        VYN_UnsetEnvironmentVariable(env, name);
    }
    return unsetenv(name);
}
