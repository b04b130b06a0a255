// The packaged-asset fallback: a real ZIP package from Python's zipfile, and hand-built
// archives for ZIP64, leading slashes, comments and damaged central directories.
#include <sys/stat.h>
#include <time.h>

#include <mutex>

#include "filesystem_fixture.h"
#include "io/filesystem/asset_tree.h"
#include "vyn_standin/asset_control.h"
#include "zip_builder.h"

namespace {

using fstest::FilesystemTest;
using fstest::Glob;
using Names = std::vector<std::string>;

// Checks how files inside a package archive appear through the filesystem calls when the disk has
// no match. Some tests install a package path on the host and use the public calls; others pass
// archive bytes to TreeOf and inspect the nodes directly. Broken archives are judged by the
// message they log, which the fixture captures in g_log, and by which entries survive. Sibling
// order matters throughout: a new node goes in front of the earlier ones, so listings come out in
// reverse archive order.
int64_t LocalNS(int year, int mon, int day, int hour, int min, int sec)
{
    struct tm t = {};
    // struct tm counts years from 1900 and months from zero, so May 2020 becomes 120 and 4.
    t.tm_year = year - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    // A negative value makes mktime work out daylight saving itself; a fixed one could shift the
    // expected time by an hour.
    t.tm_isdst = -1;
    return int64_t(mktime(&t)) * 1000000000;
}

std::vector<std::string> g_log;

void VYNCALL CaptureLog(void *, int, VYN_LogPriority, const char *message)
{
    g_log.emplace_back(message);
}

// Names pile up over calls while dirname keeps the last value, so each enumeration that checks its
// names needs a fresh Listing.
struct Listing {
    std::string dirname;
    Names names;
};

VYN_EnumerationResult VYNCALL Collect(void *userdata, const char *dirname, const char *fname)
{
    Listing *l = static_cast<Listing *>(userdata);
    l->dirname = dirname;
    l->names.emplace_back(fname);
    return VYN_ENUM_CONTINUE;
}

class AssetTreeTest : public FilesystemTest {
protected:
    void SetUp() override
    {
        FilesystemTest::SetUp();
        g_log.clear();
        // Installed after the base SetUp and taken out before the base TearDown, so the capture
        // covers the test itself.
        VYN_SetLogOutputFunction(CaptureLog, nullptr);
    }
    void TearDown() override
    {
        VYN_SetLogOutputFunction(VYN_GetDefaultLogOutputFunction(), nullptr);
        FilesystemTest::TearDown();
    }

    // Writes `bytes` as the package and makes it the host's answer.
    void UsePackage(const std::string &bytes)
    {
        // The assertion below returns only from this helper, not from the test that called it.
        const std::string apk = root / "base.apk";
        ASSERT_TRUE(iotest::WriteFile(apk, bytes));
        InstallHost(apk.c_str());
    }

    // Matches a whole line, not a part of one.
    bool Logged(const std::string &text) const
    {
        for (const std::string &line : g_log) {
            if (line == text) {
                return true;
            }
        }
        return false;
    }

    // The tree built from an archive held in memory.
    static AssetNode *TreeOf(const std::string &bytes)
    {
        // Callers often pass a temporary string, so the tree is still read after the stream and
        // the archive bytes are gone. The caller must release it with FS_DestroyAssetTree.
        AssetNode *tree = FS_CreateAssetNode("", 0, VYN_PATHTYPE_DIRECTORY);
        VYN_IOStream *io = VYN_IOFromConstMem(bytes.data(), bytes.size());
        FS_AddArchiveAssets(tree, io, "test.zip");
        VYN_CloseIO(io);
        return tree;
    }

