/* The user's preferred locales. */
#ifndef VYN_locale_h_
#define VYN_locale_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

typedef struct VYN_Locale {
    const char *language; /* for example "en" */
    const char *country;  /* for example "US", or NULL */
} VYN_Locale;

/* A NULL-terminated array, most preferred first, freed with one VYN_free; NULL when
   unknown. count (may be NULL) receives the number of entries. */
extern VYN_DECLSPEC VYN_Locale **VYNCALL VYN_GetPreferredLocales(int *count);

#include "VYN_end_code.h"

#endif /* VYN_locale_h_ */
