// VYN_LoadFileAsync: one background read of a whole file into a new buffer.
#include "VYN_internal.h"
#include "io/async/asyncio_internal.h"

bool VYN_LoadFileAsync(const char *file, VYN_AsyncIOQueue *queue, void *userdata)
{
    if (!file) {
        return VYN_SetInvalidParamError("file");
    }
    if (!queue) {
        return VYN_SetInvalidParamError("queue");
    }
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file, "r");
    if (!asyncio) {
        return false;
    }
    asyncio->oneshot = true;

    bool ok = false;
    const int64_t size = VYN_GetAsyncIOSize(asyncio);
    if (size < 0) {
        // A stream that cannot tell its size cannot be loaded in one read.
        VYN_SetError("Couldn't determine the size of '%s'", file);
    } else if (static_cast<uint64_t>(size) >= SIZE_MAX) {
        VYN_OutOfMemory();
    } else {
        uint8_t *buffer = static_cast<uint8_t *>(VYN_malloc(static_cast<size_t>(size) + 1));
        if (buffer) {
            buffer[size] = '\0';
            ok = VYN_ReadAsyncIO(asyncio, buffer, 0, static_cast<uint64_t>(size), queue, userdata);
            if (!ok) {
                VYN_free(buffer);
            }
        }
    }
    // Without a read in flight the close is handed to the pool at once; with one, it waits
    // for the read's outcome to be collected. Its outcome is consumed silently.
    if (!VYN_CloseAsyncIO(asyncio, false, queue, nullptr) && !ok) {
        // Nothing is outstanding on the file, so it can go at once.
        VYN_DestroyAsyncIOFile(asyncio);
    }
    // With the read in flight a failed close only costs the open file, not the outcome.
    return ok;
}
