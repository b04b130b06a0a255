// Counts and sizes read once from the system: cores, cache line, memory, page size.
#include "VYN_internal.h"

#include <atomic>
#include <unistd.h>

namespace {

// -1 = not read yet. Racing first readers store the same value.
std::atomic<int> g_num_cores{-1};
// A result of 0 means the size could not be read. It is cached like any other, since only negative
// values trigger a read.
std::atomic<int> g_system_ram_mib{-1};
std::atomic<int> g_page_size{-1};

} // namespace

int VYN_GetNumLogicalCPUCores(void)
{
    // Relaxed order is enough because the number stands alone and publishes no other data.
    int cores = g_num_cores.load(std::memory_order_relaxed);
    if (cores < 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        cores = (online < 1) ? 1 : static_cast<int>(online);
        g_num_cores.store(cores, std::memory_order_relaxed);
    }
    return cores;
}

int VYN_GetCPUCacheLineSize(void)
{
    const long size = sysconf(_SC_LEVEL1_DCACHE_LINESIZE);
    // The system may report 0 or -1 when it does not know the size; the built-in constant then
    // stands in.
    return (size <= 0) ? VYN_CACHELINE_SIZE : static_cast<int>(size);
}

int VYN_GetSystemRAM(void)
{
    int mib = g_system_ram_mib.load(std::memory_order_relaxed);
    if (mib < 0) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page_size = sysconf(_SC_PAGESIZE);
        mib = 0;
        if (pages > 0 && page_size > 0) {
            // The product is formed in 64 bits, as it can exceed a 32-bit long: 2097152 pages of
            // 4096 bytes give 8192 MiB.
            mib = static_cast<int>((static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size)) / 1048576u);
        }
        g_system_ram_mib.store(mib, std::memory_order_relaxed);
    }
    return mib;
}

int VYN_GetSystemPageSize(void)
{
    int size = g_page_size.load(std::memory_order_relaxed);
    if (size < 0) {
        long value = sysconf(_SC_PAGESIZE);
        if (value <= 0) {
            value = getpagesize();
        }
        size = (value < 0) ? 0 : static_cast<int>(value);
        g_page_size.store(size, std::memory_order_relaxed);
    }
    return size;
}
