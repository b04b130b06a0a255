/* Basic types, memory, strings, formatting, sorting, maths and the environment. */
#ifndef VYN_stdinc_h_
#define VYN_stdinc_h_

#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

/* Helper macros. */
#define VYN_arraysize(array) (sizeof(array) / sizeof((array)[0]))
/* The chosen argument is evaluated twice, so keep side effects out: with i = 3, VYN_min(i++, 10)
   compares 3, yields 4 and leaves i at 5. */
#define VYN_min(x, y) (((x) < (y)) ? (x) : (y))
/* The usual C conversions apply: VYN_max(-1, 1u) compares -1 as the largest unsigned int and
   returns that value. A NaN on either side makes the comparison false, so y wins. */
#define VYN_max(x, y) (((x) > (y)) ? (x) : (y))
/* The lower bound is tested first and a must not exceed b: VYN_clamp(5, 10, 0) gives 10, yet
   VYN_clamp(12, 10, 0) gives 0. A NaN x fails both tests and comes back unchanged. */
#define VYN_clamp(x, a, b) (((x) < (a)) ? (a) : (((x) > (b)) ? (b) : (x)))
/* A lands in the lowest byte, so 'R', 'I', 'F', 'F' gives 0x46464952, which reads R, I, F, F in
   little-endian memory. The uint8_t cast stops a negative char from spreading ones over the higher
   bytes, and the uint32_t cast keeps the shift by 24 out of a signed int's sign bit. */
#define VYN_FOURCC(A, B, C, D) \
    (((uint32_t)(uint8_t)(A) << 0) | ((uint32_t)(uint8_t)(B) << 8) | \
     ((uint32_t)(uint8_t)(C) << 16) | ((uint32_t)(uint8_t)(D) << 24))
/* Takes the object itself, not a pointer to it. Given a pointer variable, it clears the pointer
   and leaves the pointed-to data alone. */
#define VYN_zero(x) VYN_memset(&(x), 0, sizeof((x)))
/* Takes a pointer and clears exactly one element of its type, so for a block of ten structs it
   clears just the first. The type must be complete, because its size sets the length. */
#define VYN_zerop(x) VYN_memset((x), 0, sizeof(*(x)))
/* Needs a real array in scope. An array parameter has already decayed to a pointer, so for int
   buf[100] as a parameter sizeof gives 8 on a 64-bit target and 392 of the 400 bytes stay
   untouched. */
#define VYN_zeroa(x) VYN_memset((x), 0, sizeof((x)))

#define VYN_PI_D 3.141592653589793238462643383279502884
/* The F suffix keeps float expressions in float; the double constant would promote the whole
   expression to double. */
#define VYN_PI_F 3.141592653589793238462643383279502884F

/* U+FFFD, returned for invalid or truncated UTF-8 and written in place of bad code points. */
#define VYN_INVALID_UNICODE_CODEPOINT 0xFFFD

#include "VYN_begin_code.h"

/* Allocation. */
typedef void *(VYNCALL *VYN_malloc_func)(size_t size);
typedef void *(VYNCALL *VYN_calloc_func)(size_t nmemb, size_t size);
typedef void *(VYNCALL *VYN_realloc_func)(void *mem, size_t size);
typedef void (VYNCALL *VYN_free_func)(void *mem);

extern VYN_DECLSPEC void *VYNCALL VYN_malloc(size_t size);
extern VYN_DECLSPEC void *VYNCALL VYN_calloc(size_t nmemb, size_t size);
extern VYN_DECLSPEC void *VYNCALL VYN_realloc(void *mem, size_t size);
extern VYN_DECLSPEC void VYNCALL VYN_free(void *mem);
/* Alignment comes before size, and both are size_t, so swapped arguments still compile. Release
   the block with VYN_aligned_free, not VYN_free, since an aligned address can differ from the
   start of the underlying block. */
extern VYN_DECLSPEC void *VYNCALL VYN_aligned_alloc(size_t alignment, size_t size);
extern VYN_DECLSPEC void VYNCALL VYN_aligned_free(void *mem);
extern VYN_DECLSPEC void VYNCALL VYN_GetOriginalMemoryFunctions(VYN_malloc_func *malloc_func,
                                                                VYN_calloc_func *calloc_func,
                                                                VYN_realloc_func *realloc_func,
                                                                VYN_free_func *free_func);
