// The library's one keyed map: open addressing with Robin Hood displacement and
// backward-shift deletion, entries stored inline in one slot array.
#include "VYN_internal.h"

#include <string.h>

#include "core/hashtable_hash.h"
#include "core/hashtable_stats.h"

namespace {

// Every capacity is a power of two, so that hash & (capacity - 1) picks the home slot; CapacityFor
// and Grow both keep to this.
constexpr uint32_t kDefaultCapacity = 4;
constexpr uint32_t kMaxCapacity = 1u << 26;
constexpr uint32_t kLiveBit = 0x80000000u;
constexpr uint32_t kProbeMask = 0x7FFFFFFFu;
// Cannot be mistaken for a slot index, since indexes stay below kMaxCapacity.
constexpr uint32_t kNotFound = 0xFFFFFFFFu;

// An all-zero slot is an empty one because its live bit is clear. That is why fresh arrays come
// from VYN_calloc and RemoveAt clears with memset.
struct Slot {
    const void *key;
    const void *value;
    uint32_t hash;        // scrambled hash of the key
    // For example 0x80000002 is a live entry sitting two slots past its home.
    uint32_t live_probe;  // live bit and distance from the home slot
};
static_assert(sizeof(Slot) == 24, "slots are stored inline, 24 bytes each");

// The standard callback pairs are recognised at creation so the hot paths can inline them
// instead of calling through the pointers; the results are the same.
enum class KeyKind : uint8_t { Generic, Pointer, String, ID };

} // namespace

// The slot array has hash_mask + 1 elements. lock is null for tables created without threadsafe,
// and kind is fixed at creation, so one table hashes and matches its keys the same way throughout
// its life.
struct VYN_HashTable {
    VYN_RWLock *lock;
    Slot *slots;
    VYN_HashCallback hash;
    VYN_HashKeyMatchCallback keymatch;
    VYN_HashDestroyCallback destroy;
    void *userdata;
    uint32_t hash_mask;
    // Upper bound on the distance of any live entry. Removals do not lower it; Grow computes it
    // afresh.
    uint32_t max_probe_len;
    int32_t count;
    KeyKind kind;
};

namespace {

// The four key policies share the same Hash and Match shape, so Lookup and the lambdas given to
// WithKeys compile once per policy. This one goes through the table's callbacks with its userdata.
struct GenericKeys {
    const VYN_HashTable *t;
    uint32_t Hash(const void *key) const { return t->hash(t->userdata, key); }
    bool Match(const void *a, const void *b) const { return t->keymatch(t->userdata, a, b); }
};

struct PointerKeys {
    uint32_t Hash(const void *key) const { return vyn::MurmurPointer(key); }
    bool Match(const void *a, const void *b) const { return a == b; }
};

struct StringKeys {
    uint32_t Hash(const void *key) const { return vyn::HashStringDJB(static_cast<const char *>(key)); }
    bool Match(const void *a, const void *b) const { return HashTable_MatchString(nullptr, a, b); }
};

struct IDKeys {
    uint32_t Hash(const void *key) const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }
    bool Match(const void *a, const void *b) const { return a == b; }
};

// Turns the runtime kind into a compile-time policy and calls f with it. The return type is
// deduced from all four calls, so f must return the same type for every policy.
template <class F>
inline auto WithKeys(const VYN_HashTable *t, F &&f)
{
    switch (t->kind) {
    case KeyKind::Pointer:
        return f(PointerKeys{});
    case KeyKind::String:
        return f(StringKeys{});
    case KeyKind::ID:
        return f(IDKeys{});
    case KeyKind::Generic:
        break;
    }
    return f(GenericKeys{ t });
}

// The multiplier is odd, so the wrapping product is one-to-one: different hashes stay different,
// also in the low bits that choose the slot. IDs 1, 2 and 3 land in slots 1, 2 and 3 of a 4-slot
// table.
inline uint32_t Scramble(uint32_t h)
{
    return h * 0x9E3779B1u;
}

// Read or write lock held for one scope; tables without a lock skip it.
class ReadGuard {
public:
    // The null test here is repeated in the destructor, so lock and unlock pair up on every way
    // out of the scope. Copying is deleted because a copy would unlock a second time.
    explicit ReadGuard(VYN_RWLock *lock) : lock_(lock) { if (lock_) VYN_LockRWLockForReading(lock_); }
    ~ReadGuard() { if (lock_) VYN_UnlockRWLock(lock_); }
    ReadGuard(const ReadGuard &) = delete;
    ReadGuard &operator=(const ReadGuard &) = delete;
private:
    VYN_RWLock *lock_;
};

class WriteGuard {
public:
    explicit WriteGuard(VYN_RWLock *lock) : lock_(lock) { if (lock_) VYN_LockRWLockForWriting(lock_); }
    ~WriteGuard() { if (lock_) VYN_UnlockRWLock(lock_); }
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;
private:
    VYN_RWLock *lock_;
};

