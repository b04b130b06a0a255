/*
 * Turns caller paths into absolute ones and runs mkdir, remove, rename and stat on them, while
 * file copies go through the library's own streams. Public calls check for null first, because
 * FS_ResolvePath reads the first character at once. They then hold the resolved heap copy in a
 * MallocPtr, so every early return frees it. System call failures are turned into the library
 * error with the errno text, except in FS_StatPath, which only returns false so that
 * VYN_GetPathInfo can go on to the packaged asset tree.
 */
#include "VYN_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "io/android/android_io_host.h"
#include "io/filesystem/asset_tree.h"
#include "io/filesystem/filesystem_internal.h"

// Creating, removing, renaming, copying and describing paths.

namespace {

constexpr size_t kCopyBlock = 4096;

// Nanoseconds since the epoch: 1 s and 500000000 ns give 1500000000.
VYN_Time ToNS(const struct timespec &ts)
{
    return static_cast<VYN_Time>(ts.tv_sec) * 1000000000LL + static_cast<VYN_Time>(ts.tv_nsec);
}

// One mkdir; an existing directory counts as created.
bool CreateOne(const char *resolved)
{
    if (mkdir(resolved, 0770) == 0) {
        return true;
    }
    // Saved at once, because the stat64 below may overwrite errno before the message is built.
    const int err = errno;
    struct stat64 st;
    // EEXIST also comes back for a plain file, which must still fail. stat64 follows links, so a
    // link to a directory passes.
    if (err == EEXIST && stat64(resolved, &st) == 0 && S_ISDIR(st.st_mode)) {
        return true;
    }
    return VYN_SetError("Can't create directory: %s", strerror(err));
}

} // namespace

// The caller owns the result in both cases, since even an absolute path is duplicated.
// VYN_CreateDirectory relies on this when it edits the string in place.
char *FS_ResolvePath(const char *path)
{
    if (path[0] == '/') {
        return VYN_strdup(path);
    }
    const char *base = Android_IO_GetInternalStoragePath();
    if (!base) {
        return nullptr;
    }
    char *resolved = nullptr;
    if (VYN_asprintf(&resolved, "%s/%s", base, path) < 0) {
        return nullptr;
    }
    return resolved;
}

bool FS_StatPath(const char *resolved, VYN_PathInfo *info, bool follow_links)
{
    struct stat64 st;
    // With lstat64 a link is neither directory nor regular file, so it ends in the last branch
    // below. With stat64 a dangling link fails.
    if ((follow_links ? stat64(resolved, &st) : lstat64(resolved, &st)) != 0) {
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        info->type = VYN_PATHTYPE_DIRECTORY;
        info->size = 0;
    } else if (S_ISREG(st.st_mode)) {
        info->type = VYN_PATHTYPE_FILE;
        info->size = static_cast<uint64_t>(st.st_size);
    } else {
        info->type = VYN_PATHTYPE_OTHER;
        info->size = static_cast<uint64_t>(st.st_size);
    }
    info->create_time = ToNS(st.st_ctim);
    info->modify_time = ToNS(st.st_mtim);
    info->access_time = ToNS(st.st_atim);
    return true;
}

bool VYN_CreateDirectory(const char *path)
{
    if (!path) {
        return VYN_SetInvalidParamError("path");
    }
    vyn::MallocPtr<char> resolved(FS_ResolvePath(path));
    if (!resolved) {
        return false;
    }
    char *p = resolved.get();
    // Tries the whole path first, so the parents are visited only when this fails.
    if (CreateOne(p)) {
        return true;
    }
    size_t len = VYN_strlen(p);
    if (len == 0) {
        return false;
    }
    if (p[len - 1] == '/') {
        p[--len] = '\0';
        if (len > 0 && CreateOne(p)) {
            return true;
        }
    }
    // Create the missing parents from the top down, then the path itself once more.
    for (size_t i = 1; i < len; ++i) {
        // For "/a/b/c" the string is cut at index 2 and then 4, creating "/a" and "/a/b". Starting
        // at 1 keeps the leading '/' from being cut to an empty path.
        if (p[i] == '/') {
            p[i] = '\0';
            const bool ok = CreateOne(p);
            p[i] = '/';
            if (!ok) {
                break;
            }
        }
    }
    // Decides the result even after the loop broke off, and sets the error the caller sees.
    return CreateOne(p);
}

