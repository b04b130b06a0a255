// Sorting, binary search and the pseudo-random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "VYN.h"

namespace {

// Returns 1, 0 or -1 from two comparisons. Subtracting would overflow for values far apart, such
// as INT_MIN and 1, and Pattern produces ints from the whole range.
int VYNCALL CompareInt(const void *a, const void *b)
{
    const int x = *static_cast<const int *>(a);
    const int y = *static_cast<const int *>(b);
    return (x > y) - (x < y);
}

// Swapping the arguments gives descending order, and the counter shows that the userdata pointer
// arrives intact.
int VYNCALL CompareIntReversed(void *userdata, const void *a, const void *b)
{
    ++*static_cast<int *>(userdata);
    return CompareInt(b, a);
}

struct Record {
    uint32_t key;
    uint32_t payload[5]; // 24 bytes: moved as words
};

// Looks at the key alone, so records with equal keys may end up in any order.
int VYNCALL CompareRecord(const void *a, const void *b)
{
    const uint32_t x = static_cast<const Record *>(a)->key;
    const uint32_t y = static_cast<const Record *>(b)->key;
    return (x > y) - (x < y);
}

// The elements sit at odd addresses, where reading through an int pointer is undefined; memcpy
// into locals works at any address.
int VYNCALL CompareUnalignedInt(const void *a, const void *b)
{
    int x, y;
    memcpy(&x, a, sizeof(x));
    memcpy(&y, b, sizeof(y));
    return (x > y) - (x < y);
}

int VYNCALL CompareThreeBytes(const void *a, const void *b)
{
    return memcmp(a, b, 3);
}

// Builds n values in the named shape; a name that matches no branch gives the organ pipe, which is
// how "pipe" is handled. Only "random" and "few" draw from rng, so the order of calls decides
// their data.
std::vector<int> Pattern(const char *kind, size_t n, std::mt19937 &rng)
{
    std::vector<int> v(n);
    for (size_t i = 0; i < n; ++i) {
        if (!strcmp(kind, "random")) {
            v[i] = static_cast<int>(rng());
        } else if (!strcmp(kind, "sorted")) {
            v[i] = static_cast<int>(i);
        } else if (!strcmp(kind, "reversed")) {
            v[i] = static_cast<int>(n - i);
        } else if (!strcmp(kind, "few")) {
            // Only the values 0 to 3, so long inputs consist almost entirely of duplicates.
            v[i] = static_cast<int>(rng() % 4);
        } else if (!strcmp(kind, "equal")) {
            v[i] = 7;
        } else { // organ pipe
            // Rises, then falls: n = 6 gives 0, 1, 2, 3, 2, 1.
            v[i] = static_cast<int>(i < n / 2 ? i : n - i);
        }
    }
    return v;
}

// Compares VYN_qsort with std::sort on a copy of the same data. Equal ints can't be told apart, so
// the results must match exactly even if the sort is not stable.
TEST(StdlibSort, IntsOfEverySizeAndShape)
{
    std::mt19937 rng(1234);
    const char *kinds[] = { "random", "sorted", "reversed", "few", "equal", "pipe" };
    std::vector<size_t> sizes;
    // Every length up to 64, including the empty array and a single element.
    for (size_t n = 0; n <= 64; ++n) {
        sizes.push_back(n);
    }
    for (size_t n : { 100u, 1000u, 4097u, 100000u }) {
        sizes.push_back(n);
    }
    for (const char *kind : kinds) {
        for (size_t n : sizes) {
            std::vector<int> v = Pattern(kind, n, rng);
            std::vector<int> expected = v;
            std::sort(expected.begin(), expected.end());
            VYN_qsort(v.data(), v.size(), sizeof(int), CompareInt);
            ASSERT_EQ(v, expected) << kind << " n=" << n;
        }
    }
}

TEST(StdlibSort, UserdataReachesTheComparison)
{
    std::vector<int> v = { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4 };
    int calls = 0;
    VYN_qsort_r(v.data(), v.size(), sizeof(int), CompareIntReversed, &calls);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), std::greater<int>()));
    EXPECT_GT(calls, 0);
}

TEST(StdlibSort, WordAndByteElementPaths)
{
    std::mt19937 rng(99);
    std::vector<Record> records(5000);
    for (size_t i = 0; i < records.size(); ++i) {
        // 5000 records share at most 1000 keys, so many keys repeat.
        records[i].key = rng() % 1000;
        for (uint32_t &p : records[i].payload) {
            p = records[i].key * 3 + 1; // payload must travel with its key
        }
    }
    VYN_qsort(records.data(), records.size(), sizeof(Record), CompareRecord);
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) {
            ASSERT_LE(records[i - 1].key, records[i].key);
        }
        // Checks all five words, so a record moved only in part is caught.
        for (uint32_t p : records[i].payload) {
            ASSERT_EQ(p, records[i].key * 3 + 1);
        }
    }

    // Three-byte elements, and four-byte elements at an odd address: byte moves.
    std::vector<unsigned char> bytes(3 * 777);
    for (unsigned char &b : bytes) {
        b = static_cast<unsigned char>(rng());
    }
    VYN_qsort(bytes.data(), 777, 3, CompareThreeBytes);
    for (size_t i = 1; i < 777; ++i) {
        ASSERT_LE(memcmp(&bytes[(i - 1) * 3], &bytes[i * 3], 3), 0);
    }
    // One spare byte in front, so that the elements can start at raw.data() + 1.
    std::vector<unsigned char> raw(1 + 4 * 500);
    std::vector<int> values(500);
    for (int &x : values) {
        x = static_cast<int>(rng() % 100000);
    }
    memcpy(raw.data() + 1, values.data(), 4 * values.size());
    VYN_qsort(raw.data() + 1, values.size(), 4, CompareUnalignedInt);
    // Copied back into real ints, because std::is_sorted needs aligned elements.
    memcpy(values.data(), raw.data() + 1, 4 * values.size());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(StdlibSort, DegenerateArgumentsDoNothing)
{
    int one = 5;
    VYN_qsort(&one, 1, sizeof(int), CompareInt);
    // No element is touched when the count is 0, so the base may be null.
    VYN_qsort(nullptr, 0, sizeof(int), CompareInt);
    // A single element needs no comparison, so the missing function is never called.
    VYN_qsort(&one, 1, sizeof(int), nullptr);
    EXPECT_EQ(one, 5);
}

