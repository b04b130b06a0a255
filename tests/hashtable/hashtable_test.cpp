// The library's hash table, tested directly through its internal interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "VYN_internal.h"
#include "core/hashtable_stats.h"

namespace {

// The tests store small integers cast to pointers as keys and values, so most of them need no
// memory for entries, and Id turns a pointer back into its number. Tables are created and
// destroyed within each test. Where the layout matters, a chosen hash or a computed home slot puts
// entries at known places, and IterationOrder makes the slot order visible. Ownership is checked
// by logging the destroy callback, and a long random run compares the table with a std::map.
const void *Key(uintptr_t id) { return reinterpret_cast<const void *>(id); }
uintptr_t Id(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// Every key hashes the same: all entries share one collision run.
uint32_t ConstantHash(void *, const void *) { return 7; }

// Keeps the key and value of each destroy call in call order. It must outlive its table, because
// HashTable_Destroy calls back for the entries still stored.
struct DestroyLog {
    std::vector<std::pair<uintptr_t, uintptr_t>> calls;
};

void RecordDestroy(void *userdata, const void *key, const void *value)
{
    static_cast<DestroyLog *>(userdata)->calls.emplace_back(Id(key), Id(value));
}

// The false argument asks for a table without locking, which is enough for tests on one thread.
// The result can be null for a huge capacity, so callers that ask for one check it.
VYN_HashTable *IdTable(int capacity = 0, VYN_HashDestroyCallback destroy = nullptr, void *userdata = nullptr)
{
    return HashTable_Create(capacity, false, HashTable_HashID, HashTable_MatchID, destroy, userdata);
}

// Home slot of an ID key in a table of the given capacity.
uint32_t HomeOf(uintptr_t id, uint32_t capacity)
{
    // The mask works only for a power of two. The formula has to agree with the table's own slot
    // choice, or the wrap-around test below would pick the wrong keys. For id 15 and 16 slots the
    // low four bits of the product are 15, the last slot.
    return (static_cast<uint32_t>(id) * 0x9E3779B1u) & (capacity - 1);
}

// Entries come out in slot order, which lets a test infer where they sit. The lambda captures
// nothing so that it converts to a plain callback, and the vector travels through the userdata
// pointer.
std::vector<uintptr_t> IterationOrder(const VYN_HashTable *table)
{
    std::vector<uintptr_t> order;
    HashTable_Iterate(table, [](void *ud, const VYN_HashTable *, const void *key, const void *) {
        static_cast<std::vector<uintptr_t> *>(ud)->push_back(Id(key));
        return true;
    }, &order);
    return order;
}

class HashTableTest : public ::testing::Test {
protected:
    // An error left by an earlier test could otherwise satisfy a check on VYN_GetError.
    void SetUp() override { VYN_ClearError(); }
};

// Pairs the size asked for with the number of slots the table must report.
struct CapacityCase {
    int estimate;
    uint32_t capacity;
};

class HashTableCapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(HashTableCapacityTest, RoundsEstimateToPowerOfTwoWithinLimits)
{
    VYN_HashTable *table = IdTable(GetParam().estimate);
    // Only the largest case may fail to allocate and be skipped; a null table in any other case is
    // a test failure.
    if (!table && GetParam().capacity == (1u << 26)) {
        GTEST_SKIP() << "no address space for the largest table";
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(HashTable_GetCapacity(table), GetParam().capacity);
    EXPECT_EQ(HashTable_GetCount(table), 0);
    HashTable_Destroy(table);
}

// Zero and negative estimates give the default of 4, while 1 is taken literally. Others round up,
// so 65 becomes 128. 100000000 would round to 2^27 but is capped at 2^26, or 67108864 slots.
INSTANTIATE_TEST_SUITE_P(Estimates, HashTableCapacityTest,
                         ::testing::Values(CapacityCase{ -3, 4 }, CapacityCase{ 0, 4 }, CapacityCase{ 1, 1 },
                                           CapacityCase{ 5, 8 }, CapacityCase{ 64, 64 }, CapacityCase{ 65, 128 },
                                           CapacityCase{ 100000000, 1u << 26 }),
                         [](const auto &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so -3 is written as Minus3.
                             const int e = info.param.estimate;
                             return (e < 0 ? "Minus" + std::to_string(-e) : std::to_string(e));
                         });

TEST_F(HashTableTest, GrowsWhenCountPassesLoadLimit)
{
    VYN_HashTable *table = IdTable();
    for (uintptr_t k = 1; k <= 3; ++k) {
        ASSERT_TRUE(HashTable_Insert(table, Key(k), Key(k * 10), false));
        // Three entries fit into four slots without growth; the fourth insert below is the one
        // that doubles the table to eight.
        EXPECT_EQ(HashTable_GetCapacity(table), 4u) << "after " << k << " inserts";
    }
    ASSERT_TRUE(HashTable_Insert(table, Key(4), Key(40), false));
    EXPECT_EQ(HashTable_GetCapacity(table), 8u);
    EXPECT_EQ(HashTable_GetCount(table), 4);
    // Growth gives keys new home slots, so all four are looked up again with their values, not
    // just the new one.
    for (uintptr_t k = 1; k <= 4; ++k) {
        const void *value = nullptr;
        ASSERT_TRUE(HashTable_Find(table, Key(k), &value));
        EXPECT_EQ(Id(value), k * 10);
    }
    HashTable_Destroy(table);
}

// A table created at the largest size must still take entries up to its load limit.
TEST_F(HashTableTest, LargestTableAcceptsInserts)
{
    VYN_HashTable *table = IdTable(100000000);
    if (!table) {
        GTEST_SKIP() << "no address space for the largest table";
    }
    ASSERT_EQ(HashTable_GetCapacity(table), 1u << 26);
    for (uintptr_t k = 1; k <= 100; ++k) {
        ASSERT_TRUE(HashTable_Insert(table, Key(k), Key(k + 1), false)) << k;
    }
    const void *value = nullptr;
    ASSERT_TRUE(HashTable_Find(table, Key(50), &value));
    EXPECT_EQ(Id(value), 51u);
    EXPECT_TRUE(HashTable_Remove(table, Key(50)));
    // One hundred inserts less one removal; the count has to follow removals at this size as well.
    EXPECT_EQ(HashTable_GetCount(table), 99);
    HashTable_Destroy(table);
}

TEST_F(HashTableTest, ReplaceDestroysOldEntryOnceAndKeepsCount)
{
    DestroyLog log;
    VYN_HashTable *table = IdTable(0, RecordDestroy, &log);
    ASSERT_TRUE(HashTable_Insert(table, Key(1), Key(100), false));
    ASSERT_TRUE(HashTable_Insert(table, Key(2), Key(200), false));
    ASSERT_TRUE(HashTable_Insert(table, Key(1), Key(101), true));
    // The log is checked before HashTable_Destroy, which would add calls for the two entries still
    // in the table.
    ASSERT_EQ(log.calls.size(), 1u);
    // The callback gets the replaced value 100, not the new 101.
    EXPECT_EQ(log.calls[0], std::make_pair(uintptr_t{ 1 }, uintptr_t{ 100 }));
    EXPECT_EQ(HashTable_GetCount(table), 2);
    const void *value = nullptr;
    ASSERT_TRUE(HashTable_Find(table, Key(1), &value));
    EXPECT_EQ(Id(value), 101u);
    HashTable_Destroy(table);
}

TEST_F(HashTableTest, DuplicateWithoutReplaceFails)
{
    DestroyLog log;
    VYN_HashTable *table = IdTable(0, RecordDestroy, &log);
    ASSERT_TRUE(HashTable_Insert(table, Key(5), Key(50), false));
    EXPECT_FALSE(HashTable_Insert(table, Key(5), Key(51), false));
    EXPECT_STREQ(VYN_GetError(), "key already exists and replace is disabled");
    // A refused insert does not run the destroy callback, so the key and value passed in still
    // belong to the caller.
    EXPECT_TRUE(log.calls.empty());
    const void *value = nullptr;
    ASSERT_TRUE(HashTable_Find(table, Key(5), &value));
    EXPECT_EQ(Id(value), 50u);
    EXPECT_EQ(HashTable_GetCount(table), 1);
    HashTable_Destroy(table);
}

TEST_F(HashTableTest, DestroyCallsDestroyForEveryLiveEntry)
{
    DestroyLog log;
    VYN_HashTable *table = IdTable(0, RecordDestroy, &log);
    for (uintptr_t k = 1; k <= 50; ++k) {
        ASSERT_TRUE(HashTable_Insert(table, Key(k), Key(k + 1000), false));
    }
    ASSERT_TRUE(HashTable_Remove(table, Key(7)));
    ASSERT_EQ(log.calls.size(), 1u);
    // The removal has logged key 7 already. After clearing, the log holds only what
    // HashTable_Destroy reports.
    log.calls.clear();
    HashTable_Destroy(table);
    std::set<uintptr_t> destroyed;
    for (const auto &[key, value] : log.calls) {
        EXPECT_EQ(value, key + 1000);
        destroyed.insert(key);
    }
    EXPECT_EQ(log.calls.size(), 49u);
    // 49 calls and 49 distinct keys together show that no entry was destroyed twice and none was
    // left out.
    EXPECT_EQ(destroyed.size(), 49u);
    EXPECT_EQ(destroyed.count(7), 0u);
}

TEST_F(HashTableTest, RemovalInsideCollisionRunKeepsOthersFindable)
{
    constexpr uintptr_t kKeys = 24;
    // Every removal pattern of a middle key, then removing everything one by one from the front.
    for (uintptr_t victim = 1; victim <= kKeys; ++victim) {
        // With one hash for all keys, a lookup has to walk through the run. A removal that simply
        // emptied its slot would cut the run, and the keys behind it could no longer be found.
        VYN_HashTable *table = HashTable_Create(64, false, ConstantHash, HashTable_MatchID, nullptr, nullptr);
        for (uintptr_t k = 1; k <= kKeys; ++k) {
            ASSERT_TRUE(HashTable_Insert(table, Key(k), Key(k * 3), false));
        }
        ASSERT_TRUE(HashTable_Remove(table, Key(victim)));
        // The second removal must fail, which shows that no second copy of the key was left behind
        // when entries moved.
        EXPECT_FALSE(HashTable_Remove(table, Key(victim)));
        for (uintptr_t k = 1; k <= kKeys; ++k) {
            const void *value = nullptr;
            // The value is checked only for found keys, since a miss leaves it null.
            EXPECT_EQ(HashTable_Find(table, Key(k), &value), k != victim) << "victim " << victim << " key " << k;
            if (k != victim) {
                EXPECT_EQ(Id(value), k * 3);
            }
        }
        // Re-adding the removed key lands it in the run again.
        ASSERT_TRUE(HashTable_Insert(table, Key(victim), Key(victim * 3), false));
        // Counting by iteration looks at the slots themselves: all 24 keys are back, with none
        // lost or doubled by the shifting.
        EXPECT_EQ(IterationOrder(table).size(), kKeys);
        HashTable_Destroy(table);
    }
}

TEST_F(HashTableTest, KeysHomedInLastSlotWrapAround)
{
    constexpr uint32_t kCapacity = 16;
    std::vector<uintptr_t> last_slot_keys;
    // With 16 slots the home slot works out as the id modulo 16, so the search finds 15, 31, 47
    // and 63.
    for (uintptr_t id = 1; last_slot_keys.size() < 4; ++id) {
        if (HomeOf(id, kCapacity) == kCapacity - 1) {
            last_slot_keys.push_back(id);
        }
    }
    VYN_HashTable *table = IdTable(kCapacity);
    for (uintptr_t id : last_slot_keys) {
        ASSERT_TRUE(HashTable_Insert(table, Key(id), Key(id), false));
    }
    // The home slots were computed for 16 slots; had the table grown, the positions checked below
    // would mean nothing.
    ASSERT_EQ(HashTable_GetCapacity(table), kCapacity);
    // One entry in the last slot, the other three in slots 0..2: iteration meets those first.
    std::vector<uintptr_t> order = IterationOrder(table);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back(), last_slot_keys[0]);
    // The four keys share one home slot and sit 0, 1, 2 and 3 steps away from it, so the longest
    // probe is 3.
    EXPECT_EQ(HashTable_GetMaxProbeLength(table), 3u);

    // Removing the entry in the last slot shifts the wrapped entries back across the end.
    ASSERT_TRUE(HashTable_Remove(table, Key(last_slot_keys[0])));
    // These lookups start at the last slot. If it had stayed empty, they would stop there and miss
    // the three wrapped keys.
    for (size_t i = 1; i < last_slot_keys.size(); ++i) {
        EXPECT_TRUE(HashTable_Find(table, Key(last_slot_keys[i]), nullptr)) << i;
    }
    order = IterationOrder(table);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), last_slot_keys[1]);  // moved from slot 0 into the last slot
    HashTable_Destroy(table);
}

