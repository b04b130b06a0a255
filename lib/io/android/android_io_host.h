// What the storage and I/O code asks of the Java host: the internal storage directory, the
// package (APK) path, the asset manager and content:// descriptors. Without a Java VM each
// answer fails with an error set. Tests replace the host with a double.
#pragma once

#include <android/asset_manager.h>

#include "VYN_stdinc.h"

// Cached by its provider; NULL (error set) when unavailable.
const char *Android_IO_GetInternalStoragePath(void);
// Heap copy (VYN_free) of the package path, or NULL (error set).
char *Android_IO_GetPackageResourcePath(void);
// The process's asset manager, created on first success and kept; NULL with
// "Couldn't create asset manager".
AAssetManager *Android_IO_GetAssetManager(void);
// A descriptor from the host's openFileDescriptor(uri, mode), or -1.
int Android_IO_OpenFileDescriptor(const char *uri, const char *mode);

// Test double for the Java host. Every field may be NULL/0 (that answer then fails).
struct Android_IOHostDouble {
    const char *internal_storage_path;
    const char *package_resource_path;
    // Handed to AAssetManager_fromJava in place of the Java asset manager.
    void *java_asset_manager;
    int (*open_file_descriptor)(const char *uri, const char *mode);
};
// Installs a copy of `host` (NULL goes back to the Java host); its strings are borrowed and
// must outlive it. Also forgets the asset manager of the previous host.
void Android_IO_SetHostDouble(const Android_IOHostDouble *host);
// Changes whenever a double is installed or removed, so that state derived from the host
// (the asset tree of the package) can tell it is stale. Constant in production.
uint32_t Android_IO_HostGeneration(void);
