// The read-only directory tree of the application package's assets, built once from the
// central directory of the package (a ZIP archive).
#pragma once

#include "VYN_filesystem.h"
#include "VYN_iostream.h"

struct AssetNode {
    char *name;
    VYN_PathInfo info;
    AssetNode *first_child;  // newest first: reverse archive order
    AssetNode *next_sibling;
};

AssetNode *FS_CreateAssetNode(const char *name, size_t length, VYN_PathType type);
// Frees a whole tree (iteratively: archive names can nest very deep).
void FS_DestroyAssetTree(AssetNode *root);

// Adds the "assets/" entries of `archive` (named `archive_name` in the log) below `root`,
// logging why parsing stopped early. Whatever was added before a failure stays.
void FS_AddArchiveAssets(AssetNode *root, VYN_IOStream *archive, const char *archive_name);

// The process's tree, built on first use from the package; never NULL unless memory ran out.
const AssetNode *FS_GetAssetTree(void);

// The node for `path` (empty components skipped; "" is the root). NULL with "No such file or
// directory", or "%s is not a directory" when a file is used as a directory (then
// `*through_file` is set, when given).
const AssetNode *FS_FindAssetNode(const AssetNode *root, const char *path, bool *through_file = nullptr);

// "./a" and ".//a" become "a".
const char *FS_StripDotSlash(const char *path);