// Rounds the estimate up to a power of two: 5 gives 8, 8 stays 8, and zero or less gives the
// default. The estimate counts slots, not entries, so a table made for 4 entries still grows when
// the fourth goes in.
uint32_t CapacityFor(int estimate)
{
    if (estimate <= 0) {
        return kDefaultCapacity;
    }
    if (static_cast<uint32_t>(estimate) >= kMaxCapacity) {
        return kMaxCapacity;
    }
    // Estimates at or above kMaxCapacity have already returned, so the shift cannot overflow.
    uint32_t capacity = 1;
    while (capacity < static_cast<uint32_t>(estimate)) {
        capacity <<= 1;
    }
    return capacity;
}

// Index of the slot holding key (whose scrambled hash is h), or kNotFound.
template <class Keys>
inline uint32_t Lookup(const VYN_HashTable *t, const Keys &keys, const void *key, uint32_t h)
{
    const uint32_t mask = t->hash_mask;
    const uint32_t max_probe = t->max_probe_len;
    const Slot *slots = t->slots;
    uint32_t pos = h & mask;
    // i is the distance from home that the key would have at pos. The walk ends at an empty slot,
    // because an insertion would have used it and a removal leaves no gap inside a run.
    for (uint32_t i = 0;; ++i) {
        const Slot &slot = slots[pos];
        if (!(slot.live_probe & kLiveBit)) {
            return kNotFound;
        }
        // Comparing the stored hash first spares most calls to Match, which may be a strcmp or a
        // callback. Match gets the stored key first and the searched key second.
        if (slot.hash == h && keys.Match(slot.key, key)) {
            return pos;
        }
        // Robin Hood order: a resident closer to home than we are means the key is absent.
        if ((slot.live_probe & kProbeMask) < i || i >= max_probe) {
            return kNotFound;
        }
        pos = (pos + 1) & mask;
    }
}

// Places an entry that is known to be absent; the array has a free slot.
void Place(Slot *slots, uint32_t mask, uint32_t *max_probe_len, const void *key, const void *value,
           uint32_t h)
{
    Slot entry = { key, value, h, kLiveBit };
    uint32_t pos = h & mask;
    for (;;) {
        Slot &slot = slots[pos];
        // The mask makes the distance right across the end of the array: with 8 slots, home 6 and
        // pos 1, it is (1 - 6) & 7 = 3.
        const uint32_t distance = (pos - (entry.hash & mask)) & mask;
        if (!(slot.live_probe & kLiveBit)) {
            entry.live_probe = kLiveBit | distance;
            slot = entry;
            if (distance > *max_probe_len) {
                *max_probe_len = distance;
            }
            return;
        }
        // The entry farther from home takes the slot, and the displaced resident is carried on to
        // find a new place. Lookup's early exit relies on this order. On equal distances the
        // resident stays.
        if ((slot.live_probe & kProbeMask) < distance) {
            entry.live_probe = kLiveBit | distance;
            // The resident must be copied out before the slot is overwritten. Its distance is
            // worked out again from its hash on the next turn, so the old live_probe value it
            // carries does no harm.
            Slot resident = slot;
            slot = entry;
            entry = resident;
            if (distance > *max_probe_len) {
                *max_probe_len = distance;
            }
        }
        pos = (pos + 1) & mask;
    }
}

// Empties slot pos (its entry already destroyed) and shifts the run behind it back by one.
void RemoveAt(VYN_HashTable *t, uint32_t pos)
{
    const uint32_t mask = t->hash_mask;
    Slot *slots = t->slots;
    t->count--;
    for (;;) {
        const uint32_t next = (pos + 1) & mask;
        const Slot &n = slots[next];
        // An entry at distance 0 is already at home; moving it back would put it before its home
        // slot, where Lookup does not search.
        if (!(n.live_probe & kLiveBit) || (n.live_probe & kProbeMask) == 0) {
            break;
        }
        slots[pos] = n;
        // The distance is at least 1 here, so the subtraction never borrows from the live bit.
        slots[pos].live_probe -= 1;
        pos = next;
    }
    memset(&slots[pos], 0, sizeof(Slot));
}

// Doubles the array and places every live entry again. On failure it returns false with the table
// unchanged, because the new array is allocated before anything is touched.
bool Grow(VYN_HashTable *t)
{
    const uint32_t old_capacity = t->hash_mask + 1;
    const uint32_t new_capacity = old_capacity * 2;
    Slot *fresh = static_cast<Slot *>(VYN_calloc(new_capacity, sizeof(Slot)));
    if (!fresh) {
        return false;
    }
    Slot *old = t->slots;
    const uint32_t new_mask = new_capacity - 1;
    uint32_t max_probe = 0;
    for (uint32_t i = 0; i < old_capacity; ++i) {
        if (old[i].live_probe & kLiveBit) {
            // The stored hash is reused, so growing calls neither the hash nor the match callback.
            // Only the mask changes, which gives the entry a new home slot.
            Place(fresh, new_mask, &max_probe, old[i].key, old[i].value, old[i].hash);
        }
    }
    t->slots = fresh;
    t->hash_mask = new_mask;
    t->max_probe_len = max_probe;
    VYN_free(old);
    return true;
}

} // namespace