// Ignores its arguments and returns a pseudo-random -1, 0 or 1. The static state carries on
// between calls, so the same pair can compare differently each time.
int VYNCALL Chaotic(const void *, const void *)
{
    static unsigned state = 1;
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % 3) - 1;
}

// A sort that relies on the comparison to stop a scan could run off the end of the array here. The
// final order is unspecified, so only the contents are checked.
TEST(StdlibSort, InconsistentComparisonStaysInsideTheArray)
{
    std::vector<int> v(3000);
    for (size_t i = 0; i < v.size(); ++i) {
        v[i] = static_cast<int>(i);
    }
    VYN_qsort(v.data(), v.size(), sizeof(int), Chaotic);
    // Sorting again with a proper order must bring back 0 to 2999; a lost or repeated value would
    // shift the sequence.
    std::sort(v.begin(), v.end());
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_EQ(v[i], static_cast<int>(i)); // a permutation: nothing lost or duplicated
    }
}

// The search passes the key first and the array element second; the counter records how many
// elements were examined.
int VYNCALL CompareKeyToInt(void *userdata, const void *key, const void *element)
{
    ++*static_cast<int *>(userdata);
    return CompareInt(key, element);
}

TEST(StdlibSearch, BinarySearch)
{
    const int sorted[] = { 1, 3, 5, 7, 9, 11, 13 };
    for (int i = 0; i < 7; ++i) {
        const int key = sorted[i];
        // The address is compared, so a copy or a wrong index would not pass. The loop includes
        // both ends of the array.
        EXPECT_EQ(VYN_bsearch(&key, sorted, 7, sizeof(int), CompareInt), &sorted[i]);
    }
    // One key below the range, two in gaps and one above it.
    for (int key : { 0, 2, 8, 14 }) {
        EXPECT_EQ(VYN_bsearch(&key, sorted, 7, sizeof(int), CompareInt), nullptr);
    }
    const int key = 7;
    // 7 is in the array, but a count of 0 means nothing may be examined.
    EXPECT_EQ(VYN_bsearch(&key, sorted, 0, sizeof(int), CompareInt), nullptr);
    int calls = 0;
    EXPECT_EQ(VYN_bsearch_r(&key, sorted, 7, sizeof(int), CompareKeyToInt, &calls), &sorted[3]);
    EXPECT_EQ(calls, 1); // the middle element is met first
}

TEST(StdlibRandom, KnownSequenceAfterSeedOne)
{
    VYN_srand(1);
    // The result is the upper half of the 64-bit state. After one step the state still fits in 32
    // bits, so the first output is 0.
    EXPECT_EQ(VYN_rand_bits(), 0u);          // state 0xFF1CD03A
    EXPECT_EQ(VYN_rand_bits(), 0xFE3A6A0Cu); // state 0xFE3A6A0CC67E3C07

    VYN_srand(1);
    // A negative limit returns without advancing the generator, while 0 also returns 0 but uses up
    // a step. The next call therefore sees the second state.
    EXPECT_EQ(VYN_rand(-5), 0); // no step
    EXPECT_EQ(VYN_rand(0), 0);  // steps
    // Scales 32 random bits to the range by multiplying and keeping the upper half: 0xFE3A6A0C is
    // about 0.993 of 2^32, so the result is 99.
    EXPECT_EQ(VYN_rand(100), static_cast<int32_t>((100ULL * 0xFE3A6A0Cu) >> 32));

    uint64_t state = 1;
    EXPECT_EQ(VYN_rand_bits_r(&state), 0u);
    EXPECT_EQ(state, 0xFF1CD03Aull);
    EXPECT_EQ(VYN_rand_bits_r(&state), 0xFE3A6A0Cu);
    EXPECT_EQ(state, 0xFE3A6A0CC67E3C07ull);
    state = 1;
    EXPECT_EQ(VYN_rand_r(&state, -1), 0);
    EXPECT_EQ(state, 1u);
    // The float is made from the top 24 bits of the state divided by 2^24. A float holds 24 bits
    // exactly, so the result can't round up to 1. For this state the top bits are all zero and the
    // result is 0.
    EXPECT_FLOAT_EQ(VYN_randf_r(&state), static_cast<float>(0xFF1CD03Aull >> 40) / 16777216.0f);
    EXPECT_EQ(VYN_rand_r(nullptr, 10), 0);
    EXPECT_EQ(VYN_rand_bits_r(nullptr), 0u);
    EXPECT_EQ(VYN_randf_r(nullptr), 0.0f);
}

TEST(StdlibRandom, RangesHold)
{
    // The sequence differs from run to run, so only the limits can be checked.
    VYN_srand(0); // seeds from the performance counter
    for (int i = 0; i < 10000; ++i) {
        const int32_t r = VYN_rand(7);
        ASSERT_GE(r, 0);
        // The limit itself is excluded.
        ASSERT_LT(r, 7);
        const float f = VYN_randf();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    uint64_t state = 42;
    for (int i = 0; i < 10000; ++i) {
        const int32_t r = VYN_rand_r(&state, 1000);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 1000);
        const float f = VYN_randf_r(&state);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

} // namespace