/* The out parameters have the same types and order as the arguments of VYN_SetMemoryFunctions, so
   a set saved here can be passed back there unchanged. */
extern VYN_DECLSPEC void VYNCALL VYN_GetMemoryFunctions(VYN_malloc_func *malloc_func,
                                                        VYN_calloc_func *calloc_func,
                                                        VYN_realloc_func *realloc_func,
                                                        VYN_free_func *free_func);
/* The four functions are given together because a block must be resized and freed by the allocator
   that made it. Changing them while older blocks are still live would hand those blocks to the
   wrong free function, so do it before anything is allocated. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetMemoryFunctions(VYN_malloc_func malloc_func,
                                                        VYN_calloc_func calloc_func,
                                                        VYN_realloc_func realloc_func,
                                                        VYN_free_func free_func);
extern VYN_DECLSPEC int VYNCALL VYN_GetNumAllocations(void);

/* Environment variables. */
typedef struct VYN_Environment VYN_Environment;

extern VYN_DECLSPEC VYN_Environment *VYNCALL VYN_GetEnvironment(void);
extern VYN_DECLSPEC VYN_Environment *VYNCALL VYN_CreateEnvironment(bool populated);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetEnvironmentVariable(VYN_Environment *env, const char *name);
extern VYN_DECLSPEC char **VYNCALL VYN_GetEnvironmentVariables(VYN_Environment *env);
extern VYN_DECLSPEC bool VYNCALL VYN_SetEnvironmentVariable(VYN_Environment *env, const char *name,
                                                            const char *value, bool overwrite);
extern VYN_DECLSPEC bool VYNCALL VYN_UnsetEnvironmentVariable(VYN_Environment *env, const char *name);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyEnvironment(VYN_Environment *env);
extern VYN_DECLSPEC const char *VYNCALL VYN_getenv(const char *name);
extern VYN_DECLSPEC const char *VYNCALL VYN_getenv_unsafe(const char *name);
/* Works without an environment object and returns int, not bool. C's setenv returns 0 on success,
   so don't carry over the truth test used for VYN_SetEnvironmentVariable without checking. */
extern VYN_DECLSPEC int VYNCALL VYN_setenv_unsafe(const char *name, const char *value, int overwrite);
extern VYN_DECLSPEC int VYNCALL VYN_unsetenv_unsafe(const char *name);

/* Sorting and searching. */
typedef int (VYNCALL *VYN_CompareCallback)(const void *a, const void *b);
/* userdata comes first here, while glibc's qsort_r passes it last. A comparator written for glibc
   needs its parameters reordered; a cast would silence the compiler and mix up the pointers. */
typedef int (VYNCALL *VYN_CompareCallback_r)(void *userdata, const void *a, const void *b);

/* The comparator must give a consistent order by the sign of its result. For ints use (a > b) - (a
   < b), since a - b overflows for values such as 2000000000 and -2000000000. */
extern VYN_DECLSPEC void VYNCALL VYN_qsort(void *base, size_t nmemb, size_t size, VYN_CompareCallback compare);
/* As in C, the array must already be sorted by the same ordering that compare uses. The result
   drops the const of base, so the caller has to remember when the array is read-only. */
extern VYN_DECLSPEC void *VYNCALL VYN_bsearch(const void *key, const void *base, size_t nmemb, size_t size,
                                              VYN_CompareCallback compare);
extern VYN_DECLSPEC void VYNCALL VYN_qsort_r(void *base, size_t nmemb, size_t size,
                                             VYN_CompareCallback_r compare, void *userdata);
/* Pass the same compare and the equivalent userdata that sorted the array; if userdata selects a
   different order, the search can miss entries that are present. */
extern VYN_DECLSPEC void *VYNCALL VYN_bsearch_r(const void *key, const void *base, size_t nmemb, size_t size,
                                                VYN_CompareCallback_r compare, void *userdata);

/* Pseudo-random numbers (not for cryptography). */
extern VYN_DECLSPEC void VYNCALL VYN_srand(uint64_t seed);
extern VYN_DECLSPEC int32_t VYNCALL VYN_rand(int32_t n);
extern VYN_DECLSPEC float VYNCALL VYN_randf(void);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_rand_bits(void);
/* The caller owns the state, so separate sequences need separate uint64_t variables. Pass the same
   variable on every call of a sequence, because the state advances through the pointer. */