TEST_F(HashTableTest, IterateStopsWhenCallbackSaysSo)
{
    VYN_HashTable *table = IdTable();
    for (uintptr_t k = 1; k <= 10; ++k) {
        ASSERT_TRUE(HashTable_Insert(table, Key(k), Key(k), false));
    }
    int visits = 0;
    // Stopping early is not an error: the call still returns true, although the callback ended it
    // after one of ten entries.
    EXPECT_TRUE(HashTable_Iterate(table, [](void *ud, const VYN_HashTable *, const void *, const void *) {
        ++*static_cast<int *>(ud);
        return false;
    }, &visits));
    EXPECT_EQ(visits, 1);
    HashTable_Destroy(table);
}

// One row per call with a null argument. The operation text also becomes the test name, so it must
// consist of letters, digits or underscores.
struct NullTableCase {
    const char *operation;
    bool with_table;  // false: the table itself is NULL
    bool (*call)(VYN_HashTable *table);
    const char *message;
};

// A valid callback for the row with a null table, so that the table is the only bad argument
// there.
bool IterateNop(void *, const VYN_HashTable *, const void *, const void *) { return true; }

class HashTableInvalidParamTest : public ::testing::TestWithParam<NullTableCase> {};

TEST_P(HashTableInvalidParamTest, FailsWithInvalidParameter)
{
    VYN_ClearError();
    VYN_HashTable *table = GetParam().with_table ? IdTable() : nullptr;
    EXPECT_FALSE(GetParam().call(table));
    EXPECT_STREQ(VYN_GetError(), GetParam().message);
    // In the rows without a table this passes null, so the test also relies on HashTable_Destroy
    // accepting it.
    HashTable_Destroy(table);
}

