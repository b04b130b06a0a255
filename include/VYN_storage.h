/* Storage containers: sandboxed views of files for shipped data, saves and plain directories. */
#ifndef VYN_storage_h_
#define VYN_storage_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "VYN_filesystem.h"
#include "VYN_iostream.h" /* VYN_INIT_INTERFACE */
#include "VYN_properties.h"

#include "VYN_begin_code.h"

#define VYN_HINT_STORAGE_TITLE_DRIVER "VYN_STORAGE_TITLE_DRIVER"
#define VYN_HINT_STORAGE_USER_DRIVER "VYN_STORAGE_USER_DRIVER"

/* The operations of a container; any may be NULL (the call then fails with "That operation is
   not supported", except close and ready, which then succeed). Paths given to them are relative
   to the container's root, use '/' and contain no "." or ".." components; "" is the root.
   `version` is the size of this record (set it with VYN_INIT_INTERFACE). */
typedef struct VYN_StorageInterface {
    uint32_t version;
    bool (VYNCALL *close)(void *userdata);
    bool (VYNCALL *ready)(void *userdata);
    bool (VYNCALL *enumerate)(void *userdata, const char *path, VYN_EnumerateDirectoryCallback callback,
                              void *callback_userdata);
    bool (VYNCALL *info)(void *userdata, const char *path, VYN_PathInfo *info);
    bool (VYNCALL *read_file)(void *userdata, const char *path, void *destination, uint64_t length);
    bool (VYNCALL *write_file)(void *userdata, const char *path, const void *source, uint64_t length);
    bool (VYNCALL *mkdir)(void *userdata, const char *path);
    bool (VYNCALL *remove)(void *userdata, const char *path);
    bool (VYNCALL *rename)(void *userdata, const char *oldpath, const char *newpath);
    bool (VYNCALL *copy)(void *userdata, const char *oldpath, const char *newpath);
    uint64_t (VYNCALL *space_remaining)(void *userdata);
} VYN_StorageInterface;

/* The record is part of the binary interface: its layout must not change. */
#ifdef __cplusplus
static_assert(sizeof(void *) != 8 || sizeof(VYN_StorageInterface) == 96, "VYN_StorageInterface layout");
#else
_Static_assert(sizeof(void *) != 8 || sizeof(VYN_StorageInterface) == 96, "VYN_StorageInterface layout");
#endif

typedef struct VYN_Storage VYN_Storage;

/* Read-only storage for the application's shipped data; `override` names its root. */
extern VYN_DECLSPEC VYN_Storage *VYNCALL VYN_OpenTitleStorage(const char *override, VYN_PropertiesID props);
/* Writable storage for saves and settings. */
extern VYN_DECLSPEC VYN_Storage *VYNCALL VYN_OpenUserStorage(const char *org, const char *app, VYN_PropertiesID props);
/* Writable storage rooted at any directory (NULL or "" is the working directory). */
extern VYN_DECLSPEC VYN_Storage *VYNCALL VYN_OpenFileStorage(const char *path);
/* A container of the application's own; the interface is copied. */
extern VYN_DECLSPEC VYN_Storage *VYNCALL VYN_OpenStorage(const VYN_StorageInterface *iface, void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_CloseStorage(VYN_Storage *storage);
extern VYN_DECLSPEC bool VYNCALL VYN_StorageReady(VYN_Storage *storage);

extern VYN_DECLSPEC bool VYNCALL VYN_GetStorageFileSize(VYN_Storage *storage, const char *path, uint64_t *length);
/* Reads exactly `length` bytes. */
extern VYN_DECLSPEC bool VYNCALL VYN_ReadStorageFile(VYN_Storage *storage, const char *path, void *destination,
                                                     uint64_t length);
/* Replaces the file with exactly `length` bytes. */
extern VYN_DECLSPEC bool VYNCALL VYN_WriteStorageFile(VYN_Storage *storage, const char *path, const void *source,
                                                      uint64_t length);
extern VYN_DECLSPEC bool VYNCALL VYN_CreateStorageDirectory(VYN_Storage *storage, const char *path);
/* A NULL path is the root. The directory name given to the callback is relative to the root. */
extern VYN_DECLSPEC bool VYNCALL VYN_EnumerateStorageDirectory(VYN_Storage *storage, const char *path,
                                                               VYN_EnumerateDirectoryCallback callback,
                                                               void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_RemoveStoragePath(VYN_Storage *storage, const char *path);
extern VYN_DECLSPEC bool VYNCALL VYN_RenameStoragePath(VYN_Storage *storage, const char *oldpath,
                                                       const char *newpath);
extern VYN_DECLSPEC bool VYNCALL VYN_CopyStorageFile(VYN_Storage *storage, const char *oldpath,
                                                     const char *newpath);
extern VYN_DECLSPEC bool VYNCALL VYN_GetStoragePathInfo(VYN_Storage *storage, const char *path, VYN_PathInfo *info);
extern VYN_DECLSPEC uint64_t VYNCALL VYN_GetStorageSpaceRemaining(VYN_Storage *storage);
/* Like VYN_GlobDirectory, through the container. One allocation; free it with VYN_free. */
extern VYN_DECLSPEC char **VYNCALL VYN_GlobStorageDirectory(VYN_Storage *storage, const char *path,
                                                            const char *pattern, VYN_GlobFlags flags, int *count);

#include "VYN_end_code.h"

#endif /* VYN_storage_h_ */