// Returns null when the table, its lock or its slots cannot be allocated, after releasing what was
// already made. hash and keymatch are called without a null check, while destroy may be null.
VYN_HashTable *HashTable_Create(int estimated_capacity, bool threadsafe, VYN_HashCallback hash,
                                VYN_HashKeyMatchCallback keymatch, VYN_HashDestroyCallback destroy,
                                void *userdata)
{
    const uint32_t capacity = CapacityFor(estimated_capacity);
    VYN_HashTable *t = static_cast<VYN_HashTable *>(VYN_calloc(1, sizeof(VYN_HashTable)));
    if (!t) {
        return nullptr;
    }
    if (threadsafe) {
        t->lock = VYN_CreateRWLock();
        if (!t->lock) {
            VYN_free(t);
            return nullptr;
        }
    }
    t->slots = static_cast<Slot *>(VYN_calloc(capacity, sizeof(Slot)));
    if (!t->slots) {
        VYN_DestroyRWLock(t->lock);
        VYN_free(t);
        return nullptr;
    }
    t->hash = hash;
    t->keymatch = keymatch;
    t->destroy = destroy;
    t->userdata = userdata;
    t->hash_mask = capacity - 1;
    t->kind = KeyKind::Generic;
    // Both callbacks must belong to the same standard pair. A standard hash with a custom match
    // function stays Generic, so the custom function is still called.
    if (hash == HashTable_HashPointer && keymatch == HashTable_MatchPointer) {
        t->kind = KeyKind::Pointer;
    } else if (hash == HashTable_HashString && keymatch == HashTable_MatchString) {
        t->kind = KeyKind::String;
    } else if (hash == HashTable_HashID && keymatch == HashTable_MatchID) {
        t->kind = KeyKind::ID;
    }
    return t;
}

// Takes no lock, so no other thread may be using the table any more. The destroy callback runs
// once for each live entry before the memory goes.
void HashTable_Destroy(VYN_HashTable *table)
{
    if (!table) {
        return;
    }
    const uint32_t capacity = table->hash_mask + 1;
    int32_t remaining = table->count;
    // Stop after the last live entry: a large, sparse table need not be walked to its end.
    for (uint32_t i = 0; i < capacity && remaining > 0; ++i) {
        Slot &slot = table->slots[i];
        if (slot.live_probe & kLiveBit) {
            slot.live_probe &= ~kLiveBit;
            --remaining;
            if (table->destroy) {
                table->destroy(table->userdata, slot.key, slot.value);
            }
        }
    }
    VYN_DestroyRWLock(table->lock);
    VYN_free(table->slots);
    VYN_free(table);
}

// On false the new key and value were not stored and the destroy callback was not run on them, so
// they remain the caller's. An existing key without replace is reported as an error.
bool HashTable_Insert(VYN_HashTable *table, const void *key, const void *value, bool replace)
{
    if (!table) {
        return VYN_SetInvalidParamError("table");
    }
    WriteGuard guard(table->lock);
    return WithKeys(table, [&](const auto &keys) {
        // The hash is taken once, before any entry is destroyed, and stays valid if the table
        // grows, since Place applies the mask itself.
        const uint32_t h = Scramble(keys.Hash(key));
        const uint32_t found = Lookup(table, keys, key, h);
        if (found != kNotFound) {
            if (!replace) {
                return VYN_SetError("key already exists and replace is disabled");
            }
            const Slot old = table->slots[found];
            if (table->destroy) {
                table->destroy(table->userdata, old.key, old.value);
            }
            // Replacing is removal followed by a normal insertion, so that the new key pointer is
            // stored along with the new value. Removal lowers the count, which the next step
            // raises again.
            RemoveAt(table, found);
        }
        table->count++;
        const uint32_t capacity = table->hash_mask + 1;
        // The count already includes the new entry. With 4 slots the limit is 868 >> 8 = 3, so the
        // fourth entry doubles the table; with 8 slots it is 1736 >> 8 = 6. A one-slot table has
        // limit 0 and grows on its first insertion.
        if (static_cast<uint32_t>(table->count) > ((capacity * 217u) >> 8)) {
            // A full-size table keeps taking entries up to its load limit; only growing
            // beyond the largest size is refused.
            if (capacity >= kMaxCapacity || !Grow(table)) {
                table->count--;
                return false;
            }
        }
        Place(table->slots, table->hash_mask, &table->max_probe_len, key, value, h);
        return true;
    });
}

