// CPU details that are not part of the public interface.
#pragma once

#include "VYN_stdinc.h"

// Features the processor itself offers (before the "VYN_CPU_FEATURE_MASK" hint).
uint32_t VYN_DetectCPUFeatures(void);
// Applies a "VYN_CPU_FEATURE_MASK" value to all bits: the mask of features it leaves enabled.
uint32_t VYN_ParseCPUFeatureMask(const char *hint);
// The processor vendor text (at most 12 characters): "Unknown" when it cannot be asked.
const char *VYN_GetCPUVendorText(void);

enum : uint32_t {
    VYN_CPU_HAS_ALTIVEC = 0x1,
    VYN_CPU_HAS_MMX = 0x2,
    VYN_CPU_HAS_SSE = 0x4,
    VYN_CPU_HAS_SSE2 = 0x8,
    VYN_CPU_HAS_SSE3 = 0x10,
    VYN_CPU_HAS_SSE41 = 0x20,
    VYN_CPU_HAS_SSE42 = 0x40,
    VYN_CPU_HAS_AVX = 0x80,
    VYN_CPU_HAS_AVX2 = 0x100,
    VYN_CPU_HAS_NEON = 0x200,
    VYN_CPU_HAS_AVX512F = 0x400,
    VYN_CPU_HAS_ARMSIMD = 0x800,
    VYN_CPU_HAS_LSX = 0x1000,
    VYN_CPU_HAS_LASX = 0x2000,
    VYN_CPU_HAS_ALL = 0xFFFFFFFF,
};