    // A path that is not in the tree gives the same empty list as a directory without children.
    static Names Children(const AssetNode *tree, const char *path)
    {
        Names names;
        const AssetNode *node = FS_FindAssetNode(tree, path);
        if (node) {
            for (const AssetNode *c = node->first_child; c; c = c->next_sibling) {
                names.emplace_back(c->name);
            }
        }
        return names;
    }
};

#ifdef VYN_TEST_APK

TEST_F(AssetTreeTest, RealPackageAnswersPathInfo)
{
    InstallHost(VYN_TEST_APK);
    VYN_PathInfo info;
    ASSERT_TRUE(VYN_GetPathInfo("textures/a.png", &info)) << VYN_GetError();
    EXPECT_EQ(info.type, VYN_PATHTYPE_FILE);
    EXPECT_EQ(info.size, 1024u); // uncompressed, although stored deflated
    // ZIP entries carry local time without a zone, in steps of two seconds, so the expected time
    // is built in local time and has an even second.
    EXPECT_EQ(info.modify_time, LocalNS(2020, 5, 17, 13, 45, 30));
    EXPECT_EQ(info.create_time, info.modify_time);
    EXPECT_EQ(info.access_time, info.modify_time);
    ASSERT_TRUE(VYN_GetPathInfo("./textures", &info));
    EXPECT_EQ(info.type, VYN_PATHTYPE_DIRECTORY);
    ASSERT_TRUE(VYN_GetPathInfo("sounds/music/theme.ogg", &info));
    EXPECT_EQ(info.size, 400u);
    EXPECT_EQ(info.modify_time, LocalNS(2019, 12, 31, 23, 59, 58));
    ASSERT_TRUE(VYN_GetPathInfo("sounds/music", &info));
    EXPECT_EQ(info.type, VYN_PATHTYPE_DIRECTORY);

    EXPECT_FALSE(VYN_GetPathInfo("AndroidManifest.xml", &info)); // outside assets/
    EXPECT_STREQ(VYN_GetError(), "No such file or directory");
    // Using a file as a directory gives its own message, distinct from a name that does not exist.
    EXPECT_FALSE(VYN_GetPathInfo("readme.txt/inner", &info));
    EXPECT_STREQ(VYN_GetError(), "readme.txt/inner is not a directory");
    EXPECT_TRUE(Logged(std::string("ANDROID: Parsing APK file '") + VYN_TEST_APK + "' ..."));
}

TEST_F(AssetTreeTest, RealPackageEnumeratesInReverseArchiveOrder)
{
    InstallHost(VYN_TEST_APK);
    Listing l;
    ASSERT_TRUE(VYN_EnumerateDirectory("textures", Collect, &l)) << VYN_GetError();
    // The callback sees the directory with exactly one trailing slash, whether the caller gave
    // none, as here, or two, as in the next listing.
    EXPECT_EQ(l.dirname, "textures/");
    EXPECT_EQ(l.names, (Names{ "b.png", "a.png" }));
    Listing assets_root;
    ASSERT_TRUE(VYN_EnumerateDirectory("sounds//", Collect, &assets_root));
    EXPECT_EQ(assets_root.dirname, "sounds/");
    EXPECT_EQ(assets_root.names, (Names{ "music" }));
    Listing file;
    EXPECT_FALSE(VYN_EnumerateDirectory("readme.txt", Collect, &file));
    EXPECT_STREQ(VYN_GetError(), "Not a directory");
    EXPECT_FALSE(VYN_EnumerateDirectory("missing", Collect, &file));
    EXPECT_STREQ(VYN_GetError(), "No such directory");
}

TEST_F(AssetTreeTest, RealPackageGlobs)
{
    InstallHost(VYN_TEST_APK);
    EXPECT_EQ(Glob("textures", "*.png"), (Names{ "b.png", "a.png" }));
    // A null pattern matches everything below the directory, and a subdirectory comes before its
    // contents.
    EXPECT_EQ(Glob("sounds", nullptr), (Names{ "music", "music/theme.ogg" }));
    EXPECT_EQ(Glob("textures", "*.PNG", VYN_GLOB_CASEINSENSITIVE), (Names{ "b.png", "a.png" }));
}

TEST_F(AssetTreeTest, DiskWinsOverPackage)
{
    InstallHost(VYN_TEST_APK);
    ASSERT_TRUE(iotest::MakeDir(In("textures")));
    ASSERT_TRUE(iotest::WriteFile(In("textures/only_on_disk"), "x"));
    Listing l;
    ASSERT_TRUE(VYN_EnumerateDirectory("textures", Collect, &l));
    // The two listings are not merged: once the directory exists on disk, the package's a.png and
    // b.png do not show up.
    EXPECT_EQ(l.names, (Names{ "only_on_disk" }));
}

#endif // VYN_TEST_APK

TEST_F(AssetTreeTest, CopyFileReadsFromAssets)
{
    const std::string assets = root / "asset_files";
    ASSERT_TRUE(iotest::MakeDir(assets));
    ASSERT_TRUE(iotest::WriteFile(assets + "/level.dat", "level-one"));
    ASSERT_TRUE(vyn_standin_set_asset_root(assets.c_str()));
    InstallHost(nullptr);
    // EXPECT rather than ASSERT, so a failed copy still reaches the line that resets the asset
    // root for later tests.
    EXPECT_TRUE(VYN_CopyFile("level.dat", "copied.dat")) << VYN_GetError();
    vyn_standin_set_asset_root(nullptr);
    EXPECT_EQ(iotest::ReadFile(In("copied.dat")), "level-one");
}

TEST_F(AssetTreeTest, Zip64SizesComeFromTheExtraField)
{
    ziptest::Entry big;
    big.name = "assets/big.bin";
    big.data = std::string(300, 'B');
    big.zip64_size = true;
    // The parser has to step over this record by its length to reach the one holding the size.
    big.extra_before = ziptest::ExtraRecord(0x5455, "12345"); // another record first
    ziptest::Options opt;
    opt.zip64_end = true;
    AssetNode *tree = TreeOf(ziptest::Build({ big }, opt));
    const AssetNode *node = FS_FindAssetNode(tree, "big.bin");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->info.size, 300u);
    FS_DestroyAssetTree(tree);
}

