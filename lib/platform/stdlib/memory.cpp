// The replaceable allocator behind every allocation of the library.
#include "VYN_internal.h"

#include <stdlib.h>

namespace {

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

MemoryFunctions g_memory = { RealMalloc, RealCalloc, RealRealloc, RealFree };

} // namespace

void *VYN_malloc(size_t size)
{
    void *mem = g_memory.malloc_func(size ? size : 1);
    if (!mem) {
        VYN_OutOfMemory();
    }
    return mem;
}

void *VYN_calloc(size_t nmemb, size_t size)
{
    if (!nmemb || !size) {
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
    void *result = g_memory.realloc_func(mem, size ? size : 1);
    if (!result) {
        VYN_OutOfMemory();
    }
    return result;
}

void VYN_free(void *mem)
{
    if (mem) {
        g_memory.free_func(mem);
    }
}
