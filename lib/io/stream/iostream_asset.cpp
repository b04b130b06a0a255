/*
 * Serves files packed inside the application as streams that can be read and sought but not
 * written. IO_FromAsset opens the asset through the host's asset manager, fills an interface table
 * with the callbacks here, and passes the AAsset pointer as the userdata that each callback casts
 * back. Once VYN_OpenIO succeeds the stream owns the asset, and AssetClose releases it.
 */
#include "VYN_internal.h"

#include <limits.h>
#include <stdio.h>

#include "io/android/android_io_host.h"
#include "io/stream/iostream_asset_internal.h"
#include "io/stream/iostream_internal.h"

// Read-only streams over the application package's assets.

namespace {

int64_t VYNCALL AssetSize(void *userdata)
{
    return static_cast<int64_t>(AAsset_getLength64(static_cast<AAsset *>(userdata)));
}

int64_t VYNCALL AssetSeek(void *userdata, int64_t offset, VYN_IOWhence whence)
{
    int asset_whence;
    switch (whence) {
    case VYN_IO_SEEK_SET:
        asset_whence = SEEK_SET;
        break;
    case VYN_IO_SEEK_CUR:
        asset_whence = SEEK_CUR;
        break;
    case VYN_IO_SEEK_END:
        asset_whence = SEEK_END;
        break;
    default:
        return IO_SetUnknownWhenceError();
    }
    return static_cast<int64_t>(AAsset_seek64(static_cast<AAsset *>(userdata), offset, asset_whence));
}

size_t VYNCALL AssetRead(void *userdata, void *ptr, size_t size, VYN_IOStatus *status)
{
    AAsset *asset = static_cast<AAsset *>(userdata);
    uint8_t *out = static_cast<uint8_t *>(ptr);
    size_t done = 0;
    // The asset call counts in int: larger requests go in pieces.
    while (done < size) {
        const size_t piece = size - done < static_cast<size_t>(INT_MAX) ? size - done : INT_MAX;
        // A return of 0 means the end of the asset. Like any short piece, it ends the loop and is
        // reported as end of file below.
        const int got = AAsset_read(asset, out + done, piece);
        if (got < 0) {
            VYN_SetError("AAsset_read() failed");
            *status = VYN_IO_STATUS_ERROR;
            // Bytes from earlier pieces are already in the caller's buffer, so their count is
            // returned along with the error status.
            return done;
        }
        done += static_cast<size_t>(got);
        if (static_cast<size_t>(got) < piece) {
            break;
        }
    }
    // A request filled exactly leaves the status alone; the end shows up only on the next read.
    if (done < size) {
        *status = VYN_IO_STATUS_EOF;
    }
    return done;
}

// Having this callback at all means VYN_WriteIO reports this message and an error status, not the
// read-only status it gives to streams without a write entry.
size_t VYNCALL AssetWrite(void *, const void *, size_t, VYN_IOStatus *status)
{
    VYN_SetError("Cannot write to Android package filesystem");
    *status = VYN_IO_STATUS_ERROR;
    return 0;
}

bool VYNCALL AssetClose(void *userdata)
{
    AAsset_close(static_cast<AAsset *>(userdata));
    return true;
}

} // namespace

VYN_IOStream *IO_FromAsset(const char *path)
{
    AAssetManager *mgr = Android_IO_GetAssetManager();
    if (!mgr) {
        return nullptr; // "Couldn't create asset manager"
    }
    AAsset *asset = AAssetManager_open(mgr, path, AASSET_MODE_UNKNOWN);
    if (!asset) {
        VYN_SetError("Couldn't open asset '%s'", path);
        return nullptr;
    }
    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    iface.size = AssetSize;
    iface.seek = AssetSeek;
    iface.read = AssetRead;
    iface.write = AssetWrite;
    iface.close = AssetClose;
    VYN_IOStream *stream = VYN_OpenIO(&iface, asset);
    if (!stream) {
        // No stream exists to own the asset yet, so it has to be closed here.
        AAsset_close(asset);
        return nullptr;
    }
    // The property only lends the pointer: the asset is closed with the stream. Failing to get a
    // property group does not fail the open.
    if (const VYN_PropertiesID props = VYN_GetIOProperties(stream)) {
        VYN_SetPointerProperty(props, VYN_PROP_IOSTREAM_ANDROID_AASSET_POINTER, asset);
    }
    return stream;
}
