#include "VYN_internal.h"

#include "io/stream/iostream_internal.h"
#include "io/stream/iostream_memory_internal.h"

// Growable memory streams. The block belongs to the "VYN.iostream.dynamic.memory" property:
// close frees whatever that property names, so an application keeps the data by taking the
// pointer and clearing the property first.

namespace {

constexpr int64_t kDefaultChunk = 1024;

struct DynamicState {
    VYN_IOStream *stream;
    uint8_t *base;
    size_t pos; // current position, from base
    size_t end; // end of the data
    size_t cap; // end of the allocation
};

int64_t VYNCALL DynamicSize(void *userdata)
{
    return static_cast<int64_t>(static_cast<DynamicState *>(userdata)->end);
}

int64_t VYNCALL DynamicSeek(void *userdata, int64_t offset, VYN_IOWhence whence)
{
    DynamicState *state = static_cast<DynamicState *>(userdata);
    const int64_t pos =
        IO_ClampedSeek(static_cast<int64_t>(state->pos), static_cast<int64_t>(state->end), offset, whence);
    if (pos >= 0) {
        state->pos = static_cast<size_t>(pos);
    }
    return pos;
}

size_t VYNCALL DynamicRead(void *userdata, void *ptr, size_t size, VYN_IOStatus *status)
{
    DynamicState *state = static_cast<DynamicState *>(userdata);
    const size_t n = IO_ReadFromBlock(state->base, &state->pos, state->end, ptr, size);
    if (n < size && state->pos == state->end) {
        *status = VYN_IO_STATUS_EOF;
    }
    return n;
}

// Grows the block so that `size` more bytes fit after the allocation's current size.
bool Grow(DynamicState *state, size_t size)
{
    const VYN_PropertiesID props = VYN_GetIOProperties(state->stream);
    if (!props) {
        return false;
    }
    int64_t chunk = VYN_GetNumberProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_CHUNKSIZE_NUMBER, 0);
    if (chunk <= 0) {
        chunk = kDefaultChunk;
    }
    const size_t step = static_cast<size_t>(chunk);
    size_t wanted;
    size_t steps;
    if (__builtin_add_overflow(size, state->cap, &wanted) ||
        __builtin_add_overflow(wanted / step, size_t{ 1 }, &steps) ||
        __builtin_mul_overflow(steps, step, &wanted)) {
        return VYN_OutOfMemory();
    }
    uint8_t *block = static_cast<uint8_t *>(VYN_realloc(state->base, wanted));
    if (!block) {
        return false;
    }
    state->base = block;
    state->cap = wanted;
    if (!VYN_SetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, block)) {
        // The old value names a block realloc may have freed: never let close free it.
        VYN_ClearProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER);
        return false;
    }
    return true;
}

size_t VYNCALL DynamicWrite(void *userdata, const void *ptr, size_t size, VYN_IOStatus *status)
{
    DynamicState *state = static_cast<DynamicState *>(userdata);
    size_t last;
    if (__builtin_add_overflow(state->pos, size, &last)) {
        VYN_OutOfMemory();
        *status = VYN_IO_STATUS_ERROR;
        return 0;
    }
    if (last > state->end && last > state->cap) {
        if (!Grow(state, size)) {
            *status = VYN_IO_STATUS_ERROR;
            return 0;
        }
    }
    // Writing inside the data overwrites it; only writing past the end extends it.
    if (last > state->end) {
        state->end = last;
    }
    VYN_memcpy(state->base + state->pos, ptr, size);
    state->pos = last;
    return size;
}

bool VYNCALL DynamicClose(void *userdata)
{
    DynamicState *state = static_cast<DynamicState *>(userdata);
    // No group yet means no block was ever published.
    if (const VYN_PropertiesID props = state->stream->props) {
        VYN_free(VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr));
    }
    VYN_free(state);
    return true;
}

} // namespace

VYN_IOStream *VYN_IOFromDynamicMem(void)
{
    DynamicState *state = static_cast<DynamicState *>(VYN_calloc(1, sizeof(DynamicState)));
    if (!state) {
        return nullptr;
    }
    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    iface.size = DynamicSize;
    iface.seek = DynamicSeek;
    iface.read = DynamicRead;
    iface.write = DynamicWrite;
    iface.close = DynamicClose;
    VYN_IOStream *stream = VYN_OpenIO(&iface, state);
    if (!stream) {
        VYN_free(state);
        return nullptr;
    }
    state->stream = stream;
    return stream;
}
