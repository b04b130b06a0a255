/* CPU and memory information. */
#ifndef VYN_cpuinfo_h_
#define VYN_cpuinfo_h_

#include "VYN_stdinc.h"

/* A cache line size at least as large as that of any processor the library runs on; use it
   to keep data touched by different threads apart. */
#define VYN_CACHELINE_SIZE 128

#include "VYN_begin_code.h"

/* Processors online; at least 1. */
extern VYN_DECLSPEC int VYNCALL VYN_GetNumLogicalCPUCores(void);
/* Level-1 data cache line size in bytes (VYN_CACHELINE_SIZE when the system does not say). */
extern VYN_DECLSPEC int VYNCALL VYN_GetCPUCacheLineSize(void);

/* Instruction sets that may be used. The "VYN_CPU_FEATURE_MASK" hint can switch detected
   features off (e.g. "-neon", or "-all,sse2"), never on. */
extern VYN_DECLSPEC bool VYNCALL VYN_HasAltiVec(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasMMX(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasSSE(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasSSE2(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasSSE3(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasSSE41(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasSSE42(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasAVX(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasAVX2(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasAVX512F(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasARMSIMD(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasNEON(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasLSX(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasLASX(void);

/* Physical memory in MiB. */
extern VYN_DECLSPEC int VYNCALL VYN_GetSystemRAM(void);
/* Memory page size in bytes. */
extern VYN_DECLSPEC int VYNCALL VYN_GetSystemPageSize(void);
/* Alignment in bytes that pixel and sample buffers need for the SIMD code paths. */
extern VYN_DECLSPEC size_t VYNCALL VYN_GetSIMDAlignment(void);

#include "VYN_end_code.h"

#endif /* VYN_cpuinfo_h_ */
