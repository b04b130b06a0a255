// The Android paths of VYN_IOFromFile: internal storage, packaged assets (through the NDK
// asset stand-in over a scratch directory) and content:// documents (through a host double).
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>

#include "VYN_internal.h"
#include "io/android/android_io_host.h"
#include "io/stream/iostream_internal.h"
#include "io_test_support.h"
#include "vyn_standin/asset_control.h"

namespace {

// Only the address is used: it serves as a non-null java_asset_manager, and the tests never look
// at the value.
int g_java_asset_manager_token;

// State behind OpenContentDescriptor. The callback has no user pointer, so it finds the current
// test's record through g_content.
struct ContentHost {
    std::map<std::string, std::string> files; // uri -> real path
    std::string last_mode;
    int calls = 0;
    // At -2 the lookup in files decides. A value of -1 passes on a failure, and 0 or more hands
    // out that very descriptor.
    int forced_fd = -2; // >= -1: answer this instead
};
// Points into the running fixture from SetUp to TearDown; OpenContentDescriptor dereferences it
// without a check, so it may run only in between.
ContentHost *g_content = nullptr;

int OpenContentDescriptor(const char *uri, const char *mode)
{
    ++g_content->calls;
    g_content->last_mode = mode;
    if (g_content->forced_fd >= -1) {
        return g_content->forced_fd;
    }
    auto it = g_content->files.find(uri);
    if (it == g_content->files.end()) {
        return -1;
    }
    // Mode letters become open() flags: "wt" gives O_WRONLY | O_CREAT | O_TRUNC, while "rw" gives
    // O_RDWR | O_CREAT and keeps the old contents. Without a 'w' the descriptor stays read-only
    // and the letters 't' and 'a' have no effect.
    int flags = O_RDONLY;
    if (strchr(mode, 'w')) {
        flags = strchr(mode, 'r') ? O_RDWR : O_WRONLY;
        flags |= O_CREAT;
        if (strchr(mode, 't')) {
            flags |= O_TRUNC;
        }
        if (strchr(mode, 'a')) {
            flags |= O_APPEND;
        }
    }
    return open(it->second.c_str(), flags, 0660);
}

class IOStreamAndroidTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(root.ok());
        internal = root / "files";
        assets = root / "assets";
        ASSERT_TRUE(iotest::MakeDir(internal));
        ASSERT_TRUE(iotest::MakeDir(assets));
        ASSERT_TRUE(iotest::MakeDir(assets + "/textures"));
        ASSERT_TRUE(iotest::WriteFile(assets + "/textures/a.png", "PNGDATA-asset"));
        ASSERT_TRUE(vyn_standin_set_asset_root(assets.c_str()));
        vyn_standin_fail_asset_reads(0);
        g_content = &content;
        Android_IOHostDouble host = {};
        host.internal_storage_path = internal.c_str();
        host.java_asset_manager = &g_java_asset_manager_token;
        host.open_file_descriptor = OpenContentDescriptor;
        Android_IO_SetHostDouble(&host);
    }
    void TearDown() override
    {
        // Checked before the asset root is withdrawn, so a test that leaves an asset stream open
        // fails here.
        EXPECT_EQ(vyn_standin_open_asset_count(), 0);
        Android_IO_SetHostDouble(nullptr);
        vyn_standin_set_asset_root(nullptr);
        vyn_standin_fail_asset_reads(0);
        g_content = nullptr;
        VYN_Quit();
    }

    iotest::ScratchDir root;
    std::string internal;
    std::string assets;
    ContentHost content;
};

