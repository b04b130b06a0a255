// The generic container backend: container paths joined to a root directory and handed to
// the filesystem calls and file streams.
#include "VYN_internal.h"
#include "io/storage/generic/generic_storage.h"

namespace {

char *RootOf(void *userdata)
{
    return static_cast<char *>(userdata);
}

struct EnumerateWrap {
    const char *root;
    size_t rootlen;
    VYN_EnumerateDirectoryCallback callback;
    void *userdata;
};

// The application sees directory names relative to the container, never the real root.
VYN_EnumerationResult VYNCALL StripRoot(void *userdata, const char *dirname, const char *fname)
{
    const EnumerateWrap *wrap = static_cast<const EnumerateWrap *>(userdata);
    if (VYN_strncmp(dirname, wrap->root, wrap->rootlen) == 0) {
        dirname += wrap->rootlen;
    }
    return wrap->callback(wrap->userdata, dirname, fname);
}

bool VYNCALL GenericClose(void *userdata)
{
    VYN_free(RootOf(userdata));
    return true;
}

bool VYNCALL GenericEnumerate(void *userdata, const char *path, VYN_EnumerateDirectoryCallback callback,
                              void *callback_userdata)
{
    vyn::MallocPtr<char> joined(VYN_JoinStoragePath(RootOf(userdata), path));
    if (!joined) {
        return false;
    }
    EnumerateWrap wrap = { RootOf(userdata), VYN_strlen(RootOf(userdata)), callback, callback_userdata };
    return VYN_EnumerateDirectory(joined.get(), StripRoot, &wrap);
}

bool VYNCALL GenericInfo(void *userdata, const char *path, VYN_PathInfo *info)
{
    vyn::MallocPtr<char> joined(VYN_JoinStoragePath(RootOf(userdata), path));
    return joined && VYN_GetPathInfo(joined.get(), info);
}

bool VYNCALL GenericReadFile(void *userdata, const char *path, void *destination, uint64_t length)
{
    vyn::MallocPtr<char> joined(VYN_JoinStoragePath(RootOf(userdata), path));
    if (!joined) {
        return false;
    }
    if (length > SIZE_MAX) {
        return VYN_OutOfMemory();
    }
    VYN_IOStream *stream = VYN_IOFromFile(joined.get(), "rb");
    if (!stream) {
        return false;
    }
    // Only a short read fails: a longer file is allowed to be read in part.
    uint8_t *dst = static_cast<uint8_t *>(destination);
    size_t total = 0;
    const size_t want = static_cast<size_t>(length);
    while (total < want) {
        const size_t got = VYN_ReadIO(stream, dst + total, want - total);
        if (got == 0) {
            break;
        }
        total += got;
    }
    VYN_CloseIO(stream);
    if (total != want) {
        return VYN_SetError("File length did not exactly match the destination length");
    }
    return true;
}

bool VYNCALL GenericWriteFile(void *userdata, const char *path, const void *source, uint64_t length)
{
    vyn::MallocPtr<char> joined(VYN_JoinStoragePath(RootOf(userdata), path));
    if (!joined) {
        return false;
    }
    if (length > SIZE_MAX) {
        return VYN_OutOfMemory();
    }
    VYN_IOStream *stream = VYN_IOFromFile(joined.get(), "wb");
    if (!stream) {
        return false;
    }
    const size_t want = static_cast<size_t>(length);
    const size_t written = want ? VYN_WriteIO(stream, source, want) : 0;
    // Data still buffered may fail to reach the file only at close: that is a failure too.
    const bool closed = VYN_CloseIO(stream);
    if (written != want) {
        return VYN_SetError("Resulting file length did not exactly match the source length");
    }
    return closed;
}

bool VYNCALL GenericMkdir(void *userdata, const char *path)
{
    vyn::MallocPtr<char> joined(VYN_JoinStoragePath(RootOf(userdata), path));
    return joined && VYN_CreateDirectory(joined.get());
}

bool VYNCALL GenericRemove(void *userdata, const char *path)
{
    vyn::MallocPtr<char> joined(VYN_JoinStoragePath(RootOf(userdata), path));
    return joined && VYN_RemovePath(joined.get());
}

// Runs a two-path filesystem operation on both container paths joined to the root.
bool OnJoinedPaths(void *userdata, const char *oldpath, const char *newpath,
                   bool(VYNCALL *op)(const char *, const char *))
{
    vyn::MallocPtr<char> from(VYN_JoinStoragePath(RootOf(userdata), oldpath));
    vyn::MallocPtr<char> to(VYN_JoinStoragePath(RootOf(userdata), newpath));
    return from && to && op(from.get(), to.get());
}

bool VYNCALL GenericRename(void *userdata, const char *oldpath, const char *newpath)
{
    return OnJoinedPaths(userdata, oldpath, newpath, VYN_RenamePath);
}

bool VYNCALL GenericCopy(void *userdata, const char *oldpath, const char *newpath)
{
    return OnJoinedPaths(userdata, oldpath, newpath, VYN_CopyFile);
}

uint64_t VYNCALL GenericSpaceRemaining(void *userdata)
{
    (void)userdata;
    return UINT64_MAX;
}

// Globbing straight through the filesystem keeps its protection against symbolic-link loops,
// which a walk through the info operation (it follows links) would lose.
char **GenericGlob(void *userdata, const char *path, const char *pattern, VYN_GlobFlags flags, int *count)
{
    vyn::MallocPtr<char> joined(VYN_JoinStoragePath(RootOf(userdata), path));
    if (!joined) {
        *count = 0;
        return nullptr;
    }
    return VYN_GlobDirectory(joined.get(), pattern, flags, count);
}

VYN_Storage *OpenWithRoot(const VYN_StorageInterface &iface, char *root)
{
    if (!root) {
        return nullptr;
    }
    VYN_Storage *storage = VYN_OpenStorage(&iface, root);
    if (!storage) {
        VYN_free(root);
        return nullptr;
    }
    storage->glob = GenericGlob;
    return storage;
}

// Shipped data is read-only.
VYN_StorageInterface TitleInterface()
{
    VYN_StorageInterface iface;
    VYN_INIT_INTERFACE(&iface);
    iface.close = GenericClose;
    iface.enumerate = GenericEnumerate;
    iface.info = GenericInfo;
    iface.read_file = GenericReadFile;
    return iface;
}

// The read-only operations plus the ones that change the container.
VYN_StorageInterface WritableInterface()
{
    VYN_StorageInterface iface = TitleInterface();
    iface.write_file = GenericWriteFile;
    iface.mkdir = GenericMkdir;
    iface.remove = GenericRemove;
    iface.rename = GenericRename;
    iface.copy = GenericCopy;
    iface.space_remaining = GenericSpaceRemaining;
    return iface;
}

// `path` with `suffix_sep` appended unless it already ends in one of `seps`; newly allocated.
char *WithTrailingSeparator(const char *path, const char *seps)
{
    size_t len = VYN_strlen(path);
    const bool has = len > 0 && VYN_strchr(seps, path[len - 1]);
    char *root = static_cast<char *>(VYN_malloc(len + 2));
    if (root) {
        VYN_memcpy(root, path, len);
        if (!has) {
            root[len++] = '/';
        }
        root[len] = '\0';
    }
    return root;
}

} // namespace

VYN_Storage *VYN_OpenGenericTitleStorage(const char *override, VYN_PropertiesID props)
{
    (void)props;
    char *root;
    // An empty override would leave the container without a root, so it means "no override".
    if (override && *override) {
        root = WithTrailingSeparator(override, "/\\");
    } else {
        const char *base = VYN_GetBasePath();
        if (!base) {
            return nullptr;
        }
        root = WithTrailingSeparator(base, "/");
    }
    return OpenWithRoot(TitleInterface(), root);
}

VYN_Storage *VYN_OpenGenericUserStorage(const char *org, const char *app, VYN_PropertiesID props)
{
    (void)props;
    char *pref = VYN_GetPrefPath(org, app);
    if (!pref) {
        return nullptr;
    }
    char *root = WithTrailingSeparator(pref, "/");
    VYN_free(pref);
    return OpenWithRoot(WritableInterface(), root);
}

VYN_Storage *VYN_OpenGenericFileStorage(const char *path)
{
    return OpenWithRoot(WritableInterface(), WithTrailingSeparator(path && *path ? path : "./", "/"));
}
