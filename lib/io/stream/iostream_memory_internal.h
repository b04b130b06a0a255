// Position arithmetic shared by the fixed and growable memory streams.
#pragma once

#include "VYN_iostream.h"

// The position after a seek over [0, stop], clamped into that range; -1 for an unknown whence.
int64_t IO_ClampedSeek(int64_t pos, int64_t stop, int64_t offset, VYN_IOWhence whence);

// Copies min(size, stop - *pos) bytes from base + *pos and advances *pos by as many.
size_t IO_ReadFromBlock(const uint8_t *base, size_t *pos, size_t stop, void *ptr, size_t size);
