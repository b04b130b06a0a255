// The generic container drivers: title, user and file storage over a root directory.
#pragma once

#include "io/storage/storage_internal.h"

#include "VYN_begin_code.h"

// Root: the override with '/' appended (an empty override counts as none), else the base path.
VYN_Storage *VYN_OpenGenericTitleStorage(const char *override, VYN_PropertiesID props);
// Root: the preference path of org and app.
VYN_Storage *VYN_OpenGenericUserStorage(const char *org, const char *app, VYN_PropertiesID props);

#include "VYN_end_code.h"
