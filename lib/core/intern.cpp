// Per-thread pooled copies of strings handed to the application, for text whose source may
// change or be freed (hint values, device names, environment values, thread names).
#include "VYN_internal.h"

namespace {

VYN_TLSID g_string_pool_tls;

void VYNCALL DestroyStringPool(void *data)
{
    HashTable_Destroy(static_cast<VYN_HashTable *>(data));
}

VYN_HashTable *GetStringPool()
{
    VYN_HashTable *pool = static_cast<VYN_HashTable *>(VYN_GetTLS(&g_string_pool_tls));
    if (pool) {
        return pool;
    }
    // Key and value are the same copy; the key's destroy frees it once.
    pool = HashTable_Create(0, false, HashTable_HashString, HashTable_MatchString, HashTable_DestroyKey, nullptr);
    if (!pool) {
        return nullptr;
    }
    if (!VYN_SetTLS(&g_string_pool_tls, pool, DestroyStringPool)) {
        HashTable_Destroy(pool);
        return nullptr;
    }
    return pool;
}

} // namespace

const char *VYN_InternThreadString(const char *text)
{
    if (!text) {
        return nullptr;
    }
    if (!*text) {
        return "";
    }
    VYN_HashTable *pool = GetStringPool();
    if (!pool) {
        return nullptr;
    }
    const void *copy = nullptr;
    if (HashTable_Find(pool, text, &copy)) {
        return static_cast<const char *>(copy);
    }
    char *fresh = VYN_strdup(text);
    if (!fresh) {
        return nullptr;
    }
    if (!HashTable_Insert(pool, fresh, fresh, false)) {
        VYN_free(fresh);
        return nullptr;
    }
    return fresh;
}
