/* Paths and directories: create, remove, rename, copy, query, enumerate and glob, plus the
   base, preference, user and current directories. Relative paths are taken from the
   application's internal storage directory. */
#ifndef VYN_filesystem_h_
#define VYN_filesystem_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "VYN_time.h"

#include "VYN_begin_code.h"

typedef enum VYN_PathType {
    VYN_PATHTYPE_NONE = 0,      /* does not exist */
    VYN_PATHTYPE_FILE = 1,      /* a regular file */
    VYN_PATHTYPE_DIRECTORY = 2, /* a directory */
    VYN_PATHTYPE_OTHER = 3      /* something else (device, socket, ...) */
} VYN_PathType;

typedef struct VYN_PathInfo {
    VYN_PathType type;
    uint64_t size;          /* bytes; 0 for directories */
    VYN_Time create_time;   /* nanoseconds since the Unix epoch */
    VYN_Time modify_time;
    VYN_Time access_time;
} VYN_PathInfo;

typedef enum VYN_Folder {
    VYN_FOLDER_HOME = 0,
    VYN_FOLDER_DESKTOP = 1,
    VYN_FOLDER_DOCUMENTS = 2,
    VYN_FOLDER_DOWNLOADS = 3,
    VYN_FOLDER_MUSIC = 4,
    VYN_FOLDER_PICTURES = 5,
    VYN_FOLDER_PUBLICSHARE = 6,
    VYN_FOLDER_SAVEDGAMES = 7,
    VYN_FOLDER_SCREENSHOTS = 8,
    VYN_FOLDER_TEMPLATES = 9,
    VYN_FOLDER_VIDEOS = 10,
    VYN_FOLDER_COUNT = 11
} VYN_Folder;

typedef uint32_t VYN_GlobFlags;
#define VYN_GLOB_CASEINSENSITIVE (1u << 0)

typedef enum VYN_EnumerationResult {
    VYN_ENUM_CONTINUE = 0, /* go on with the next entry */
    VYN_ENUM_SUCCESS = 1,  /* stop; the enumeration succeeds */
    VYN_ENUM_FAILURE = 2   /* stop; the enumeration fails */
} VYN_EnumerationResult;

/* `dirname` is the caller's path with exactly one trailing '/'. */
typedef VYN_EnumerationResult (VYNCALL *VYN_EnumerateDirectoryCallback)(void *userdata, const char *dirname,
                                                                        const char *fname);

extern VYN_DECLSPEC const char *VYNCALL VYN_GetBasePath(void);
/* Newly allocated; free with VYN_free. */
extern VYN_DECLSPEC char *VYNCALL VYN_GetPrefPath(const char *org, const char *app);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetUserFolder(VYN_Folder folder);
/* Newly allocated, ends with '/'; free with VYN_free. */
extern VYN_DECLSPEC char *VYNCALL VYN_GetCurrentDirectory(void);

extern VYN_DECLSPEC bool VYNCALL VYN_CreateDirectory(const char *path);
extern VYN_DECLSPEC bool VYNCALL VYN_RemovePath(const char *path);
extern VYN_DECLSPEC bool VYNCALL VYN_RenamePath(const char *oldpath, const char *newpath);
extern VYN_DECLSPEC bool VYNCALL VYN_CopyFile(const char *oldpath, const char *newpath);
extern VYN_DECLSPEC bool VYNCALL VYN_GetPathInfo(const char *path, VYN_PathInfo *info);
extern VYN_DECLSPEC bool VYNCALL VYN_EnumerateDirectory(const char *path, VYN_EnumerateDirectoryCallback callback,
                                                        void *userdata);
/* One allocation holding a NULL-terminated array and its strings; free it with VYN_free.
   `pattern` may be NULL (everything matches); symbolic links are listed but not descended. */
extern VYN_DECLSPEC char **VYNCALL VYN_GlobDirectory(const char *path, const char *pattern, VYN_GlobFlags flags,
                                                     int *count);

#include "VYN_end_code.h"

#endif /* VYN_filesystem_h_ */