TEST_F(AssetTreeTest, Zip64ThroughThePackagePath)
{
    ziptest::Entry e;
    e.name = "assets/data/z.bin";
    e.data = "zz";
    ziptest::Options opt;
    opt.zip64_end = true;
    UsePackage(ziptest::Build({ e }, opt));
    VYN_PathInfo info;
    ASSERT_TRUE(VYN_GetPathInfo("data/z.bin", &info)) << VYN_GetError();
    EXPECT_EQ(info.size, 2u);
    // The entry sets no time of its own, so this is the builder's default.
    EXPECT_EQ(info.modify_time, LocalNS(2020, 5, 17, 13, 45, 30));
}

TEST_F(AssetTreeTest, LeadingSlashesAndOddComponents)
{
    std::vector<ziptest::Entry> entries(5);
    entries[0].name = "//assets/lead.txt";
    entries[1].name = "assets/dir//double.txt";
    entries[2].name = "assets/../escape.txt";
    entries[3].name = "assets/./here.txt";
    entries[4].name = "not-assets/x";
    AssetNode *tree = TreeOf(ziptest::Build(entries));
    // Extra slashes vanish, and the dot components are dropped rather than resolved:
    // assets/../escape.txt ends up as escape.txt inside the tree, not above it. The entry under
    // not-assets is left out.
    EXPECT_EQ(Children(tree, ""), (Names{ "here.txt", "escape.txt", "dir", "lead.txt" }));
    EXPECT_EQ(Children(tree, "dir"), (Names{ "double.txt" }));
    FS_DestroyAssetTree(tree);
}

TEST_F(AssetTreeTest, DirectoryEntriesAndRepeatedDirectories)
{
    std::vector<ziptest::Entry> entries(4);
    entries[0].name = "assets/a/";
    // The high half 0x52A4 packs 41 years after 1980, month 5 and day 4; the low half 0x6000 packs
    // hour 12 with zero minutes and seconds.
    entries[0].dos_time = 0x52A46000; // 2021-05-04 12:00:00
    entries[1].name = "assets/a/one";
    entries[2].name = "assets/b/two";
    entries[3].name = "assets/a/three";
    AssetNode *tree = TreeOf(ziptest::Build(entries));
    // The directory a is created once and later entries join it, so it keeps its first position
    // and b, linked afterwards, comes before it.
    EXPECT_EQ(Children(tree, ""), (Names{ "b", "a" }));
    EXPECT_EQ(Children(tree, "a"), (Names{ "three", "one" }));
    const AssetNode *a = FS_FindAssetNode(tree, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->info.type, VYN_PATHTYPE_DIRECTORY);
    EXPECT_EQ(a->info.modify_time, LocalNS(2021, 5, 4, 12, 0, 0));
    FS_DestroyAssetTree(tree);
}

