/*
 * Stores assets as nodes linked by first child and next sibling, and resolves slash-separated
 * paths against them. A lookup starts at the given root and goes down one level per path
 * component, scanning that level's siblings. Destruction walks the same links and frees each node
 * with its name.
 */
#include "VYN_internal.h"

#include "io/filesystem/asset_tree.h"

// Nodes of the asset tree and lookups in it.

AssetNode *FS_CreateAssetNode(const char *name, size_t length, VYN_PathType type)
{
    AssetNode *node = static_cast<AssetNode *>(VYN_calloc(1, sizeof(AssetNode)));
    if (!node) {
        return nullptr;
    }
    node->name = VYN_strndup(name, length);
    if (!node->name) {
        VYN_free(node);
        return nullptr;
    }
    node->info.type = type;
    return node;
}

// The root's own siblings would be freed too, so pass a node that is not linked into a parent's
// list.
void FS_DestroyAssetTree(AssetNode *root)
{
    // Splice each node's children into the work list instead of recursing.
    AssetNode *pending = root;
    while (pending) {
        AssetNode *node = pending;
        pending = node->next_sibling;
        if (AssetNode *child = node->first_child) {
            AssetNode *last = child;
            while (last->next_sibling) {
                last = last->next_sibling;
            }
            last->next_sibling = pending;
            pending = child;
        }
        VYN_free(node->name);
        VYN_free(node);
    }
}

const AssetNode *FS_FindAssetNode(const AssetNode *root, const char *path, bool *through_file)
{
    if (through_file) {
        *through_file = false;
    }
    const AssetNode *node = root;
    const char *p = path;
    for (;;) {
        while (*p == '/') {
            ++p;
        }
        if (!*p) {
            return node;
        }
        const char *end = p;
        while (*end && *end != '/') {
            ++end;
        }
        // Tested only once another component follows, so "file/" still finds the file while
        // "file/x" fails here.
        if (node->info.type != VYN_PATHTYPE_DIRECTORY) {
            VYN_SetError("%s is not a directory", path);
            if (through_file) {
                *through_file = true;
            }
            return nullptr;
        }
        const size_t length = static_cast<size_t>(end - p);
        const AssetNode *child = node->first_child;
        // The terminator test rejects longer names: component "ab" matches two characters of
        // "abc", but name[2] is 'c'.
        while (child && !(VYN_strncmp(child->name, p, length) == 0 && child->name[length] == '\0')) {
            child = child->next_sibling;
        }
        if (!child) {
            VYN_SetError("No such file or directory");
            return nullptr;
        }
        node = child;
        p = end;
    }
}

// Returns a pointer into `path`, without allocating. Only one leading "./" goes: "././a" becomes
// "./a".
const char *FS_StripDotSlash(const char *path)
{
    if (path[0] == '.' && path[1] == '/') {
        ++path;
        while (*path == '/') {
            ++path;
        }
    }
    return path;
}
