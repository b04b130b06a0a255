// The generic containers over real directories: file, title and user storage.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "VYN_internal.h"
#include "io/android/android_io_host.h"
#include "../io_async/io_test_files.h"

namespace {

// These tests drive the generic containers against files in a scratch directory and check results
// both through the storage calls and by looking at the disk directly. The fixture points the
// host's internal directory into the scratch directory, which is where relative roots and user
// storage end up. OpenData opens a file storage on "data", so whatever a test writes beside that
// directory lies outside the container and serves to detect escapes. Storages are closed by the
// tests themselves, before TearDown removes the host and quits.
constexpr const char *kRelative = "Relative paths not permitted";
constexpr const char *kUnsupported = "That operation is not supported";

// One callback result, copied into strings so that it can be compared after the enumeration has
// ended.
struct Entry {
    std::string dirname, fname;
    // Orders by the joined path, which makes sorted lists independent of the order in which the
    // file system returns names. Equality looks at the two parts separately, so a wrong split
    // between directory and name is still noticed.
    bool operator<(const Entry &o) const { return dirname + fname < o.dirname + o.fname; }
    bool operator==(const Entry &o) const { return dirname == o.dirname && fname == o.fname; }
};

// Always continues, so a test sees the full listing; userdata has to point at a vector of Entry.
VYN_EnumerationResult VYNCALL Collect(void *userdata, const char *dirname, const char *fname)
{
    static_cast<std::vector<Entry> *>(userdata)->push_back({ dirname, fname });
    return VYN_ENUM_CONTINUE;
}

// Gives a sorted copy of the matches and frees the original array with one call. Starting count at
// -1 makes sure that the length used by the loop comes from the glob itself.
std::vector<std::string> Glob(VYN_Storage *storage, const char *path, const char *pattern, VYN_GlobFlags flags)
{
    int count = -1;
    char **found = VYN_GlobStorageDirectory(storage, path, pattern, flags, &count);
    std::vector<std::string> result;
    if (!found) {
        ADD_FAILURE() << "glob failed: " << VYN_GetError();
        return result;
    }
    for (int i = 0; i < count; ++i) {
        result.push_back(found[i]);
    }
    EXPECT_EQ(found[count], nullptr);
    VYN_free(found);
    std::sort(result.begin(), result.end());
    return result;
}

class GenericStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        // Relative paths resolve below the internal storage directory: keep it in the scratch
        // directory, away from anything real.
        internal = dir / "internal";
        std::filesystem::create_directories(internal);
        Android_IOHostDouble host = {};
        // Points into the member string, which has to stay unchanged until TearDown takes the host
        // out again.
        host.internal_storage_path = internal.c_str();
        Android_IO_SetHostDouble(&host);
    }
    void TearDown() override
    {
        Android_IO_SetHostDouble(nullptr);
        VYN_Quit();
    }

    // Roots the container at "data" without a trailing separator, so the storage must add one when
    // joining names. The caller owns the result and closes it; a failure to open is recorded here,
    // but the test still has to check for null.
    VYN_Storage *OpenData()
    {
        VYN_Storage *storage = VYN_OpenFileStorage((dir / "data").c_str());
        EXPECT_NE(storage, nullptr) << VYN_GetError();
        return storage;
    }

    ScratchDir dir;
    std::string internal;
};

