// Pieces shared by the filesystem calls, and the lifecycle's shutdown hook.
#pragma once

#include "VYN_filesystem.h"

#include "VYN_begin_code.h"

// Frees the cached base path and user folders; the library's shutdown calls it.
void VYN_QuitFilesystem(void);

// A heap copy (VYN_free) of `path` made absolute: a path not starting with "/" is taken
// from the internal storage directory. NULL with an error when that is unknown.
char *FS_ResolvePath(const char *path);

// Path information of the resolved path from the platform; false when it does not exist.
// `follow_links` false describes a symbolic link itself (as type "other").
bool FS_StatPath(const char *resolved, VYN_PathInfo *info, bool follow_links);

#include "VYN_end_code.h"
