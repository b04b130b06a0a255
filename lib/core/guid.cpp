// Text form of 16-byte GUIDs.
#include "VYN_internal.h"

namespace {

// Sets the size of data and, at two hex digits per byte, the 32 characters that the loops below
// handle at most.
constexpr int kGUIDBytes = 16;

// Any character that is not a hex digit counts as 0, so malformed text never makes parsing fail.
uint8_t HexNibble(char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint8_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint8_t>(c - 'A' + 10);
    }
    return 0;
}

} // namespace

void VYN_GUIDToString(VYN_GUID guid, char *pszGUID, int cbGUID)
{
    static const char kHex[] = "0123456789abcdef";
    if (!pszGUID || cbGUID <= 0) {
        return;
    }
    // One byte of the buffer is kept for the terminator and only whole bytes are written: size 33
    // gives all 32 digits, size 10 gives 4 bytes as 8 digits, size 1 just an empty string.
    int bytes = (cbGUID - 1) / 2;
    if (bytes > kGUIDBytes) {
        bytes = kGUIDBytes;
    }
    char *out = pszGUID;
    for (int i = 0; i < bytes; ++i) {
        *out++ = kHex[guid.data[i] >> 4];
        *out++ = kHex[guid.data[i] & 0x0F];
    }
    *out = '\0';
}

VYN_GUID VYN_StringToGUID(const char *pchGUID)
{
    VYN_GUID guid = {};
    if (!pchGUID) {
        return guid;
    }
    // Only the first 32 characters can matter; never walk further into the text.
    int length = 0;
    while (length < 2 * kGUIDBytes && pchGUID[length]) {
        ++length;
    }
    // An odd last digit is dropped: "abc" has length 3, so only data[0] = 0xAB is set and the rest
    // stays zero.
    const int bytes = length / 2;
    for (int i = 0; i < bytes; ++i) {
        guid.data[i] = static_cast<uint8_t>((HexNibble(pchGUID[2 * i]) << 4) | HexNibble(pchGUID[2 * i + 1]));
    }
    return guid;
}
