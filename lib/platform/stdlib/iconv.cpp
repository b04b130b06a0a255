// Character-set conversion on the platform iconv, with the library's error codes.
#include "VYN_internal.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

namespace {

// Wraps the platform iconv behind the library's own handle type and error codes. VYN_iconv_open,
// VYN_iconv and VYN_iconv_close follow the platform calls closely, while VYN_iconv_string runs all
// three to convert a whole buffer into a newly allocated, terminated string.
inline iconv_t ToPlatform(VYN_iconv_t cd)
{
    return reinterpret_cast<iconv_t>(cd);
}

// The same value that the platform's iconv_open returns on failure, so VYN_iconv_open can pass its
// result on without translating it.
inline const VYN_iconv_t kFailure = reinterpret_cast<VYN_iconv_t>(static_cast<uintptr_t>(-1));

inline const char *OrUTF8(const char *code)
{
    return (code && *code) ? code : "UTF-8";
}

} // namespace

VYN_iconv_t VYN_iconv_open(const char *tocode, const char *fromcode)
{
    if (!tocode || !fromcode) {
        VYN_SetInvalidParamError(!tocode ? "tocode" : "fromcode");
        return kFailure;
    }
    return reinterpret_cast<VYN_iconv_t>(iconv_open(tocode, fromcode));
}

int VYN_iconv_close(VYN_iconv_t cd)
{
    if (cd == kFailure) {
        return -1;
    }
    return iconv_close(ToPlatform(cd));
}

size_t VYN_iconv(VYN_iconv_t cd, const char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft)
{
    if (cd == kFailure) {
        return VYN_ICONV_ERROR;
    }
    // The platform declares the input as char ** although conversion does not write to it. The
    // call advances both pointers and lowers both counts, also when it stops early.
    const size_t result = iconv(ToPlatform(cd), const_cast<char **>(inbuf), inbytesleft, outbuf, outbytesleft);
    if (result != static_cast<size_t>(-1)) {
        return result;
    }
    // Read straight after the call, before anything else can change errno.
    switch (errno) {
    case E2BIG:
        return VYN_ICONV_E2BIG;
    case EILSEQ:
        return VYN_ICONV_EILSEQ;
    case EINVAL:
        return VYN_ICONV_EINVAL;
    default:
        return VYN_ICONV_ERROR;
    }
}

// Null or empty code names stand for UTF-8. Bytes that are invalid in the source set are dropped,
// and an incomplete sequence at the end stops the conversion but keeps the text so far. The caller
// releases the result with VYN_free.
char *VYN_iconv_string(const char *tocode, const char *fromcode, const char *inbuf, size_t inbytesleft)
{
    if (!inbuf) {
        VYN_SetInvalidParamError("inbuf");
        return nullptr;
    }
    VYN_iconv_t cd = VYN_iconv_open(OrUTF8(tocode), OrUTF8(fromcode));
    if (cd == kFailure) {
        return nullptr;
    }

    // Four bytes stay reserved at the end for a terminator of any unit width.
    constexpr size_t kTerminator = 4;
    size_t size = inbytesleft + kTerminator;
    char *string = static_cast<char *>(VYN_calloc(1, size));
    if (!string) {
        VYN_iconv_close(cd);
        return nullptr;
    }
    char *outbuf = string;
    size_t outbytesleft = size - kTerminator;

    while (inbytesleft > 0) {
        const size_t before = inbytesleft;
        const size_t result = VYN_iconv(cd, &inbuf, &inbytesleft, &outbuf, &outbytesleft);
        if (result == VYN_ICONV_E2BIG) {
            // Saved as an offset, because realloc may move the block and leave outbuf pointing
            // into the old one.
            const size_t used = static_cast<size_t>(outbuf - string);
            // Turning the 4 bytes of "abc" with its terminator into 4-byte units starts with size
            // 8 and room for one unit. Growing to 8 * 2 + 4 = 20 leaves 20 - 4 - 4 = 12 bytes,
            // just enough for the other three.
            const size_t grown = size * 2 + 4;
            char *bigger = static_cast<char *>(VYN_realloc(string, grown));
            if (!bigger) {
                VYN_free(string);
                VYN_iconv_close(cd);
                return nullptr;
            }
            memset(bigger + size, 0, grown - size);
            string = bigger;
            size = grown;
            outbuf = string + used;
            outbytesleft = size - kTerminator - used;
            continue;
        }
        if (result == VYN_ICONV_EILSEQ) {
            ++inbuf; // skip the offending byte and go on
            --inbytesleft;
        } else if (result == VYN_ICONV_EINVAL || result == VYN_ICONV_ERROR) {
            break;
        }
        if (inbytesleft == before) {
            break; // no progress
        }
    }
    // Fits in every case, because the reserved bytes were never counted in outbytesleft.
    memset(outbuf, 0, kTerminator);
    VYN_iconv_close(cd);
    return string;
}
