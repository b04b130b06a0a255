// The process-wide TLS key and its fallback: a mutex-guarded list of (thread, storage).
#include "VYN_internal.h"
#include "platform/thread/tls_storage.h"

#include <pthread.h>

namespace {

// Gives each thread one storage pointer, through a pthread key or, when no key can be created,
// through a linked list searched by thread ID. EnsureKey settles the mode under a spinlock, and
// GetStorage and SetStorage then branch on it. A separate count of threads holding storage decides
// whether VYN_QuitTLSData may tear the key or list down; after a teardown EnsureKey can set it up
// again.
enum KeyMode : int { kNoKey = 0, kKey = 1, kFallback = 2 };

struct FallbackNode {
    VYN_ThreadID thread;
    vyn::tls::Storage *storage;
    FallbackNode *next;
};

int g_mode = kNoKey;                 // KeyMode, accessed atomically
pthread_key_t g_key;                 // valid while g_mode == kKey
VYN_SpinLock g_setup_lock = 0;       // serialises creating and releasing the key
VYN_Mutex *g_fallback_lock = nullptr;
FallbackNode *g_fallback_list = nullptr;
VYN_AtomicInt g_users = { 0 };

int Mode()
{
    // Acquire pairs with the release stores to g_mode, so a thread that sees kKey or kFallback
    // also sees the key or mutex created before it.
    return __atomic_load_n(&g_mode, __ATOMIC_ACQUIRE);
}

vyn::tls::Storage *FallbackGet()
{
    const VYN_ThreadID self = VYN_GetCurrentThreadID();
    vyn::tls::Storage *storage = nullptr;
    VYN_LockMutex(g_fallback_lock);
    for (FallbackNode *node = g_fallback_list; node; node = node->next) {
        if (node->thread == self) {
            storage = node->storage;
            break;
        }
    }
    VYN_UnlockMutex(g_fallback_lock);
    return storage;
}

// Null removes the caller's node and succeeds even when there is none; only a failed node
// allocation returns false.
bool FallbackSet(vyn::tls::Storage *storage)
{
    const VYN_ThreadID self = VYN_GetCurrentThreadID();
    bool ok = true;
    VYN_LockMutex(g_fallback_lock);
    // link points at the pointer that leads to the node, so the head and later nodes are unlinked
    // the same way.
    FallbackNode **link = &g_fallback_list;
    while (*link && (*link)->thread != self) {
        link = &(*link)->next;
    }
    if (*link) {
        if (storage) {
            (*link)->storage = storage;
        } else {
            FallbackNode *gone = *link;
            *link = gone->next;
            VYN_free(gone);
        }
    } else if (storage) {
        FallbackNode *node = static_cast<FallbackNode *>(VYN_malloc(sizeof(FallbackNode)));
        if (node) {
            node->thread = self;
            node->storage = storage;
            node->next = g_fallback_list;
            g_fallback_list = node;
        } else {
            ok = false;
        }
    }
    VYN_UnlockMutex(g_fallback_lock);
    return ok;
}

} // namespace

namespace vyn::tls {

bool EnsureKey()
{
    if (Mode() != kNoKey) {
        return true;
    }
    bool ok = true;
    VYN_LockSpinlock(&g_setup_lock);
    // Checked again under the lock, since another thread may have finished the setup after the
    // first check.
    if (Mode() == kNoKey) {
        // No destructor is registered, so the key frees nothing at thread exit; VYN_CleanupTLS has
        // to run on the thread before that.
        if (pthread_key_create(&g_key, nullptr) == 0) {
            __atomic_store_n(&g_mode, kKey, __ATOMIC_RELEASE);
        } else {
            g_fallback_lock = VYN_CreateMutex();
            if (g_fallback_lock) {
                __atomic_store_n(&g_mode, kFallback, __ATOMIC_RELEASE);
            } else {
                ok = false;
            }
        }
    }
    VYN_UnlockSpinlock(&g_setup_lock);
    return ok;
}

Storage *GetStorage()
{
    switch (Mode()) {
    case kKey:
        return static_cast<Storage *>(pthread_getspecific(g_key));
    case kFallback:
        return FallbackGet();
    default:
        return nullptr;
    }
}

bool SetStorage(Storage *storage)
{
    switch (Mode()) {
    case kKey:
        if (pthread_setspecific(g_key, storage) != 0) {
            return VYN_SetError("pthread_setspecific() failed");
        }
        return true;
    case kFallback:
        return FallbackSet(storage);
    default:
        // Without a key there is nothing to detach, so null succeeds, while real storage cannot be
        // kept.
        return storage == nullptr;
    }
}

void AddUser()
{
    VYN_AddAtomicInt(&g_users, 1);
}

void RemoveUser()
{
    VYN_AddAtomicInt(&g_users, -1);
}

} // namespace vyn::tls

bool VYN_InitTLSData(void)
{
    return vyn::tls::EnsureKey();
}

void VYN_QuitTLSData(void)
{
    // The caller's own storage goes first, otherwise its share of g_users would stop the release
    // below.
    VYN_CleanupTLS();

    // Other threads may still hold storage found through the key; keep it for them.
    if (VYN_GetAtomicInt(&g_users) != 0) {
        return;
    }
    VYN_LockSpinlock(&g_setup_lock);
    switch (Mode()) {
    case kKey:
        __atomic_store_n(&g_mode, kNoKey, __ATOMIC_RELEASE);
        pthread_key_delete(g_key);
        break;
    case kFallback:
        __atomic_store_n(&g_mode, kNoKey, __ATOMIC_RELEASE);
        while (g_fallback_list) {
            FallbackNode *next = g_fallback_list->next;
            VYN_free(g_fallback_list);
            g_fallback_list = next;
        }
        VYN_DestroyMutex(g_fallback_lock);
        g_fallback_lock = nullptr;
        break;
    default:
        break;
    }
    VYN_UnlockSpinlock(&g_setup_lock);
}