TEST_F(GenericStorageTest, FileStorageIsRootedAtItsDirectory)
{
    dir.Write("data/x.bin", "payload");
    VYN_Storage *storage = OpenData();
    ASSERT_NE(storage, nullptr);
    EXPECT_TRUE(VYN_StorageReady(storage));

    uint64_t size = 0;
    ASSERT_TRUE(VYN_GetStorageFileSize(storage, "x.bin", &size)) << VYN_GetError();
    EXPECT_EQ(size, 7u);
    // The buffer has exactly the 7 bytes of "payload" and no room for a terminator, so the string
    // is built with an explicit length.
    char buf[7];
    ASSERT_TRUE(VYN_ReadStorageFile(storage, "x.bin", buf, sizeof(buf))) << VYN_GetError();
    EXPECT_EQ(std::string(buf, 7), "payload");
    // One leading separator names the same file.
    ASSERT_TRUE(VYN_ReadStorageFile(storage, "/x.bin", buf, sizeof(buf))) << VYN_GetError();

    VYN_PathInfo info;
    // The empty path names the root of the container itself and reports a directory.
    ASSERT_TRUE(VYN_GetStoragePathInfo(storage, "", &info)) << VYN_GetError();
    EXPECT_EQ(info.type, VYN_PATHTYPE_DIRECTORY);
    ASSERT_TRUE(VYN_GetStoragePathInfo(storage, "x.bin", nullptr));
    // Type and size are filled with false values first, to prove that a failed query resets the
    // record to VYN_PATHTYPE_NONE and 0 instead of leaving old data behind.
    info.type = VYN_PATHTYPE_FILE;
    info.size = 99;
    EXPECT_FALSE(VYN_GetStoragePathInfo(storage, "missing", &info));
    EXPECT_EQ(info.type, VYN_PATHTYPE_NONE);
    EXPECT_EQ(info.size, 0u);
    EXPECT_FALSE(VYN_GetStorageFileSize(storage, "missing", &size));
    EXPECT_EQ(size, 0u);

    // File storage has no figure for free space to offer and reports the largest value, where a
    // container without the operation returns 0 and sets an error.
    EXPECT_EQ(VYN_GetStorageSpaceRemaining(storage), UINT64_MAX);
    EXPECT_TRUE(VYN_CloseStorage(storage));
}

// Length is a demand, not a limit: 100 bytes from a 50-byte file fail, while 20 bytes succeed and
// give the first 20. A null destination is accepted when the length is 0.
TEST_F(GenericStorageTest, ReadsMustBeSatisfiedInFullButMayStopShortOfTheEnd)
{
    dir.Write("data/fifty.bin", PatternBytes(50));
    VYN_Storage *storage = OpenData();
    ASSERT_NE(storage, nullptr);
    std::string buf(100, '\0');
    EXPECT_FALSE(VYN_ReadStorageFile(storage, "fifty.bin", buf.data(), 100));
    EXPECT_STREQ(VYN_GetError(), "File length did not exactly match the destination length");
    ASSERT_TRUE(VYN_ReadStorageFile(storage, "fifty.bin", buf.data(), 20)) << VYN_GetError();
    EXPECT_EQ(buf.substr(0, 20), PatternBytes(50).substr(0, 20));
    EXPECT_TRUE(VYN_ReadStorageFile(storage, "fifty.bin", nullptr, 0)) << VYN_GetError();
    EXPECT_FALSE(VYN_ReadStorageFile(storage, "missing.bin", buf.data(), 1));
    VYN_CloseStorage(storage);
}

TEST_F(GenericStorageTest, WriteCreateRenameCopyRemove)
{
    std::filesystem::create_directories(dir / "data");
    VYN_Storage *storage = OpenData();
    ASSERT_NE(storage, nullptr);

    // Only "data" exists at this point, so the call has to create "saves" as well as "slot1" for
    // the write that follows to succeed.
    ASSERT_TRUE(VYN_CreateStorageDirectory(storage, "saves/slot1")) << VYN_GetError();
    const std::string bytes = PatternBytes(1000);
    ASSERT_TRUE(VYN_WriteStorageFile(storage, "saves/slot1/game.sav", bytes.data(), bytes.size())) << VYN_GetError();
    EXPECT_EQ(dir.Read("data/saves/slot1/game.sav"), bytes);
    // A null source is allowed together with length 0 and still creates the file.
    ASSERT_TRUE(VYN_WriteStorageFile(storage, "empty.sav", nullptr, 0)) << VYN_GetError();
    EXPECT_TRUE(std::filesystem::exists(dir / "data/empty.sav"));

    ASSERT_TRUE(VYN_CopyStorageFile(storage, "saves/slot1/game.sav", "copy.sav")) << VYN_GetError();
    EXPECT_EQ(dir.Read("data/copy.sav"), bytes);
    ASSERT_TRUE(VYN_RenameStoragePath(storage, "copy.sav", "saves/moved.sav")) << VYN_GetError();
    EXPECT_FALSE(std::filesystem::exists(dir / "data/copy.sav"));
    EXPECT_EQ(dir.Read("data/saves/moved.sav"), bytes);
    ASSERT_TRUE(VYN_RemoveStoragePath(storage, "saves/moved.sav")) << VYN_GetError();
    EXPECT_FALSE(std::filesystem::exists(dir / "data/saves/moved.sav"));
    // Removing a path that does not exist counts as success, so callers need not check for it
    // first.
    EXPECT_TRUE(VYN_RemoveStoragePath(storage, "never-existed"));
    VYN_CloseStorage(storage);
}