TEST_F(IOStreamAndroidTest, DotSlashPathsOpenTheAsset)
{
    // The three spellings must reach the same asset: a leading "./" and the extra slash after it
    // don't count as part of the name.
    for (const char *path : { "./textures/a.png", ".//textures/a.png", "textures/a.png" }) {
        SCOPED_TRACE(path);
        VYN_IOStream *io = VYN_IOFromFile(path, "rb");
        ASSERT_NE(io, nullptr) << VYN_GetError();
        EXPECT_EQ(VYN_GetIOSize(io), 13);
        EXPECT_NE(VYN_GetPointerProperty(VYN_GetIOProperties(io), VYN_PROP_IOSTREAM_ANDROID_AASSET_POINTER, nullptr),
                  nullptr);
        char buf[32] = {};
        EXPECT_EQ(VYN_ReadIO(io, buf, 5), 5u);
        EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_READY);
        // The asset has 13 bytes, so five before the end is offset 8, where "asset" starts. The
        // next read asks for 32 bytes and gets 5, which is why it ends in EOF while the exact
        // 5-byte read above stayed READY.
        EXPECT_EQ(VYN_SeekIO(io, -5, VYN_IO_SEEK_END), 8);
        EXPECT_EQ(VYN_ReadIO(io, buf, sizeof(buf)), 5u);
        EXPECT_STREQ(buf, "asset");
        EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_EOF);
        EXPECT_EQ(VYN_WriteIO(io, "x", 1), 0u);
        EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_ERROR);
        EXPECT_STREQ(VYN_GetError(), "Cannot write to Android package filesystem");
        EXPECT_TRUE(VYN_CloseIO(io));
    }
}

// The same relative name exists in both places, so the text that comes back tells which one was
// opened.
TEST_F(IOStreamAndroidTest, InternalFileWinsOverAsset)
{
    ASSERT_TRUE(iotest::MakeDir(internal + "/textures"));
    ASSERT_TRUE(iotest::WriteFile(internal + "/textures/a.png", "internal"));
    size_t size = 0;
    char *data = static_cast<char *>(VYN_LoadFile("textures/a.png", &size));
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "internal");
    VYN_free(data);
}

TEST_F(IOStreamAndroidTest, RelativeWritesGoToInternalStorage)
{
    ASSERT_TRUE(VYN_SaveFile("saved.txt", "hello", 5)) << VYN_GetError();
    EXPECT_EQ(iotest::ReadFile(internal + "/saved.txt"), "hello");
}

// A directory in internal storage ends the search with its own error; the lookup doesn't go on to
// the assets, whose message would be "Couldn't open asset".
TEST_F(IOStreamAndroidTest, InternalDirectoryIsRefusedByItsFullPath)
{
    ASSERT_TRUE(iotest::MakeDir(internal + "/textures"));
    EXPECT_EQ(VYN_IOFromFile("textures", "rb"), nullptr);
    EXPECT_EQ(std::string(VYN_GetError()), internal + "/textures is a directory");
}

