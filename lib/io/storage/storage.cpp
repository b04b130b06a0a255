// The storage front end: argument, state and path checks before a container's operations.
#include "VYN_internal.h"
#include "io/storage/storage_internal.h"

namespace {

// Gives its callers their false result and the error in one step.
bool InvalidStorage()
{
    return VYN_SetError("Invalid storage container");
}

// The checks before an operation on one path: the container, the path, then (when
// `other_missing`) the parameter `other_name`, and last the path rules.
bool CheckOnePath(VYN_Storage *storage, const char *path, bool other_missing = false,
                  const char *other_name = nullptr)
{
    // The order fixes which error is reported when several arguments are bad. `other_missing` is
    // worked out by the caller, so a null buffer can be allowed for a length of 0.
    if (!storage) {
        return InvalidStorage();
    }
    if (!path) {
        return VYN_SetInvalidParamError("path");
    }
    if (other_missing) {
        return VYN_SetInvalidParamError(other_name);
    }
    return VYN_CheckStoragePath(path);
}

} // namespace

// Copies the operation table, so the caller's `iface` need not outlive the call, but keeps
// `userdata` as the bare pointer. On failure `userdata` still belongs to the caller, which is why
// the generic drivers free their root string themselves when this returns null.
VYN_Storage *VYN_OpenStorage(const VYN_StorageInterface *iface, void *userdata)
{
    if (!iface) {
        VYN_SetInvalidParamError("iface");
        return nullptr;
    }
    // `version` is compared with the size of the struct, so a record left at 0 is refused before
    // any of its pointers is used.
    if (iface->version < sizeof(VYN_StorageInterface)) {
        VYN_SetError("Invalid interface, should be initialized with VYN_INIT_INTERFACE()");
        return nullptr;
    }
    // Zeroed memory leaves `glob` null, which selects the tree walk until a driver sets its own
    // function.
    VYN_Storage *storage = static_cast<VYN_Storage *>(VYN_calloc(1, sizeof(VYN_Storage)));
    if (!storage) {
        return nullptr;
    }
    VYN_memcpy(&storage->iface, iface, sizeof(storage->iface));
    storage->userdata = userdata;
    return storage;
}

bool VYN_CloseStorage(VYN_Storage *storage)
{
    if (!storage) {
        return InvalidStorage();
    }
    // A driver without a close operation counts as closed successfully. `userdata` is handed over
    // here for the last time, so this is where a driver releases it.
    const bool result = storage->iface.close ? storage->iface.close(storage->userdata) : true;
    // Freed even when the driver reports failure, so the handle must not be used or closed again
    // after this call.
    VYN_free(storage);
    return result;
}

bool VYN_StorageReady(VYN_Storage *storage)
{
    if (!storage) {
        return InvalidStorage();
    }
    // A driver without this operation counts as ready from the start.
    return storage->iface.ready ? storage->iface.ready(storage->userdata) : true;
}

bool VYN_GetStoragePathInfo(VYN_Storage *storage, const char *path, VYN_PathInfo *info)
{
    // Stands in for a null `info`, so a caller can test for existence alone and the driver still
    // gets a valid pointer.
    VYN_PathInfo dummy;
    if (!info) {
        info = &dummy;
    }
    // Cleared before the checks, so a call refused for a bad container or path leaves zeros and
    // not old data.
    VYN_zerop(info);
    if (!CheckOnePath(storage, path)) {
        return false;
    }
    if (!storage->iface.info) {
        return VYN_SetUnsupportedError();
    }
    return storage->iface.info(storage->userdata, path, info);
}

// Takes the size from the path information, so it needs the driver's info operation and does not
// open the file. The length is set to 0 on failure; a directory in the generic driver also gives
// 0, but with a true result.
bool VYN_GetStorageFileSize(VYN_Storage *storage, const char *path, uint64_t *length)
{
    VYN_PathInfo info;
    const bool result = VYN_GetStoragePathInfo(storage, path, &info);
    if (length) {
        *length = result ? info.size : 0;
    }
    return result;
}

bool VYN_ReadStorageFile(VYN_Storage *storage, const char *path, void *destination, uint64_t length)
{
    // A null destination is an error only when bytes are wanted: length 0 passes with a null
    // pointer, length 1 does not.
    if (!CheckOnePath(storage, path, !destination && length != 0, "destination")) {
        return false;
    }
    if (!storage->iface.read_file) {
        return VYN_SetUnsupportedError();
    }
    return storage->iface.read_file(storage->userdata, path, destination, length);
}

