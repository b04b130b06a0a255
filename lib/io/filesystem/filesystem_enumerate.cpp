/*
 * Lists a directory by calling the caller's callback once per entry, passing the directory name
 * with a trailing slash so that the two strings can be joined directly. The disk is tried first;
 * if the resolved path cannot be opened as a directory, the same request goes to the asset tree.
 * Both routes read the callback's result alike.
 */
#include "VYN_internal.h"

#include <dirent.h>

#include "io/filesystem/asset_tree.h"
#include "io/filesystem/filesystem_internal.h"

// Directory enumeration, on disk or in the packaged assets.

namespace {

// The caller's path with exactly one trailing '/' ("" stays "").
char *DirectoryName(const char *path)
{
    size_t len = VYN_strlen(path);
    while (len > 1 && path[len - 1] == '/' && path[len - 2] == '/') {
        --len;
    }
    const bool add_slash = len > 0 && path[len - 1] != '/';
    // Two spare bytes cover the added slash and the terminator: "a" needs three, for "a/".
    // Repeated slashes were already trimmed, so "a//" also becomes "a/".
    char *name = static_cast<char *>(VYN_malloc(len + 2));
    if (!name) {
        return nullptr;
    }
    VYN_memcpy(name, path, len);
    if (add_slash) {
        name[len++] = '/';
    }
    name[len] = '\0';
    return name;
}

bool EnumerateAssets(const char *path, const char *dirname, VYN_EnumerateDirectoryCallback callback,
                     void *userdata)
{
    const AssetNode *tree = FS_GetAssetTree();
    if (!tree) {
        return false;
    }
    bool through_file = false;
    const AssetNode *node = FS_FindAssetNode(tree, FS_StripDotSlash(path), &through_file);
    if (!node) {
        // A file used as a directory on the way keeps the message that names the path.
        if (!through_file) {
            VYN_SetError("No such directory");
        }
        return false;
    }
    if (node->info.type != VYN_PATHTYPE_DIRECTORY) {
        return VYN_SetError("Not a directory");
    }
    for (const AssetNode *child = node->first_child; child; child = child->next_sibling) {
        const VYN_EnumerationResult result = callback(userdata, dirname, child->name);
        // An early stop counts as success unless the callback reported failure.
        if (result != VYN_ENUM_CONTINUE) {
            return result != VYN_ENUM_FAILURE;
        }
    }
    return true;
}

} // namespace

bool VYN_EnumerateDirectory(const char *path, VYN_EnumerateDirectoryCallback callback, void *userdata)
{
    if (!path) {
        return VYN_SetInvalidParamError("path");
    }
    if (!callback) {
        return VYN_SetInvalidParamError("callback");
    }
    vyn::MallocPtr<char> dirname(DirectoryName(path));
    if (!dirname) {
        return false;
    }
    vyn::MallocPtr<char> resolved(FS_ResolvePath(dirname.get()));
    DIR *dir = resolved ? opendir(resolved.get()) : nullptr;
    // Whatever made the disk attempt fail, the asset lookup now decides the result and the error
    // message.
    if (!dir) {
        return EnumerateAssets(path, dirname.get(), callback, userdata);
    }
    VYN_EnumerationResult result = VYN_ENUM_CONTINUE;
    while (result == VYN_ENUM_CONTINUE) {
        const struct dirent *entry = readdir(dir);
        if (!entry) {
            break;
        }
        const char *name = entry->d_name;
        if (VYN_strcmp(name, ".") == 0 || VYN_strcmp(name, "..") == 0) {
            continue;
        }
        // The name strings belong to this call and to readdir, so a callback that keeps them must
        // copy them.
        result = callback(userdata, dirname.get(), name);
    }
    closedir(dir);
    return result != VYN_ENUM_FAILURE;
}