extern VYN_DECLSPEC int32_t VYNCALL VYN_rand_r(uint64_t *state, int32_t n);
extern VYN_DECLSPEC float VYNCALL VYN_randf_r(uint64_t *state);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_rand_bits_r(uint64_t *state);

/* Maths. */
extern VYN_DECLSPEC int VYNCALL VYN_abs(int x);
extern VYN_DECLSPEC double VYNCALL VYN_acos(double x);
extern VYN_DECLSPEC float VYNCALL VYN_acosf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_asin(double x);
extern VYN_DECLSPEC float VYNCALL VYN_asinf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_atan(double x);
extern VYN_DECLSPEC float VYNCALL VYN_atanf(float x);
/* y comes first: (1, 0) gives half of pi, while (0, 1) gives 0. */
extern VYN_DECLSPEC double VYNCALL VYN_atan2(double y, double x);
extern VYN_DECLSPEC float VYNCALL VYN_atan2f(float y, float x);
extern VYN_DECLSPEC double VYNCALL VYN_ceil(double x);
extern VYN_DECLSPEC float VYNCALL VYN_ceilf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_copysign(double x, double y);
extern VYN_DECLSPEC float VYNCALL VYN_copysignf(float x, float y);
extern VYN_DECLSPEC double VYNCALL VYN_cos(double x);
extern VYN_DECLSPEC float VYNCALL VYN_cosf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_exp(double x);
extern VYN_DECLSPEC float VYNCALL VYN_expf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_fabs(double x);
extern VYN_DECLSPEC float VYNCALL VYN_fabsf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_floor(double x);
extern VYN_DECLSPEC float VYNCALL VYN_floorf(float x);
/* Rounds toward zero, so -2.5 becomes -2, where VYN_floor gives -3. */
extern VYN_DECLSPEC double VYNCALL VYN_trunc(double x);
extern VYN_DECLSPEC float VYNCALL VYN_truncf(float x);
/* The result takes the sign of x: -5.5 with 2 gives -1.5. Add y to a negative result when wrapping
   into a positive range. */
extern VYN_DECLSPEC double VYNCALL VYN_fmod(double x, double y);
extern VYN_DECLSPEC float VYNCALL VYN_fmodf(float x, float y);
extern VYN_DECLSPEC int VYNCALL VYN_isinf(double x);
extern VYN_DECLSPEC int VYNCALL VYN_isinff(float x);
extern VYN_DECLSPEC int VYNCALL VYN_isnan(double x);
extern VYN_DECLSPEC int VYNCALL VYN_isnanf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_log(double x);
extern VYN_DECLSPEC float VYNCALL VYN_logf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_log10(double x);
extern VYN_DECLSPEC float VYNCALL VYN_log10f(float x);
/* Returns the fraction and stores the whole part through y, both with the sign of x: -3.25 splits
   into -0.25 and -3.0. */
extern VYN_DECLSPEC double VYNCALL VYN_modf(double x, double *y);
extern VYN_DECLSPEC float VYNCALL VYN_modff(float x, float *y);
extern VYN_DECLSPEC double VYNCALL VYN_pow(double x, double y);
extern VYN_DECLSPEC float VYNCALL VYN_powf(float x, float y);
extern VYN_DECLSPEC double VYNCALL VYN_round(double x);
extern VYN_DECLSPEC float VYNCALL VYN_roundf(float x);
/* long has 32 bits on Windows and 64 on 64-bit Linux, so a value that fits on one platform may not
   fit on the other. */
extern VYN_DECLSPEC long VYNCALL VYN_lround(double x);
extern VYN_DECLSPEC long VYNCALL VYN_lroundf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_scalbn(double x, int n);
extern VYN_DECLSPEC float VYNCALL VYN_scalbnf(float x, int n);
extern VYN_DECLSPEC double VYNCALL VYN_sin(double x);
extern VYN_DECLSPEC float VYNCALL VYN_sinf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_sqrt(double x);
extern VYN_DECLSPEC float VYNCALL VYN_sqrtf(float x);
extern VYN_DECLSPEC double VYNCALL VYN_tan(double x);
extern VYN_DECLSPEC float VYNCALL VYN_tanf(float x);

