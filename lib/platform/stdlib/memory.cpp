// The replaceable allocator behind every allocation of the library.
#include "VYN_internal.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Routes allocations through a table of four function pointers that starts out with the C
// library's functions and can be replaced as a whole. The wrappers adjust zero sizes and report
// failure through VYN_OutOfMemory, so the functions in the table need do neither. Aligned blocks
// are built on top of VYN_malloc and therefore follow the same table, but they must be released
// with VYN_aligned_free.
struct MemoryFunctions {
    VYN_malloc_func malloc_func;
    VYN_calloc_func calloc_func;
    VYN_realloc_func realloc_func;
    VYN_free_func free_func;
};

void *RealMalloc(size_t size) { return malloc(size); }
void *RealCalloc(size_t nmemb, size_t size) { return calloc(nmemb, size); }
void *RealRealloc(void *mem, size_t size) { return realloc(mem, size); }
void RealFree(void *mem) { free(mem); }

const MemoryFunctions g_original = { RealMalloc, RealCalloc, RealRealloc, RealFree };
// Plain process-wide table: replacing the allocator must happen before any allocation.
MemoryFunctions g_memory = g_original;

// Null output pointers are skipped, so a caller can ask for just some of the functions.
void CopyOut(const MemoryFunctions &from, VYN_malloc_func *malloc_func, VYN_calloc_func *calloc_func,
             VYN_realloc_func *realloc_func, VYN_free_func *free_func)
{
    if (malloc_func) {
        *malloc_func = from.malloc_func;
    }
    if (calloc_func) {
        *calloc_func = from.calloc_func;
    }
    if (realloc_func) {
        *realloc_func = from.realloc_func;
    }
    if (free_func) {
        *free_func = from.free_func;
    }
}

} // namespace

void *VYN_malloc(size_t size)
{
    // malloc(0) may return null. Asking for one byte instead makes null mean failure and nothing
    // else.
    void *mem = g_memory.malloc_func(size ? size : 1);
    if (!mem) {
        VYN_OutOfMemory();
    }
    return mem;
}

void *VYN_calloc(size_t nmemb, size_t size)
{
    if (!nmemb || !size) {
        // Both become 1, because a single zero factor would still make the product zero.
        nmemb = size = 1;
    }
    void *mem = g_memory.calloc_func(nmemb, size);
    if (!mem) {
        VYN_OutOfMemory();
    }
    return mem;
}

void *VYN_realloc(void *mem, size_t size)
{
    // Size 0 becomes 1, since realloc with size 0 may free the block and return null, which would
    // look like a failure.
    void *result = g_memory.realloc_func(mem, size ? size : 1);
    if (!result) {
        VYN_OutOfMemory();
    }
    return result;
}

void VYN_free(void *mem)
{
    // A replacement free function is therefore not called with null.
    if (mem) {
        g_memory.free_func(mem);
    }
}

// Returns the C library set even after a replacement, so a custom allocator can build on it.
void VYN_GetOriginalMemoryFunctions(VYN_malloc_func *malloc_func, VYN_calloc_func *calloc_func,
                                    VYN_realloc_func *realloc_func, VYN_free_func *free_func)
{
    CopyOut(g_original, malloc_func, calloc_func, realloc_func, free_func);
}

void VYN_GetMemoryFunctions(VYN_malloc_func *malloc_func, VYN_calloc_func *calloc_func,
                            VYN_realloc_func *realloc_func, VYN_free_func *free_func)
{
    CopyOut(g_memory, malloc_func, calloc_func, realloc_func, free_func);
}

// The four must come as one set, because a block from one allocator cannot be released by another.
// Nothing changes if one of them is null.
bool VYN_SetMemoryFunctions(VYN_malloc_func malloc_func, VYN_calloc_func calloc_func,
                            VYN_realloc_func realloc_func, VYN_free_func free_func)
{
    if (!malloc_func) {
        return VYN_SetInvalidParamError("malloc_func");
    }
    if (!calloc_func) {
        return VYN_SetInvalidParamError("calloc_func");
    }
    if (!realloc_func) {
        return VYN_SetInvalidParamError("realloc_func");
    }
    if (!free_func) {
        return VYN_SetInvalidParamError("free_func");
    }
    g_memory = { malloc_func, calloc_func, realloc_func, free_func };
    return true;
}

int VYN_GetNumAllocations(void)
{
    return -1; // allocations are not counted
}

// The block's own address sits in the 8 bytes before the aligned result, so any alignment
// (not only powers of two) works with a plain malloc underneath.
void *VYN_aligned_alloc(size_t alignment, size_t size)
{
    if (alignment <= 8) {
        // Keeps the alignment from being zero, which would break the divisions below, and gives
        // aligned pointers room for an 8-byte address.
        alignment = 8;
    }
    size_t sum;
    if (__builtin_add_overflow(size, alignment, &sum) || sum >= SIZE_MAX - 7) {
        VYN_OutOfMemory();
        return nullptr;
    }
    // Pads size up to a multiple of the alignment: 20 bytes at alignment 16 get 12 more. A size
    // that is already a multiple gets one full extra unit.
    const size_t tail = alignment - (size % alignment);
    size_t total;
    if (__builtin_add_overflow(size, alignment, &total) || __builtin_add_overflow(total, tail, &total) ||
        __builtin_add_overflow(total, 8, &total)) {
        VYN_OutOfMemory();
        return nullptr;
    }
    void *block = VYN_malloc(total);
    if (!block) {
        return nullptr;
    }
    // Skipping 8 bytes before rounding up guarantees room for the stored address. A block at 1008
    // with alignment 16 has base 1016, which rounds up to 1024, and the address goes to 1016.
    const uintptr_t base = reinterpret_cast<uintptr_t>(block) + 8;
    const uintptr_t aligned = ((base + alignment - 1) / alignment) * alignment;
    uint8_t *result = reinterpret_cast<uint8_t *>(aligned);
    // Copied bytewise, as the slot need not be aligned for a pointer when the alignment is
    // something like 12.
    memcpy(result - 8, &block, sizeof(block));
    memset(result + size, 0, tail);
    return result;
}

// Accepts only pointers from VYN_aligned_alloc, as it reads the address of the real block from the
// 8 bytes in front; null is ignored.
void VYN_aligned_free(void *mem)
{
    if (!mem) {
        return;
    }
    void *block;
    memcpy(&block, static_cast<uint8_t *>(mem) - 8, sizeof(block));
    VYN_free(block);
}
