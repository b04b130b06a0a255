/*
 * Loads a whole stream into one allocated block and saves a block to a stream, with variants that
 * open the file by name. Both loops accept partial transfers and carry on until the data is
 * complete or a transfer of 0 bytes comes with a status other than not-ready. With closeio set,
 * the stream is closed on failure as well, provided src was not null.
 */
#include "VYN_internal.h"

// Whole-stream loads and saves. A not-ready stream is waited for (1 ms at a time), never
// treated as the end.

namespace {

constexpr size_t kUnknownSizeStep = 1024;

} // namespace

void *VYN_LoadFile_IO(VYN_IOStream *src, size_t *datasize, bool closeio)
{
    // Cleared first, so that each failing return leaves a size of 0.
    if (datasize) {
        *datasize = 0;
    }
    if (!src) {
        VYN_SetInvalidParamError("src");
        return nullptr;
    }
    const int64_t reported = VYN_GetIOSize(src);
    const bool known = reported >= 0;
    size_t capacity; // bytes of data the buffer can hold (one more is kept for the terminator)
    if (known) {
        // One more byte is needed for the terminator, and capacity + 1 would wrap to 0 at
        // SIZE_MAX.
        if (static_cast<uint64_t>(reported) >= SIZE_MAX) {
            VYN_OutOfMemory();
            if (closeio) {
                VYN_CloseIO(src);
            }
            return nullptr;
        }
        capacity = static_cast<size_t>(reported);
    } else {
        capacity = kUnknownSizeStep;
    }
    char *data = static_cast<char *>(VYN_malloc(capacity + 1));
    size_t len = 0;
    bool failed = data == nullptr;
    while (!failed) {
        // Keeps at least 1024 bytes free before each read of a stream of unknown size. After a
        // first read of 600 bytes only 424 are left, so the capacity grows to 1624. The
        // full-buffer test below therefore only ever stops loads of known size.
        if (!known && capacity - len < kUnknownSizeStep) {
            const size_t grown = len + kUnknownSizeStep;
            char *bigger = static_cast<char *>(VYN_realloc(data, grown + 1));
            if (!bigger) {
                failed = true;
                break;
            }
            data = bigger;
            capacity = grown;
        }
        if (len == capacity) {
            break; // a known size is filled
        }
        const size_t got = VYN_ReadIO(src, data + len, capacity - len);
        if (got == 0) {
            if (VYN_GetIOStatus(src) == VYN_IO_STATUS_NOT_READY) {
                VYN_Delay(1);
                continue;
            }
            break;
        }
        len += got;
    }
    // Closing comes before the failure check so that both outcomes release the stream.
    if (closeio) {
        VYN_CloseIO(src);
    }
    if (failed) {
        // After a failed realloc, data still names the old block, which has to be freed.
        VYN_free(data);
        return nullptr;
    }
    // The terminator lies outside the reported size. A stream may end before its reported size, so
    // len is used and not capacity.
    data[len] = '\0';
    if (datasize) {
        *datasize = len;
    }
    return data;
}

void *VYN_LoadFile(const char *file, size_t *datasize)
{
    VYN_IOStream *stream = VYN_IOFromFile(file, "rb");
    if (!stream) {
        if (datasize) {
            *datasize = 0;
        }
        return nullptr;
    }
    return VYN_LoadFile_IO(stream, datasize, true);
}

bool VYN_SaveFile_IO(VYN_IOStream *src, const void *data, size_t datasize, bool closeio)
{
    if (!src) {
        return VYN_SetInvalidParamError("src");
    }
    bool ok = true;
    // Null data with a size of 0 is a valid empty save. This error does not return at once,
    // because the stream may still have to be closed.
    if (!data && datasize > 0) {
        VYN_SetInvalidParamError("data");
        ok = false;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    size_t done = 0;
    while (ok && done < datasize) {
        const size_t put = VYN_WriteIO(src, bytes + done, datasize - done);
        if (put == 0) {
            if (VYN_GetIOStatus(src) == VYN_IO_STATUS_NOT_READY) {
                VYN_Delay(1);
                continue;
            }
            ok = false;
            break;
        }
        done += put;
    }
    if (closeio) {
        // VYN_CloseIO must stand first: with ok on the left, a failed save would skip the close. A
        // failed close also fails the save, since buffered data may only be written out then.
        ok = VYN_CloseIO(src) && ok;
    }
    return ok;
}

bool VYN_SaveFile(const char *file, const void *data, size_t datasize)
{
    VYN_IOStream *stream = VYN_IOFromFile(file, "wb");
    if (!stream) {
        return false;
    }
    return VYN_SaveFile_IO(stream, data, datasize, true);
}
