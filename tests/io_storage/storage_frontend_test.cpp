// The front end over containers of the application's own, the driver choice and its log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VYN_internal.h"
#include "io/android/android_io_host.h"
#include "../io_async/io_test_files.h"

namespace {

// The tests here open a storage over an in-memory tree whose callbacks record the paths handed to
// them, so a test can tell a call refused by the front end from one the container failed itself.
// FakeInterface supplies the callbacks and a FakeTree travels as their userdata, so the tree must
// outlive the storage opened on it. The later tests open title and user storage by driver hint
// instead, with the host's internal directory placed in a scratch directory and log lines captured
// in g_log. Their fixture installs host and log hook before each test and removes both before
// VYN_Quit.
constexpr const char *kInvalid = "Invalid storage container";
constexpr const char *kUnsupported = "That operation is not supported";

// An in-memory tree: paths without a leading '/', directories marked by a trailing '/'.
struct FakeTree {
    std::map<std::string, std::string> files;
    // A file does not imply its parents: for "d/e/z.txt" a test has to list both "d" and "d/e"
    // here, or FakeInfo fails on them and FakeEnumerate never reports them.
    std::vector<std::string> dirs;
    std::vector<std::string> seen; // every path the container was handed, in order
    bool close_result = true;
    bool ready_result = true;
    // Counted so that a test can prove the container was closed exactly once, even when
    // close_result makes that close report failure.
    int closes = 0;

