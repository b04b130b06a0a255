// The stream object and the constructors the built-in kinds share.
#pragma once

#include <stdio.h>

#include "VYN_iostream.h"

struct VYN_IOStream {
    VYN_IOStreamInterface iface;
    void *userdata;
    VYN_IOStatus status;
    VYN_PropertiesID props; // 0 until first asked for
};

// A stream over an open stdio file, which the stream then owns (closed on close, and also
// when creating the stream fails). Sets the stdio-file and descriptor properties.
VYN_IOStream *IO_FromStdioFile(FILE *file);

// Error for a seek with an unknown whence; returns -1.
int64_t IO_SetUnknownWhenceError(void);

// The mode handed to the host's openFileDescriptor for a stdio `mode`.
const char *IO_ContentModeFor(const char *mode);