/* Character classes (ASCII only, independent of the locale). */
extern VYN_DECLSPEC int VYNCALL VYN_isalpha(int x);
extern VYN_DECLSPEC int VYNCALL VYN_isalnum(int x);
extern VYN_DECLSPEC int VYNCALL VYN_isblank(int x);
extern VYN_DECLSPEC int VYNCALL VYN_iscntrl(int x);
extern VYN_DECLSPEC int VYNCALL VYN_isdigit(int x);
extern VYN_DECLSPEC int VYNCALL VYN_isxdigit(int x);
extern VYN_DECLSPEC int VYNCALL VYN_ispunct(int x);
extern VYN_DECLSPEC int VYNCALL VYN_isspace(int x);
extern VYN_DECLSPEC int VYNCALL VYN_isupper(int x);
extern VYN_DECLSPEC int VYNCALL VYN_islower(int x);
extern VYN_DECLSPEC int VYNCALL VYN_isprint(int x);
extern VYN_DECLSPEC int VYNCALL VYN_isgraph(int x);
extern VYN_DECLSPEC int VYNCALL VYN_toupper(int x);
extern VYN_DECLSPEC int VYNCALL VYN_tolower(int x);

/* Checksums and hashing. */
extern VYN_DECLSPEC uint16_t VYNCALL VYN_crc16(uint16_t crc, const void *data, size_t len);
/* Taking the running crc as an argument lets data be checksummed in pieces: pass the result for
   one piece as crc for the next. */
extern VYN_DECLSPEC uint32_t VYNCALL VYN_crc32(uint32_t crc, const void *data, size_t len);
/* Hashes raw bytes, including struct padding. Clear a struct before filling it, or equal values
   may hash differently. */
extern VYN_DECLSPEC uint32_t VYNCALL VYN_murmur3_32(const void *data, size_t len, uint32_t seed);

/* Memory blocks. */
extern VYN_DECLSPEC void *VYNCALL VYN_memcpy(void *dst, const void *src, size_t len);
/* Use this rather than VYN_memcpy when the two ranges may overlap, such as when shifting elements
   within one array. */
extern VYN_DECLSPEC void *VYNCALL VYN_memmove(void *dst, const void *src, size_t len);
extern VYN_DECLSPEC void *VYNCALL VYN_memset(void *dst, int c, size_t len);
/* The count is in 32-bit units, not bytes: 100 writes 400 bytes, so passing a sizeof would run
   past the buffer. */
extern VYN_DECLSPEC void *VYNCALL VYN_memset4(void *dst, uint32_t val, size_t dwords);
extern VYN_DECLSPEC int VYNCALL VYN_memcmp(const void *s1, const void *s2, size_t len);

/* Wide strings (wchar_t holds one code point). */
extern VYN_DECLSPEC size_t VYNCALL VYN_wcslen(const wchar_t *wstr);
extern VYN_DECLSPEC size_t VYNCALL VYN_wcsnlen(const wchar_t *wstr, size_t maxlen);
/* maxlen counts wchar_t elements, terminator included. For wchar_t buf[32] pass
   VYN_arraysize(buf), which is 32; sizeof gives 128 where wchar_t has four bytes. */
extern VYN_DECLSPEC size_t VYNCALL VYN_wcslcpy(wchar_t *dst, const wchar_t *src, size_t maxlen);
extern VYN_DECLSPEC size_t VYNCALL VYN_wcslcat(wchar_t *dst, const wchar_t *src, size_t maxlen);
extern VYN_DECLSPEC wchar_t *VYNCALL VYN_wcsdup(const wchar_t *wstr);
extern VYN_DECLSPEC wchar_t *VYNCALL VYN_wcsstr(const wchar_t *haystack, const wchar_t *needle);
extern VYN_DECLSPEC wchar_t *VYNCALL VYN_wcsnstr(const wchar_t *haystack, const wchar_t *needle, size_t maxlen);
extern VYN_DECLSPEC int VYNCALL VYN_wcscmp(const wchar_t *str1, const wchar_t *str2);
extern VYN_DECLSPEC int VYNCALL VYN_wcsncmp(const wchar_t *str1, const wchar_t *str2, size_t maxlen);
extern VYN_DECLSPEC int VYNCALL VYN_wcscasecmp(const wchar_t *str1, const wchar_t *str2);
extern VYN_DECLSPEC int VYNCALL VYN_wcsncasecmp(const wchar_t *str1, const wchar_t *str2, size_t maxlen);
extern VYN_DECLSPEC long VYNCALL VYN_wcstol(const wchar_t *str, wchar_t **endp, int base);

