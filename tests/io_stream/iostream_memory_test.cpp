// Fixed, read-only and growable memory streams.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "VYN.h"

namespace {

// Each test builds its own stream over local or allocated memory. Fixed streams work directly on
// the caller's buffer, which therefore has to outlive them.
class IOStreamMemoryTest : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

// Globals, because the free function receives only the block and no user data. The test that uses
// them resets both first.
void *g_freed = nullptr;
int g_free_calls = 0;

// Records the call but releases nothing, so the block still belongs to the test.
void VYNCALL RecordFree(void *mem)
{
    g_freed = mem;
    ++g_free_calls;
}

// A null buffer is accepted only when there is nothing to read from it. Such a stream is at its
// end from the start, so the first read gives EOF.
TEST_F(IOStreamMemoryTest, NullBufferOnlyWithZeroSize)
{
    EXPECT_EQ(VYN_IOFromMem(nullptr, 1), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'mem' is invalid");
    EXPECT_EQ(VYN_IOFromConstMem(nullptr, 1), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'mem' is invalid");
    VYN_IOStream *io = VYN_IOFromMem(nullptr, 0);
    ASSERT_NE(io, nullptr);
    char c;
    EXPECT_EQ(VYN_GetIOSize(io), 0);
    EXPECT_EQ(VYN_ReadIO(io, &c, 1), 0u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_EOF);
    EXPECT_TRUE(VYN_CloseIO(io));
}

TEST_F(IOStreamMemoryTest, WritableBufferFillsThenReportsFull)
{
    char buf[10] = {};
    VYN_IOStream *io = VYN_IOFromMem(buf, sizeof(buf));
    ASSERT_NE(io, nullptr);
    // 12 bytes are offered and 10 fit. The part that fits is stored and counted, yet the call
    // still sets the error and the status, so the count alone doesn't tell success.
    EXPECT_EQ(VYN_WriteIO(io, "0123456789AB", 12), 10u);
    EXPECT_STREQ(VYN_GetError(), "Memory buffer is full");
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_ERROR);
    EXPECT_EQ(memcmp(buf, "0123456789", 10), 0);
    VYN_CloseIO(io);
}

TEST_F(IOStreamMemoryTest, SeeksAreClampedIntoTheBuffer)
{
    char buf[10] = {};
    VYN_IOStream *io = VYN_IOFromMem(buf, sizeof(buf));
    ASSERT_NE(io, nullptr);
    struct Case {
        int64_t offset;
        VYN_IOWhence whence;
        int64_t expected;
    } cases[] = {
        { -5, VYN_IO_SEEK_SET, 0 },   { 100, VYN_IO_SEEK_END, 10 },  { -3, VYN_IO_SEEK_END, 7 },
        { 2, VYN_IO_SEEK_CUR, 9 },    { INT64_MAX, VYN_IO_SEEK_CUR, 10 }, { INT64_MIN, VYN_IO_SEEK_CUR, 0 },
        { 4, VYN_IO_SEEK_SET, 4 },    { 0, VYN_IO_SEEK_CUR, 4 },
    };
    // The cases share one stream, and each SEEK_CUR starts from the result before it: 7 + 2 = 9,
    // then INT64_MAX from 9 stops at 10, and INT64_MIN from 10 stops at 0. The sums must be
    // clamped without overflowing, so the order of the rows matters.
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_SeekIO(io, c.offset, c.whence), c.expected) << c.offset << " " << c.whence;
    }
    EXPECT_EQ(VYN_SeekIO(io, 0, static_cast<VYN_IOWhence>(3)), -1);
    EXPECT_STREQ(VYN_GetError(), "Unknown value for 'whence'");
    EXPECT_EQ(VYN_TellIO(io), 4); // a refused seek leaves the position
    VYN_CloseIO(io);
}

TEST_F(IOStreamMemoryTest, ShortReadIsEndOfStreamOnlyAtTheStop)
{
    const char text[] = "abcdef";
    VYN_IOStream *io = VYN_IOFromConstMem(text, 6);
    ASSERT_NE(io, nullptr);
    char buf[8] = {};
    EXPECT_EQ(VYN_ReadIO(io, buf, 4), 4u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_READY);
    // Two of the six bytes are left for a request of 8, and that shortfall gives EOF. The read
    // before it was met in full and stayed READY.
    EXPECT_EQ(VYN_ReadIO(io, buf, 8), 2u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_EOF);
    // Only two bytes are compared, since the rest of buf still holds what the first read left
    // there.
    EXPECT_EQ(memcmp(buf, "ef", 2), 0);
    VYN_CloseIO(io);
}

