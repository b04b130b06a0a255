// The library hash table against std::unordered_map and absl::flat_hash_map: insert, hit,
// miss and remove at 1 000 and 1 000 000 entries, for the three kinds of keys the library
// uses: object addresses (the registry), integer IDs and dotted property-style names.
// Every map is checked to find exactly the same keys with the same values before it is timed.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VYN_internal.h"
#include "core/hashtable_stats.h"

namespace {

using Key = const void *;

enum class Kind { Address, ID, Name };

struct KeySet {
    std::vector<Key> present;  // insertion order
    std::vector<Key> lookup;   // equal keys in another order (names: separate copies), so
                               // lookups neither replay the insertion order nor compare pointers
    std::vector<Key> absent;
    std::deque<std::string> names;  // storage of the name keys
};

Key NameKey(KeySet &set, std::string text)
{
    set.names.push_back(std::move(text));
    return set.names.back().c_str();
}

const KeySet &Keys(Kind kind, size_t n)
{
    static std::map<std::pair<Kind, size_t>, KeySet> cache;
    auto [it, fresh] = cache.try_emplace({ kind, n });
    KeySet &set = it->second;
    if (!fresh) {
        return set;
    }
    std::mt19937_64 rng(n * 3 + static_cast<size_t>(kind));
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), rng);
    // Each call makes a new key; for names that is a separate copy of the text.
    auto make = [&](size_t i) -> Key {
        switch (kind) {
        case Kind::Address:  // distinct 16-byte aligned addresses, like heap objects
            return reinterpret_cast<Key>(0x7f0000000000ull + 16 * i);
        case Kind::ID:
            return reinterpret_cast<Key>(static_cast<uintptr_t>(i + 1));
        case Kind::Name:
            return NameKey(set, "VYN.window.create.property" + std::to_string(i));
        }
        return nullptr;
    };
    // Even numbers are present, odd ones absent.
    for (size_t i : order) {
        set.present.push_back(make(2 * i));
    }
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i : order) {
        set.lookup.push_back(make(2 * i));
        set.absent.push_back(make(2 * i + 1));
    }
    return set;
}

template <Kind K>
struct VynMap {
    VYN_HashTable *t;
    explicit VynMap(bool threadsafe = false)
    {
        switch (K) {
        case Kind::Address:
            t = HashTable_Create(0, threadsafe, HashTable_HashPointer, HashTable_MatchPointer, nullptr, nullptr);
            break;
        case Kind::ID:
            t = HashTable_Create(0, threadsafe, HashTable_HashID, HashTable_MatchID, nullptr, nullptr);
            break;
        case Kind::Name:
            t = HashTable_Create(0, threadsafe, HashTable_HashString, HashTable_MatchString, nullptr, nullptr);
            break;
        }
    }
    ~VynMap() { HashTable_Destroy(t); }
    VynMap(const VynMap &) = delete;
    VynMap &operator=(const VynMap &) = delete;
    void Insert(Key k) { HashTable_Insert(t, k, k, false); }
    Key Find(Key k) const
    {
        const void *v = nullptr;
        return HashTable_Find(t, k, &v) ? v : nullptr;
    }
    bool Remove(Key k) { return HashTable_Remove(t, k); }
    void Describe(benchmark::State &state) const
    {
        state.counters["capacity"] = HashTable_GetCapacity(t);
        state.counters["max_probe"] = HashTable_GetMaxProbeLength(t);
    }
};

// The same table with its reader/writer lock, as the object registry uses it.
template <Kind K>
struct VynLockedMap : VynMap<K> {
    VynLockedMap() : VynMap<K>(true) {}
};

// Names are keyed by content in the reference maps, addresses and IDs by value.
template <Kind K>
using RefKey = std::conditional_t<K == Kind::Name, std::string_view, Key>;

template <Kind K>
RefKey<K> ToRef(Key k)
{
    if constexpr (K == Kind::Name) {
        return std::string_view(static_cast<const char *>(k));
    } else {
        return k;
    }
}

template <class M, Kind K>
struct RefMap {
    M m;
    void Insert(Key k) { m.emplace(ToRef<K>(k), k); }
    Key Find(Key k) const
    {
        auto it = m.find(ToRef<K>(k));
        return it != m.end() ? it->second : nullptr;
    }
    bool Remove(Key k) { return m.erase(ToRef<K>(k)) == 1; }
    void Describe(benchmark::State &) const {}
};

