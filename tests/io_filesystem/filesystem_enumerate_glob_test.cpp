// Enumerating and globbing real directory trees, including symbolic-link loops.
#include <unistd.h>

#include "filesystem_fixture.h"
#include "io/filesystem/filesystem_glob_internal.h"

namespace {

using fstest::FilesystemTest;
using fstest::Glob;
using fstest::Sorted;
using Names = std::vector<std::string>;

// Runs directory enumeration and globbing against real trees in scratch storage, then checks the
// wildcard matcher and the case folding alone, from tables. Enumeration tests hand a Seen to the
// Record callback, which logs the call and decides whether the walk goes on, so the stop fields
// are set before the walk and the log is read after it. Most glob tests use the fixture's Glob,
// which copies the list and frees it. A relative path such as "t" names the same directory as
// In("t"). Directory order is not fixed, so results with several names are sorted before
// comparing.
struct Seen {
    std::vector<std::pair<std::string, std::string>> calls;
    // How many calls get CONTINUE before stop_with is returned; negative means no stop. With 1,
    // the first call goes on and the second stops.
    int stop_after = -1;
    VYN_EnumerationResult stop_with = VYN_ENUM_SUCCESS;
};

VYN_EnumerationResult VYNCALL Record(void *userdata, const char *dirname, const char *fname)
{
    Seen *seen = static_cast<Seen *>(userdata);
    // Logged before the stop check, so the stopping call is counted too. The strings are copied
    // and stay valid after the walk.
    seen->calls.emplace_back(dirname, fname);
    if (seen->stop_after >= 0 && int(seen->calls.size()) > seen->stop_after) {
        return seen->stop_with;
    }
    return VYN_ENUM_CONTINUE;
}

class GlobTest : public FilesystemTest {
protected:
    void SetUp() override
    {
        FilesystemTest::SetUp();
        ASSERT_TRUE(iotest::MakeDir(In("t")));
        ASSERT_TRUE(iotest::WriteFile(In("t/x.txt"), "x"));
        // Holds ".TXT" in the middle, so a pattern ending in .txt must reach the end of the name
        // to reject it, even when case is ignored.
        ASSERT_TRUE(iotest::WriteFile(In("t/X.TXT.bak"), "x"));
        ASSERT_TRUE(iotest::MakeDir(In("t/d")));
        ASSERT_TRUE(iotest::WriteFile(In("t/d/y.txt"), "y"));
        ASSERT_TRUE(iotest::MakeDir(In("t/d/e")));
        ASSERT_TRUE(iotest::WriteFile(In("t/d/e/z.dat"), "z"));
    }
};

TEST_F(FilesystemTest, EnumerateHandsOutTheCallersPathWithOneSlash)
{
    ASSERT_TRUE(iotest::MakeDir(In("sub")));
    ASSERT_TRUE(iotest::WriteFile(In("sub/one"), "1"));
    ASSERT_TRUE(iotest::WriteFile(In("sub/two"), "2"));
    for (const char *path : { "sub", "sub/", "sub///" }) {
        SCOPED_TRACE(path);
        Seen seen;
        ASSERT_TRUE(VYN_EnumerateDirectory(path, Record, &seen)) << VYN_GetError();
        Names names;
        for (const auto &call : seen.calls) {
            EXPECT_EQ(call.first, "sub/");
            names.push_back(call.second);
        }
        EXPECT_EQ(Sorted(names), (Names{ "one", "two" })); // no "." or ".."
    }
    Seen seen;
    const std::string absolute = In("sub");
    ASSERT_TRUE(VYN_EnumerateDirectory(absolute.c_str(), Record, &seen));
    // An assertion rather than an expectation, because the next line indexes the first call.
    ASSERT_EQ(seen.calls.size(), 2u);
    EXPECT_EQ(seen.calls[0].first, absolute + "/");
}

TEST_F(FilesystemTest, EnumerateStopsOnRequest)
{
    ASSERT_TRUE(iotest::MakeDir(In("s")));
    for (const char *name : { "a", "b", "c" }) {
        ASSERT_TRUE(iotest::WriteFile(In(std::string("s/") + name), "x"));
    }
    Seen ok;
    // The very first call stops, as 1 > 0. Stopping with SUCCESS still makes the enumeration
    // return true.
    ok.stop_after = 0;
    EXPECT_TRUE(VYN_EnumerateDirectory("s", Record, &ok));
    EXPECT_EQ(ok.calls.size(), 1u);
    Seen fail;
    fail.stop_after = 1;
    // FAILURE also ends the walk, but turns the result into false.
    fail.stop_with = VYN_ENUM_FAILURE;
    EXPECT_FALSE(VYN_EnumerateDirectory("s", Record, &fail));
    EXPECT_EQ(fail.calls.size(), 2u);
}

TEST_F(FilesystemTest, EnumerateArgumentsAndMissingDirectory)
{
    // Shared by the three failing calls, so one check at the end shows that none of them reached
    // the callback.
    Seen seen;
    EXPECT_FALSE(VYN_EnumerateDirectory(nullptr, Record, &seen));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'path' is invalid");
    EXPECT_FALSE(VYN_EnumerateDirectory("x", nullptr, &seen));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'callback' is invalid");
    EXPECT_FALSE(VYN_EnumerateDirectory("nope", Record, &seen));
    EXPECT_STREQ(VYN_GetError(), "No such directory");
    EXPECT_TRUE(seen.calls.empty());
}

TEST_F(GlobTest, StarDoesNotCrossSlashes)
{
    EXPECT_EQ(Glob("t", "*.txt"), (Names{ "x.txt" }));
    EXPECT_EQ(Glob("t", "*/*.txt"), (Names{ "d/y.txt" }));
    EXPECT_EQ(Glob("t", "d"), (Names{ "d" })); // not its contents
    // Two slashes in the pattern mean exactly three levels, so d/e and d/y.txt, one level higher,
    // stay out.
    EXPECT_EQ(Glob("t", "*/*/*"), (Names{ "d/e/z.dat" }));
    EXPECT_EQ(Sorted(Glob("t", "d/*")), (Names{ "d/e", "d/y.txt" }));
    EXPECT_EQ(Glob("t", "?.txt"), (Names{ "x.txt" }));
    // Glob returns an empty vector on failure as well; EmptyResultIsAnEmptyList tells the two
    // apart.
    EXPECT_EQ(Glob("t", "nothing*"), Names{});
}

TEST_F(GlobTest, NoPatternListsTheWholeTree)
{
    // Directories are listed themselves along with their contents. Sorting is by byte value, which
    // puts the capital X first.
    EXPECT_EQ(Sorted(Glob("t", nullptr)), (Names{ "X.TXT.bak", "d", "d/e", "d/e/z.dat", "d/y.txt", "x.txt" }));
    // Trailing separators on the path change nothing.
    EXPECT_EQ(Sorted(Glob("t//", nullptr)), Sorted(Glob("t", nullptr)));
    EXPECT_EQ(Sorted(Glob(In("t").c_str(), "*.txt")), (Names{ "x.txt" }));
}

TEST_F(GlobTest, CaseInsensitiveKeepsTheOriginalNames)
{
    ASSERT_TRUE(iotest::WriteFile(In("t/SHOUT.Txt"), "x"));
    EXPECT_EQ(Sorted(Glob("t", "*.TXT", VYN_GLOB_CASEINSENSITIVE)), (Names{ "SHOUT.Txt", "x.txt" }));
    EXPECT_EQ(Glob("t", "*.TXT"), Names{});
    // Folding covers the directory part too: D has to match d before the walk can get to y.txt.
    EXPECT_EQ(Glob("t", "D/Y.txt", VYN_GLOB_CASEINSENSITIVE), (Names{ "d/y.txt" }));
}

TEST_F(FilesystemTest, CaseFoldingOfTheBaseDoesNotShiftResults)
{
    // U+1E9E folds to "ss": one byte shorter, which must not cut into the relative names.
    const std::string base = "Stra\xE1\xBA\x9E" "e";
    ASSERT_TRUE(iotest::MakeDir(In(base)));
    ASSERT_TRUE(iotest::WriteFile(In(base + "/Map.TXT"), "x"));
    // The base with its slash is 9 bytes as written but 8 when folded. Cutting the original path
    // at 8 would give "/Map.TXT", and cutting the folded one at 9 would give "ap.txt".
    EXPECT_EQ(Glob(base.c_str(), "*.txt", VYN_GLOB_CASEINSENSITIVE), (Names{ "Map.TXT" }));
    EXPECT_EQ(Glob(base.c_str(), "MAP.TXT", VYN_GLOB_CASEINSENSITIVE), (Names{ "Map.TXT" }));
}

TEST_F(GlobTest, SymlinkLoopsAreListedButNotFollowed)
{
    // A relative target resolves from the link's own directory, t/d, so this link leads back to t.
    // The next one reaches t by an absolute path from a level deeper.
    ASSERT_EQ(symlink("..", In("t/d/up").c_str()), 0);
    ASSERT_EQ(symlink(In("t").c_str(), In("t/d/e/again").c_str()), 0);
    bool ok = false;
    const Names all = Sorted(Glob("t", nullptr, 0, &ok));
    ASSERT_TRUE(ok) << VYN_GetError();
    EXPECT_EQ(all, (Names{ "X.TXT.bak", "d", "d/e", "d/e/again", "d/e/z.dat", "d/up", "d/y.txt", "x.txt" }));
    // A pattern that would descend through the link stops at it too.
    EXPECT_EQ(Glob("t", "d/up/*"), Names{});
}

TEST_F(GlobTest, ArgumentsAndFailures)
{
    // A nonzero start shows that the failing call itself writes the 0.
    int count = 5;
    EXPECT_EQ(VYN_GlobDirectory(nullptr, "*", 0, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'path' is invalid");
    count = 5;
    EXPECT_EQ(VYN_GlobDirectory("no-such-dir", "*", 0, &count), nullptr);
    EXPECT_EQ(count, 0);
    char **list = VYN_GlobDirectory("t", "*.txt", 0, nullptr); // the count is optional
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "x.txt");
    // The null entry at the end lets a caller that passed no count find where the list stops.
    EXPECT_EQ(list[1], nullptr);
    VYN_free(list);
}

TEST_F(GlobTest, EmptyResultIsAnEmptyList)
{
    int count = 5;
    char **list = VYN_GlobDirectory("t", "*.none", 0, &count);
    // An empty match is a success, so the list exists and must be freed; null is kept for
    // failures.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list[0], nullptr);
    VYN_free(list);
}

TEST(WildcardMatch, Table)
{
    // Pairs a pattern with a relative path. For "a*b*c" on "abcbc", taking the first c as the last
    // one leaves "bc" over, so the second star has to grow to "cb" before the match succeeds.
    struct Case {
        const char *pattern;
        const char *path;
        bool match;
        // True when entering path as a directory could still lead to a match: "a/b" does not match
        // "a", yet "a" must be entered to find b.
        bool descend;
    } cases[] = {
        { "*.txt", "x.txt", true, false },
        { "*.txt", "d", false, false },
        { "*/*.txt", "d", false, true },
        { "*/*.txt", "d/y.txt", true, false },
        { "*/*.txt", "d/e", false, false },
        { "d", "d", true, false },
        { "d/*", "d", false, true },
        { "a*b*c", "aXbYc", true, false },
        { "a*b*c", "abcbc", true, false },
        { "a*c", "ab/c", false, false },
        { "?", "/", false, false },
        { "??", "ab", true, false },
        { "*", "", true, false },
        { "**", "abc", true, false },
        { "*x*", "abc", false, false },
        { "a/*", "a", false, true },
        { "a/b", "a", false, true },
        { "a*", "a/b", false, false },
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected value, so the check passes only if the matcher
        // writes the flag.
        bool descend = !c.descend;
        EXPECT_EQ(FS_WildcardMatch(c.pattern, c.path, &descend), c.match) << c.pattern << " " << c.path;
        EXPECT_EQ(descend, c.descend) << c.pattern << " " << c.path;
    }
}

// Folding can turn one character into two letters and change the length: the capital sharp s goes
// from three bytes to the two of "ss".
TEST(CaseFold, FullFolding)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        { "ABC.Txt", "abc.txt" },
        { "Stra\xC3\x9F" "e", "strasse" },
        { "\xE1\xBA\x9E", "ss" },
        { "", "" },
    };
    for (const Case &c : cases) {
        char *folded = FS_CaseFold(c.in);
        ASSERT_NE(folded, nullptr);
        EXPECT_STREQ(folded, c.out);
        VYN_free(folded);
    }
}

} // namespace