// The last row passes a real table, so the check of the callback is reached and named in the
// message.
INSTANTIATE_TEST_SUITE_P(
    Operations, HashTableInvalidParamTest,
    ::testing::Values(
        NullTableCase{ "Insert", false, [](VYN_HashTable *t) { return HashTable_Insert(t, Key(1), Key(1), true); },
                       "Parameter 'table' is invalid" },
        NullTableCase{ "Remove", false, [](VYN_HashTable *t) { return HashTable_Remove(t, Key(1)); },
                       "Parameter 'table' is invalid" },
        NullTableCase{ "Iterate", false, [](VYN_HashTable *t) { return HashTable_Iterate(t, IterateNop, nullptr); },
                       "Parameter 'table' is invalid" },
        NullTableCase{ "IterateNullCallback", true, [](VYN_HashTable *t) { return HashTable_Iterate(t, nullptr, nullptr); },
                       "Parameter 'callback' is invalid" }),
    [](const auto &info) { return std::string(info.param.operation); });

TEST_F(HashTableTest, FindOnNullTableStoresNullAndFails)
{
    // The out value starts as a non-null marker, so the null seen afterwards must have been
    // written by the call.
    const void *value = Key(0x1234);
    EXPECT_FALSE(HashTable_Find(nullptr, Key(1), &value));
    EXPECT_EQ(value, nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'table' is invalid");
}

TEST_F(HashTableTest, MissLeavesOutValueUnchanged)
{
    VYN_HashTable *table = IdTable();
    ASSERT_TRUE(HashTable_Insert(table, Key(1), Key(2), false));
    // Unlike the null-table case, an ordinary miss does not write the out value. Callers must test
    // the return value or set a default beforehand.
    const void *value = Key(0x77);
    EXPECT_FALSE(HashTable_Find(table, Key(3), &value));
    EXPECT_EQ(value, Key(0x77));
    HashTable_Destroy(table);
}

struct StringHashCase {
    const char *text;
    uint32_t hash;
};

class HashStringTest : public ::testing::TestWithParam<StringHashCase> {};

TEST_P(HashStringTest, MatchesDJBXorHash)
{
    EXPECT_EQ(HashTable_HashString(nullptr, GetParam().text), GetParam().hash);
}

// The hash starts at 5381 and, for each byte, multiplies by 33 and then XORs the byte in. For "a"
// this is 177573 ^ 97 = 177604. The 0xff row shows that bytes count as unsigned; a sign-extended
// char would flip the upper bits too.
INSTANTIATE_TEST_SUITE_P(Strings, HashStringTest,
                         ::testing::Values(StringHashCase{ "", 5381u },
                                           StringHashCase{ "a", (5381u * 33u) ^ 'a' },
                                           StringHashCase{ "ab", (((5381u * 33u) ^ 'a') * 33u) ^ 'b' },
                                           StringHashCase{ "\xff", (5381u * 33u) ^ 0xffu }),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(HashTableCallbacks, MatchStringRules)
{
    const char *a = "hello";
    // An array has its own storage, so matching it against the literal needs a comparison of the
    // characters and not just of the pointers.
    char b[] = "hello";
    EXPECT_TRUE(HashTable_MatchString(nullptr, a, a));
    EXPECT_TRUE(HashTable_MatchString(nullptr, a, b));
    // Two null strings count as equal, while null never matches a real string, from either side.
    EXPECT_TRUE(HashTable_MatchString(nullptr, nullptr, nullptr));
    EXPECT_FALSE(HashTable_MatchString(nullptr, a, nullptr));
    EXPECT_FALSE(HashTable_MatchString(nullptr, nullptr, a));
    EXPECT_FALSE(HashTable_MatchString(nullptr, a, "help"));
    EXPECT_FALSE(HashTable_MatchString(nullptr, a, "Hello"));
    EXPECT_FALSE(HashTable_MatchString(nullptr, a, "hello!"));
}

TEST(HashTableCallbacks, PointerHashIsMurmurOfPointerBytes)
{
    int objects[4];
    for (const void *p : { static_cast<const void *>(&objects[0]), static_cast<const void *>(&objects[3]),
                           Key(0), Key(0xFFFFFFFFFFFFFFF0ull) }) {
        // The bytes hashed are those of the pointer itself, not of the object it points to, which
        // is why null and made-up addresses work here.
        EXPECT_EQ(HashTable_HashPointer(nullptr, p), VYN_murmur3_32(&p, sizeof(p), 0));
    }
    // The ID hash keeps only the low 32 bits, so 0x100000007 hashes to 7. Keys that differ above
    // them share a hash and are told apart only by the match callback.
    EXPECT_EQ(HashTable_HashID(nullptr, Key(0x100000007ull)), 7u);
}

TEST(HashTableCallbacks, MurmurSameForAlignedAndUnalignedData)
{
    // The text has 43 bytes, so even at offset 3 it ends at byte 46 of 64. Its length also leaves
    // three bytes after the last full 4-byte block, so the tail handling is compared as well.
    alignas(16) unsigned char buffer[64];
    const char text[] = "The quick brown fox jumps over the lazy dog";
    const size_t len = sizeof(text) - 1;
    memcpy(buffer, text, len);
    const uint32_t aligned = VYN_murmur3_32(buffer, len, 0x9747b28cu);
    for (size_t offset = 1; offset < 4; ++offset) {
        memmove(buffer + offset, text, len);
        EXPECT_EQ(VYN_murmur3_32(buffer + offset, len, 0x9747b28cu), aligned) << offset;
    }
    EXPECT_EQ(VYN_murmur3_32("", 0, 0), 0u);
    // Even without data a non-zero seed goes through the final mixing, so the result is neither 0
    // nor the seed.
    EXPECT_EQ(VYN_murmur3_32("", 0, 1), 0x514E28B7u);
    EXPECT_EQ(VYN_murmur3_32("Hello, world!", 13, 0x9747b28cu), 0x24884CBAu);
}

// Owned string keys: store 3 000 names, remove every other one, then add them back.
TEST_F(HashTableTest, ThousandsOfOwnedNamesStoreRemoveAndReAdd)
{
    // HashTable_DestroyKey frees the key copies. The values are plain integers cast to pointers
    // and must not be freed.
    VYN_HashTable *table = HashTable_Create(0, false, HashTable_HashString, HashTable_MatchString,
                                            HashTable_DestroyKey, nullptr);
    ASSERT_NE(table, nullptr);
    auto name = [](int i) { return "VYN.test.property." + std::to_string(i); };
    auto add = [&](int i) {
        // The table owns the copy once the insert succeeds, so the test does not free it.
        char *copy = VYN_strdup(name(i).c_str());
        return HashTable_Insert(table, copy, reinterpret_cast<const void *>(static_cast<intptr_t>(i)), false);
    };
    constexpr int kNames = 3000;
    for (int i = 0; i < kNames; ++i) {
        ASSERT_TRUE(add(i)) << i;
    }
    EXPECT_EQ(HashTable_GetCount(table), kNames);
    for (int i = 0; i < kNames; i += 2) {
        // The key passed here is a temporary string at another address, so the removal works only
        // because keys are compared by content.
        ASSERT_TRUE(HashTable_Remove(table, name(i).c_str())) << i;
    }
    EXPECT_EQ(HashTable_GetCount(table), kNames / 2);
    for (int i = 0; i < kNames; ++i) {
        EXPECT_EQ(HashTable_Find(table, name(i).c_str(), nullptr), i % 2 == 1) << i;
    }
    for (int i = 0; i < kNames; i += 2) {
        // Replacing is off, so adding a name again succeeds only if its old entry is really gone.
        ASSERT_TRUE(add(i)) << i;
    }
    for (int i = 0; i < kNames; ++i) {
        const void *value = nullptr;
        ASSERT_TRUE(HashTable_Find(table, name(i).c_str(), &value)) << i;
        // Name 0 stores a null pointer as its value, so a lookup has to be judged by its return
        // value and not by the value found.
        EXPECT_EQ(reinterpret_cast<intptr_t>(value), i);
    }
    HashTable_Destroy(table);  // frees every key copy: the leak checker sees any miss
}

// Random operations against a model, with a weak hash so that runs are long and interleave.
TEST_F(HashTableTest, RandomOperationsAgreeWithModel)
{
    // The fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(12345);
    // Up to 300 keys share 13 hash values, about 23 keys to each.
    auto weak_hash = [](void *, const void *key) -> uint32_t { return static_cast<uint32_t>(Id(key) % 13); };
    VYN_HashTable *table = HashTable_Create(0, false, weak_hash, HashTable_MatchID, nullptr, nullptr);
    std::map<uintptr_t, uintptr_t> model;
    for (int step = 0; step < 20000; ++step) {
        // Keys come from 1 to 300 over 20000 steps, so inserts, replacements, removals and misses
        // hit the same keys again and again.
        const uintptr_t key = 1 + rng() % 300;
        const uintptr_t value = rng();
        switch (rng() % 3) {
        case 0: {
            const bool replace = rng() % 2;
            const bool present = model.count(key) != 0;
            // An insert may fail only when the key is present and replacing is off; the model
            // changes under just the opposite condition.
            EXPECT_EQ(HashTable_Insert(table, Key(key), Key(value), replace), !present || replace);
            if (!present || replace) {
                model[key] = value;
            }
            break;
        }
        case 1:
            // The erase runs inside the comparison: it updates the model and also tells whether
            // the key was there.
            EXPECT_EQ(HashTable_Remove(table, Key(key)), model.erase(key) == 1);
            break;
        default: {
            const void *found = nullptr;
            const auto it = model.find(key);
            ASSERT_EQ(HashTable_Find(table, Key(key), &found), it != model.end()) << "step " << step;
            if (it != model.end()) {
                EXPECT_EQ(Id(found), it->second);
            }
        }
        }
        // Comparing the counts after each step stops the test at the first operation that goes
        // wrong, not at the end.
        ASSERT_EQ(HashTable_GetCount(table), static_cast<int>(model.size()));
    }
    // The random lookups may not have touched all surviving keys, so the model's full content is
    // compared once more.
    for (const auto &[key, value] : model) {
        const void *found = nullptr;
        ASSERT_TRUE(HashTable_Find(table, Key(key), &found));
        EXPECT_EQ(Id(found), value);
    }
    HashTable_Destroy(table);
}

// Allocator that refuses allocations after a countdown, to fail a resize.
struct FailingAllocator {
    static inline VYN_malloc_func malloc_f;
    static inline VYN_calloc_func calloc_f;
    static inline VYN_realloc_func realloc_f;
    static inline VYN_free_func free_f;
    static inline bool fail_calloc = false;
    // calloc_f must hold the real function before this one is installed, because calls are passed
    // on to it while fail_calloc is false.
    static void *Calloc(size_t n, size_t size) { return fail_calloc ? nullptr : calloc_f(n, size); }
};

TEST_F(HashTableTest, FailedGrowthLeavesTableIntact)
{
    VYN_HashTable *table = IdTable();
    for (uintptr_t k = 1; k <= 3; ++k) {
        ASSERT_TRUE(HashTable_Insert(table, Key(k), Key(k), false));
    }
    VYN_GetMemoryFunctions(&FailingAllocator::malloc_f, &FailingAllocator::calloc_f, &FailingAllocator::realloc_f,
                           &FailingAllocator::free_f);
    FailingAllocator::fail_calloc = true;
    ASSERT_TRUE(VYN_SetMemoryFunctions(FailingAllocator::malloc_f, FailingAllocator::Calloc,
                                       FailingAllocator::realloc_f, FailingAllocator::free_f));
    // The fourth entry needs growth from 4 to 8 slots, which is where the refused allocation
    // strikes. The result is kept in a variable so that the real functions are back in place
    // before any check can end the test.
    const bool inserted = HashTable_Insert(table, Key(4), Key(4), false);
    VYN_SetMemoryFunctions(FailingAllocator::malloc_f, FailingAllocator::calloc_f, FailingAllocator::realloc_f,
                           FailingAllocator::free_f);
    EXPECT_FALSE(inserted);
    EXPECT_STREQ(VYN_GetError(), "Out of memory");
    EXPECT_EQ(HashTable_GetCount(table), 3);
    // The old slots stay in use after the failure: same capacity, same count, and the three
    // earlier keys are still found below.
    EXPECT_EQ(HashTable_GetCapacity(table), 4u);
    EXPECT_FALSE(HashTable_Find(table, Key(4), nullptr));
    for (uintptr_t k = 1; k <= 3; ++k) {
        EXPECT_TRUE(HashTable_Find(table, Key(k), nullptr));
    }
    // With memory back the same insert succeeds.
    EXPECT_TRUE(HashTable_Insert(table, Key(4), Key(4), false));
    // The capacity of 8 shows that the growth was tried again and went through this time.
    EXPECT_EQ(HashTable_GetCapacity(table), 8u);
    HashTable_Destroy(table);
}

} // namespace
