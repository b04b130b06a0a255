// Stdio file streams over real files, and whole-file loads and saves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "VYN.h"
#include "io_test_support.h"

namespace {

// Each test works in its own scratch directory with absolute paths. No host double is installed
// here, so a name that isn't found as a real file ends at the missing asset manager.
class IOStreamFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    void TearDown() override { VYN_Quit(); }
    iotest::ScratchDir dir;
};

TEST_F(IOStreamFileTest, ArgumentChecks)
{
    // Null and empty are refused alike, each with the name of the parameter at fault.
    EXPECT_EQ(VYN_IOFromFile(nullptr, "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'file' is invalid");
    EXPECT_EQ(VYN_IOFromFile("", "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'file' is invalid");
    EXPECT_EQ(VYN_IOFromFile("/tmp/x", nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'mode' is invalid");
    EXPECT_EQ(VYN_IOFromFile("/tmp/x", ""), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'mode' is invalid");
}

// The position runs 10 after the write, 3, then 3 + 2 = 5, and 8 after reading "567". Four before
// the end is 6, so the last read finds "6789": 4 bytes for a request of 16, hence EOF.
TEST_F(IOStreamFileTest, WriteSeekReadRoundTrip)
{
    const std::string path = dir / "data.bin";
    VYN_IOStream *io = VYN_IOFromFile(path.c_str(), "w+b");
    ASSERT_NE(io, nullptr) << VYN_GetError();
    EXPECT_EQ(VYN_WriteIO(io, "0123456789", 10), 10u);
    EXPECT_EQ(VYN_GetIOSize(io), 10); // found by seeking...
    EXPECT_EQ(VYN_TellIO(io), 10);    // ...and the position put back
    EXPECT_EQ(VYN_SeekIO(io, 3, VYN_IO_SEEK_SET), 3);
    EXPECT_EQ(VYN_SeekIO(io, 2, VYN_IO_SEEK_CUR), 5);
    char buf[16] = {};
    EXPECT_EQ(VYN_ReadIO(io, buf, 3), 3u);
    EXPECT_STREQ(buf, "567");
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_READY);
    EXPECT_EQ(VYN_SeekIO(io, -4, VYN_IO_SEEK_END), 6);
    EXPECT_EQ(VYN_ReadIO(io, buf, sizeof(buf)), 4u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_EOF);
    // An unknown whence is refused with a message of its own, whereas the negative target below is
    // passed on and fails as a seek error.
    EXPECT_EQ(VYN_SeekIO(io, 0, static_cast<VYN_IOWhence>(7)), -1);
    EXPECT_STREQ(VYN_GetError(), "Unknown value for 'whence'");
    EXPECT_EQ(VYN_SeekIO(io, -100, VYN_IO_SEEK_SET), -1);
    // 29 is the length of the fixed prefix; the reason that follows it isn't compared.
    EXPECT_EQ(strncmp(VYN_GetError(), "Error seeking in datastream: ", 29), 0) << VYN_GetError();
    EXPECT_TRUE(VYN_FlushIO(io));
    EXPECT_TRUE(VYN_CloseIO(io));
    // Read back only after the close, when stdio has handed over everything it buffered.
    EXPECT_EQ(iotest::ReadFile(path), "0123456789");
}

TEST_F(IOStreamFileTest, PropertiesNameTheFileAndDescriptor)
{
    const std::string path = dir / "p.txt";
    ASSERT_TRUE(iotest::WriteFile(path, "abc"));
    VYN_IOStream *io = VYN_IOFromFile(path.c_str(), "rb");
    ASSERT_NE(io, nullptr);
    // The group belongs to the stream, so the FILE pointer taken from it must not be used after
    // VYN_CloseIO.
    const VYN_PropertiesID props = VYN_GetIOProperties(io);
    FILE *file = static_cast<FILE *>(VYN_GetPointerProperty(props, VYN_PROP_IOSTREAM_STDIO_FILE_POINTER, nullptr));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(VYN_GetNumberProperty(props, VYN_PROP_IOSTREAM_FILE_DESCRIPTOR_NUMBER, -1), fileno(file));
    VYN_CloseIO(io);
}

// On Linux fopen can open a directory for reading and only later reads fail, so the refusal has to
// come at the open.
TEST_F(IOStreamFileTest, DirectoryIsRefused)
{
    VYN_IOStream *io = VYN_IOFromFile(dir.path().c_str(), "rb");
    EXPECT_EQ(io, nullptr);
    EXPECT_EQ(std::string(VYN_GetError()), dir.path() + " is a directory");
}

TEST_F(IOStreamFileTest, MissingAbsoluteFileFallsThroughToAssets)
{
    // Without a Java host there is no asset manager to ask.
    const std::string path = dir / "missing.bin";
    EXPECT_EQ(VYN_IOFromFile(path.c_str(), "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Couldn't create asset manager");
}

// Opening for writing succeeds, so the wrong direction shows only at the first read. It must give
// ERROR and not EOF, although both return 0 bytes.
TEST_F(IOStreamFileTest, ReadingAWriteOnlyFileIsAnError)
{
    const std::string path = dir / "wo.bin";
    VYN_IOStream *io = VYN_IOFromFile(path.c_str(), "wb");
    ASSERT_NE(io, nullptr);
    char buf[4];
    EXPECT_EQ(VYN_ReadIO(io, buf, sizeof(buf)), 0u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_ERROR);
    EXPECT_EQ(strncmp(VYN_GetError(), "Error reading from datastream: ", 31), 0) << VYN_GetError();
    VYN_CloseIO(io);
}

TEST_F(IOStreamFileTest, WritingAReadOnlyFileIsAnError)
{
    const std::string path = dir / "ro.bin";
    ASSERT_TRUE(iotest::WriteFile(path, "x"));
    VYN_IOStream *io = VYN_IOFromFile(path.c_str(), "rb");
    ASSERT_NE(io, nullptr);
    // stdio buffers writes: the failure shows once the buffer goes out.
    std::string big(64 * 1024, 'w');
    // The count must fall short of the 65536 bytes asked for. How far short depends on the stdio
    // buffer, so no exact figure is expected.
    EXPECT_LT(VYN_WriteIO(io, big.data(), big.size()), big.size());
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_ERROR);
    EXPECT_EQ(strncmp(VYN_GetError(), "Error writing to datastream: ", 29), 0) << VYN_GetError();
    VYN_CloseIO(io);
    EXPECT_EQ(iotest::ReadFile(path), "x");
}

TEST_F(IOStreamFileTest, SaveThenLoadWholeFile)
{
    const std::string path = dir / "whole.bin";
    std::string payload;
    for (int i = 0; i < 10000; ++i) {
        // 7 and 256 share no factor, so the low byte runs through all 256 values, zero included. A
        // load or save that stopped at a zero byte or changed line ends would not match.
        payload.push_back(char(i * 7));
    }
    ASSERT_TRUE(VYN_SaveFile(path.c_str(), payload.data(), payload.size())) << VYN_GetError();
    size_t size = 0;
    char *data = static_cast<char *>(VYN_LoadFile(path.c_str(), &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, size), payload);
    // The terminator lies one past the reported size, so the buffer holds size + 1 bytes and can
    // be used as a C string.
    EXPECT_EQ(data[size], '\0');
    VYN_free(data);

    // An empty file loads as an empty, terminated buffer.
    ASSERT_TRUE(VYN_SaveFile(path.c_str(), nullptr, 0));
    data = static_cast<char *>(VYN_LoadFile(path.c_str(), &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(data[0], '\0');
    VYN_free(data);
}

TEST_F(IOStreamFileTest, LoadOfMissingFileGivesNothing)
{
    // Starts nonzero so that the 0 below proves the failed load wrote it.
    size_t size = 7;
    // The temporary path lives until the end of the full expression, so its c_str() is valid
    // during the call.
    EXPECT_EQ(VYN_LoadFile((dir / "nope").c_str(), &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(IOStreamFileTest, SaveIntoMissingDirectoryFails)
{
    EXPECT_FALSE(VYN_SaveFile((dir / "no/such/dir.bin").c_str(), "x", 1));
}

TEST_F(IOStreamFileTest, FixedWidthValuesThroughAFile)
{
    const std::string path = dir / "values.bin";
    VYN_IOStream *io = VYN_IOFromFile(path.c_str(), "w+b");
    ASSERT_NE(io, nullptr);
    // 4 bytes and then 8, which makes the 12 bytes checked at the end and puts the second value at
    // offset 4.
    EXPECT_TRUE(VYN_WriteU32BE(io, 0xDEADBEEF));
    EXPECT_TRUE(VYN_WriteS64LE(io, -42));
    EXPECT_EQ(VYN_SeekIO(io, 0, VYN_IO_SEEK_SET), 0);
    uint32_t u = 0;
    int64_t s = 0;
    EXPECT_TRUE(VYN_ReadU32BE(io, &u));
    EXPECT_TRUE(VYN_ReadS64LE(io, &s));
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_EQ(s, -42);
    // Starts at 1 to show that a read at the end of the file stores 0 as well as returning false.
    uint8_t b = 1;
    EXPECT_FALSE(VYN_ReadU8(io, &b));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_EOF);
    VYN_CloseIO(io);
    const std::string bytes = iotest::ReadFile(path);
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xDE);
    // The low byte of -42 is 256 - 42 = 214, or 0xD6, and little-endian order puts it first.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0xD6); // -42 little-endian
}

} // namespace