TEST_F(IOStreamMemoryTest, ConstMemoryRefusesWrites)
{
    const char text[] = "abc";
    VYN_IOStream *io = VYN_IOFromConstMem(text, 3);
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(VYN_WriteIO(io, "x", 1), 0u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_READONLY);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_STREQ(text, "abc");
    VYN_CloseIO(io);
}

TEST_F(IOStreamMemoryTest, PropertiesNameTheBufferAndFreeFunctionRunsOnClose)
{
    char *block = static_cast<char *>(malloc(32));
    ASSERT_NE(block, nullptr);
    VYN_IOStream *io = VYN_IOFromMem(block, 32);
    ASSERT_NE(io, nullptr);
    const VYN_PropertiesID props = VYN_GetIOProperties(io);
    EXPECT_EQ(VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_MEMORY_POINTER, nullptr), block);
    EXPECT_EQ(VYN_GetNumberProperty(props, VYN_PROP_IOSTREAM_MEMORY_SIZE_NUMBER, 0), 32);
    g_freed = nullptr;
    g_free_calls = 0;
    EXPECT_TRUE(VYN_SetPointerProperty(props, VYN_PROP_IOSTREAM_MEMORY_FREE_FUNC_POINTER,
                                       reinterpret_cast<void *>(RecordFree)));
    EXPECT_TRUE(VYN_CloseIO(io));
    EXPECT_EQ(g_free_calls, 1);
    EXPECT_EQ(g_freed, block);
    // RecordFree only noted the pointer, so the block is released here.
    free(block);
}

TEST_F(IOStreamMemoryTest, DynamicGrowsInWholeChunks)
{
    VYN_IOStream *io = VYN_IOFromDynamicMem();
    ASSERT_NE(io, nullptr);
    const VYN_PropertiesID props = VYN_GetIOProperties(io);
    EXPECT_EQ(VYN_GetIOSize(io), 0);
    // Nothing is allocated until the first write.
    EXPECT_EQ(VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr), nullptr);

    ASSERT_EQ(VYN_WriteIO(io, "x", 1), 1u);
    void *first = VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr);
    ASSERT_NE(first, nullptr);
    // The allocation is 1024 bytes: filling it up to there needs no new block.
    std::string fill(1023, 'f');
    ASSERT_EQ(VYN_WriteIO(io, fill.data(), fill.size()), fill.size());
    EXPECT_EQ(VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr), first);
    EXPECT_EQ(VYN_GetIOSize(io), 1024);
    VYN_CloseIO(io);
}

TEST_F(IOStreamMemoryTest, DynamicGrowthStepFollowsTheChunkRule)
{
    // After one byte (1024 allocated), 1500 more grow the block to 1024 * ((1500 + 1024) / 1024 + 1).
    VYN_IOStream *io = VYN_IOFromDynamicMem();
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(VYN_WriteIO(io, "x", 1), 1u);
    // In whole numbers (1500 + 1024) / 1024 is 2, plus 1 is 3, so the block becomes 3 * 1024 =
    // 3072 bytes although only 1501 are in use.
    std::string more(1500, 'm');
    ASSERT_EQ(VYN_WriteIO(io, more.data(), more.size()), more.size());
    EXPECT_EQ(VYN_GetIOSize(io), 1501);
    // 3072 bytes are allocated: writing up to that needs no new block.
    const VYN_PropertiesID props = VYN_GetIOProperties(io);
    void *block = VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr);
    // The remaining 1571 bytes fill the block to its last byte. The pointer must stay the same,
    // which shows that the free room is used before a new block is asked for.
    std::string rest(3072 - 1501, 'r');
    ASSERT_EQ(VYN_WriteIO(io, rest.data(), rest.size()), rest.size());
    EXPECT_EQ(VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr), block);
    VYN_CloseIO(io);
}

TEST_F(IOStreamMemoryTest, DynamicHonoursChunkSizeProperty)
{
    VYN_IOStream *io = VYN_IOFromDynamicMem();
    ASSERT_NE(io, nullptr);
    const VYN_PropertiesID props = VYN_GetIOProperties(io);
    // Set before the first write, as that write makes the first allocation.
    ASSERT_TRUE(VYN_SetNumberProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_CHUNKSIZE_NUMBER, 16));
    ASSERT_EQ(VYN_WriteIO(io, "0123456789", 10), 10u); // 16 allocated
    void *block = VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr);
    ASSERT_EQ(VYN_WriteIO(io, "abcdef", 6), 6u); // exactly fills 16
    EXPECT_EQ(VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr), block);
    VYN_CloseIO(io);
}

