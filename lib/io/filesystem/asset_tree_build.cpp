/*
 * Builds the tree of packaged assets once and shares it across the process. The first request
 * opens the package, and the ZIP reader hands each directory entry to a callback that files it
 * below the root, creating parent directories as needed. A builder carries the root and a
 * one-entry directory cache through that walk. The finished tree is published through an atomic
 * pointer, together with the host generation it was built for, and is reused while that generation
 * stays the same.
 */
#include "VYN_internal.h"

#include <sys/stat.h>
#include <time.h>

#include <atomic>

#include "io/android/android_io_host.h"
#include "io/filesystem/asset_tree.h"
#include "io/filesystem/filesystem_internal.h"
#include "io/zip/zip_central_directory.h"

// Building the asset tree from the package's central directory.

namespace {

constexpr char kAssetPrefix[] = "assets/";
// sizeof counts the terminator, so this is 8 - 1 = 7.
constexpr size_t kAssetPrefixLength = sizeof(kAssetPrefix) - 1;

// The low 16 bits hold the time in two-second steps, the high 16 bits the date. A seconds field of
// 29 gives 58; a year field of 44 gives tm_year 124, which is 2024. Months are stored from 1 but
// struct tm counts from 0. mktime reads the fields as local time, and tm_isdst = -1 lets it work
// out daylight saving.
VYN_Time DosTimeToNS(uint32_t dos)
{
    struct tm t = {};
    t.tm_sec = static_cast<int>((dos & 0x1f) * 2);
    t.tm_min = static_cast<int>((dos >> 5) & 0x3f);
    t.tm_hour = static_cast<int>((dos >> 11) & 0x1f);
    t.tm_mday = static_cast<int>((dos >> 16) & 0x1f);
    t.tm_mon = static_cast<int>((dos >> 21) & 0x0f) - 1;
    t.tm_year = static_cast<int>((dos >> 25) & 0x7f) + 80;
    t.tm_isdst = -1;
    return static_cast<VYN_Time>(mktime(&t)) * 1000000000LL;
}

void SetTimes(AssetNode *node, VYN_Time when)
{
    node->info.create_time = when;
    node->info.modify_time = when;
    node->info.access_time = when;
}

// "", "." and ".." name no asset; a hostile archive must not make them tree entries.
bool IsSkippedComponent(const char *p, size_t length)
{
    return length == 0 || (length == 1 && p[0] == '.') || (length == 2 && p[0] == '.' && p[1] == '.');
}

// Inserting at the head takes constant time, with no walk to the end of a long sibling list.
void PushChild(AssetNode *parent, AssetNode *child)
{
    child->next_sibling = parent->first_child;
    parent->first_child = child;
}

struct Builder {
    AssetNode *root;
    // Archives list a directory's files together: remember the last directory found.
    char *cached_dir;
    size_t cached_length;
    AssetNode *cached_node;
};

// Finds or creates one directory level. A new directory borrows the time of the entry that first
// needed it; an entry for the directory itself replaces that time later. NULL means memory ran
// out.
AssetNode *ChildDirectory(AssetNode *parent, const char *p, size_t length, VYN_Time when)
{
    for (AssetNode *child = parent->first_child; child; child = child->next_sibling) {
        if (child->info.type == VYN_PATHTYPE_DIRECTORY && VYN_strncmp(child->name, p, length) == 0 &&
            child->name[length] == '\0') {
            return child;
        }
    }
    AssetNode *dir = FS_CreateAssetNode(p, length, VYN_PATHTYPE_DIRECTORY);
    if (dir) {
        SetTimes(dir, when);
        PushChild(parent, dir);
    }
    return dir;
}

// `dir` is not terminated at `length`, so each comparison and copy is bounded. Skipped components
// are dropped rather than resolved: "a/../b" leads to "a/b", never above the root.
AssetNode *DirectoryFor(Builder *b, const char *dir, size_t length, VYN_Time when)
{
    if (b->cached_node && b->cached_length == length && VYN_memcmp(b->cached_dir, dir, length) == 0) {
        return b->cached_node;
    }
    AssetNode *node = b->root;
    size_t pos = 0;
    while (pos < length) {
        size_t end = pos;
        while (end < length && dir[end] != '/') {
            ++end;
        }
        if (!IsSkippedComponent(dir + pos, end - pos)) {
            node = ChildDirectory(node, dir + pos, end - pos, when);
            if (!node) {
                return nullptr;
            }
        }
        // Steps over the slash. For "img/ui" (length 6) pos goes 0, 4, 7, and the loop ends.
        pos = end + 1;
    }
    // If the copy fails, the previous cache entry stays intact and still matches its node; only
    // the speed-up for this directory is lost.
    char *copy = VYN_strndup(dir, length);
    if (copy) {
        VYN_free(b->cached_dir);
        b->cached_dir = copy;
        b->cached_length = length;
        b->cached_node = node;
    }
    return node;
}

// Returning true continues the walk, also for entries outside "assets/"; false stops it when a
// node could not be allocated. "assets/img/a.png" splits at its last slash into directory "img"
// and leaf "a.png", while "assets/img/" has an empty leaf and only updates the times of "img".
bool AddEntry(void *userdata, const ZipDirectoryEntry *entry)
{
    Builder *b = static_cast<Builder *>(userdata);
    const char *name = entry->name;
    while (*name == '/') {
        ++name;
    }
    if (VYN_strncmp(name, kAssetPrefix, kAssetPrefixLength) != 0) {
        return true;
    }
    const char *rest = name + kAssetPrefixLength;
    const VYN_Time when = DosTimeToNS(entry->dos_time);
    const char *slash = VYN_strrchr(rest, '/');
    AssetNode *dir = b->root;
    if (slash) {
        dir = DirectoryFor(b, rest, static_cast<size_t>(slash - rest), when);
        if (!dir) {
            return false;
        }
    }
    const char *leaf = slash ? slash + 1 : rest;
    const size_t leaf_length = VYN_strlen(leaf);
    if (IsSkippedComponent(leaf, leaf_length)) {
        // An entry for the directory itself.
        if (dir != b->root) {
            SetTimes(dir, when);
        }
        return true;
    }
    AssetNode *file = FS_CreateAssetNode(leaf, leaf_length, VYN_PATHTYPE_FILE);
    if (!file) {
        return false;
    }
    file->info.size = entry->uncompressed_size;
    SetTimes(file, when);
    PushChild(dir, file);
    return true;
}

std::atomic<AssetNode *> g_tree{ nullptr };
std::atomic<uint32_t> g_tree_generation{ 0 };

AssetNode *BuildTree()
{
    AssetNode *root = FS_CreateAssetNode("", 0, VYN_PATHTYPE_DIRECTORY);
    if (!root) {
        return nullptr;
    }
    // Without a package path the bare root is returned, not NULL, so the caller publishes an empty
    // tree and does not retry until the generation changes.
    char *apk = Android_IO_GetPackageResourcePath();
    if (!apk) {
        return root;
    }
    VYN_PathInfo info;
    // The root takes its times from the package file, because AddEntry leaves the root's times
    // alone.
    if (FS_StatPath(apk, &info, true)) {
        root->info.create_time = info.create_time;
        root->info.modify_time = info.modify_time;
        root->info.access_time = info.access_time;
    }
    VYN_Log("ANDROID: Parsing APK file '%s' ...", apk);
    VYN_IOStream *archive = VYN_IOFromFile(apk, "rb");
    if (!archive) {
        VYN_Log("ANDROID: Can't open APK '%s' for reading (%s). Filesystem enumeration will fail.", apk,
                VYN_GetError());
    } else {
        FS_AddArchiveAssets(root, archive, apk);
        VYN_CloseIO(archive);
    }
    VYN_free(apk);
    return root;
}

} // namespace

