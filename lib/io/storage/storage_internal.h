// Storage container internals: the container record, the driver bootstrap tables, the path
// rules every path argument must pass, and the globbing walk over a container.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_storage.h"

// Optional operation a backend may supply beside the public interface: a native glob with the
// results VYN_GlobStorageDirectory promises (path already checked, "" for the root).
typedef char **(*VYN_StorageGlobFunc)(void *userdata, const char *path, const char *pattern, VYN_GlobFlags flags,
                                      int *count);

struct VYN_Storage {
    VYN_StorageInterface iface;
    void *userdata;
    VYN_StorageGlobFunc glob; // null: globbing walks the tree through enumerate and info
};

struct VYN_TitleStorageBootstrap {
    const char *name;
    const char *desc;
    VYN_Storage *(*create)(const char *override, VYN_PropertiesID props);
};

struct VYN_UserStorageBootstrap {
    const char *name;
    const char *desc;
    VYN_Storage *(*create)(const char *org, const char *app, VYN_PropertiesID props);
};

extern const VYN_TitleStorageBootstrap VYN_GenericTitleStorage;
extern const VYN_UserStorageBootstrap VYN_GenericUserStorage;

#include "VYN_begin_code.h"

// The path rules of containers: no '\\' separators and no "." or ".." components. Sets the
// error and returns false for a path that breaks them; "" (the root) passes.
bool VYN_CheckStoragePath(const char *path);

// Generic file storage rooted at `path` (NULL or "" is "./").
VYN_Storage *VYN_OpenGenericFileStorage(const char *path);

// Joins a checked container path to a generic root ending in '/'. Every leading separator is
// dropped, so the result stays below the root. Newly allocated; null when out of memory.
char *VYN_JoinStoragePath(const char *root, const char *path);

// The globbing walk of VYN_GlobDirectory, enumerating and querying through the container.
char **VYN_GlobStorageTree(VYN_Storage *storage, const char *path, const char *pattern, VYN_GlobFlags flags,
                           int *count);

// Wildcard match of a whole relative path: '*' runs within one component, '?' one character
// other than '/'. *descend tells whether entries below `str` could still match.
bool VYN_StorageWildcardMatch(const char *pattern, const char *str, bool *descend);

#include "VYN_end_code.h"