template <Kind K>
using StdMap = RefMap<std::unordered_map<RefKey<K>, Key>, K>;
template <Kind K>
using AbslMap = RefMap<absl::flat_hash_map<RefKey<K>, Key>, K>;

template <class Map>
bool Verify(const Map &map, const KeySet &keys)
{
    for (Key k : keys.present) {
        if (map.Find(k) != k) {
            return false;
        }
    }
    for (Key k : keys.lookup) {
        if (!map.Find(k)) {
            return false;
        }
    }
    for (Key k : keys.absent) {
        if (map.Find(k)) {
            return false;
        }
    }
    return true;
}

template <class Map>
void Fill(Map &map, const KeySet &keys)
{
    for (Key k : keys.present) {
        map.Insert(k);
    }
}

template <template <Kind> class Map, Kind K>
void BM_Insert(benchmark::State &state)
{
    const KeySet &keys = Keys(K, static_cast<size_t>(state.range(0)));
    {
        Map<K> map;
        Fill(map, keys);
        if (!Verify(map, keys)) {
            state.SkipWithError("map contents differ");
            return;
        }
    }
    for (auto _ : state) {
        Map<K> map;
        Fill(map, keys);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.present.size()));
}

template <template <Kind> class Map, Kind K, bool kHit>
void BM_Find(benchmark::State &state)
{
    const KeySet &keys = Keys(K, static_cast<size_t>(state.range(0)));
    Map<K> map;
    Fill(map, keys);
    if (!Verify(map, keys)) {
        state.SkipWithError("map contents differ");
        return;
    }
    map.Describe(state);
    const std::vector<Key> &probe = kHit ? keys.lookup : keys.absent;
    size_t found = 0;
    size_t i = 0;
    for (auto _ : state) {
        found += map.Find(probe[i]) != nullptr;
        if (++i == probe.size()) {
            i = 0;
        }
    }
    benchmark::DoNotOptimize(found);
    if (found != (kHit ? static_cast<size_t>(state.iterations()) : 0)) {
        state.SkipWithError("lookups gave a wrong answer");
    }
    state.SetItemsProcessed(state.iterations());
}

// Removes every key (timed), then puts them back (not timed).
template <template <Kind> class Map, Kind K>
void BM_Remove(benchmark::State &state)
{
    const KeySet &keys = Keys(K, static_cast<size_t>(state.range(0)));
    Map<K> map;
    Fill(map, keys);
    size_t removed = 0;
    for (auto _ : state) {
        for (Key k : keys.lookup) {
            removed += map.Remove(k);
        }
        state.PauseTiming();
        Fill(map, keys);
        state.ResumeTiming();
    }
    if (removed != static_cast<size_t>(state.iterations()) * keys.present.size()) {
        state.SkipWithError("removals gave a wrong answer");
    }
    state.SetItemsProcessed(static_cast<int64_t>(removed));
}

void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(1000000);
}

#define VYN_MAP_BENCHMARKS(Map, K)                                                        \
    BENCHMARK_TEMPLATE(BM_Insert, Map, Kind::K)->Name("Insert/" #K "/" #Map)->Apply(Sizes); \
    BENCHMARK_TEMPLATE(BM_Find, Map, Kind::K, true)->Name("Hit/" #K "/" #Map)->Apply(Sizes); \
    BENCHMARK_TEMPLATE(BM_Find, Map, Kind::K, false)->Name("Miss/" #K "/" #Map)->Apply(Sizes); \
    BENCHMARK_TEMPLATE(BM_Remove, Map, Kind::K)->Name("Remove/" #K "/" #Map)->Apply(Sizes);

#define VYN_KIND_BENCHMARKS(K)          \
    VYN_MAP_BENCHMARKS(VynMap, K)       \
    VYN_MAP_BENCHMARKS(VynLockedMap, K) \
    VYN_MAP_BENCHMARKS(StdMap, K)       \
    VYN_MAP_BENCHMARKS(AbslMap, K)

VYN_KIND_BENCHMARKS(Address)
VYN_KIND_BENCHMARKS(ID)
VYN_KIND_BENCHMARKS(Name)

} // namespace

BENCHMARK_MAIN();