/* Strings (UTF-8). */
extern VYN_DECLSPEC size_t VYNCALL VYN_strlen(const char *str);
extern VYN_DECLSPEC size_t VYNCALL VYN_strnlen(const char *str, size_t maxlen);
extern VYN_DECLSPEC size_t VYNCALL VYN_strlcpy(char *dst, const char *src, size_t maxlen);
extern VYN_DECLSPEC size_t VYNCALL VYN_utf8strlcpy(char *dst, const char *src, size_t dst_bytes);
/* maxlen is the full size of dst, not the room left. With char dst[8] holding "abc", pass 8, and
   four more characters fit before the terminator. */
extern VYN_DECLSPEC size_t VYNCALL VYN_strlcat(char *dst, const char *src, size_t maxlen);
extern VYN_DECLSPEC char *VYNCALL VYN_strdup(const char *str);
extern VYN_DECLSPEC char *VYNCALL VYN_strndup(const char *str, size_t maxlen);
extern VYN_DECLSPEC char *VYNCALL VYN_strrev(char *str);
extern VYN_DECLSPEC char *VYNCALL VYN_strupr(char *str);
extern VYN_DECLSPEC char *VYNCALL VYN_strlwr(char *str);
extern VYN_DECLSPEC char *VYNCALL VYN_strchr(const char *str, int c);
extern VYN_DECLSPEC char *VYNCALL VYN_strrchr(const char *str, int c);
extern VYN_DECLSPEC char *VYNCALL VYN_strstr(const char *haystack, const char *needle);
extern VYN_DECLSPEC char *VYNCALL VYN_strnstr(const char *haystack, const char *needle, size_t maxlen);
extern VYN_DECLSPEC char *VYNCALL VYN_strcasestr(const char *haystack, const char *needle);
/* As with the POSIX function, pass the string on the first call and NULL afterwards, with the same
   saveptr. It writes terminators into str, so a literal won't do, and runs of delimiters count as
   one: "a,,b" gives just "a" and "b". */
extern VYN_DECLSPEC char *VYNCALL VYN_strtok_r(char *str, const char *delim, char **saveptr);
extern VYN_DECLSPEC char *VYNCALL VYN_strpbrk(const char *str, const char *breakset);
extern VYN_DECLSPEC int VYNCALL VYN_strcmp(const char *str1, const char *str2);
extern VYN_DECLSPEC int VYNCALL VYN_strncmp(const char *str1, const char *str2, size_t maxlen);
extern VYN_DECLSPEC int VYNCALL VYN_strcasecmp(const char *str1, const char *str2);
extern VYN_DECLSPEC int VYNCALL VYN_strncasecmp(const char *str1, const char *str2, size_t maxlen);

/* UTF-8 stepping and lengths. */
extern VYN_DECLSPEC uint32_t VYNCALL VYN_StepUTF8(const char **pstr, size_t *pslen);
/* Text read backwards has no terminator to stop at, so start marks the limit; *pstr must point
   into the same string, at or after start. */
extern VYN_DECLSPEC uint32_t VYNCALL VYN_StepBackUTF8(const char *start, const char **pstr);
/* dst comes without a size, so leave room for four bytes, the longest UTF-8 sequence. U+20AC, for
   example, takes three: E2 82 AC. */
extern VYN_DECLSPEC char *VYNCALL VYN_UCS4ToUTF8(uint32_t codepoint, char *dst);
extern VYN_DECLSPEC size_t VYNCALL VYN_utf8strlen(const char *str);
/* The limit is in bytes but the result counts code points, so it can't be used as a buffer size. */
extern VYN_DECLSPEC size_t VYNCALL VYN_utf8strnlen(const char *str, size_t bytes);

/* Numbers to text and back. The radix must be 2-36; any other writes an empty string. */
extern VYN_DECLSPEC char *VYNCALL VYN_itoa(int value, char *str, int radix);
extern VYN_DECLSPEC char *VYNCALL VYN_uitoa(unsigned int value, char *str, int radix);
extern VYN_DECLSPEC char *VYNCALL VYN_ltoa(long value, char *str, int radix);
extern VYN_DECLSPEC char *VYNCALL VYN_ultoa(unsigned long value, char *str, int radix);
/* str has no size argument. Radix 2 is the worst case: 64 digits, a minus sign and the terminator
   need 66 bytes. */