TEST_F(IOStreamMemoryTest, DynamicOverwriteInTheMiddleKeepsTheTail)
{
    VYN_IOStream *io = VYN_IOFromDynamicMem();
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(VYN_WriteIO(io, "hello world", 11), 11u);
    EXPECT_EQ(VYN_SeekIO(io, 0, VYN_IO_SEEK_SET), 0);
    // Replaces one byte inside the data. The size must stay 11, because a write moves the end only
    // when it goes past it.
    ASSERT_EQ(VYN_WriteIO(io, "J", 1), 1u);
    EXPECT_EQ(VYN_GetIOSize(io), 11);
    EXPECT_EQ(VYN_SeekIO(io, 0, VYN_IO_SEEK_SET), 0);
    char buf[16] = {};
    EXPECT_EQ(VYN_ReadIO(io, buf, sizeof(buf)), 11u);
    EXPECT_STREQ(buf, "Jello world");
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_EOF);
    // Writing across the end extends the data.
    EXPECT_EQ(VYN_SeekIO(io, -2, VYN_IO_SEEK_END), 9);
    // Four bytes from offset 9 cover 9 to 12: two replace "ld" and two are new, so the size
    // becomes 13.
    ASSERT_EQ(VYN_WriteIO(io, "LDS!", 4), 4u);
    EXPECT_EQ(VYN_GetIOSize(io), 13);
    VYN_CloseIO(io);
}

TEST_F(IOStreamMemoryTest, DynamicDataCanBeTakenBeforeClose)
{
    VYN_IOStream *io = VYN_IOFromDynamicMem();
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(VYN_WriteIO(io, "keep", 4), 4u);
    const VYN_PropertiesID props = VYN_GetIOProperties(io);
    char *data = static_cast<char *>(VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr));
    ASSERT_NE(data, nullptr);
    // Clearing the property takes the block away from the stream. The close then leaves it alone,
    // and the caller has to release it with VYN_free.
    ASSERT_TRUE(VYN_ClearProperty(props, VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER));
    EXPECT_TRUE(VYN_CloseIO(io));
    EXPECT_EQ(memcmp(data, "keep", 4), 0); // still ours (ASan would flag a use after free)
    VYN_free(data);
}

// The stream can tell its size here, unlike one that offers neither size nor seek. The result must
// still have room for the terminator after the 5000 bytes.
TEST_F(IOStreamMemoryTest, LoadFromMemoryOfKnownSize)
{
    std::string text(5000, 'k');
    VYN_IOStream *io = VYN_IOFromConstMem(text.data(), text.size());
    ASSERT_NE(io, nullptr);
    size_t size = 0;
    char *data = static_cast<char *>(VYN_LoadFile_IO(io, &size, true));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(data[5000], '\0');
    VYN_free(data);
}

// One row per fixed-width type. The function pointers use uint64_t for every type, so a single
// loop can run them all; width is in bytes.
struct EndianCase {
    const char *name;
    bool (*read)(VYN_IOStream *, uint64_t *);
    bool (*write)(VYN_IOStream *, uint64_t);
    size_t width;
    bool big;
};

// Widens the typed result to uint64_t and masks it to the width of T. A negative int16_t such as
// 0x8192 would otherwise widen to 0xFFFFFFFFFFFF8192 and not match the expected 0x8192. Eight-byte
// types take the full mask directly, because shifting a 64-bit value by 64 is undefined.
template <class T, bool (*R)(VYN_IOStream *, T *)>
bool ReadAs(VYN_IOStream *io, uint64_t *out)
{
    // A recognisable start value: a reader that reports success without storing anything would
    // return 0x55.
    T v = T(0x55);
    const bool ok = R(io, &v);
    *out = static_cast<uint64_t>(v) & (sizeof(T) == 8 ? ~0ull : ((1ull << (8 * sizeof(T))) - 1));
    return ok;
}

// The cast keeps the low bytes of v, so the same unsigned value serves the signed and unsigned
// writers.
template <class T, bool (*W)(VYN_IOStream *, T)>
bool WriteAs(VYN_IOStream *io, uint64_t v)
{
    return W(io, static_cast<T>(v));
}

