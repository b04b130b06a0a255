// Loading 1,000 small files: VYN_LoadFileAsync on one queue (the worker pool reads them in
// parallel) against a loop of synchronous VYN_LoadFile calls. The files are page-cached after
// the first iteration, so this measures the library's overhead and the pool's parallelism.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VYN.h"

namespace {

// Sets how many outcomes the asynchronous loop waits for as well as how many files are written, so
// both must use this one constant.
constexpr int kFiles = 1000;

// Owns a temporary directory of equally sized files and removes it on destruction. If the
// directory cannot be made, dir and paths both stay empty and the destructor has nothing to
// delete.
struct Files {
    std::string dir;
    std::vector<std::string> paths;

    explicit Files(size_t size)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vyn-asyncio-bench-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, so it needs a writable string,
        // and pattern holds the real name afterwards.
        if (!mkdtemp(pattern.data())) {
            return;
        }
        dir = pattern;
        std::string bytes(size, 'x');
        for (int i = 0; i < kFiles; ++i) {
            paths.push_back(dir + "/f" + std::to_string(i));
            FILE *f = std::fopen(paths.back().c_str(), "wb");
            if (f) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
    }
    ~Files()
    {
        // Passing an error_code makes remove_all report file system errors through it; an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        if (!dir.empty()) {
            std::filesystem::remove_all(dir, ec);
        }
    }
};

void BM_LoadFileSync(benchmark::State &state)
{
    // The argument is the file size in bytes. The files are written here, before the timed loop.
    Files files(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string &path : files.paths) {
            size_t size = 0;
            void *data = VYN_LoadFile(path.c_str(), &size);
            total += size;
            VYN_free(data);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LoadFileSync)->Arg(512)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_LoadFileAsync(benchmark::State &state)
{
    Files files(static_cast<size_t>(state.range(0)));
    VYN_AsyncIOQueue *queue = VYN_CreateAsyncIOQueue();
    for (auto _ : state) {
        for (const std::string &path : files.paths) {
            // The user data is null because outcomes are only counted and summed, not matched to
            // their paths.
            if (!VYN_LoadFileAsync(path.c_str(), queue, nullptr)) {
                state.SkipWithError(VYN_GetError());
                break;
            }
        }
        size_t total = 0;
        int received = 0;
        while (received < kFiles) {
            VYN_AsyncIOOutcome outcome;
            if (VYN_WaitAsyncIOResult(queue, &outcome, -1)) {
                ++received;
                total += outcome.bytes_transferred;
                // The receiver releases each buffer, inside the timing just as the synchronous
                // loop does.
                VYN_free(outcome.buffer);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    VYN_DestroyAsyncIOQueue(queue); // also collects the last internal closes
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LoadFileAsync)->Arg(512)->Arg(16384)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