extern VYN_DECLSPEC char *VYNCALL VYN_lltoa(long long value, char *str, int radix);
extern VYN_DECLSPEC char *VYNCALL VYN_ulltoa(unsigned long long value, char *str, int radix);
extern VYN_DECLSPEC int VYNCALL VYN_atoi(const char *str);
extern VYN_DECLSPEC double VYNCALL VYN_atof(const char *str);
extern VYN_DECLSPEC long VYNCALL VYN_strtol(const char *str, char **endp, int base);
extern VYN_DECLSPEC unsigned long VYNCALL VYN_strtoul(const char *str, char **endp, int base);
extern VYN_DECLSPEC long long VYNCALL VYN_strtoll(const char *str, char **endp, int base);
extern VYN_DECLSPEC unsigned long long VYNCALL VYN_strtoull(const char *str, char **endp, int base);
extern VYN_DECLSPEC double VYNCALL VYN_strtod(const char *str, char **endp);

/* Formatted printing and scanning. */
extern VYN_DECLSPEC int VYNCALL VYN_sscanf(const char *text, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_SCANF_VARARG_FUNC(2);
extern VYN_DECLSPEC int VYNCALL VYN_vsscanf(const char *text, VYN_PRINTF_FORMAT_STRING const char *fmt, va_list ap) VYN_SCANF_VARARG_FUNCV(2);
extern VYN_DECLSPEC int VYNCALL VYN_snprintf(char *text, size_t maxlen, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(3);
/* A va_list can't be reused after this call; take a va_copy first if the arguments are to be
   formatted twice, for instance to measure and then print. */
extern VYN_DECLSPEC int VYNCALL VYN_vsnprintf(char *text, size_t maxlen, VYN_PRINTF_FORMAT_STRING const char *fmt, va_list ap) VYN_PRINTF_VARARG_FUNCV(3);
/* Carries no format-checking annotation, unlike VYN_snprintf, so arguments must be matched to fmt
   by hand. maxlen counts wchar_t elements. */
extern VYN_DECLSPEC int VYNCALL VYN_swprintf(wchar_t *text, size_t maxlen, const wchar_t *fmt, ...);
extern VYN_DECLSPEC int VYNCALL VYN_vswprintf(wchar_t *text, size_t maxlen, const wchar_t *fmt, va_list ap);
extern VYN_DECLSPEC int VYNCALL VYN_asprintf(char **strp, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC int VYNCALL VYN_vasprintf(char **strp, VYN_PRINTF_FORMAT_STRING const char *fmt, va_list ap) VYN_PRINTF_VARARG_FUNCV(2);

/* Character-set conversion. */
typedef struct VYN_iconv_data_t *VYN_iconv_t;

/* The four error codes are the highest size_t values, so result >= VYN_ICONV_EINVAL catches them
   all. Testing for -1 alone, as with the POSIX iconv, would take the other three for huge counts. */
#define VYN_ICONV_ERROR  ((size_t)-1)
#define VYN_ICONV_E2BIG  ((size_t)-2)
#define VYN_ICONV_EILSEQ ((size_t)-3)
#define VYN_ICONV_EINVAL ((size_t)-4)

/* The target encoding comes before the source, and since both are strings a swapped pair still
   compiles. */
extern VYN_DECLSPEC VYN_iconv_t VYNCALL VYN_iconv_open(const char *tocode, const char *fromcode);
extern VYN_DECLSPEC int VYNCALL VYN_iconv_close(VYN_iconv_t cd);
/* The buffer pointers and byte counts are passed by address so that they can advance as data is
   converted. Keep a separate copy of each buffer's start for freeing or rereading it. */
extern VYN_DECLSPEC size_t VYNCALL VYN_iconv(VYN_iconv_t cd, const char **inbuf, size_t *inbytesleft,
                                             char **outbuf, size_t *outbytesleft);
/* inbytesleft is in bytes whatever the encoding: three UTF-16 code units are 6. */
extern VYN_DECLSPEC char *VYNCALL VYN_iconv_string(const char *tocode, const char *fromcode,
                                                   const char *inbuf, size_t inbytesleft);

#include "VYN_end_code.h"

#endif /* VYN_stdinc_h_ */
