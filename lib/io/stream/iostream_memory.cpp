/*
 * Presents a caller's buffer of fixed size as a stream. OpenMemory builds both the writable and
 * the read-only kind around a MemoryState, and the callbacks move its position, which stays
 * between 0 and the buffer size. The seek and read helpers at the end hold that bounds logic and
 * also serve the growable memory streams. The buffer stays the caller's unless a free function is
 * set in the stream's properties.
 */
#include "VYN_internal.h"

#include "io/stream/iostream_internal.h"
#include "io/stream/iostream_memory_internal.h"

// Fixed memory streams over a caller's buffer, writable or read-only.

namespace {

struct MemoryState {
    uint8_t *base;
    size_t pos;  // offset of the current position from base
    size_t stop; // size of the buffer
    // The stream's own property group, kept here because MemoryClose receives only this state.
    // VYN_CloseIO destroys it after that callback has run.
    VYN_PropertiesID props;
};

typedef void(VYNCALL *MemoryFreeFunc)(void *mem);

int64_t VYNCALL MemorySize(void *userdata)
{
    return static_cast<int64_t>(static_cast<MemoryState *>(userdata)->stop);
}

int64_t VYNCALL MemorySeek(void *userdata, int64_t offset, VYN_IOWhence whence)
{
    MemoryState *state = static_cast<MemoryState *>(userdata);
    const int64_t pos = IO_ClampedSeek(static_cast<int64_t>(state->pos), static_cast<int64_t>(state->stop),
                                       offset, whence);
    if (pos >= 0) {
        state->pos = static_cast<size_t>(pos);
    }
    return pos;
}

size_t VYNCALL MemoryRead(void *userdata, void *ptr, size_t size, VYN_IOStatus *status)
{
    MemoryState *state = static_cast<MemoryState *>(userdata);
    const size_t n = IO_ReadFromBlock(state->base, &state->pos, state->stop, ptr, size);
    // End of file is reported only when the request could not be filled; reading exactly up to the
    // end leaves the status ready.
    if (n < size && state->pos == state->stop) {
        *status = VYN_IO_STATUS_EOF;
    }
    return n;
}

// Writes what fits and never grows the buffer. At position 8 of 10 bytes, a write of 5 copies 2,
// returns 2 and sets the error that the buffer is full.
size_t VYNCALL MemoryWrite(void *userdata, const void *ptr, size_t size, VYN_IOStatus *status)
{
    MemoryState *state = static_cast<MemoryState *>(userdata);
    const size_t room = state->stop - state->pos;
    const size_t n = size < room ? size : room;
    // An empty stream may have a null base, which must not reach the copy.
    if (n > 0) {
        VYN_memcpy(state->base + state->pos, ptr, n);
        state->pos += n;
    }
    if (n < size && state->pos == state->stop) {
        VYN_SetError("Memory buffer is full");
        *status = VYN_IO_STATUS_ERROR;
    }
    return n;
}

bool VYNCALL MemoryClose(void *userdata)
{
    MemoryState *state = static_cast<MemoryState *>(userdata);
    if (state->props) {
        // Looked up at close time, so the application can set the function at any point while the
        // stream is open. Without it the buffer is left alone.
        void *fn = VYN_GetPointerProperty(state->props, VYN_PROP_IOSTREAM_MEMORY_FREE_FUNC_POINTER, nullptr);
        if (fn) {
            reinterpret_cast<MemoryFreeFunc>(fn)(state->base);
        }
    }
    VYN_free(state);
    return true;
}

VYN_IOStream *OpenMemory(void *mem, size_t size, bool writable)
{
    // A null buffer is accepted only with size 0, which gives an empty stream.
    if (!mem && size != 0) {
        VYN_SetInvalidParamError("mem");
        return nullptr;
    }
    MemoryState *state = static_cast<MemoryState *>(VYN_calloc(1, sizeof(MemoryState)));
    if (!state) {
        return nullptr;
    }
    state->base = static_cast<uint8_t *>(mem);
    state->stop = size;

    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    iface.size = MemorySize;
    iface.seek = MemorySeek;
    iface.read = MemoryRead;
    // Without a write entry, VYN_WriteIO refuses the call as unsupported and marks the stream
    // read-only.
    if (writable) {
        iface.write = MemoryWrite;
    }
    iface.close = MemoryClose;
    VYN_IOStream *stream = VYN_OpenIO(&iface, state);
    if (!stream) {
        // Only the state is freed; on failure the buffer still belongs to the caller.
        VYN_free(state);
        return nullptr;
    }
    state->props = VYN_GetIOProperties(stream);
    if (state->props) {
        VYN_SetPointerProperty(state->props, VYN_PROP_IOSTREAM_MEMORY_POINTER, mem);
        VYN_SetNumberProperty(state->props, VYN_PROP_IOSTREAM_MEMORY_SIZE_NUMBER, static_cast<int64_t>(size));
    }
    return stream;
}

} // namespace

// Limits the target to the range from 0 to stop instead of failing; only an unknown whence gives
// -1. With pos 90 and stop 100, a relative offset of 20 exceeds the 10 bytes left and gives 100,
// while -95 gives 0. The offset is compared before it is added, because the sum could overflow for
// extreme offsets.
int64_t IO_ClampedSeek(int64_t pos, int64_t stop, int64_t offset, VYN_IOWhence whence)
{
    int64_t target;
    switch (whence) {
    case VYN_IO_SEEK_SET:
        target = 0;
        break;
    case VYN_IO_SEEK_CUR:
        target = pos;
        break;
    case VYN_IO_SEEK_END:
        target = stop;
        break;
    default:
        return IO_SetUnknownWhenceError();
    }
    // Both lie in [0, stop], so these differences cannot overflow.
    if (offset < -target) {
        return 0;
    }
    if (offset > stop - target) {
        return stop;
    }
    return target + offset;
}

// Copies as much as is left and advances *pos by that amount. The subtraction relies on *pos never
// exceeding stop, or it would wrap to a huge count.
size_t IO_ReadFromBlock(const uint8_t *base, size_t *pos, size_t stop, void *ptr, size_t size)
{
    const size_t avail = stop - *pos;
    const size_t n = size < avail ? size : avail;
    if (n > 0) {
        VYN_memcpy(ptr, base + *pos, n);
        *pos += n;
    }
    return n;
}

VYN_IOStream *VYN_IOFromMem(void *mem, size_t size)
{
    return OpenMemory(mem, size, true);
}

VYN_IOStream *VYN_IOFromConstMem(const void *mem, size_t size)
{
    // The cast only lets both kinds share one state type; with no write entry, the stream's
    // callbacks do not modify the buffer.
    return OpenMemory(const_cast<void *>(mem), size, false);
}
