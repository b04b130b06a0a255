// Reads the central directory of a ZIP archive (plain or ZIP64) from a stream: entry names,
// uncompressed sizes and DOS times, without touching file data. Hostile input ends the walk
// with a result code, never with an out-of-bounds access.
#pragma once

#include "VYN_iostream.h"

enum ZipDirectoryResult {
    ZIP_DIRECTORY_OK = 0,
    ZIP_DIRECTORY_NO_END_RECORD, // too small to hold an end-of-central-directory record
    ZIP_DIRECTORY_CORRUPT,       // a structural error
    ZIP_DIRECTORY_IO_ERROR,      // a read or seek failed (error text set)
    ZIP_DIRECTORY_STOPPED        // the entry callback asked to stop
};

struct ZipDirectoryEntry {
    const char *name;          // zero-terminated (cut at an embedded zero byte)
    size_t name_length;
    uint64_t uncompressed_size;
    uint32_t dos_time;         // time in the low 16 bits, date in the high 16 bits
};

// Return false to stop the walk.
typedef bool (*ZipEntryCallback)(void *userdata, const ZipDirectoryEntry *entry);

ZipDirectoryResult Zip_ReadCentralDirectory(VYN_IOStream *archive, ZipEntryCallback callback, void *userdata);
