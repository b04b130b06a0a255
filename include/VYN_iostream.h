/* Byte streams: files, memory buffers, packaged assets and application-defined kinds. */
#ifndef VYN_iostream_h_
#define VYN_iostream_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "VYN_properties.h"

#include "VYN_begin_code.h"

/* Fills a versioned interface record with zeros and stores its size in `version`. */
#ifndef VYN_INIT_INTERFACE
#define VYN_INIT_INTERFACE(iface)               \
    do {                                        \
        VYN_zerop(iface);                       \
        (iface)->version = sizeof(*(iface));    \
    } while (0)
#endif

typedef enum VYN_IOStatus {
    VYN_IO_STATUS_READY = 0,     /* everything is fine */
    VYN_IO_STATUS_ERROR = 1,     /* read or write error */
    VYN_IO_STATUS_EOF = 2,       /* end of stream */
    VYN_IO_STATUS_NOT_READY = 3, /* no data available right now; try again later */
    VYN_IO_STATUS_READONLY = 4,  /* a write was attempted on a stream without write */
    VYN_IO_STATUS_WRITEONLY = 5  /* a read was attempted on a stream without read */
} VYN_IOStatus;

typedef enum VYN_IOWhence {
    VYN_IO_SEEK_SET = 0, /* from the start */
    VYN_IO_SEEK_CUR = 1, /* from the current position */
    VYN_IO_SEEK_END = 2  /* from the end */
} VYN_IOWhence;

/* The operations of a stream kind; any of them may be NULL. `version` is the size of this
   record (set it with VYN_INIT_INTERFACE). */
typedef struct VYN_IOStreamInterface {
    uint32_t version;
    int64_t (VYNCALL *size)(void *userdata);
    int64_t (VYNCALL *seek)(void *userdata, int64_t offset, VYN_IOWhence whence);
    size_t (VYNCALL *read)(void *userdata, void *ptr, size_t size, VYN_IOStatus *status);
    size_t (VYNCALL *write)(void *userdata, const void *ptr, size_t size, VYN_IOStatus *status);
    bool (VYNCALL *flush)(void *userdata, VYN_IOStatus *status);
    bool (VYNCALL *close)(void *userdata);
} VYN_IOStreamInterface;

/* The record is part of the binary interface: its layout must not change. */
#ifdef __cplusplus
static_assert(sizeof(void *) != 8 || sizeof(VYN_IOStreamInterface) == 56, "VYN_IOStreamInterface layout");
#else
_Static_assert(sizeof(void *) != 8 || sizeof(VYN_IOStreamInterface) == 56, "VYN_IOStreamInterface layout");
#endif

typedef struct VYN_IOStream VYN_IOStream;

/* Properties set by the built-in stream kinds. */
#define VYN_PROP_IOSTREAM_STDIO_FILE_POINTER        "VYN.iostream.stdio.file"
#define VYN_PROP_IOSTREAM_FILE_DESCRIPTOR_NUMBER    "VYN.iostream.file_descriptor"
#define VYN_PROP_IOSTREAM_ANDROID_AASSET_POINTER    "VYN.iostream.android.aasset"
#define VYN_PROP_IOSTREAM_MEMORY_POINTER            "VYN.iostream.memory.base"
#define VYN_PROP_IOSTREAM_MEMORY_SIZE_NUMBER        "VYN.iostream.memory.size"
/* Properties read by the built-in stream kinds. */
#define VYN_PROP_IOSTREAM_MEMORY_FREE_FUNC_POINTER  "VYN.iostream.memory.free"
#define VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER    "VYN.iostream.dynamic.memory"
#define VYN_PROP_IOSTREAM_DYNAMIC_CHUNKSIZE_NUMBER  "VYN.iostream.dynamic.chunksize"

/* Built-in kinds. */
extern VYN_DECLSPEC VYN_IOStream *VYNCALL VYN_IOFromFile(const char *file, const char *mode);
extern VYN_DECLSPEC VYN_IOStream *VYNCALL VYN_IOFromMem(void *mem, size_t size);
extern VYN_DECLSPEC VYN_IOStream *VYNCALL VYN_IOFromConstMem(const void *mem, size_t size);
extern VYN_DECLSPEC VYN_IOStream *VYNCALL VYN_IOFromDynamicMem(void);

