// Sequential reads of a page-cached file through a VYN_IOStream against fread, in the same
// chunk sizes; both read loops checksum what they read and must agree.
#include "VYN.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A whole number of 1 MiB blocks, 64 of them, so the loop in TestFile writes exactly this size.
constexpr size_t kFileSize = 64u << 20;

const std::string &TestFile()
{
    static const std::string path = [] {
        std::string p = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        "/vyn_iostream_bench.bin";
        FILE *f = std::fopen(p.c_str(), "wb");
        std::vector<unsigned char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<unsigned char>(i * 131 + 7);
        }
        for (size_t written = 0; written < kFileSize; written += block.size()) {
            std::fwrite(block.data(), 1, block.size(), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

uint64_t Sum(const unsigned char *data, size_t n)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < n; i += 64) {
        // One byte in 64 is sampled, so summing adds little to the read time. The sampling
        // restarts with each buffer, so the two loops agree as long as reads begin at multiples of
        // 64 bytes, as full chunks of 4096, 65536 and 1 << 20 do.
        sum += data[i];
    }
    return sum;
}

uint64_t ReadWithStdio(size_t chunk, std::vector<unsigned char> &buffer)
{
    FILE *f = std::fopen(TestFile().c_str(), "rb");
    uint64_t sum = 0;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, chunk, f)) > 0) {
        sum += Sum(buffer.data(), got);
    }
    std::fclose(f);
    return sum;
}

uint64_t ReadWithStream(size_t chunk, std::vector<unsigned char> &buffer)
{
    VYN_IOStream *io = VYN_IOFromFile(TestFile().c_str(), "rb");
    if (!io) {
        // The expected sum is not zero (the samples in each 256 bytes are 7, 199, 135 and 71), so
        // 0 makes BM_Read report the failed open.
        return 0;
    }
    uint64_t sum = 0;
    size_t got;
    while ((got = VYN_ReadIO(io, buffer.data(), chunk)) > 0) {
        sum += Sum(buffer.data(), got);
    }
    VYN_CloseIO(io);
    return sum;
}

template <uint64_t (*Read)(size_t, std::vector<unsigned char> &)>
void BM_Read(benchmark::State &state)
{
    const size_t chunk = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> buffer(chunk);
    static std::vector<unsigned char> reference_buffer(1 << 20);
    // Computed outside the timed loop; this pass also reads the whole file once, which brings it
    // into the page cache.
    const uint64_t expected = ReadWithStdio(1 << 20, reference_buffer);
    for (auto _ : state) {
        if (Read(chunk, buffer) != expected) {
            state.SkipWithError("the stream read other bytes than fread");
            // SkipWithError does not leave a running loop by itself.
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

BENCHMARK(BM_Read<ReadWithStdio>)->Name("fread")->Arg(4096)->Arg(65536)->Arg(1 << 20);
BENCHMARK(BM_Read<ReadWithStream>)->Name("VYN_ReadIO")->Arg(4096)->Arg(65536)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
