/*
 * Reads and writes integers of 8 to 64 bits in a stated byte order, whatever the order of the
 * host. The public functions only choose an unsigned type and a direction for ReadValue and
 * WriteValue, which move the value through a small byte array with a single VYN_ReadIO or
 * VYN_WriteIO call. Values are assembled and split by shifting, so no host byte-order test is
 * needed.
 */
#include "VYN_internal.h"

// Fixed-width reads and writes with byte-order conversion.

namespace {

// Reads exactly N bytes into a zeroed buffer; true only when all arrived.
template <size_t N>
bool ReadBytes(VYN_IOStream *src, uint8_t (&bytes)[N])
{
    // Zeroing gives a short read a defined result. If only 34 12 arrives for a 32-bit
    // little-endian value, ReadValue stores 0x00001234 and returns false.
    VYN_memset(bytes, 0, N);
    // There is one read and no retry: after a short read the bytes that did arrive are consumed,
    // and the stream is not moved back.
    return VYN_ReadIO(src, bytes, N) == N;
}

// Byte i lands at bit 8 * i, so 78 56 34 12 becomes 0x12345678.
template <class T>
T FromLE(const uint8_t *b)
{
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        v |= static_cast<uint64_t>(b[i]) << (8 * i);
    }
    return static_cast<T>(v);
}

// Each step moves the earlier bytes up by eight bits: 12 34 gives 0x12, then 0x1234.
template <class T>
T FromBE(const uint8_t *b)
{
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        v = (v << 8) | b[i];
    }
    return static_cast<T>(v);
}

// U is the unsigned type as wide as T. A null value pointer skips the number while still consuming
// its bytes. The result is stored even when the read fell short, so callers must check the return
// value before using it.
template <class U, bool BigEndian, class T>
bool ReadValue(VYN_IOStream *src, T *value)
{
    uint8_t bytes[sizeof(T)];
    const bool ok = ReadBytes(src, bytes);
    if (value) {
        // Assembling as unsigned and converting last keeps the bit pattern: FE FF read as
        // little-endian is 0xFFFE, which becomes -2 in an int16_t.
        const U raw = BigEndian ? FromBE<U>(bytes) : FromLE<U>(bytes);
        *value = static_cast<T>(raw);
    }
    return ok;
}

// Splits the value into bytes and writes them in one call. False can mean that some of the bytes
// were written, as nothing is taken back.
template <class U, bool BigEndian, class T>
bool WriteValue(VYN_IOStream *dst, T value)
{
    const U raw = static_cast<U>(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        // For four bytes the shifts run 24, 16, 8, 0 in big-endian order and 0, 8, 16, 24 in
        // little-endian order, so 0x12345678 goes out as 12 34 56 78 or 78 56 34 12.
        const size_t shift = BigEndian ? 8 * (sizeof(T) - 1 - i) : 8 * i;
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(raw) >> shift);
    }
    return VYN_WriteIO(dst, bytes, sizeof(bytes)) == sizeof(bytes);
}

} // namespace

// With a single byte both orders give the same result, so the false here has no effect.
bool VYN_ReadU8(VYN_IOStream *src, uint8_t *value) { return ReadValue<uint8_t, false>(src, value); }
bool VYN_ReadS8(VYN_IOStream *src, int8_t *value) { return ReadValue<uint8_t, false>(src, value); }
bool VYN_ReadU16LE(VYN_IOStream *src, uint16_t *value) { return ReadValue<uint16_t, false>(src, value); }
bool VYN_ReadS16LE(VYN_IOStream *src, int16_t *value) { return ReadValue<uint16_t, false>(src, value); }
bool VYN_ReadU16BE(VYN_IOStream *src, uint16_t *value) { return ReadValue<uint16_t, true>(src, value); }
bool VYN_ReadS16BE(VYN_IOStream *src, int16_t *value) { return ReadValue<uint16_t, true>(src, value); }
bool VYN_ReadU32LE(VYN_IOStream *src, uint32_t *value) { return ReadValue<uint32_t, false>(src, value); }
bool VYN_ReadS32LE(VYN_IOStream *src, int32_t *value) { return ReadValue<uint32_t, false>(src, value); }
bool VYN_ReadU32BE(VYN_IOStream *src, uint32_t *value) { return ReadValue<uint32_t, true>(src, value); }
bool VYN_ReadS32BE(VYN_IOStream *src, int32_t *value) { return ReadValue<uint32_t, true>(src, value); }
bool VYN_ReadU64LE(VYN_IOStream *src, uint64_t *value) { return ReadValue<uint64_t, false>(src, value); }
bool VYN_ReadS64LE(VYN_IOStream *src, int64_t *value) { return ReadValue<uint64_t, false>(src, value); }
bool VYN_ReadU64BE(VYN_IOStream *src, uint64_t *value) { return ReadValue<uint64_t, true>(src, value); }
bool VYN_ReadS64BE(VYN_IOStream *src, int64_t *value) { return ReadValue<uint64_t, true>(src, value); }

// The signed variants convert to the unsigned type of the same width first: -2 as an int16_t is
// sent as 0xFFFE.
bool VYN_WriteU8(VYN_IOStream *dst, uint8_t value) { return WriteValue<uint8_t, false>(dst, value); }
bool VYN_WriteS8(VYN_IOStream *dst, int8_t value) { return WriteValue<uint8_t, false>(dst, value); }
bool VYN_WriteU16LE(VYN_IOStream *dst, uint16_t value) { return WriteValue<uint16_t, false>(dst, value); }
bool VYN_WriteS16LE(VYN_IOStream *dst, int16_t value) { return WriteValue<uint16_t, false>(dst, value); }
bool VYN_WriteU16BE(VYN_IOStream *dst, uint16_t value) { return WriteValue<uint16_t, true>(dst, value); }
bool VYN_WriteS16BE(VYN_IOStream *dst, int16_t value) { return WriteValue<uint16_t, true>(dst, value); }
bool VYN_WriteU32LE(VYN_IOStream *dst, uint32_t value) { return WriteValue<uint32_t, false>(dst, value); }
bool VYN_WriteS32LE(VYN_IOStream *dst, int32_t value) { return WriteValue<uint32_t, false>(dst, value); }
bool VYN_WriteU32BE(VYN_IOStream *dst, uint32_t value) { return WriteValue<uint32_t, true>(dst, value); }
bool VYN_WriteS32BE(VYN_IOStream *dst, int32_t value) { return WriteValue<uint32_t, true>(dst, value); }
bool VYN_WriteU64LE(VYN_IOStream *dst, uint64_t value) { return WriteValue<uint64_t, false>(dst, value); }
bool VYN_WriteS64LE(VYN_IOStream *dst, int64_t value) { return WriteValue<uint64_t, false>(dst, value); }
bool VYN_WriteU64BE(VYN_IOStream *dst, uint64_t value) { return WriteValue<uint64_t, true>(dst, value); }
bool VYN_WriteS64BE(VYN_IOStream *dst, int64_t value) { return WriteValue<uint64_t, true>(dst, value); }