/* Application-defined kinds. */
extern VYN_DECLSPEC VYN_IOStream *VYNCALL VYN_OpenIO(const VYN_IOStreamInterface *iface, void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_CloseIO(VYN_IOStream *context);

extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetIOProperties(VYN_IOStream *context);
extern VYN_DECLSPEC VYN_IOStatus VYNCALL VYN_GetIOStatus(VYN_IOStream *context);
extern VYN_DECLSPEC int64_t VYNCALL VYN_GetIOSize(VYN_IOStream *context);
extern VYN_DECLSPEC int64_t VYNCALL VYN_SeekIO(VYN_IOStream *context, int64_t offset, VYN_IOWhence whence);
extern VYN_DECLSPEC int64_t VYNCALL VYN_TellIO(VYN_IOStream *context);
extern VYN_DECLSPEC size_t VYNCALL VYN_ReadIO(VYN_IOStream *context, void *ptr, size_t size);
extern VYN_DECLSPEC size_t VYNCALL VYN_WriteIO(VYN_IOStream *context, const void *ptr, size_t size);
extern VYN_DECLSPEC size_t VYNCALL VYN_IOprintf(VYN_IOStream *context, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC size_t VYNCALL VYN_IOvprintf(VYN_IOStream *context, VYN_PRINTF_FORMAT_STRING const char *fmt, va_list ap) VYN_PRINTF_VARARG_FUNCV(2);
/* On files this also synchronises the data to storage, which is slow: keep it off per-frame paths. */
extern VYN_DECLSPEC bool VYNCALL VYN_FlushIO(VYN_IOStream *context);

/* Whole streams and files. The loaded data is followed by a zero byte that `datasize` does
   not count; free it with VYN_free. */
extern VYN_DECLSPEC void *VYNCALL VYN_LoadFile_IO(VYN_IOStream *src, size_t *datasize, bool closeio);
extern VYN_DECLSPEC void *VYNCALL VYN_LoadFile(const char *file, size_t *datasize);
extern VYN_DECLSPEC bool VYNCALL VYN_SaveFile_IO(VYN_IOStream *src, const void *data, size_t datasize, bool closeio);
extern VYN_DECLSPEC bool VYNCALL VYN_SaveFile(const char *file, const void *data, size_t datasize);

/* Fixed-width values. A read stores its value even after a short read (missing bytes are
   zero) and is true only when every byte arrived. */
extern VYN_DECLSPEC bool VYNCALL VYN_ReadU8(VYN_IOStream *src, uint8_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadS8(VYN_IOStream *src, int8_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadU16LE(VYN_IOStream *src, uint16_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadS16LE(VYN_IOStream *src, int16_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadU16BE(VYN_IOStream *src, uint16_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadS16BE(VYN_IOStream *src, int16_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadU32LE(VYN_IOStream *src, uint32_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadS32LE(VYN_IOStream *src, int32_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadU32BE(VYN_IOStream *src, uint32_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadS32BE(VYN_IOStream *src, int32_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadU64LE(VYN_IOStream *src, uint64_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadS64LE(VYN_IOStream *src, int64_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadU64BE(VYN_IOStream *src, uint64_t *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadS64BE(VYN_IOStream *src, int64_t *value);

extern VYN_DECLSPEC bool VYNCALL VYN_WriteU8(VYN_IOStream *dst, uint8_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteS8(VYN_IOStream *dst, int8_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteU16LE(VYN_IOStream *dst, uint16_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteS16LE(VYN_IOStream *dst, int16_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteU16BE(VYN_IOStream *dst, uint16_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteS16BE(VYN_IOStream *dst, int16_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteU32LE(VYN_IOStream *dst, uint32_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteS32LE(VYN_IOStream *dst, int32_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteU32BE(VYN_IOStream *dst, uint32_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteS32BE(VYN_IOStream *dst, int32_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteU64LE(VYN_IOStream *dst, uint64_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteS64LE(VYN_IOStream *dst, int64_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteU64BE(VYN_IOStream *dst, uint64_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteS64BE(VYN_IOStream *dst, int64_t value);

#include "VYN_end_code.h"

#endif /* VYN_iostream_h_ */