// The callback must see directory names relative to the container: "" for the root and "sub/" with
// its trailing separator for a subdirectory, never the real location on disk.
TEST_F(GenericStorageTest, EnumerationHidesTheRoot)
{
    dir.Write("data/a.txt", "a");
    dir.Write("data/sub/b.txt", "b");
    VYN_Storage *storage = OpenData();
    ASSERT_NE(storage, nullptr);

    std::vector<Entry> entries;
    ASSERT_TRUE(VYN_EnumerateStorageDirectory(storage, nullptr, Collect, &entries)) << VYN_GetError();
    // Needed because the two names arrive in file system order; the listing of "sub" has a single
    // entry and can be compared as it is.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<Entry>{ { "", "a.txt" }, { "", "sub" } }));

    entries.clear();
    ASSERT_TRUE(VYN_EnumerateStorageDirectory(storage, "sub", Collect, &entries)) << VYN_GetError();
    EXPECT_EQ(entries, (std::vector<Entry>{ { "sub/", "b.txt" } }));

    EXPECT_FALSE(VYN_EnumerateStorageDirectory(storage, "", nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'callback' is invalid");
    VYN_CloseStorage(storage);
}

TEST_F(GenericStorageTest, GlobThroughTheContainer)
{
    dir.Write("data/x.txt", "x");
    dir.Write("data/X2.TXT", "x");
    dir.Write("data/d/y.txt", "y");
    dir.Write("data/d/z.bin", "z");
    VYN_Storage *storage = OpenData();
    ASSERT_NE(storage, nullptr);
    // Neither "X2.TXT" nor "d/y.txt" matches: case counts without the flag, and '*' does not cross
    // a '/'.
    EXPECT_EQ(Glob(storage, nullptr, "*.txt", 0), (std::vector<std::string>{ "x.txt" }));
    EXPECT_EQ(Glob(storage, "", "*/*.txt", 0), (std::vector<std::string>{ "d/y.txt" }));
    EXPECT_EQ(Glob(storage, "", "d", 0), (std::vector<std::string>{ "d" }));
    EXPECT_EQ(Glob(storage, "", "*.TXT", VYN_GLOB_CASEINSENSITIVE),
              (std::vector<std::string>{ "X2.TXT", "x.txt" }));
    EXPECT_EQ(Glob(storage, "d", nullptr, 0), (std::vector<std::string>{ "y.txt", "z.bin" }));
    // Set to -1 so that the 0 expected after the refused path shows the failing glob wrote to it.
    int count = -1;
    EXPECT_EQ(VYN_GlobStorageDirectory(storage, "../data", "*", 0, &count), nullptr);
    EXPECT_STREQ(VYN_GetError(), kRelative);
    EXPECT_EQ(count, 0);
    VYN_CloseStorage(storage);
}

// Every path argument is checked before the container is touched, in every container.
TEST_F(GenericStorageTest, PathsThatClimbOutAreRefused)
{
    // The text is exactly 10 bytes, the size of buf below. A read that did escape would therefore
    // succeed and be caught, rather than fail on a length mismatch.
    dir.Write("secret", "top secret");
    dir.Write("data/ok.txt", "ok");
    VYN_Storage *file_storage = OpenData();
    VYN_Storage *title_storage = VYN_OpenTitleStorage((dir / "data").c_str(), 0);
    ASSERT_NE(file_storage, nullptr);
    ASSERT_NE(title_storage, nullptr) << VYN_GetError();
    char buf[10];
    for (VYN_Storage *storage : { file_storage, title_storage }) {
        // The first and last path lead out of "data". The middle one would stay inside and is
        // refused all the same, since the rule looks at "." and ".." components and not at where
        // the path ends up.
        for (const char *path : { "../secret", "a/./b", "sub/../../secret" }) {
            VYN_ClearError();
            EXPECT_FALSE(VYN_ReadStorageFile(storage, path, buf, sizeof(buf))) << path;
            EXPECT_STREQ(VYN_GetError(), kRelative) << path;
            EXPECT_FALSE(VYN_GetStoragePathInfo(storage, path, nullptr)) << path;
            EXPECT_STREQ(VYN_GetError(), kRelative) << path;
        }
        // The backslash gets its own message, so a caller can tell a wrong separator from a
        // relative component.
        EXPECT_FALSE(VYN_ReadStorageFile(storage, "..\\secret", buf, sizeof(buf)));
        EXPECT_STREQ(VYN_GetError(), "Windows-style path separators ('\\') not permitted, use '/' instead.");
    }
    // Rename and copy check both of their paths; nothing moves.
    EXPECT_FALSE(VYN_RenameStoragePath(file_storage, "ok.txt", "../moved.txt"));
    EXPECT_STREQ(VYN_GetError(), kRelative);
    EXPECT_FALSE(VYN_CopyStorageFile(file_storage, "../secret", "stolen.txt"));
    EXPECT_STREQ(VYN_GetError(), kRelative);
    EXPECT_FALSE(VYN_WriteStorageFile(file_storage, "../secret", "x", 1));
    EXPECT_FALSE(VYN_CreateStorageDirectory(file_storage, "a/../../b"));
    EXPECT_FALSE(VYN_RemoveStoragePath(file_storage, "../secret"));
    std::vector<Entry> entries;
    // The refusal comes before any listing, so Collect is not called and entries stays empty.
    EXPECT_FALSE(VYN_EnumerateStorageDirectory(file_storage, "..", Collect, &entries));
    EXPECT_TRUE(entries.empty());
    // Return values alone would not show a call that failed after doing its damage, so the files
    // on disk are checked too.
    EXPECT_EQ(dir.Read("secret"), "top secret");
    EXPECT_EQ(dir.Read("data/ok.txt"), "ok");
    EXPECT_FALSE(std::filesystem::exists(dir / "moved.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/stolen.txt"));
    VYN_CloseStorage(file_storage);
    VYN_CloseStorage(title_storage);
}

// Leading separators must not turn a container path into an absolute one, not even with
// an empty title override.
TEST_F(GenericStorageTest, LeadingSeparatorsCannotReachAbsolutePaths)
{
    const std::string secret = dir.Write("outside/secret.txt", "top secret");
    // The prefixes built below assume an absolute scratch path; with a relative one the test would
    // pass without proving anything.
    ASSERT_EQ(secret[0], '/');
    char buf[10];
    VYN_Storage *empty_override = VYN_OpenTitleStorage("", 0);
    ASSERT_NE(empty_override, nullptr) << VYN_GetError();
    VYN_Storage *file_storage = OpenData();
    ASSERT_NE(file_storage, nullptr);
    for (VYN_Storage *storage : { empty_override, file_storage }) {
        for (const std::string &path : { "/" + secret, "//" + secret.substr(1), "///" + secret }) {
            EXPECT_FALSE(VYN_ReadStorageFile(storage, path.c_str(), buf, sizeof(buf))) << path;
            EXPECT_FALSE(VYN_GetStoragePathInfo(storage, path.c_str(), nullptr)) << path;
        }
    }
    VYN_CloseStorage(empty_override);
    VYN_CloseStorage(file_storage);
}

// Reading, querying and listing work, while each changing operation fails as unsupported even
// though the paths are valid. The remaining space is 0 with an error here, unlike the UINT64_MAX
// of file and user storage.
TEST_F(GenericStorageTest, TitleStorageIsReadOnly)
{
    dir.Write("title/level.dat", "level");
    VYN_Storage *storage = VYN_OpenTitleStorage((dir / "title").c_str(), 0);
    ASSERT_NE(storage, nullptr) << VYN_GetError();
    char buf[5];
    ASSERT_TRUE(VYN_ReadStorageFile(storage, "level.dat", buf, 5)) << VYN_GetError();
    EXPECT_EQ(std::string(buf, 5), "level");
    EXPECT_TRUE(VYN_StorageReady(storage));
    std::vector<Entry> entries;
    EXPECT_TRUE(VYN_EnumerateStorageDirectory(storage, "", Collect, &entries));
    EXPECT_EQ(entries, (std::vector<Entry>{ { "", "level.dat" } }));

    EXPECT_FALSE(VYN_WriteStorageFile(storage, "new.dat", "x", 1));
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_FALSE(VYN_CreateStorageDirectory(storage, "d"));
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_FALSE(VYN_RemoveStoragePath(storage, "level.dat"));
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_FALSE(VYN_RenameStoragePath(storage, "level.dat", "l.dat"));
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_FALSE(VYN_CopyStorageFile(storage, "level.dat", "l.dat"));
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_EQ(VYN_GetStorageSpaceRemaining(storage), 0u);
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_FALSE(std::filesystem::exists(dir / "title/new.dat"));
    EXPECT_TRUE(VYN_CloseStorage(storage));
}

TEST_F(GenericStorageTest, TitleOverrideKeepsItsOwnSeparator)
{
    dir.Write("title/a.txt", "a");
    // Both spellings of the root must work. A join that added no separator to "title" would look
    // for "titlea.txt".
    for (const std::string &root : { dir / "title", dir / "title/" }) {
        VYN_Storage *storage = VYN_OpenTitleStorage(root.c_str(), 0);
        ASSERT_NE(storage, nullptr) << VYN_GetError();
        char c;
        EXPECT_TRUE(VYN_ReadStorageFile(storage, "a.txt", &c, 1)) << root << ": " << VYN_GetError();
        VYN_CloseStorage(storage);
    }
}

// The file appears directly in the internal directory: organisation and application names do not
// become part of the path. They are still required, and a null application name ends in the
// message that no driver is available.
TEST_F(GenericStorageTest, UserStorageLivesInThePreferencePath)
{
    VYN_Storage *storage = VYN_OpenUserStorage("org", "app", 0);
    ASSERT_NE(storage, nullptr) << VYN_GetError();
    ASSERT_TRUE(VYN_WriteStorageFile(storage, "settings.ini", "k=v", 3)) << VYN_GetError();
    EXPECT_EQ(dir.Read("internal/settings.ini"), "k=v");
    // The same value as UINT64_MAX, written out in digits.
    EXPECT_EQ(VYN_GetStorageSpaceRemaining(storage), 18446744073709551615ull);
    EXPECT_TRUE(VYN_StorageReady(storage));
    EXPECT_TRUE(VYN_CloseStorage(storage));

    EXPECT_EQ(VYN_OpenUserStorage("org", nullptr, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "No available user storage driver");
}

TEST_F(GenericStorageTest, FileStorageOfNothingIsTheWorkingDirectory)
{
    // "./" resolves below the internal storage directory, like every relative path.
    const std::string bytes = "rel";
    // The stream is a temporary, so it is closed and its bytes are written by the end of this
    // statement, before a storage reads the file.
    std::ofstream(internal + "/here.txt", std::ios::binary) << bytes;
    // The cast gives both list elements the type const char *, without which the type of the list
    // could not be deduced. Null and "" must behave alike.
    for (const char *path : { static_cast<const char *>(nullptr), "" }) {
        VYN_Storage *storage = VYN_OpenFileStorage(path);
        ASSERT_NE(storage, nullptr) << VYN_GetError();
        char buf[3];
        EXPECT_TRUE(VYN_ReadStorageFile(storage, "here.txt", buf, 3)) << VYN_GetError();
        VYN_CloseStorage(storage);
    }
}

} // namespace
