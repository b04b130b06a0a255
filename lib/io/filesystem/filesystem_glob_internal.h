// The matcher and case folding behind VYN_GlobDirectory, exposed for tests.
#pragma once

#include "VYN_stdinc.h"

// Full Unicode case folding of UTF-8 text; a heap copy (VYN_free), or NULL.
char *FS_CaseFold(const char *text);

// Matches `str` against `pattern` as a whole: '*' is any run of characters other than '/',
// '?' one character other than '/'. `*descend` tells whether entries below `str` may match.
bool FS_WildcardMatch(const char *pattern, const char *str, bool *descend);