bool VYN_WriteStorageFile(VYN_Storage *storage, const char *path, const void *source, uint64_t length)
{
    // A null source with length 0 is allowed and lets a caller write an empty file.
    if (!CheckOnePath(storage, path, !source && length != 0, "source")) {
        return false;
    }
    if (!storage->iface.write_file) {
        return VYN_SetUnsupportedError();
    }
    return storage->iface.write_file(storage->userdata, path, source, length);
}

bool VYN_CreateStorageDirectory(VYN_Storage *storage, const char *path)
{
    if (!CheckOnePath(storage, path)) {
        return false;
    }
    if (!storage->iface.mkdir) {
        return VYN_SetUnsupportedError();
    }
    return storage->iface.mkdir(storage->userdata, path);
}

bool VYN_EnumerateStorageDirectory(VYN_Storage *storage, const char *path, VYN_EnumerateDirectoryCallback callback,
                                   void *userdata)
{
    // Replaced before the check, because CheckOnePath treats a null path as an error.
    if (!path) {
        path = ""; // the container's root
    }
    if (!CheckOnePath(storage, path, !callback, "callback")) {
        return false;
    }
    if (!storage->iface.enumerate) {
        return VYN_SetUnsupportedError();
    }
    return storage->iface.enumerate(storage->userdata, path, callback, userdata);
}

bool VYN_RemoveStoragePath(VYN_Storage *storage, const char *path)
{
    if (!CheckOnePath(storage, path)) {
        return false;
    }
    if (!storage->iface.remove) {
        return VYN_SetUnsupportedError();
    }
    return storage->iface.remove(storage->userdata, path);
}

namespace {

// Both paths of a rename or copy must pass the rules before the driver sees either.
bool CheckTwoPaths(VYN_Storage *storage, const char *oldpath, const char *newpath)
{
    if (!storage) {
        return InvalidStorage();
    }
    if (!oldpath) {
        return VYN_SetInvalidParamError("oldpath");
    }
    if (!newpath) {
        return VYN_SetInvalidParamError("newpath");
    }
    // Stops at the first path that breaks the rules, so the error set is the one for that path.
    return VYN_CheckStoragePath(oldpath) && VYN_CheckStoragePath(newpath);
}

} // namespace

bool VYN_RenameStoragePath(VYN_Storage *storage, const char *oldpath, const char *newpath)
{
    if (!CheckTwoPaths(storage, oldpath, newpath)) {
        return false;
    }
    // Tested after the arguments, so a read-only container still reports a bad path first and
    // "unsupported" only for a valid request.
    if (!storage->iface.rename) {
        return VYN_SetUnsupportedError();
    }
    return storage->iface.rename(storage->userdata, oldpath, newpath);
}

bool VYN_CopyStorageFile(VYN_Storage *storage, const char *oldpath, const char *newpath)
{
    if (!CheckTwoPaths(storage, oldpath, newpath)) {
        return false;
    }
    if (!storage->iface.copy) {
        return VYN_SetUnsupportedError();
    }
    return storage->iface.copy(storage->userdata, oldpath, newpath);
}

// Returns 0 both for an error and for a driver that reports no space; only the error state tells
// them apart. The generic driver answers UINT64_MAX, so the value is not always a measured one.
uint64_t VYN_GetStorageSpaceRemaining(VYN_Storage *storage)
{
    if (!storage) {
        InvalidStorage();
        return 0;
    }
    if (!storage->iface.space_remaining) {
        VYN_SetUnsupportedError();
        return 0;
    }
    return storage->iface.space_remaining(storage->userdata);
}

char **VYN_GlobStorageDirectory(VYN_Storage *storage, const char *path, const char *pattern, VYN_GlobFlags flags,
                                int *count)
{
    // Gives the code below a valid counter when the caller passes none.
    int dummy;
    if (!count) {
        count = &dummy;
    }
    *count = 0;
    if (!storage) {
        InvalidStorage();
        return nullptr;
    }
    if (!path) {
        path = "";
    }
    if (!VYN_CheckStoragePath(path)) {
        return nullptr;
    }
    // A driver's own glob comes first and needs no enumerate operation. The generic drivers take
    // this way.
    if (storage->glob) {
        return storage->glob(storage->userdata, path, pattern, flags, count);
    }
    // VYN_GlobStorageTree calls enumerate without testing it, so it must be present here. A
    // missing info operation is tolerated there and only keeps the walk from going below the first
    // level.
    if (!storage->iface.enumerate) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    return VYN_GlobStorageTree(storage, path, pattern, flags, count);
}
