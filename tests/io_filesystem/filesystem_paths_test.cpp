// Creating, removing, renaming, copying and describing real paths; the special folders.
#include <sys/stat.h>
#include <unistd.h>

#include "filesystem_fixture.h"
#include "io/filesystem/filesystem_internal.h"

namespace {

using fstest::FilesystemTest;

// Exercises the calls that create, remove, rename, copy and describe paths, and those that return
// the base, preference, user and current directories. Tests mostly pass relative paths and then
// look for the effect under In() with POSIX calls or the iotest helpers, so a path resolved
// against the wrong directory shows up. Error text is read right after the failing call, before
// another call can replace it. IsDir follows links and gives false for a missing path as well as
// for a file.
bool IsDir(const std::string &path)
{
    struct stat st;
    // The order matters: st is filled only when stat succeeds, and && keeps its mode from being
    // read otherwise.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(FilesystemTest, CreateDirectoryMakesMissingParents)
{
    ASSERT_TRUE(VYN_CreateDirectory("a/b/c/")) << VYN_GetError();
    EXPECT_TRUE(IsDir(In("a")));
    EXPECT_TRUE(IsDir(In("a/b")));
    EXPECT_TRUE(IsDir(In("a/b/c")));
    EXPECT_TRUE(VYN_CreateDirectory("a/b/c/")); // existing directories are fine
    EXPECT_TRUE(VYN_CreateDirectory("a/b"));
    // Lies beside internal storage, not in it, and x does not exist yet, so missing parents are
    // made for absolute paths too.
    const std::string absolute = root / "x/y";
    EXPECT_TRUE(VYN_CreateDirectory(absolute.c_str()));
    EXPECT_TRUE(IsDir(absolute));
}

TEST_F(FilesystemTest, CreateDirectoryOverAFileFails)
{
    ASSERT_TRUE(iotest::WriteFile(In("plain"), "x"));
    EXPECT_FALSE(VYN_CreateDirectory("plain"));
    EXPECT_STREQ(VYN_GetError(), "Can't create directory: File exists");
    // Here the file stands where a parent directory is needed, which gives a different error from
    // a file at the end of the path.
    EXPECT_FALSE(VYN_CreateDirectory("plain/sub"));
    EXPECT_STREQ(VYN_GetError(), "Can't create directory: Not a directory");
    EXPECT_FALSE(VYN_CreateDirectory(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'path' is invalid");
}

TEST_F(FilesystemTest, RemovePath)
{
    // Removing something that is not there counts as success.
    EXPECT_TRUE(VYN_RemovePath("never-existed.txt"));
    ASSERT_TRUE(iotest::WriteFile(In("f.txt"), "x"));
    ASSERT_TRUE(iotest::MakeDir(In("d")));
    ASSERT_TRUE(iotest::MakeDir(In("full")));
    ASSERT_TRUE(iotest::WriteFile(In("full/inner"), "x"));
    EXPECT_TRUE(VYN_RemovePath("f.txt"));
    EXPECT_NE(access(In("f.txt").c_str(), F_OK), 0);
    EXPECT_TRUE(VYN_RemovePath("d"));
    EXPECT_FALSE(IsDir(In("d")));
    // Removal is not recursive: a directory has to be emptied first.
    EXPECT_FALSE(VYN_RemovePath("full"));
    EXPECT_STREQ(VYN_GetError(), "Can't remove path: Directory not empty");
    EXPECT_FALSE(VYN_RemovePath(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'path' is invalid");
}

TEST_F(FilesystemTest, RenamePath)
{
    ASSERT_TRUE(iotest::WriteFile(In("old"), "content"));
    EXPECT_TRUE(VYN_RenamePath("old", "new"));
    EXPECT_EQ(iotest::ReadFile(In("new")), "content");
    // This failure also shows that the rename above left nothing under the old name.
    EXPECT_FALSE(VYN_RenamePath("old", "again"));
    EXPECT_STREQ(VYN_GetError(), "Can't rename path: No such file or directory");
    EXPECT_FALSE(VYN_RenamePath(nullptr, "x"));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'oldpath' is invalid");
    EXPECT_FALSE(VYN_RenamePath("x", nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'newpath' is invalid");
}

TEST_F(FilesystemTest, CopyFileCopiesEveryByte)
{
    std::string payload;
    // Makes 12411 bytes, an odd length, so copying in even-sized blocks ends with a partial one.
    // As 31 is odd, the values run through all 256 bytes, zero included, before repeating.
    for (int i = 0; i < 3 * 4096 + 123; ++i) {
        payload.push_back(char(i * 31 + 7));
    }
    ASSERT_TRUE(iotest::WriteFile(In("src.bin"), payload));
    ASSERT_TRUE(VYN_CopyFile("src.bin", "dst.bin")) << VYN_GetError();
    EXPECT_EQ(iotest::ReadFile(In("dst.bin")), payload);
    // An empty file copies to an empty file.
    ASSERT_TRUE(iotest::WriteFile(In("empty"), ""));
    // The temporary string lives until the whole expression ends, so its c_str() stays valid
    // during the call.
    ASSERT_TRUE(VYN_CopyFile("empty", (root / "empty.copy").c_str()));
    EXPECT_EQ(iotest::ReadFile(root / "empty.copy"), "");
}

TEST_F(FilesystemTest, CopyFileFailures)
{
    EXPECT_FALSE(VYN_CopyFile(nullptr, "x"));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'oldpath' is invalid");
    EXPECT_FALSE(VYN_CopyFile("x", nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'newpath' is invalid");
    EXPECT_FALSE(VYN_CopyFile((root / "missing").c_str(), "dst"));
    ASSERT_TRUE(iotest::WriteFile(In("src"), "x"));
    // The source is readable, so the failure comes from the destination: copying does not create
    // missing parents as VYN_CreateDirectory does.
    EXPECT_FALSE(VYN_CopyFile("src", (root / "no/such/dir").c_str()));
    // Reading a directory fails before anything is written.
    EXPECT_FALSE(VYN_CopyFile(internal.c_str(), "dst2"));
    EXPECT_NE(access(In("dst2").c_str(), F_OK), 0);
}

TEST_F(FilesystemTest, PathInfoOfRealPaths)
{
    ASSERT_TRUE(iotest::WriteFile(In("file.bin"), std::string(1234, 'z')));
    ASSERT_TRUE(iotest::MakeDir(In("dir")));
    struct stat st;
    ASSERT_EQ(stat(In("file.bin").c_str(), &st), 0);

    VYN_PathInfo info;
    ASSERT_TRUE(VYN_GetPathInfo("file.bin", &info));
    EXPECT_EQ(info.type, VYN_PATHTYPE_FILE);
    EXPECT_EQ(info.size, 1234u);
    // Times are nanoseconds since the epoch. Widening comes before the multiplication because
    // tv_sec may have 32 bits, where 3 seconds would already overflow.
    EXPECT_EQ(info.modify_time, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    EXPECT_EQ(info.access_time, int64_t(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec);
    // On Linux st_ctim is the last status change, not the birth of the file, and create_time
    // carries that value.
    EXPECT_EQ(info.create_time, int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec);

    ASSERT_TRUE(VYN_GetPathInfo(In("dir").c_str(), &info));
    EXPECT_EQ(info.type, VYN_PATHTYPE_DIRECTORY);
    // Directories report 0, whatever st_size the filesystem gives them.
    EXPECT_EQ(info.size, 0u);
    ASSERT_TRUE(VYN_GetPathInfo("/dev/null", &info));
    EXPECT_EQ(info.type, VYN_PATHTYPE_OTHER);
    // With no info to fill, the call serves as a plain existence test.
    EXPECT_TRUE(VYN_GetPathInfo("file.bin", nullptr));
}

TEST_F(FilesystemTest, PathInfoOfMissingPathIsZeroed)
{
    VYN_PathInfo info;
    // Filled with a nonzero pattern so that the zeros checked below can only come from the failing
    // call.
    memset(&info, 0xAB, sizeof(info));
    EXPECT_FALSE(VYN_GetPathInfo("missing", &info));
    EXPECT_STREQ(VYN_GetError(), "No such file or directory");
    EXPECT_EQ(info.type, VYN_PATHTYPE_NONE);
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(info.modify_time, 0);
    EXPECT_FALSE(VYN_GetPathInfo(nullptr, &info));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'path' is invalid");
}

TEST_F(FilesystemTest, RelativePathsNeedInternalStorage)
{
    // Replaces the host from SetUp with one whose storage path is null; absolute paths would not
    // need it.
    Android_IOHostDouble host = {};
    Android_IO_SetHostDouble(&host);
    EXPECT_FALSE(VYN_CreateDirectory("a"));
    EXPECT_STREQ(VYN_GetError(), "Couldn't get internal directory");
    EXPECT_EQ(VYN_GetPrefPath("org", "app"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Couldn't get internal directory");
}

TEST_F(FilesystemTest, BaseAndPrefPaths)
{
    const char *base = VYN_GetBasePath();
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base, "./");
    // Compares pointers, not text: the same string must come back. After the shutdown below, base
    // must no longer be read.
    EXPECT_EQ(VYN_GetBasePath(), base); // cached
    VYN_QuitFilesystem();               // the shutdown releases it; a new one is made on demand
    EXPECT_STREQ(VYN_GetBasePath(), "./");

    char *pref = VYN_GetPrefPath("org", "app");
    ASSERT_NE(pref, nullptr);
    // Neither org nor app becomes part of the path. A null org is accepted, a null app is not.
    EXPECT_EQ(std::string(pref), internal + "/");
    VYN_free(pref);
    pref = VYN_GetPrefPath(nullptr, "app");
    ASSERT_NE(pref, nullptr);
    VYN_free(pref);
    EXPECT_EQ(VYN_GetPrefPath("org", nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'app' is invalid");
}

TEST_F(FilesystemTest, UserFoldersAreUnsupported)
{
    for (int folder = 0; folder < VYN_FOLDER_COUNT; ++folder) {
        EXPECT_EQ(VYN_GetUserFolder(static_cast<VYN_Folder>(folder)), nullptr);
        EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    }
    // Values out of range get their own error, so the range has to be checked before the answer
    // that folders are unsupported.
    for (int folder : { -1, 11, 1000 }) {
        EXPECT_EQ(VYN_GetUserFolder(static_cast<VYN_Folder>(folder)), nullptr);
        EXPECT_STREQ(VYN_GetError(), "Parameter 'folder' is invalid");
    }
}

TEST_F(FilesystemTest, CurrentDirectoryEndsWithSlash)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    char *current = VYN_GetCurrentDirectory();
    ASSERT_NE(current, nullptr);
    std::string expected = cwd;
    // getcwd adds no trailing slash except for the root directory, where a second one would be
    // wrong.
    if (expected.back() != '/') {
        expected += '/';
    }
    EXPECT_EQ(std::string(current), expected);
    VYN_free(current);

    // A working directory longer than the first buffers.
    std::string deep = root.path();
    // Each step adds 54 bytes, 324 in all, while every single name stays below the usual limit of
    // 255.
    for (int i = 0; i < 6; ++i) {
        deep += "/a_rather_long_directory_name_to_outgrow_small_buffers";
        ASSERT_TRUE(iotest::MakeDir(deep));
    }
    ASSERT_EQ(chdir(deep.c_str()), 0);
    current = VYN_GetCurrentDirectory();
    // Goes back before the result is checked, since a failing assertion leaves the test at once
    // and later tests would run in the deep directory.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(std::string(current), deep + "/");
    VYN_free(current);
}

} // namespace