void FS_AddArchiveAssets(AssetNode *root, VYN_IOStream *archive, const char *archive_name)
{
    // Zeroed, so cached_node starts as NULL and the first directory lookup misses the cache.
    Builder builder = {};
    builder.root = root;
    const ZipDirectoryResult result = Zip_ReadCentralDirectory(archive, AddEntry, &builder);
    // Only the cached path string belongs to the builder; the nodes belong to the tree.
    VYN_free(builder.cached_dir);
    switch (result) {
    case ZIP_DIRECTORY_OK:
    case ZIP_DIRECTORY_STOPPED: // out of memory, already reported
        break;
    case ZIP_DIRECTORY_NO_END_RECORD:
        VYN_Log("ANDROID: Couldn't find End Of Central Directory in APK (%s). Filesystem enumeration will fail.",
                archive_name);
        break;
    case ZIP_DIRECTORY_CORRUPT:
        VYN_Log("ANDROID: Unexpected or corrupt data in APK. Filesystem enumeration will fail.");
        break;
    case ZIP_DIRECTORY_IO_ERROR:
        VYN_Log("ANDROID: i/o error in APK (%s). Filesystem enumeration will fail.", VYN_GetError());
        break;
    }
}

const AssetNode *FS_GetAssetTree(void)
{
    // Read before building: if the host changes meanwhile, the older number gets stored and the
    // next call sees a mismatch.
    const uint32_t generation = Android_IO_HostGeneration();
    AssetNode *tree = g_tree.load();
    if (tree && g_tree_generation.load() == generation) {
        return tree;
    }
    if (tree && g_tree.compare_exchange_strong(tree, nullptr)) {
        // Only a test's change of host gets here: the old package is gone.
        FS_DestroyAssetTree(tree);
    }
    AssetNode *built = BuildTree();
    if (!built) {
        return nullptr;
    }
    // A failed exchange writes the winner's pointer here, so the losing thread frees its own tree
    // and returns the published one.
    AssetNode *expected = nullptr;
    if (!g_tree.compare_exchange_strong(expected, built)) {
        FS_DestroyAssetTree(built); // another thread's first use won
        return expected;
    }
    g_tree_generation.store(generation);
    return built;
}
