// The path rules of containers, the join to a root, and the wildcard matcher.
#include <gtest/gtest.h>

#include <string>

#include "VYN_internal.h"
#include "io/storage/storage_internal.h"

namespace {

// These tests call the internal helpers beneath the containers directly, with tables of inputs and
// no storage or files. A path passes the check first, then the join strips its leading separators
// and appends it to a root, so together they keep a name below that root. The matcher serves
// globbing and gives two answers per path: whether it matches, and whether looking inside it could
// still produce a match.
constexpr const char *kRelative = "Relative paths not permitted";
constexpr const char *kBackslash = "Windows-style path separators ('\\') not permitted, use '/' instead.";

// A "." or ".." is refused as a whole component wherever it stands, even in "a/..", which would
// not leave the root. For "..\x" the backslash message is expected.
TEST(StoragePathRules, RefusedPathsAndTheirMessages)
{
    const struct {
        const char *path;
        const char *message;
    } refused[] = {
        { "../secret", kRelative }, { "a/./b", kRelative }, { ".", kRelative },
        { "..", kRelative },         { "a/..", kRelative },  { "./a", kRelative },
        { "a/b/../../..", kRelative }, { "/..", kRelative }, { "a//./b", kRelative },
        { "a\\b", kBackslash },      { "\\", kBackslash },   { "..\\x", kBackslash },
    };
    for (const auto &c : refused) {
        VYN_ClearError();
        EXPECT_FALSE(VYN_CheckStoragePath(c.path)) << c.path;
        EXPECT_STREQ(VYN_GetError(), c.message) << c.path;
    }
}

TEST(StoragePathRules, NamesThatOnlyContainDotsAreOrdinary)
{
    for (const char *path : { "", "a", "..foo", "foo..", "...", ".hidden", "a.b/c..d", "a/", "a//b", "/a", "//etc" }) {
        EXPECT_TRUE(VYN_CheckStoragePath(path)) << path << ": " << VYN_GetError();
    }
}

// The root is used as given and brings its own separator. All leading separators of the path go,
// so "//etc/passwd" under "root/" becomes "root/etc/passwd" and "///" under an empty root becomes
// "".
TEST(StoragePathJoin, NoLeadingSeparatorSurvives)
{
    const struct {
        const char *root, *path, *joined;
    } cases[] = {
        { "root/", "", "root/" },          { "root/", "a/b", "root/a/b" },
        { "root/", "/a", "root/a" },       { "root/", "//etc/passwd", "root/etc/passwd" },
        { "", "//etc/passwd", "etc/passwd" }, { "", "///", "" },
        { "./", "x.bin", "./x.bin" },
    };
    for (const auto &c : cases) {
        char *joined = VYN_JoinStoragePath(c.root, c.path);
        ASSERT_NE(joined, nullptr);
        EXPECT_STREQ(joined, c.joined) << c.root << " + " << c.path;
        VYN_free(joined);
    }
}

TEST(StorageWildcard, MatchesAndDescent)
{
    const struct {
        const char *pattern, *path;
        bool match, descend;
    } cases[] = {
        { "*.txt", "x.txt", true, false },
        { "*.txt", "d", false, false },
        { "*.txt", "d/y.txt", false, false }, // '*' never crosses a '/'
        { "*/*.txt", "d", false, true },
        { "*/*.txt", "d/y.txt", true, false },
        { "*/*.txt", "x.txt", false, true },
        { "d", "d", true, false },
        { "d", "d/y.txt", false, false },
        { "?.txt", "x.txt", true, false },
        { "?.txt", "xy.txt", false, false },
        { "?", "/", false, false },
        { "a*b*c", "aXXbYYc", true, false },
        { "a*b", "aXbXb", true, false },
        { "*", "", true, false },
        { "", "", true, false },
        { "", "a", false, false },
        { "**", "abc", true, false },
        { "d/*", "d", false, true },
        { "d/*", "d/e", true, false },
        { "d/*", "e", false, false },
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected value, so a matcher that forgot to set it would
        // fail the check.
        bool descend = !c.descend;
        EXPECT_EQ(VYN_StorageWildcardMatch(c.pattern, c.path, &descend), c.match) << c.pattern << " ~ " << c.path;
        EXPECT_EQ(descend, c.descend) << c.pattern << " ~ " << c.path;
    }
}

} // namespace
