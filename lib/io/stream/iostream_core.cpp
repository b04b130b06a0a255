/*
 * Implements the stream object that every kind of stream is built on. VYN_OpenIO copies a driver's
 * function table and userdata into a new object, and the other calls check their arguments, then
 * dispatch through that table. Reads and writes pass through BeginTransfer, which resets the
 * status word before the driver runs; the driver then changes it only to report something other
 * than ready. A missing table entry counts as an unsupported operation, except that a missing
 * flush or close succeeds and a missing size is worked out by seeking.
 */
#include "VYN_internal.h"

#include "io/stream/iostream_internal.h"

// The generic stream object: the interface table, the status word and the properties.

namespace {

// Compared with the version field, which holds the size of the interface record in bytes; smaller
// records are refused.
constexpr uint32_t kMinimumInterfaceVersion = 56;

} // namespace

int64_t IO_SetUnknownWhenceError(void)
{
    VYN_SetError("Unknown value for 'whence'");
    return -1;
}

VYN_IOStream *VYN_OpenIO(const VYN_IOStreamInterface *iface, void *userdata)
{
    if (!iface) {
        VYN_SetInvalidParamError("iface");
        return nullptr;
    }
    if (iface->version < kMinimumInterfaceVersion) {
        VYN_SetError("Invalid interface, should be initialized with VYN_INIT_INTERFACE()");
        return nullptr;
    }
    VYN_IOStream *stream = static_cast<VYN_IOStream *>(VYN_calloc(1, sizeof(VYN_IOStream)));
    if (!stream) {
        return nullptr;
    }
    // Copy only what this library knows; a newer caller's record may be larger.
    VYN_memcpy(&stream->iface, iface, sizeof(stream->iface));
    // The copy holds only the fields known here, so its version must state this size and not the
    // caller's.
    stream->iface.version = sizeof(stream->iface);
    stream->userdata = userdata;
    stream->status = VYN_IO_STATUS_READY;
    return stream;
}

// The stream is gone after this call even when the result is false, so the pointer must not be
// used again. Closing null succeeds.
bool VYN_CloseIO(VYN_IOStream *context)
{
    if (!context) {
        return true;
    }
    bool result = true;
    if (context->iface.close) {
        // The driver closes before the properties are destroyed, because the memory streams look
        // up the block or its free function there.
        result = context->iface.close(context->userdata);
    }
    VYN_DestroyProperties(context->props);
    VYN_free(context);
    return result;
}

VYN_PropertiesID VYN_GetIOProperties(VYN_IOStream *context)
{
    if (!context) {
        VYN_SetInvalidParamError("context");
        return 0;
    }
    // The group is created on first request, so streams that nobody asks about carry none. While
    // the field is still 0, each call tries again.
    if (context->props == 0) {
        context->props = VYN_CreateProperties();
    }
    return context->props;
}

VYN_IOStatus VYN_GetIOStatus(VYN_IOStream *context)
{
    if (!context) {
        VYN_SetInvalidParamError("context");
        return VYN_IO_STATUS_ERROR;
    }
    return context->status;
}

// Without a size callback, the size is found by seeking. At position 10 of a 100-byte stream, the
// three seeks give 10, then 100, then go back to 10, and 100 is returned.
int64_t VYN_GetIOSize(VYN_IOStream *context)
{
    if (!context) {
        VYN_SetInvalidParamError("context");
        return -1;
    }
    if (context->iface.size) {
        return context->iface.size(context->userdata);
    }
    if (!context->iface.seek) {
        VYN_SetUnsupportedError();
        return -1;
    }
    const int64_t pos = context->iface.seek(context->userdata, 0, VYN_IO_SEEK_CUR);
    if (pos < 0) {
        return -1;
    }
    const int64_t size = context->iface.seek(context->userdata, 0, VYN_IO_SEEK_END);
    context->iface.seek(context->userdata, pos, VYN_IO_SEEK_SET);
    return size;
}

int64_t VYN_SeekIO(VYN_IOStream *context, int64_t offset, VYN_IOWhence whence)
{
    if (!context) {
        VYN_SetInvalidParamError("context");
        return -1;
    }
    if (!context->iface.seek) {
        VYN_SetUnsupportedError();
        return -1;
    }
    // Seeking does not touch the status word: an end-of-file status stays until the next transfer
    // or flush resets it.
    return context->iface.seek(context->userdata, offset, whence);
}

int64_t VYN_TellIO(VYN_IOStream *context)
{
    return VYN_SeekIO(context, 0, VYN_IO_SEEK_CUR);
}

namespace {

// The checks shared by reads and writes; true when the driver's operation is to run.
// `supported` says whether the stream has that operation; a stream without it is marked
// with `missing_status`.
bool BeginTransfer(VYN_IOStream *context, bool supported, VYN_IOStatus missing_status, size_t size)
{
    if (!context) {
        VYN_SetInvalidParamError("context");
        return false;
    }
    if (!supported) {
        context->status = missing_status;
        VYN_SetUnsupportedError();
        return false;
    }
    // An empty request stops before the reset below, so the status and error of the previous
    // transfer survive it.
    if (size == 0) {
        return false;
    }
    context->status = VYN_IO_STATUS_READY;
    VYN_ClearError();
    return true;
}

} // namespace

size_t VYN_ReadIO(VYN_IOStream *context, void *ptr, size_t size)
{
    // The argument is evaluated before BeginTransfer can check for null, hence the test of context
    // in front of the member access.
    if (!BeginTransfer(context, context && context->iface.read, VYN_IO_STATUS_WRITEONLY, size)) {
        return 0;
    }
    return context->iface.read(context->userdata, ptr, size, &context->status);
}

size_t VYN_WriteIO(VYN_IOStream *context, const void *ptr, size_t size)
{
    if (!BeginTransfer(context, context && context->iface.write, VYN_IO_STATUS_READONLY, size)) {
        return 0;
    }
    return context->iface.write(context->userdata, ptr, size, &context->status);
}

bool VYN_FlushIO(VYN_IOStream *context)
{
    if (!context) {
        return VYN_SetInvalidParamError("context");
    }
    context->status = VYN_IO_STATUS_READY;
    VYN_ClearError();
    if (!context->iface.flush) {
        return true;
    }
    const bool ok = context->iface.flush(context->userdata, &context->status);
    // A driver may fail without setting a status; this keeps VYN_GetIOStatus from answering ready
    // after a failed flush.
    if (!ok && context->status == VYN_IO_STATUS_READY) {
        context->status = VYN_IO_STATUS_ERROR;
    }
    return ok;
}

// Formats into a temporary string, then writes it with VYN_WriteIO, which also does the null check
// on the context. A result of 0 can mean failure or simply that the formatted text was empty.
size_t VYN_IOvprintf(VYN_IOStream *context, const char *fmt, va_list ap)
{
    if (!fmt) {
        VYN_SetInvalidParamError("fmt");
        return 0;
    }
    char *text = nullptr;
    const int len = VYN_vasprintf(&text, fmt, ap);
    if (len < 0 || !text) {
        VYN_free(text);
        return 0;
    }
    const size_t written = VYN_WriteIO(context, text, static_cast<size_t>(len));
    VYN_free(text);
    return written;
}

size_t VYN_IOprintf(VYN_IOStream *context, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const size_t written = VYN_IOvprintf(context, fmt, ap);
    va_end(ap);
    return written;
}
