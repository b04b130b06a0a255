/*
 * Adapts a stdio FILE to the generic stream interface. IO_FromStdioFile fills an interface table
 * with the callbacks and passes it to VYN_OpenIO with the FILE as userdata, so each callback
 * begins by casting userdata back. Reads and writes return byte counts and explain shortfalls
 * through the status pointer, where an operation that would block becomes a not-ready status
 * instead of an error text.
 */
#include "VYN_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "io/stream/iostream_internal.h"

// Streams over stdio files; the stream owns the file.

namespace {

bool IsTryAgain(int err)
{
    return err == EAGAIN || err == EWOULDBLOCK;
}

int64_t VYNCALL StdioSeek(void *userdata, int64_t offset, VYN_IOWhence whence)
{
    FILE *file = static_cast<FILE *>(userdata);
    int stdio_whence;
    switch (whence) {
    case VYN_IO_SEEK_SET:
        stdio_whence = SEEK_SET;
        break;
    case VYN_IO_SEEK_CUR:
        stdio_whence = SEEK_CUR;
        break;
    case VYN_IO_SEEK_END:
        stdio_whence = SEEK_END;
        break;
    default:
        return IO_SetUnknownWhenceError();
    }
    // Telling the position needs no seek, which would also drop stdio's read-ahead.
    if (offset != 0 || whence != VYN_IO_SEEK_CUR) {
        if (fseeko64(file, static_cast<off64_t>(offset), stdio_whence) != 0) {
            VYN_SetError("Error seeking in datastream: %s", strerror(errno));
            return -1;
        }
    }
    const off64_t pos = ftello64(file);
    if (pos < 0) {
        VYN_SetError("Couldn't get stream offset: %s", strerror(errno));
        return -1;
    }
    return static_cast<int64_t>(pos);
}

size_t VYNCALL StdioRead(void *userdata, void *ptr, size_t size, VYN_IOStatus *status)
{
    FILE *file = static_cast<FILE *>(userdata);
    const size_t got = fread(ptr, 1, size, file);
    // A full read leaves the status untouched. On a short one the bytes already got are still
    // returned: asking for 10 with 4 left gives 4 and the EOF status.
    if (got < size) {
        if (ferror(file)) {
            if (IsTryAgain(errno)) {
                *status = VYN_IO_STATUS_NOT_READY;
                // The error flag is sticky; left set, it would make a later short read at the end
                // of the file look like an error.
                clearerr(file);
            } else {
                *status = VYN_IO_STATUS_ERROR;
                VYN_SetError("Error reading from datastream: %s", strerror(errno));
            }
        } else {
            *status = VYN_IO_STATUS_EOF;
        }
    }
    return got;
}

size_t VYNCALL StdioWrite(void *userdata, const void *ptr, size_t size, VYN_IOStatus *status)
{
    FILE *file = static_cast<FILE *>(userdata);
    const size_t put = fwrite(ptr, 1, size, file);
    // Only a write that put nothing sets a status; a partial one shows in its count alone.
    if (put == 0 && ferror(file)) {
        if (IsTryAgain(errno)) {
            *status = VYN_IO_STATUS_NOT_READY;
            clearerr(file);
        } else {
            *status = VYN_IO_STATUS_ERROR;
            VYN_SetError("Error writing to datastream: %s", strerror(errno));
        }
    }
    return put;
}

bool VYNCALL StdioFlush(void *userdata, VYN_IOStatus *status)
{
    FILE *file = static_cast<FILE *>(userdata);
    if (fflush(file) != 0) {
        if (IsTryAgain(errno)) {
            *status = VYN_IO_STATUS_NOT_READY;
            return false;
        }
        return VYN_SetError("Error flushing datastream: %s", strerror(errno));
    }
    int result;
    // fflush has only handed stdio's buffer to the kernel, so fsync must come after it. A signal
    // can interrupt fsync, hence the retry.
    do {
        result = fsync(fileno(file));
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        return VYN_SetError("Error flushing datastream: %s", strerror(errno));
    }
    return true;
}

bool VYNCALL StdioClose(void *userdata)
{
    FILE *file = static_cast<FILE *>(userdata);
    // Closing also writes out buffered data, so it can fail after writes that succeeded. The FILE
    // is gone either way.
    if (fclose(file) != 0) {
        return VYN_SetError("Error closing datastream: %s", strerror(errno));
    }
    return true;
}

} // namespace

VYN_IOStream *IO_FromStdioFile(FILE *file)
{
    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    // No size operation: the generic code finds it by seeking.
    iface.seek = StdioSeek;
    iface.read = StdioRead;
    iface.write = StdioWrite;
    iface.flush = StdioFlush;
    iface.close = StdioClose;

    VYN_IOStream *stream = VYN_OpenIO(&iface, file);
    if (!stream) {
        // The file is taken over even when opening fails, so the caller must not close it after a
        // null return.
        fclose(file);
        return nullptr;
    }
    const VYN_PropertiesID props = VYN_GetIOProperties(stream);
    if (props) {
        VYN_SetPointerProperty(props, VYN_PROP_IOSTREAM_STDIO_FILE_POINTER, file);
        VYN_SetNumberProperty(props, VYN_PROP_IOSTREAM_FILE_DESCRIPTOR_NUMBER, fileno(file));
    }
    return stream;
}
