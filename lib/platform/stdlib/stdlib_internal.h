// Pieces shared between the files of the portable C-library layer.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_mutex.h"
#include "VYN_timer.h"

#include "VYN_begin_code.h"

// Decodes one code point from at most `limit` bytes at `*str`, advancing it. 0 (without
// advancing) at the limit or a zero byte; U+FFFD (advance one byte) for anything invalid.
uint32_t VYN_DecodeUTF8(const char **str, size_t limit);

// Full Unicode case folding of one code point into `out` (room for 3); returns the count.
int VYN_CaseFoldCodepoint(uint32_t c, uint32_t *out);

#include "VYN_end_code.h"
