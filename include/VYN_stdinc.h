/* Basic types, memory, strings, formatting, sorting, maths and the environment. */
#ifndef VYN_stdinc_h_
#define VYN_stdinc_h_

#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "VYN_begin_code.h"

typedef void *(VYNCALL *VYN_malloc_func)(size_t size);
typedef void *(VYNCALL *VYN_calloc_func)(size_t nmemb, size_t size);
typedef void *(VYNCALL *VYN_realloc_func)(void *mem, size_t size);
typedef void (VYNCALL *VYN_free_func)(void *mem);

extern VYN_DECLSPEC void *VYNCALL VYN_malloc(size_t size);
extern VYN_DECLSPEC void *VYNCALL VYN_calloc(size_t nmemb, size_t size);
extern VYN_DECLSPEC void *VYNCALL VYN_realloc(void *mem, size_t size);
extern VYN_DECLSPEC void VYNCALL VYN_free(void *mem);

#include "VYN_end_code.h"

#endif /* VYN_stdinc_h_ */