TEST_F(AssetTreeTest, DamagedArchivesAreRefusedWithTheirMessage)
{
    ziptest::Entry e;
    e.name = "assets/ok.txt";
    e.data = "fine";
    const std::string good = ziptest::Build({ e });
    ziptest::Options commented;
    commented.comment = "an archive comment that hides the end record";
    ziptest::Options z64;
    z64.zip64_end = true;
    std::string bad_disk = ziptest::Build({ e }, z64);
    // Counted from the end: 22 bytes of end record, then the 20-byte locator, whose disk number
    // starts at offset 4.
    bad_disk[bad_disk.size() - 22 - 20 + 4] = 1; // locator names disk 1
    std::string bad_end64 = ziptest::Build({ e }, z64);
    // The 56-byte ZIP64 end record lies just before the locator, so this is its first byte.
    bad_end64[bad_end64.size() - 22 - 20 - 56] = 'X'; // ZIP64 end record signature
    std::string bad_central = good;
    // A central header is 46 bytes plus the name. With the 13-character name the signature starts
    // 22 + 46 + 13 = 81 bytes from the end.
    bad_central[bad_central.size() - 22 - 46 - e.name.size()] = 'X';
    ziptest::Entry broken_extra = e;
    broken_extra.zip64_size = true;
    // The explicit length keeps the zero bytes, and the split literal stops the letters after \x00
    // from being read as more hex digits.
    broken_extra.extra_before = std::string("\x01\x00\x04\x00" "abcd", 8); // record 1, but only 4 bytes
    ziptest::Entry no_record = e;
    no_record.zip64_size = true;
    no_record.extra_before = std::string("\x55\x54\x40\x00", 4); // claims 64 bytes that are not there
    ziptest::Options lie;
    // After the one real entry only the 22-byte end record remains, too short for another 46-byte
    // header, so reading fails but the entry already added stays.
    lie.entry_count_override = 65535;
    std::string far_directory = good;
    // The last two bytes are the comment length and the four before them the directory offset,
    // stored low byte first.
    for (int i = 0; i < 4; ++i) {
        far_directory[far_directory.size() - 6 + i] = char(i == 0 ? 0 : 0x7F); // offset 0x7F7F7F00
    }

    const std::string corrupt = "ANDROID: Unexpected or corrupt data in APK. Filesystem enumeration will fail.";
    // The log text is compared as a prefix, since some messages end in a variable reason. The tiny
    // case keeps 21 bytes, one short of an end record; the short case keeps 41, one short of an
    // end record plus a locator.
    struct Case {
        const char *what;
        std::string bytes;
        std::string log_prefix;
        bool keeps_entry;
    } cases[] = {
        { "tiny", good.substr(0, 21), "ANDROID: Couldn't find End Of Central Directory in APK (test.zip).", false },
        { "short", good.substr(0, 41), corrupt, false },
        { "comment", ziptest::Build({ e }, commented), "ANDROID: ", false },
        { "locator disk", bad_disk, corrupt, false },
        { "zip64 end signature", bad_end64, corrupt, false },
        { "central signature", bad_central, corrupt, false },
        { "short zip64 record", ziptest::Build({ broken_extra }, z64), corrupt, false },
        { "extra runs out", ziptest::Build({ no_record }, z64), corrupt, false },
        { "entry count lie", ziptest::Build({ e }, lie), "ANDROID: i/o error in APK (Unexpected end of archive).", true },
        { "directory beyond the end", far_directory, "ANDROID: i/o error in APK (", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the last logged line is checked, so messages from the case before must not linger.
        g_log.clear();
        AssetNode *tree = TreeOf(c.bytes);
        // Even a rejected archive leaves a valid tree, at least its root, which has to be
        // destroyed.
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(FS_FindAssetNode(tree, "ok.txt") != nullptr, c.keeps_entry);
        if (!c.log_prefix.empty()) {
            ASSERT_FALSE(g_log.empty());
            EXPECT_EQ(g_log.back().substr(0, c.log_prefix.size()), c.log_prefix) << g_log.back();
        }
        FS_DestroyAssetTree(tree);
    }
}

TEST_F(AssetTreeTest, UnreadablePackageIsLoggedAndLeavesAnEmptyTree)
{
    const std::string missing = root / "missing.apk";
    InstallHost(missing.c_str());
    VYN_PathInfo info;
    EXPECT_FALSE(VYN_GetPathInfo("anything", &info));
    // The caller sees an ordinary missing file; the reason the package could not be opened appears
    // only in the log.
    EXPECT_STREQ(VYN_GetError(), "No such file or directory");
    bool found = false;
    for (const std::string &line : g_log) {
        // rfind with position 0 tests for a prefix, leaving out the system's reason after the
        // parenthesis.
        found = found || line.rfind("ANDROID: Can't open APK '" + missing + "' for reading (", 0) == 0;
    }
    EXPECT_TRUE(found);
}

TEST_F(AssetTreeTest, PackageRootTakesTheArchiveTimes)
{
    ziptest::Entry e;
    e.name = "assets/t.txt";
    UsePackage(ziptest::Build({ e }));
    const std::string apk = root / "base.apk";
    struct stat st;
    ASSERT_EQ(stat(apk.c_str(), &st), 0);
    const AssetNode *tree = FS_GetAssetTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->info.type, VYN_PATHTYPE_DIRECTORY);
    // The root belongs to no archive entry, so it takes the package file's own modification time,
    // down to the nanosecond.
    EXPECT_EQ(tree->info.modify_time, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    EXPECT_EQ(FS_GetAssetTree(), tree); // built once
}

TEST_F(AssetTreeTest, DeepNamesDoNotExhaustTheStack)
{
    ziptest::Entry e;
    e.name = "assets";
    // The finished name has 6 + 60000 + 5 = 60011 bytes, which still fits the 16-bit name length
    // of a ZIP header.
    for (int i = 0; i < 30000; ++i) {
        e.name += "/d";
    }
    e.name += "/leaf";
    AssetNode *tree = TreeOf(ziptest::Build({ e }));
    EXPECT_EQ(Children(tree, ""), (Names{ "d" }));
    FS_DestroyAssetTree(tree); // iterative: no recursion 30000 deep
}

} // namespace