TEST_F(IOStreamAndroidTest, MissingEverywhereNamesTheAsset)
{
    // The message shows the name as the asset manager was asked for it, without the leading "./".
    EXPECT_EQ(VYN_IOFromFile("./nothing/here.bin", "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Couldn't open asset 'nothing/here.bin'");
    // Asset directories are not assets.
    EXPECT_EQ(VYN_IOFromFile("textures", "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Couldn't open asset 'textures'");
}

TEST_F(IOStreamAndroidTest, FailedAssetManagerConversion)
{
    vyn_standin_set_asset_root(nullptr); // the stand-in now refuses the conversion
    Android_IOHostDouble host = {};
    host.internal_storage_path = internal.c_str();
    host.java_asset_manager = &g_java_asset_manager_token;
    Android_IO_SetHostDouble(&host);
    EXPECT_EQ(VYN_IOFromFile("textures/a.png", "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Couldn't create asset manager");
}

TEST_F(IOStreamAndroidTest, AssetReadFailureIsAnError)
{
    VYN_IOStream *io = VYN_IOFromFile("textures/a.png", "rb");
    ASSERT_NE(io, nullptr);
    // Switched on only after the open, so that the stream exists and the failure comes from the
    // read.
    vyn_standin_fail_asset_reads(1);
    char buf[4];
    EXPECT_EQ(VYN_ReadIO(io, buf, sizeof(buf)), 0u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_ERROR);
    EXPECT_STREQ(VYN_GetError(), "AAsset_read() failed");
    VYN_CloseIO(io);
}

TEST_F(IOStreamAndroidTest, WithoutInternalStorageRelativePathsUseAssets)
{
    // internal_storage_path stays null here, so the only place left for a relative name is the
    // package.
    Android_IOHostDouble host = {};
    host.java_asset_manager = &g_java_asset_manager_token;
    Android_IO_SetHostDouble(&host);
    VYN_IOStream *io = VYN_IOFromFile("textures/a.png", "rb");
    ASSERT_NE(io, nullptr) << VYN_GetError();
    VYN_CloseIO(io);
}

TEST_F(IOStreamAndroidTest, ContentModeTranslation)
{
    struct {
        const char *mode;
        const char *host_mode;
    } cases[] = {
        { "r", "r" },   { "rb", "r" },    { "r+", "rw" }, { "r+b", "rw" }, { "w", "wt" }, { "wb", "wt" },
        { "w+", "rwt" }, { "a", "wa" },   { "a+", "rw" }, { "x", "r" },
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(IO_ContentModeFor(c.mode), c.host_mode) << c.mode;
    }
    // The table above checks the translation alone; this part sends one mode through a real open.
    // "r+" reaches the host as "rw", which doesn't truncate, so replacing the first byte leaves
    // "ocument" in place.
    const std::string doc = root / "doc.txt";
    ASSERT_TRUE(iotest::WriteFile(doc, "document"));
    content.files["content://docs/1"] = doc;
    VYN_IOStream *io = VYN_IOFromFile("content://docs/1", "r+");
    ASSERT_NE(io, nullptr) << VYN_GetError();
    EXPECT_EQ(content.last_mode, "rw");
    char buf[16] = {};
    EXPECT_EQ(VYN_ReadIO(io, buf, sizeof(buf)), 8u);
    EXPECT_STREQ(buf, "document");
    EXPECT_EQ(VYN_SeekIO(io, 0, VYN_IO_SEEK_SET), 0);
    EXPECT_EQ(VYN_WriteIO(io, "D", 1), 1u);
    EXPECT_TRUE(VYN_CloseIO(io));
    EXPECT_EQ(iotest::ReadFile(doc), "Document");
}

TEST_F(IOStreamAndroidTest, ContentFailureHasNoFallback)
{
    // An asset of that very name exists, but a content:// failure never falls back.
    ASSERT_TRUE(iotest::MakeDir(assets + "/content:"));
    ASSERT_TRUE(iotest::WriteFile(assets + "/content:/missing", "asset"));
    EXPECT_EQ(VYN_IOFromFile("content://missing", "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Unspecified error in JNI");
    EXPECT_EQ(content.calls, 1);
}

TEST_F(IOStreamAndroidTest, UnusableDescriptorIsClosed)
{
    const std::string doc = root / "ro.txt";
    ASSERT_TRUE(iotest::WriteFile(doc, "x"));
    const int fd = open(doc.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    content.forced_fd = fd; // read-only descriptor for a write mode: fdopen refuses it
    EXPECT_EQ(VYN_IOFromFile("content://ro", "w"), nullptr);
    // Only the start of the message is compared; the text after the URI is left open.
    const std::string expected = "Unable to open file descriptor (" + std::to_string(fd) + ") from URI content://ro: ";
    EXPECT_EQ(std::string(VYN_GetError()).substr(0, expected.size()), expected) << VYN_GetError();
    // Cleared first so that EBADF can only come from the fcntl call, which fails this way once the
    // descriptor has been closed.
    errno = 0;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1); // closed
    EXPECT_EQ(errno, EBADF);
}

// With no double installed, the content path and the asset path each report their own error rather
// than crash.
TEST_F(IOStreamAndroidTest, NoJavaHostAtAll)
{
    Android_IO_SetHostDouble(nullptr);
    EXPECT_EQ(VYN_IOFromFile("content://x", "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Unspecified error in JNI");
    EXPECT_EQ(VYN_IOFromFile("textures/a.png", "rb"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Couldn't create asset manager");
}

} // namespace
