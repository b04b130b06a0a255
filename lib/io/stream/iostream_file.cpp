#include "VYN_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/android/android_io_host.h"
#include "io/stream/iostream_asset_internal.h"
#include "io/stream/iostream_internal.h"

// VYN_IOFromFile: absolute paths, content:// documents, internal storage, then assets.

namespace {

// Refused: stop here with the error set (a directory, or no memory for the stream).
enum class OpenResult { Opened, Refused, Failed };

// Opens `path` with stdio; a directory is refused with "%s is a directory".
OpenResult OpenStdio(const char *path, const char *mode, VYN_IOStream **out)
{
    FILE *file = fopen64(path, mode);
    if (!file) {
        return OpenResult::Failed;
    }
    struct stat64 st;
    // On Linux, opening a directory for reading succeeds, so the check is made on the open file.
    // If fstat64 itself fails, the file is accepted.
    if (fstat64(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(file);
        VYN_SetError("%s is a directory", path);
        return OpenResult::Refused;
    }
    *out = IO_FromStdioFile(file);
    // IO_FromStdioFile closes the file when it fails, so closing it here too would be a double
    // close.
    return *out ? OpenResult::Opened : OpenResult::Refused;
}

bool HasChar(const char *mode, char c)
{
    return VYN_strchr(mode, c) != nullptr;
}

} // namespace

// The order of the tests matters, as 'r' wins over 'w' and 'w' over 'a'. Examples: "rb" gives "r",
// "r+b" gives "rw", "w+" gives "rwt", "ab" gives "wa" and "a+" gives "rw". A mode with none of the
// three letters gives "r".
const char *IO_ContentModeFor(const char *mode)
{
    const bool plus = HasChar(mode, '+');
    if (HasChar(mode, 'r')) {
        return HasChar(mode, 'w') ? "rwt" : plus ? "rw" : "r";
    }
    if (HasChar(mode, 'w')) {
        return plus ? "rwt" : "wt";
    }
    if (HasChar(mode, 'a')) {
        return plus ? "rw" : "wa";
    }
    return "r";
}

namespace {

VYN_IOStream *OpenContent(const char *uri, const char *mode)
{
    const int fd = Android_IO_OpenFileDescriptor(uri, IO_ContentModeFor(mode));
    if (fd == -1) {
        VYN_SetError("Unspecified error in JNI");
        return nullptr;
    }
    FILE *file = fdopen(fd, mode);
    if (!file) {
        // close() may change errno, so it is saved for the message. After a successful fdopen the
        // descriptor belongs to the FILE and must not be closed separately.
        const int err = errno;
        close(fd);
        VYN_SetError("Unable to open file descriptor (%d) from URI %s: %s", fd, uri, strerror(err));
        return nullptr;
    }
    return IO_FromStdioFile(file);
}

// "./a" and ".//a" name the asset "a".
const char *AssetName(const char *path)
{
    // Only one leading "./" and the slashes after it are dropped; names such as ".a" or "../a"
    // pass unchanged.
    if (path[0] == '.' && path[1] == '/') {
        path += 1;
        while (*path == '/') {
            ++path;
        }
    }
    return path;
}

} // namespace

VYN_IOStream *VYN_IOFromFile(const char *file, const char *mode)
{
    if (!file || !*file) {
        VYN_SetInvalidParamError("file");
        return nullptr;
    }
    if (!mode || !*mode) {
        VYN_SetInvalidParamError("mode");
        return nullptr;
    }
    VYN_IOStream *stream = nullptr;
    if (file[0] == '/') {
        switch (OpenStdio(file, mode, &stream)) {
        case OpenResult::Opened:
            return stream;
        case OpenResult::Refused:
            return nullptr;
        case OpenResult::Failed:
            break;
        }
    } else if (VYN_strncmp(file, "content://", 10) == 0) {
        // Content documents have no fallback: a failure here is final and the assets are not
        // tried.
        return OpenContent(file, mode);
    } else if (const char *internal = Android_IO_GetInternalStoragePath()) {
        char *full = nullptr;
        if (VYN_asprintf(&full, "%s/%s", internal, file) < 0 || !full) {
            return nullptr;
        }
        const OpenResult result = OpenStdio(full, mode, &stream);
        VYN_free(full);
        switch (result) {
        case OpenResult::Opened:
            return stream;
        // A directory or a lack of memory ends the search, so an asset of the same name cannot
        // hide that error.
        case OpenResult::Refused:
            return nullptr;
        case OpenResult::Failed:
            break;
        }
    }
    // Also reached directly when the host gives no internal storage path.
    return IO_FromAsset(AssetName(file));
}
