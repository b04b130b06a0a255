// What the processor offers: SIMD features and the vendor text.
#include "VYN_internal.h"

#include "platform/cpuinfo/cpuinfo_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <atomic>
#include <cpuid.h>
#include <string.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Asks the processor and the compiler runtime, which also checks that the OS saves the wider
// registers (AVX state needs OS support, not just the CPUID bit).
uint32_t DetectX86Features()
{
    __builtin_cpu_init();
    uint32_t features = 0;
    if (__builtin_cpu_supports("mmx")) features |= VYN_CPU_HAS_MMX;
    if (__builtin_cpu_supports("sse")) features |= VYN_CPU_HAS_SSE;
    if (__builtin_cpu_supports("sse2")) features |= VYN_CPU_HAS_SSE2;
    if (__builtin_cpu_supports("sse3")) features |= VYN_CPU_HAS_SSE3;
    if (__builtin_cpu_supports("sse4.1")) features |= VYN_CPU_HAS_SSE41;
    if (__builtin_cpu_supports("sse4.2")) features |= VYN_CPU_HAS_SSE42;
    if (__builtin_cpu_supports("avx")) features |= VYN_CPU_HAS_AVX;
    if (__builtin_cpu_supports("avx2")) features |= VYN_CPU_HAS_AVX2;
    if (__builtin_cpu_supports("avx512f")) features |= VYN_CPU_HAS_AVX512F;
    return features;
}

} // namespace
#endif

uint32_t VYN_DetectCPUFeatures(void)
{
#if defined(__aarch64__)
    // Every 64-bit ARM processor has Advanced SIMD.
    return VYN_CPU_HAS_NEON | VYN_CPU_HAS_ARMSIMD;
#elif defined(__x86_64__) || defined(__i386__)
    return DetectX86Features();
#else
    return 0;
#endif
}

const char *VYN_GetCPUVendorText(void)
{
#if defined(__x86_64__) || defined(__i386__)
    // Vendor text of leaf 0: EBX, EDX, ECX, twelve characters. Computed once; racing first
    // callers write identical bytes before publishing.
    static char vendor[13];
    static std::atomic<bool> known{false};
    if (!known.load(std::memory_order_acquire)) {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        char text[13] = "Unknown";
        if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
            memcpy(text + 0, &ebx, 4);
            memcpy(text + 4, &edx, 4);
            memcpy(text + 8, &ecx, 4);
            text[12] = '\0';
        }
        static VYN_SpinLock lock = 0;
        VYN_LockSpinlock(&lock);
        if (!known.load(std::memory_order_relaxed)) {
            memcpy(vendor, text, sizeof(vendor));
            known.store(true, std::memory_order_release);
        }
        VYN_UnlockSpinlock(&lock);
    }
    return vendor;
#else
    return "Unknown";
#endif
}