// A miss returns false without setting an error and leaves *value as it was; only a null table
// sets it to null. The lock covers the search alone, not later use of what the value points to.
bool HashTable_Find(const VYN_HashTable *table, const void *key, const void **value)
{
    if (!table) {
        if (value) {
            *value = nullptr;
        }
        return VYN_SetInvalidParamError("table");
    }
    ReadGuard guard(table->lock);
    return WithKeys(table, [&](const auto &keys) {
        const uint32_t found = Lookup(table, keys, key, Scramble(keys.Hash(key)));
        if (found == kNotFound) {
            return false;
        }
        if (value) {
            *value = table->slots[found].value;
        }
        return true;
    });
}

// Returns false without an error when the key is absent.
bool HashTable_Remove(VYN_HashTable *table, const void *key)
{
    if (!table) {
        return VYN_SetInvalidParamError("table");
    }
    WriteGuard guard(table->lock);
    return WithKeys(table, [&](const auto &keys) {
        const uint32_t found = Lookup(table, keys, key, Scramble(keys.Hash(key)));
        if (found == kNotFound) {
            return false;
        }
        // The callback must run before RemoveAt, which overwrites this slot with the next entry or
        // zeros. The key argument is not read after this point, so the caller may pass the stored
        // key itself even if the callback frees it.
        if (table->destroy) {
            const Slot &slot = table->slots[found];
            table->destroy(table->userdata, slot.key, slot.value);
        }
        RemoveAt(table, found);
        return true;
    });
}

// Visits entries in slot order, not insertion order, and returns true even when the callback stops
// early by returning false. The read lock is held throughout, so the callback must not change the
// table; a removal would also shift a later entry into a slot already visited.
bool HashTable_Iterate(const VYN_HashTable *table, VYN_HashTableIterateCallback callback, void *userdata)
{
    if (!table) {
        return VYN_SetInvalidParamError("table");
    }
    if (!callback) {
        return VYN_SetInvalidParamError("callback");
    }
    ReadGuard guard(table->lock);
    const uint32_t capacity = table->hash_mask + 1;
    int32_t visited = 0;
    // Counting visited entries ends the walk at the last live one instead of at the end of the
    // array.
    for (uint32_t i = 0; i < capacity && visited < table->count; ++i) {
        const Slot &slot = table->slots[i];
        if (slot.live_probe & kLiveBit) {
            ++visited;
            if (!callback(userdata, table, slot.key, slot.value)) {
                break;
            }
        }
    }
    return true;
}

uint32_t HashTable_HashPointer(void *userdata, const void *key)
{
    return vyn::MurmurPointer(key);
}

bool HashTable_MatchPointer(void *userdata, const void *a, const void *b)
{
    return a == b;
}

uint32_t HashTable_HashString(void *userdata, const void *key)
{
    return vyn::HashStringDJB(static_cast<const char *>(key));
}

// Null matches only null. The first characters are compared before strcmp, which settles many
// mismatches without a call.
bool HashTable_MatchString(void *userdata, const void *a, const void *b)
{
    if (a == b) {
        return true;
    }
    if (!a || !b) {
        return false;
    }
    const char *sa = static_cast<const char *>(a);
    const char *sb = static_cast<const char *>(b);
    if (*sa != *sb) {
        return false;
    }
    return strcmp(sa, sb) == 0;
}

// The key is an integer carried in the pointer itself, not an address to read. Only its low 32
// bits are hashed; HashTable_MatchID compares the whole value, so keys that differ higher up share
// a hash but stay distinct.
uint32_t HashTable_HashID(void *userdata, const void *key)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
}

bool HashTable_MatchID(void *userdata, const void *a, const void *b)
{
    return a == b;
}

// For tables that own their keys: the key must come from the VYN_malloc family, and the value is
// left alone.
void HashTable_DestroyKey(void *userdata, const void *key, const void *value)
{
    VYN_free(const_cast<void *>(key));
}

// The counterpart for tables that own their values; the key is not freed.
void HashTable_DestroyValue(void *userdata, const void *key, const void *value)
{
    VYN_free(const_cast<void *>(value));
}

// Counts slots, not entries, and gives 0 for a null table. Like the two getters below, it takes no
// lock.
uint32_t HashTable_GetCapacity(const VYN_HashTable *table)
{
    return table ? table->hash_mask + 1 : 0;
}

int HashTable_GetCount(const VYN_HashTable *table)
{
    return table ? table->count : 0;
}

// Gives the bound that Lookup uses, which can be higher than the longest distance now present once
// entries have been removed.
uint32_t HashTable_GetMaxProbeLength(const VYN_HashTable *table)
{
    return table ? table->max_probe_len : 0;
}
