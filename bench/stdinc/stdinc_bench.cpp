// The C-library layer against glibc (and std::sort / zlib where they are the usual choice):
// formatting, sorting, memory blocks, number parsing, CRC-32 and ASCII case-insensitive
// comparison. Every pair is checked to produce the same output before it is timed.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "VYN.h"

namespace {

// Inputs come from constants or fixed-seed generators, so they repeat from run to run. Each VYN
// result goes through Require before the timed loop starts, and a mismatch aborts the whole
// process, so no timing follows a differing output. The sort cases share templates that take the
// sorter as a callable, and the later pairs share templates with a bool that picks the library,
// which keeps setup and loop overhead equal on both sides. DoNotOptimize and ClobberMemory stop
// the compiler from dropping calls whose results are otherwise unused.
void Require(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "outputs differ: %s\n", what);
        abort();
    }
}

// Formatting ---------------------------------------------------------------------------

#define FORMAT_ARGS "%s %d %08x %.3f %lld|%-8s|", "value", 12345, 0xBEEFu, 3.14159, -9876543210LL, "pad"

// FORMAT_ARGS expands to the format string and its six arguments, so every call formats the same
// text: "value 12345 0000beef 3.142 -9876543210|pad     |". That is 48 characters, well inside the
// 128-byte buffers, so truncation plays no part.
void BM_snprintf_VYN(benchmark::State &state)
{
    char buf[128];
    char ref[128];
    snprintf(ref, sizeof(ref), FORMAT_ARGS);
    VYN_snprintf(buf, sizeof(buf), FORMAT_ARGS);
    Require(!strcmp(buf, ref), "snprintf");
    for (auto _ : state) {
        benchmark::DoNotOptimize(VYN_snprintf(buf, sizeof(buf), FORMAT_ARGS));
        // Makes the compiler treat the bytes in buf as read, so the stores that produce the text
        // stay in the loop.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_snprintf_VYN);

// Uses the same buffer size and arguments as the VYN case, which holds the comparison of the two
// outputs.
void BM_snprintf_glibc(benchmark::State &state)
{
    char buf[128];
    for (auto _ : state) {
        benchmark::DoNotOptimize(snprintf(buf, sizeof(buf), FORMAT_ARGS));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_snprintf_glibc);

// Sorting ------------------------------------------------------------------------------

enum Shape { kRandom, kSorted, kReversed, kFewUnique };

// The generator is seeded anew on each call, so the same shape and n give the same vector to every
// sorter.
std::vector<int> Ints(Shape shape, size_t n)
{
    std::mt19937 rng(42);
    std::vector<int> v(n);
    for (size_t i = 0; i < n; ++i) {
        switch (shape) {
        // The generator yields 32-bit unsigned values; the cast spreads them over negative and
        // positive ints.
        case kRandom: v[i] = static_cast<int>(rng()); break;
        case kSorted: v[i] = static_cast<int>(i); break;
        // Strictly descending: for n = 1000000 the values run from 1000000 down to 1.
        case kReversed: v[i] = static_cast<int>(n - i); break;
        // Only the values 0 to 7 occur, so a million elements hold roughly 125000 copies of each,
        // which stresses how a sorter handles equal keys.
        case kFewUnique: v[i] = static_cast<int>(rng() % 8); break;
        }
    }
    return v;
}

// Subtracting two booleans gives -1, 0 or 1: for 3 and 7 it is 0 - 1 = -1. Returning x - y instead
// could overflow for operands of opposite sign. The same function is handed to VYN_qsort and
// qsort, so its calling convention has to suit both.
int VYNCALL CompareInt(const void *a, const void *b)
{
    const int x = *static_cast<const int *>(a);
    const int y = *static_cast<const int *>(b);
    return (x > y) - (x < y);
}

// The payload is derived from the key, so a sorter that moves only part of an element leaves a
// record that no longer agrees with itself.
struct Record {
    uint64_t key;
    uint64_t payload[2]; // 24 bytes
};

// Orders by key alone. A 64-bit difference would not fit the int result, hence the two
// comparisons. Records with equal keys also have equal payloads, so their relative order cannot be
// observed.
int VYNCALL CompareRecord(const void *a, const void *b)
{
    const uint64_t x = static_cast<const Record *>(a)->key;
    const uint64_t y = static_cast<const Record *>(b)->key;
    return (x > y) - (x < y);
}

std::vector<Record> Records(size_t n)
{
    std::mt19937_64 rng(7);
    std::vector<Record> v(n);
    for (Record &r : v) {
        // Keys lie in 0 to 49999, so the 100000 records of the benchmark average two per key and
        // ties are common.
        r.key = rng() % 50000;
        r.payload[0] = r.key;
        r.payload[1] = ~r.key;
    }
    return v;
}

template <class Sorter>
void SortInts(benchmark::State &state, Sorter sorter)
{
    // The benchmark argument is the numeric value of a Shape, and the cast relies on the
    // registrations passing only values of that enum.
    const std::vector<int> input = Ints(static_cast<Shape>(state.range(0)), 1000000);
    std::vector<int> expected = input;
    std::sort(expected.begin(), expected.end());
    std::vector<int> work = input;
    // One untimed run is checked against std::sort, whose result is unique for ints, so comparing
    // whole vectors is enough.
    sorter(work);
    Require(work == expected, "int sort");
    for (auto _ : state) {
        state.PauseTiming();
        // Without this copy, every pass after the first would sort data that is already sorted. It
        // runs with the timer paused, and since the sizes match it reuses the storage of work.
        work = input;
        state.ResumeTiming();
        sorter(work);
        benchmark::ClobberMemory();
    }
}

void BM_sort_ints_VYN_qsort(benchmark::State &state)
{
    SortInts(state, [](std::vector<int> &v) { VYN_qsort(v.data(), v.size(), sizeof(int), CompareInt); });
}
void BM_sort_ints_glibc_qsort(benchmark::State &state)
{
    SortInts(state, [](std::vector<int> &v) { qsort(v.data(), v.size(), sizeof(int), CompareInt); });
}
// Here the comparison is the built-in < on int, which the compiler can inline, while the qsort
// variants call CompareInt through a pointer.
void BM_sort_ints_std_sort(benchmark::State &state)
{
    SortInts(state, [](std::vector<int> &v) { std::sort(v.begin(), v.end()); });
}
// DenseRange includes both ends, so this runs shapes 0 to 3. A new Shape is covered only if it
// lies between kRandom and kFewUnique.
BENCHMARK(BM_sort_ints_VYN_qsort)->DenseRange(kRandom, kFewUnique)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_ints_glibc_qsort)->DenseRange(kRandom, kFewUnique)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_ints_std_sort)->DenseRange(kRandom, kFewUnique)->Unit(benchmark::kMillisecond);

template <class Sorter>
void SortRecords(benchmark::State &state, Sorter sorter)
{
    const std::vector<Record> input = Records(100000);
    std::vector<Record> work = input;
    sorter(work);
    for (size_t i = 0; i < work.size(); ++i) {
        // Needs no reference sort: neighbours must be in order, and each payload is recomputed
        // from its key. The i == 0 test comes first so that work[i - 1] is not read before the
        // start.
        Require((i == 0 || work[i - 1].key <= work[i].key) && work[i].payload[0] == work[i].key &&
                    work[i].payload[1] == ~work[i].key,
                "record sort");
    }
    for (auto _ : state) {
        state.PauseTiming();
        work = input;
        state.ResumeTiming();
        sorter(work);
        benchmark::ClobberMemory();
    }
}

void BM_sort_records_VYN_qsort(benchmark::State &state)
{
    SortRecords(state, [](std::vector<Record> &v) { VYN_qsort(v.data(), v.size(), sizeof(Record), CompareRecord); });
}
void BM_sort_records_glibc_qsort(benchmark::State &state)
{
    SortRecords(state, [](std::vector<Record> &v) { qsort(v.data(), v.size(), sizeof(Record), CompareRecord); });
}
BENCHMARK(BM_sort_records_VYN_qsort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_records_glibc_qsort)->Unit(benchmark::kMillisecond);

// Memory blocks ------------------------------------------------------------------------

template <bool Vyn>
void MemcpyBench(benchmark::State &state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<char> src(n, 'a'), dst(n);
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps the low byte, so i = 9 gives 279 - 256 = 23. As 31 is odd, 256
        // consecutive bytes are all different, and a copy shifted by a few bytes would show.
        src[i] = static_cast<char>(i * 31);
    }
    // dst starts zeroed, so equality with src proves that the bytes were really copied.
    VYN_memcpy(dst.data(), src.data(), n);
    Require(dst == src, "memcpy");
    for (auto _ : state) {
        // Vyn is a template constant, so the choice can be settled at compile time and need not
        // cost a branch per iteration.
        if (Vyn) {
            VYN_memcpy(dst.data(), src.data(), n);
        } else {
            memcpy(dst.data(), src.data(), n);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

template <bool Vyn>
void MemsetBench(benchmark::State &state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<char> dst(n);
    VYN_memset(dst.data(), 0x5A, n);
    // 0x5A is 90, which a signed char can hold. A fill value of 0x80 or more would fail this
    // comparison where char is signed.
    Require(std::all_of(dst.begin(), dst.end(), [](char c) { return c == 0x5A; }), "memset");
    for (auto _ : state) {
        if (Vyn) {
            VYN_memset(dst.data(), 0x5A, n);
        } else {
            memset(dst.data(), 0x5A, n);
        }
        benchmark::ClobberMemory();
    }
    // Total bytes over all iterations, from which the library reports throughput, so the block
    // sizes can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// The sizes are 64 bytes, 4 KiB and 4 MiB (4 << 20 = 4194304).
BENCHMARK(MemcpyBench<true>)->Name("BM_memcpy_VYN")->Arg(64)->Arg(4096)->Arg(4 << 20);
BENCHMARK(MemcpyBench<false>)->Name("BM_memcpy_glibc")->Arg(64)->Arg(4096)->Arg(4 << 20);
BENCHMARK(MemsetBench<true>)->Name("BM_memset_VYN")->Arg(64)->Arg(4096)->Arg(4 << 20);
BENCHMARK(MemsetBench<false>)->Name("BM_memset_glibc")->Arg(64)->Arg(4096)->Arg(4 << 20);

// Number parsing -----------------------------------------------------------------------

const std::vector<std::string> &Numbers()
{
    // The lambda runs once, on the first call; both StrtodBench variants then parse the very same
    // strings.
    static std::vector<std::string> numbers = [] {
        std::mt19937_64 rng(3);
        std::uniform_real_distribution<double> dist(-1e6, 1e6);
        std::vector<std::string> out;
        char buf[64];
        for (int i = 0; i < 1000; ++i) {
            // 17 significant digits are enough to identify any double exactly, so these are long
            // inputs that demand correct rounding.
            snprintf(buf, sizeof(buf), "%.17g", dist(rng));
            out.emplace_back(buf);
        }
        return out;
    }();
    return numbers;
}

template <bool Vyn>
void StrtodBench(benchmark::State &state)
{
    const std::vector<std::string> &numbers = Numbers();
    for (const std::string &s : numbers) {
        // Exact equality, with no tolerance: a result off by one unit in the last place aborts the
        // run.
        Require(VYN_strtod(s.c_str(), nullptr) == strtod(s.c_str(), nullptr), "strtod");
    }
    for (auto _ : state) {
        double sum = 0;
        for (const std::string &s : numbers) {
            // Adding the results up makes each parse contribute to a value that is kept alive
            // after the inner loop.
            sum += Vyn ? VYN_strtod(s.c_str(), nullptr) : strtod(s.c_str(), nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(numbers.size()));
}
BENCHMARK(StrtodBench<true>)->Name("BM_strtod_VYN");
BENCHMARK(StrtodBench<false>)->Name("BM_strtod_glibc");

// CRC-32 -------------------------------------------------------------------------------

template <bool Vyn>
void Crc32Bench(benchmark::State &state)
{
    std::vector<unsigned char> data(64 * 1024);
    std::mt19937 rng(11);
    for (unsigned char &b : data) {
        b = static_cast<unsigned char>(rng());
    }
    // Both checksums start from 0 over the same 65536 bytes, a length that fits zlib's uInt.
    Require(VYN_crc32(0, data.data(), data.size()) == crc32(0, data.data(), static_cast<uInt>(data.size())),
            "crc32");
    for (auto _ : state) {
        // zlib returns an unsigned long, so the cast brings its result to 32 bits.
        benchmark::DoNotOptimize(Vyn ? VYN_crc32(0, data.data(), data.size())
                                     : static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(Crc32Bench<true>)->Name("BM_crc32_VYN");
BENCHMARK(Crc32Bench<false>)->Name("BM_crc32_zlib");

// ASCII case-insensitive comparison (full folding must not cost much on plain ASCII) ------

template <bool Vyn>
void StrcasecmpBench(benchmark::State &state)
{
    // The strings differ only in letter case, so a comparison cannot stop early and has to run to
    // the terminator.
    const std::string a = "The Quick Brown Fox Jumps Over The Lazy Dog, again and again";
    std::string b = a;
    std::transform(b.begin(), b.end(), b.begin(), [](char c) { return static_cast<char>(toupper(c)); });
    Require(VYN_strcasecmp(a.c_str(), b.c_str()) == 0 && strcasecmp(a.c_str(), b.c_str()) == 0, "strcasecmp");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Vyn ? VYN_strcasecmp(a.c_str(), b.c_str()) : strcasecmp(a.c_str(), b.c_str()));
    }
}
BENCHMARK(StrcasecmpBench<true>)->Name("BM_strcasecmp_ascii_VYN");
BENCHMARK(StrcasecmpBench<false>)->Name("BM_strcasecmp_ascii_glibc");

} // namespace

BENCHMARK_MAIN();