// Builds the row from one suffix: U16LE gives the name "U16LE", VYN_ReadU16LE and VYN_WriteU16LE.
#define ENDIAN_CASE(T, fn, width, big) \
    { #fn, ReadAs<T, VYN_Read##fn>, WriteAs<T, VYN_Write##fn>, width, big }

const EndianCase kEndianCases[] = {
    ENDIAN_CASE(uint8_t, U8, 1, false),     ENDIAN_CASE(int8_t, S8, 1, false),
    ENDIAN_CASE(uint16_t, U16LE, 2, false), ENDIAN_CASE(int16_t, S16LE, 2, false),
    ENDIAN_CASE(uint16_t, U16BE, 2, true),  ENDIAN_CASE(int16_t, S16BE, 2, true),
    ENDIAN_CASE(uint32_t, U32LE, 4, false), ENDIAN_CASE(int32_t, S32LE, 4, false),
    ENDIAN_CASE(uint32_t, U32BE, 4, true),  ENDIAN_CASE(int32_t, S32BE, 4, true),
    ENDIAN_CASE(uint64_t, U64LE, 8, false), ENDIAN_CASE(int64_t, S64LE, 8, false),
    ENDIAN_CASE(uint64_t, U64BE, 8, true),  ENDIAN_CASE(int64_t, S64BE, 8, true),
};

TEST_F(IOStreamMemoryTest, FixedWidthValuesRoundTripInTheirByteOrder)
{
    // Every byte has its top bit set, so signed reads come out negative, and all differ, so a
    // wrong byte order shows.
    const uint8_t bytes[8] = { 0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8 };
    for (const EndianCase &c : kEndianCases) {
        SCOPED_TRACE(c.name);
        uint64_t expected = 0;
        for (size_t i = 0; i < c.width; ++i) {
            // Works out the value without the library. For width 4 the first byte, 0x81, is
            // shifted by 24 in big-endian order and by 0 in little-endian, giving 0x8192A3B4 and
            // 0xB4A39281.
            const size_t shift = c.big ? 8 * (c.width - 1 - i) : 8 * i;
            expected |= uint64_t(bytes[i]) << shift;
        }
        VYN_IOStream *in = VYN_IOFromConstMem(bytes, c.width);
        ASSERT_NE(in, nullptr);
        uint64_t value = 0;
        EXPECT_TRUE(c.read(in, &value));
        EXPECT_EQ(value, expected);
        VYN_CloseIO(in);

        uint8_t out[8] = {};
        // Exactly as large as one value, so the first write fills it and the second has no room.
        VYN_IOStream *dst = VYN_IOFromMem(out, c.width);
        ASSERT_NE(dst, nullptr);
        EXPECT_TRUE(c.write(dst, expected));
        EXPECT_EQ(memcmp(out, bytes, c.width), 0);
        // A full buffer refuses the next value.
        EXPECT_FALSE(c.write(dst, expected));
        VYN_CloseIO(dst);
    }
}

TEST_F(IOStreamMemoryTest, ShortFixedWidthReadStoresWhatArrived)
{
    const uint8_t two[2] = { 0x12, 0x34 };
    VYN_IOStream *io = VYN_IOFromConstMem(two, 2);
    ASSERT_NE(io, nullptr);
    uint16_t v = 0;
    EXPECT_TRUE(VYN_ReadU16BE(io, &v));
    EXPECT_EQ(v, 0x1234);
    VYN_CloseIO(io);

    io = VYN_IOFromConstMem(two, 1);
    ASSERT_NE(io, nullptr);
    // Starts with all bits set, so the zero low half shows that the missing byte is stored as 0
    // and not left as it was.
    v = 0xFFFF;
    EXPECT_FALSE(VYN_ReadU16BE(io, &v));
    EXPECT_EQ(v, 0x1200); // the byte that arrived, in the high half
    VYN_CloseIO(io);

    io = VYN_IOFromConstMem(two, 1);
    ASSERT_NE(io, nullptr);
    EXPECT_FALSE(VYN_ReadU32LE(io, nullptr)); // no out-pointer is fine
    VYN_CloseIO(io);
}

// 0xFFFE read as a signed 16-bit value is 65534 - 65536 = -2.
TEST_F(IOStreamMemoryTest, SignedReadsSignExtend)
{
    const uint8_t bytes[2] = { 0xFF, 0xFE };
    VYN_IOStream *io = VYN_IOFromConstMem(bytes, 2);
    ASSERT_NE(io, nullptr);
    int16_t v = 0;
    EXPECT_TRUE(VYN_ReadS16BE(io, &v));
    EXPECT_EQ(v, -2);
    VYN_CloseIO(io);
}

} // namespace
