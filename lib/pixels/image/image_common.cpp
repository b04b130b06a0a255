// Shared helpers of the image-file code: signature tests and whole-stream reads.
#include "VYN_internal.h"

#include "pixels/image/image_internal.h"

// Identifies image files by their first bytes and reads streams of unknown length into memory. The
// signature test restores the stream position after reading, so several tests can run in turn
// before a loader starts. Its buffer limits signatures to 8 bytes.
static bool HasSignature(VYN_IOStream *src, const uint8_t *sig, size_t n)
{
    if (!src) return false;
    const int64_t start = VYN_TellIO(src);
    if (start < 0) return false;
    uint8_t buf[8];
    const bool match = VYN_ReadIO(src, buf, n) == n && VYN_memcmp(buf, sig, n) == 0;
    VYN_SeekIO(src, start, VYN_IO_SEEK_SET);
    return match;
}

bool Image_IsBMP(VYN_IOStream *src)
{
    static const uint8_t sig[2] = { 'B', 'M' };
    return HasSignature(src, sig, sizeof(sig));
}

bool Image_IsPNG(VYN_IOStream *src)
{
    static const uint8_t sig[4] = { 0x89, 'P', 'N', 'G' };
    return HasSignature(src, sig, sizeof(sig));
}

uint8_t *Image_ReadAll(VYN_IOStream *src, size_t *len)
{
    size_t cap = 4096, used = 0;
    uint8_t *buf = static_cast<uint8_t *>(VYN_malloc(cap));
    if (!buf) return nullptr;
    for (;;) {
        if (used == cap) {
            // Doubling from 4096 stops at 2^30 bytes; a stream that fills that buffer is refused.
            if (cap > ((size_t)INT32_MAX) / 2) {
                VYN_free(buf);
                VYN_SetError("Image too large");
                return nullptr;
            }
            uint8_t *grown = static_cast<uint8_t *>(VYN_realloc(buf, cap * 2));
            if (!grown) {
                VYN_free(buf);
                return nullptr;
            }
            buf = grown;
            cap *= 2;
        }
        const size_t n = VYN_ReadIO(src, buf + used, cap - used);
        if (n == 0) {
            // A read of zero bytes can mean the end or an error, and the status tells them apart.
            // On an error the partial data is freed.
            if (VYN_GetIOStatus(src) == VYN_IO_STATUS_ERROR) {
                VYN_free(buf);
                return nullptr;
            }
            break;
        }
        used += n;
    }
    *len = used;
    return buf;
}