bool VYN_RemovePath(const char *path)
{
    if (!path) {
        return VYN_SetInvalidParamError("path");
    }
    vyn::MallocPtr<char> resolved(FS_ResolvePath(path));
    if (!resolved) {
        return false;
    }
    // remove() takes files and empty directories; a directory with entries fails.
    if (remove(resolved.get()) != 0) {
        if (errno == ENOENT) {
            return true; // already gone
        }
        return VYN_SetError("Can't remove path: %s", strerror(errno));
    }
    return true;
}

bool VYN_RenamePath(const char *oldpath, const char *newpath)
{
    if (!oldpath) {
        return VYN_SetInvalidParamError("oldpath");
    }
    if (!newpath) {
        return VYN_SetInvalidParamError("newpath");
    }
    vyn::MallocPtr<char> from(FS_ResolvePath(oldpath));
    if (!from) {
        return false;
    }
    vyn::MallocPtr<char> to(FS_ResolvePath(newpath));
    if (!to) {
        return false;
    }
    // rename() replaces an existing target file and fails across file systems.
    if (rename(from.get(), to.get()) != 0) {
        return VYN_SetError("Can't rename path: %s", strerror(errno));
    }
    return true;
}

bool VYN_CopyFile(const char *oldpath, const char *newpath)
{
    if (!oldpath) {
        return VYN_SetInvalidParamError("oldpath");
    }
    if (!newpath) {
        return VYN_SetInvalidParamError("newpath");
    }
    VYN_IOStream *src = VYN_IOFromFile(oldpath, "rb");
    if (!src) {
        return false;
    }
    // Opened only after the source, so a missing source leaves newpath untouched.
    VYN_IOStream *dst = VYN_IOFromFile(newpath, "wb");
    if (!dst) {
        VYN_CloseIO(src);
        return false;
    }
    vyn::MallocPtr<uint8_t> buffer(static_cast<uint8_t *>(VYN_malloc(kCopyBlock)));
    bool ok = static_cast<bool>(buffer);
    while (ok) {
        const size_t got = VYN_ReadIO(src, buffer.get(), kCopyBlock);
        if (got == 0) {
            // A read of 0 bytes means either the end or an error; only the stream status tells
            // them apart.
            if (VYN_GetIOStatus(src) != VYN_IO_STATUS_EOF) {
                ok = false;
                break;
            }
            VYN_CloseIO(src);
            src = nullptr;
            ok = VYN_FlushIO(dst);
            // VYN_CloseIO stands left of && so that the stream is closed even when the flush
            // failed.
            ok = VYN_CloseIO(dst) && ok;
            return ok;
        }
        if (VYN_WriteIO(dst, buffer.get(), got) < got) {
            ok = false;
        }
    }
    VYN_CloseIO(src);
    VYN_CloseIO(dst);
    return false;
}

bool VYN_GetPathInfo(const char *path, VYN_PathInfo *info)
{
    VYN_PathInfo dummy;
    if (!info) {
        info = &dummy;
    }
    VYN_zerop(info);
    if (!path) {
        return VYN_SetInvalidParamError("path");
    }
    vyn::MallocPtr<char> resolved(FS_ResolvePath(path));
    // A path that could not be resolved is still looked up among the assets, which need no storage
    // directory.
    if (resolved && FS_StatPath(resolved.get(), info, true)) {
        return true;
    }
    // Not on disk: perhaps packaged with the application.
    const AssetNode *tree = FS_GetAssetTree();
    if (!tree) {
        return false;
    }
    const AssetNode *node = FS_FindAssetNode(tree, FS_StripDotSlash(path));
    if (!node) {
        return false;
    }
    *info = node->info;
    return true;
}