    // The empty path is the root and counts as a directory without being listed in dirs.
    bool IsDir(const std::string &path) const
    {
        return path.empty() || std::find(dirs.begin(), dirs.end(), path) != dirs.end();
    }
};

FakeTree *Tree(void *userdata)
{
    return static_cast<FakeTree *>(userdata);
}

bool VYNCALL FakeClose(void *userdata)
{
    ++Tree(userdata)->closes;
    return Tree(userdata)->close_result;
}

bool VYNCALL FakeReady(void *userdata)
{
    return Tree(userdata)->ready_result;
}

// Lists the direct children of one directory, files first and then directories. Names are gathered
// before the first callback runs, so the callback is not called while the tree's containers are
// being iterated.
bool VYNCALL FakeEnumerate(void *userdata, const char *path, VYN_EnumerateDirectoryCallback callback, void *cbdata)
{
    FakeTree *tree = Tree(userdata);
    tree->seen.push_back(path);
    const std::string dir = path;
    // The root needs an empty prefix: with "/" in front, none of the stored paths, which have no
    // leading separator, would match.
    const std::string prefix = dir.empty() ? "" : dir + "/";
    std::vector<std::string> names;
    auto consider = [&](const std::string &full) {
        // With prefix "d/", "d/y.txt" gives "y.txt", "d/e/z.txt" is dropped because another '/'
        // follows position 2, and "d" itself is dropped because it is no longer than the prefix.
        if (full.size() > prefix.size() && full.compare(0, prefix.size(), prefix) == 0 &&
            full.find('/', prefix.size()) == std::string::npos) {
            names.push_back(full.substr(prefix.size()));
        }
    };
    for (const auto &file : tree->files) {
        consider(file.first);
    }
    for (const std::string &d : tree->dirs) {
        consider(d);
    }
    for (const std::string &name : names) {
        const VYN_EnumerationResult r = callback(cbdata, prefix.c_str(), name.c_str());
        // Stopping early is not an error in itself: VYN_ENUM_SUCCESS ends the walk with true, and
        // any other result ends it with false.
        if (r != VYN_ENUM_CONTINUE) {
            return r == VYN_ENUM_SUCCESS;
        }
    }
    return true;
}

bool VYNCALL FakeInfo(void *userdata, const char *path, VYN_PathInfo *info)
{
    FakeTree *tree = Tree(userdata);
    tree->seen.push_back(path);
    // Directories are tested before files, so the root is answered here and never reaches the
    // lookup in files. Only the type is set for a directory; size is left as it was handed in.
    if (tree->IsDir(path)) {
        info->type = VYN_PATHTYPE_DIRECTORY;
        return true;
    }
    auto it = tree->files.find(path);
    if (it == tree->files.end()) {
        return VYN_SetError("No such file");
    }
    info->type = VYN_PATHTYPE_FILE;
    info->size = it->second.size();
    return true;
}

bool VYNCALL FakeRead(void *userdata, const char *path, void *dst, uint64_t length)
{
    FakeTree *tree = Tree(userdata);
    tree->seen.push_back(path);
    auto it = tree->files.find(path);
    // A request longer than the file fails as a whole and dst is left untouched, while a shorter
    // one copies just the leading bytes.
    if (it == tree->files.end() || it->second.size() < length) {
        return VYN_SetError("No such file");
    }
    std::copy_n(it->second.data(), length, static_cast<char *>(dst));
    return true;
}

// Records both paths as one entry, "old>new", and leaves files alone. A test can therefore check
// the pair with a single comparison, but must not expect the tree to change.
bool VYNCALL FakeRename(void *userdata, const char *oldpath, const char *newpath)
{
    Tree(userdata)->seen.push_back(std::string(oldpath) + ">" + newpath);
    return true;
}

// The write, mkdir, remove, copy and space operations stay unset after VYN_INIT_INTERFACE, so a
// test that needs one of them has to add it.
VYN_StorageInterface FakeInterface()
{
    VYN_StorageInterface iface;
    VYN_INIT_INTERFACE(&iface);
    iface.close = FakeClose;
    iface.ready = FakeReady;
    iface.enumerate = FakeEnumerate;
    iface.info = FakeInfo;
    iface.read_file = FakeRead;
    iface.rename = FakeRename;
    return iface;
}

class StorageFrontEndTest : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

// The version field carries the size of the record, which makes the layout part of the contract:
// adding or resizing a member changes the 96. A version of 95, one byte short, is refused just
// like 0 and 1.
TEST_F(StorageFrontEndTest, InterfaceRecordIsNinetySixBytesAndVersionChecked)
{
    EXPECT_EQ(sizeof(VYN_StorageInterface), 96u);
    EXPECT_EQ(VYN_OpenStorage(nullptr, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'iface' is invalid");
    VYN_StorageInterface iface = FakeInterface();
    for (uint32_t version : { 0u, 1u, 95u }) {
        iface.version = version;
        EXPECT_EQ(VYN_OpenStorage(&iface, nullptr), nullptr) << version;
        EXPECT_STREQ(VYN_GetError(), "Invalid interface, should be initialized with VYN_INIT_INTERFACE()");
    }
}

TEST_F(StorageFrontEndTest, NullStorageFailsEverywhere)
{
    // Both results start at 7 so that the later checks for 0 prove the failing calls wrote to them
    // rather than left them alone.
    uint64_t size = 7;
    int count = 7;
    // The lambdas capture nothing, which lets them convert to plain function pointers. Anything
    // they need has to be local to the lambda, as with the one-byte buffer of "read".
    const std::vector<std::pair<const char *, bool (*)()>> calls = {
        { "close", [] { return VYN_CloseStorage(nullptr); } },
        { "ready", [] { return VYN_StorageReady(nullptr); } },
        { "info", [] { return VYN_GetStoragePathInfo(nullptr, "a", nullptr); } },
        { "read", [] { char b; return VYN_ReadStorageFile(nullptr, "a", &b, 1); } },
        { "write", [] { return VYN_WriteStorageFile(nullptr, "a", "b", 1); } },
        { "mkdir", [] { return VYN_CreateStorageDirectory(nullptr, "a"); } },
        { "enumerate", [] { return VYN_EnumerateStorageDirectory(nullptr, "", [](void *, const char *, const char *) {
                                  return VYN_ENUM_CONTINUE; }, nullptr); } },
        { "remove", [] { return VYN_RemoveStoragePath(nullptr, "a"); } },
        { "rename", [] { return VYN_RenameStoragePath(nullptr, "a", "b"); } },
        { "copy", [] { return VYN_CopyStorageFile(nullptr, "a", "b"); } },
    };
    for (const auto &call : calls) {
        // The error is cleared before each call; otherwise the message of the previous call would
        // satisfy the check for one that failed without setting its own.
        VYN_ClearError();
        EXPECT_FALSE(call.second()) << call.first;
        EXPECT_STREQ(VYN_GetError(), kInvalid) << call.first;
    }
    EXPECT_FALSE(VYN_GetStorageFileSize(nullptr, "a", &size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(VYN_GetStorageSpaceRemaining(nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), kInvalid);
    EXPECT_EQ(VYN_GlobStorageDirectory(nullptr, "", "*", 0, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(VYN_GetError(), kInvalid);
}

// Each case passes one null argument to an open storage and expects the message to name that
// parameter. The lambdas capture storage and c, hence std::function instead of the function
// pointers used for the null storage test.
TEST_F(StorageFrontEndTest, ArgumentChecksNameTheArgument)
{
    FakeTree tree;
    VYN_StorageInterface iface = FakeInterface();
    VYN_Storage *storage = VYN_OpenStorage(&iface, &tree);
    ASSERT_NE(storage, nullptr);
    char c;
    const std::vector<std::pair<const char *, std::function<bool()>>> cases = {
        { "Parameter 'path' is invalid", [&] { return VYN_GetStoragePathInfo(storage, nullptr, nullptr); } },
        { "Parameter 'path' is invalid", [&] { return VYN_ReadStorageFile(storage, nullptr, &c, 1); } },
        { "Parameter 'destination' is invalid", [&] { return VYN_ReadStorageFile(storage, "a", nullptr, 1); } },
        { "Parameter 'path' is invalid", [&] { return VYN_WriteStorageFile(storage, nullptr, "b", 1); } },
        { "Parameter 'source' is invalid", [&] { return VYN_WriteStorageFile(storage, "a", nullptr, 1); } },
        { "Parameter 'path' is invalid", [&] { return VYN_CreateStorageDirectory(storage, nullptr); } },
        { "Parameter 'path' is invalid", [&] { return VYN_RemoveStoragePath(storage, nullptr); } },
        { "Parameter 'oldpath' is invalid", [&] { return VYN_RenameStoragePath(storage, nullptr, "b"); } },
        { "Parameter 'newpath' is invalid", [&] { return VYN_RenameStoragePath(storage, "a", nullptr); } },
        { "Parameter 'oldpath' is invalid", [&] { return VYN_CopyStorageFile(storage, nullptr, "b"); } },
        { "Parameter 'newpath' is invalid", [&] { return VYN_CopyStorageFile(storage, "a", nullptr); } },
    };
    for (const auto &call : cases) {
        VYN_ClearError();
        EXPECT_FALSE(call.second()) << call.first;
        EXPECT_STREQ(VYN_GetError(), call.first);
    }
    // None of the refused calls may have reached the container; a single recorded path would mean
    // that an argument was checked too late.
    EXPECT_TRUE(tree.seen.empty());
    VYN_CloseStorage(storage);
}

// A record with no callbacks at all can still be opened. Ready and close then succeed by default,
// while the operations that need a callback fail with the unsupported message.
TEST_F(StorageFrontEndTest, EmptyOperationsAreUnsupportedExceptCloseAndReady)
{
    VYN_StorageInterface iface;
    VYN_INIT_INTERFACE(&iface);
    VYN_Storage *storage = VYN_OpenStorage(&iface, nullptr);
    ASSERT_NE(storage, nullptr);
    EXPECT_TRUE(VYN_StorageReady(storage));
    char c;
    const bool results[] = {
        VYN_GetStoragePathInfo(storage, "a", nullptr),
        VYN_ReadStorageFile(storage, "a", &c, 1),
        VYN_WriteStorageFile(storage, "a", "b", 1),
        VYN_CreateStorageDirectory(storage, "a"),
        VYN_RemoveStoragePath(storage, "a"),
        VYN_RenameStoragePath(storage, "a", "b"),
        VYN_CopyStorageFile(storage, "a", "b"),
        VYN_EnumerateStorageDirectory(storage, nullptr,
                                      [](void *, const char *, const char *) { return VYN_ENUM_CONTINUE; }, nullptr),
    };
    for (bool r : results) {
        EXPECT_FALSE(r);
    }
    // The calls in the array overwrite each other's error, so one of them is repeated here to
    // check the message that belongs to it.
    EXPECT_FALSE(VYN_CreateStorageDirectory(storage, "a"));
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_EQ(VYN_GetStorageSpaceRemaining(storage), 0u);
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    int count = 5;
    EXPECT_EQ(VYN_GlobStorageDirectory(storage, nullptr, "*", 0, &count), nullptr);
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_TRUE(VYN_CloseStorage(storage));
}

TEST_F(StorageFrontEndTest, CloseAndReadyReportTheContainer)
{
    FakeTree tree;
    tree.close_result = false;
    tree.ready_result = false;
    VYN_StorageInterface iface = FakeInterface();
    VYN_Storage *storage = VYN_OpenStorage(&iface, &tree);
    ASSERT_NE(storage, nullptr);
    EXPECT_FALSE(VYN_StorageReady(storage));
    // The container's false is passed on to the caller, but the handle is gone either way and must
    // not be closed again.
    EXPECT_FALSE(VYN_CloseStorage(storage)); // freed all the same (no leak under the sanitizer)
    EXPECT_EQ(tree.closes, 1);
}

TEST_F(StorageFrontEndTest, ContainerSeesCheckedPathsUnchanged)
{
    FakeTree tree;
    // The name "..b" begins with two dots but is an ordinary file name, so the path check has to
    // let it through where it stops "..".
    tree.files["a/..b"] = "x";
    VYN_StorageInterface iface = FakeInterface();
    VYN_Storage *storage = VYN_OpenStorage(&iface, &tree);
    ASSERT_NE(storage, nullptr);
    char c;
    EXPECT_TRUE(VYN_ReadStorageFile(storage, "a/..b", &c, 1)) << VYN_GetError();
    EXPECT_FALSE(VYN_RenameStoragePath(storage, "a/..b", "a/../b"));
    EXPECT_FALSE(VYN_RenameStoragePath(storage, "./a", "b"));
    EXPECT_TRUE(VYN_RenameStoragePath(storage, "a/..b", "c"));
    // Two entries for four calls: the read and the last rename. The renames with "a/../b" as the
    // new path and "./a" as the old one leave no trace, which shows that both arguments are
    // checked before the container is called.
    EXPECT_EQ(tree.seen, (std::vector<std::string>{ "a/..b", "a/..b>c" }));
    VYN_CloseStorage(storage);
}

// Turns a glob result into a sorted vector so that tests need not depend on enumeration order. The
// list is terminated by a null pointer at index count, and a single VYN_free on the array releases
// it, strings included. A failed glob is reported as a test failure and yields an empty vector.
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

// Checks that a glob needs nothing from a container but enumerate and info. Results are relative
// to the directory searched: globbing "d" gives "y.txt", not "d/y.txt". A null path means the
// root, and a null pattern lists everything below the start, including "e/z.txt" one level further
// down.
TEST_F(StorageFrontEndTest, GlobWalksThroughEnumerateAndInfo)
{
    FakeTree tree;
    tree.files = { { "x.txt", "1" }, { "Y.TXT", "2" }, { "d/y.txt", "3" }, { "d/e/z.txt", "4" }, { "d/n.bin", "5" } };
    tree.dirs = { "d", "d/e" };
    VYN_StorageInterface iface = FakeInterface();
    VYN_Storage *storage = VYN_OpenStorage(&iface, &tree);
    ASSERT_NE(storage, nullptr);

    EXPECT_EQ(Glob(storage, nullptr, "*.txt", 0), (std::vector<std::string>{ "x.txt" }));
    EXPECT_EQ(Glob(storage, "", "*/*.txt", 0), (std::vector<std::string>{ "d/y.txt" }));
    EXPECT_EQ(Glob(storage, "", "*/*/*.txt", 0), (std::vector<std::string>{ "d/e/z.txt" }));
    EXPECT_EQ(Glob(storage, "", "d", 0), (std::vector<std::string>{ "d" }));
    // Upper case sorts before lower case in a byte-wise comparison, so "Y.TXT" comes ahead of
    // "x.txt" in the expected list.
    EXPECT_EQ(Glob(storage, "", "*.TXT", VYN_GLOB_CASEINSENSITIVE), (std::vector<std::string>{ "Y.TXT", "x.txt" }));
    EXPECT_EQ(Glob(storage, "d", "*", 0), (std::vector<std::string>{ "e", "n.bin", "y.txt" }));
    EXPECT_EQ(Glob(storage, "d/", nullptr, 0), (std::vector<std::string>{ "e", "e/z.txt", "n.bin", "y.txt" }));

    // A pattern without wildcards does not descend into what it names.
    tree.seen.clear();
    Glob(storage, "", "d", 0);
    // Enumerating or querying "d" would have recorded that path, so a count of zero shows that the
    // glob matched the name from the root listing alone.
    EXPECT_EQ(std::count(tree.seen.begin(), tree.seen.end(), "d"), 0);
    VYN_CloseStorage(storage);
}

std::vector<std::string> g_log;

// Copies the text into a std::string, because the message pointer is not kept beyond the callback.
// Category and priority are ignored, so Logged finds a line whatever its level.
void VYNCALL CaptureLog(void *, int, VYN_LogPriority, const char *message)
{
    g_log.push_back(message);
}

class StorageDriverTest : public StorageFrontEndTest {
protected:
    // If the scratch directory could not be made, the assertion ends SetUp and the test body is
    // skipped, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        internal = dir / "internal";
        std::filesystem::create_directories(internal);
        Android_IOHostDouble host = {};
        // The host holds a plain pointer into internal, which is why that string is a member: it
        // stays alive until TearDown removes the host.
        host.internal_storage_path = internal.c_str();
        Android_IO_SetHostDouble(&host);
        g_log.clear();
        // The choice of driver is looked for in the log, so the system category is lowered to
        // debug priority before the capture function is installed.
        VYN_SetLogPriority(VYN_LOG_CATEGORY_SYSTEM, VYN_LOG_PRIORITY_DEBUG);
        VYN_SetLogOutputFunction(CaptureLog, nullptr);
    }
    void TearDown() override
    {
        VYN_SetLogOutputFunction(VYN_GetDefaultLogOutputFunction(), nullptr);
        Android_IO_SetHostDouble(nullptr);
        // The base fixture calls VYN_Quit, so it runs last, after the capture function and the
        // host double have been taken out.
        StorageFrontEndTest::TearDown();
    }
    bool Logged(const std::string &message) const
    {
        return std::find(g_log.begin(), g_log.end(), message) != g_log.end();
    }
    ScratchDir dir;
    std::string internal;
};

TEST_F(StorageDriverTest, WithoutHintsTheGenericDriversAreChosenAndLogged)
{
    VYN_Storage *title = VYN_OpenTitleStorage(dir.path().c_str(), 0);
    ASSERT_NE(title, nullptr) << VYN_GetError();
    EXPECT_TRUE(Logged("VYN chose title_storage backend 'generic'"));
    VYN_Storage *user = VYN_OpenUserStorage("org", "app", 0);
    ASSERT_NE(user, nullptr) << VYN_GetError();
    EXPECT_TRUE(Logged("VYN chose user_storage backend 'generic'"));
    VYN_CloseStorage(title);
    VYN_CloseStorage(user);
}

// A hint is a comma-separated list tried in order, so "nope,Generic" opens through its second
// entry. Entries must match a whole driver name: "gen" is too short, "generic2" too long, and the
// space in " generic" is not trimmed. When nothing matches, the error quotes the whole hint, as in
// "gen not available".
TEST_F(StorageDriverTest, HintListsAreMatchedInFullIgnoringCase)
{
    const struct {
        const char *hint;
        bool opens;
    } cases[] = {
        { "generic", true }, { "GENERIC", true }, { "nope,Generic", true }, { "gen", false },
        { "generic2", false }, { "nope", false }, { " generic", false }, { ",", false },
    };
    for (const auto &c : cases) {
        for (const char *name : { VYN_HINT_STORAGE_TITLE_DRIVER, VYN_HINT_STORAGE_USER_DRIVER }) {
            ASSERT_TRUE(VYN_SetHint(name, c.hint));
            VYN_ClearError();
            VYN_Storage *storage = VYN_strcmp(name, VYN_HINT_STORAGE_TITLE_DRIVER) == 0
                                       ? VYN_OpenTitleStorage(dir.path().c_str(), 0)
                                       : VYN_OpenUserStorage("org", "app", 0);
            EXPECT_EQ(storage != nullptr, c.opens) << name << "=" << c.hint << ": " << VYN_GetError();
            if (storage) {
                VYN_CloseStorage(storage);
            } else {
                EXPECT_EQ(std::string(VYN_GetError()), std::string(c.hint) + " not available");
            }
            // Hints outlive the storage they were used for, so each one is reset before the next
            // case sets its own.
            VYN_ResetHint(name);
        }
    }
}

// An empty string is treated like an unset hint, unlike ",", which is a list without a usable
// entry and fails.
TEST_F(StorageDriverTest, EmptyHintMeansTheDefault)
{
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_STORAGE_USER_DRIVER, ""));
    VYN_Storage *storage = VYN_OpenUserStorage("org", "app", 0);
    ASSERT_NE(storage, nullptr) << VYN_GetError();
    VYN_CloseStorage(storage);
    VYN_ResetHint(VYN_HINT_STORAGE_USER_DRIVER);
}

} // namespace
