/*
 * Answers where the application's directories are. The base path is created on first use and kept
 * in an atomic pointer until the quit function releases it, so callers must not free it. The
 * preference and current directories are built in a fresh allocation for each call and end in a
 * slash.
 */
#include "VYN_internal.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "io/android/android_io_host.h"
#include "io/filesystem/filesystem_internal.h"

// The base, preference, user and current directories.

namespace {

std::atomic<char *> g_base_path{ nullptr };
// Results of the user-folder queries; this platform has none, so they stay NULL.
std::atomic<char *> g_user_folders[VYN_FOLDER_COUNT];

} // namespace

const char *VYN_GetBasePath(void)
{
    if (char *path = g_base_path.load()) {
        return path;
    }
    char *path = VYN_strdup("./");
    if (!path) {
        return nullptr;
    }
    // Threads may race to the first use. The loser's exchange fails and loads the winner's pointer
    // into `expected`, so it frees its own copy and everyone gets the same string.
    char *expected = nullptr;
    if (!g_base_path.compare_exchange_strong(expected, path)) {
        VYN_free(path);
        return expected;
    }
    return path;
}

char *VYN_GetPrefPath(const char *org, const char *app)
{
    (void)org; // the internal storage directory already belongs to this application
    if (!app) {
        VYN_SetInvalidParamError("app");
        return nullptr;
    }
    const char *internal = Android_IO_GetInternalStoragePath();
    if (!internal) {
        return nullptr;
    }
    char *path = nullptr;
    if (VYN_asprintf(&path, "%s/", internal) < 0) {
        return nullptr;
    }
    return path;
}

const char *VYN_GetUserFolder(VYN_Folder folder)
{
    // The value indexes g_user_folders, so negative and too large ones are rejected first.
    if (static_cast<int>(folder) < 0 || folder >= VYN_FOLDER_COUNT) {
        VYN_SetInvalidParamError("folder");
        return nullptr;
    }
    if (char *path = g_user_folders[folder].load()) {
        return path;
    }
    VYN_SetUnsupportedError();
    return nullptr;
}

char *VYN_GetCurrentDirectory(void)
{
    size_t size = 64;
    char *buffer = nullptr;
    for (;;) {
        char *bigger = static_cast<char *>(VYN_realloc(buffer, size));
        if (!bigger) {
            VYN_free(buffer);
            return nullptr;
        }
        buffer = bigger;
        if (getcwd(buffer, size)) {
            break;
        }
        // ERANGE means the buffer was too small, so it doubles: 64, 128, 256. Other errors would
        // not go away with more room.
        if (errno != ERANGE) {
            VYN_SetError("getcwd failed: %s", strerror(errno));
            VYN_free(buffer);
            return nullptr;
        }
        size *= 2;
    }
    const size_t len = VYN_strlen(buffer);
    if (len == 0 || buffer[len - 1] != '/') {
        // The slash and terminator need len + 2 bytes: a length of 62 fits in 64, but 63 needs 65
        // and must grow. The root directory "/" already ends in a slash and skips this.
        if (len + 2 > size) {
            char *bigger = static_cast<char *>(VYN_realloc(buffer, len + 2));
            if (!bigger) {
                VYN_free(buffer);
                return nullptr;
            }
            buffer = bigger;
        }
        buffer[len] = '/';
        buffer[len + 1] = '\0';
    }
    return buffer;
}

// Swapping in NULL before freeing means a repeated call finds nothing left to release, and a later
// base path query allocates anew.
void VYN_QuitFilesystem(void)
{
    VYN_free(g_base_path.exchange(nullptr));
    for (std::atomic<char *> &folder : g_user_folders) {
        VYN_free(folder.exchange(nullptr));
    }
}
