// Environment objects and the process environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "VYN.h"

namespace {

// Checks environment objects, which hold their own variables, and the process environment, which
// starts as a copy of the C environment. Tests change an object through the setters and read it
// back by name or as a full list; this helper sorts that list so that comparisons do not depend on
// its order, and releases it with a single VYN_free. The fixture supplies an empty object for each
// test and ends with VYN_Quit, so a process environment built by one test is not kept for the
// next.
std::vector<std::string> Variables(VYN_Environment *env)
{
    std::vector<std::string> out;
    char **vars = VYN_GetEnvironmentVariables(env);
    EXPECT_NE(vars, nullptr);
    // EXPECT_NE does not stop the function, so the loop itself has to cope with a null list.
    for (char **v = vars; v && *v; ++v) {
        out.emplace_back(*v);
    }
    VYN_free(vars);
    std::sort(out.begin(), out.end());
    return out;
}

// If the assertion in SetUp fails, the test body is skipped but TearDown still runs. It then
// passes a null pointer to VYN_DestroyEnvironment, a call that the parameter test covers.
class StdlibEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override { env_ = VYN_CreateEnvironment(false); ASSERT_NE(env_, nullptr); }
    void TearDown() override { VYN_DestroyEnvironment(env_); VYN_Quit(); }
    VYN_Environment *env_ = nullptr;
};

TEST_F(StdlibEnvironmentTest, UnpopulatedStartsEmpty)
{
    EXPECT_TRUE(Variables(env_).empty());
    // PATH is a variable the C environment commonly has, so finding it here would mean that the
    // object had been populated.
    EXPECT_EQ(VYN_GetEnvironmentVariable(env_, "PATH"), nullptr);
}

TEST_F(StdlibEnvironmentTest, SetGetOverwriteAndUnset)
{
    EXPECT_TRUE(VYN_SetEnvironmentVariable(env_, "A", "1", false));
    EXPECT_STREQ(VYN_GetEnvironmentVariable(env_, "A"), "1");
    // Not overwriting an existing name counts as success and keeps the old value.
    VYN_ClearError();
    EXPECT_TRUE(VYN_SetEnvironmentVariable(env_, "A", "2", false));
    // The error was cleared just before, so a message here could only come from the call that left
    // the value alone.
    EXPECT_STREQ(VYN_GetError(), "");
    EXPECT_STREQ(VYN_GetEnvironmentVariable(env_, "A"), "1");
    EXPECT_TRUE(VYN_SetEnvironmentVariable(env_, "A", "3", true));
    EXPECT_STREQ(VYN_GetEnvironmentVariable(env_, "A"), "3");
    EXPECT_TRUE(VYN_SetEnvironmentVariable(env_, "B", "x=y", true)); // '=' allowed in values
    EXPECT_TRUE(VYN_SetEnvironmentVariable(env_, "C", "", true));
    // An empty value is still a set variable: the getter returns an empty string, while an unset
    // name gives null.
    EXPECT_STREQ(VYN_GetEnvironmentVariable(env_, "C"), "");
    // Entries have the form name=value. A name cannot contain '=', so the first one ends it and
    // B=x=y reads back as the value x=y.
    EXPECT_EQ(Variables(env_), (std::vector<std::string>{ "A=3", "B=x=y", "C=" }));

    EXPECT_TRUE(VYN_UnsetEnvironmentVariable(env_, "A"));
    EXPECT_EQ(VYN_GetEnvironmentVariable(env_, "A"), nullptr);
    // Unsetting asks for the name to be absent afterwards, so a name that is already missing
    // counts as success.
    EXPECT_TRUE(VYN_UnsetEnvironmentVariable(env_, "A")); // already unset
    EXPECT_TRUE(VYN_UnsetEnvironmentVariable(env_, "never-set"));
    EXPECT_EQ(Variables(env_), (std::vector<std::string>{ "B=x=y", "C=" }));
}

TEST_F(StdlibEnvironmentTest, NamesAreCaseSensitive)
{
    EXPECT_TRUE(VYN_SetEnvironmentVariable(env_, "name", "lower", true));
    EXPECT_TRUE(VYN_SetEnvironmentVariable(env_, "NAME", "upper", true));
    EXPECT_STREQ(VYN_GetEnvironmentVariable(env_, "name"), "lower");
    EXPECT_STREQ(VYN_GetEnvironmentVariable(env_, "NAME"), "upper");
}

TEST_F(StdlibEnvironmentTest, ReturnedValueSurvivesReplacement)
{
    ASSERT_TRUE(VYN_SetEnvironmentVariable(env_, "KEEP", "first", true));
    const char *value = VYN_GetEnvironmentVariable(env_, "KEEP");
    ASSERT_TRUE(VYN_SetEnvironmentVariable(env_, "KEEP", "second", true));
    ASSERT_TRUE(VYN_UnsetEnvironmentVariable(env_, "KEEP"));
    // The pointer was fetched before the value was replaced and the name removed. It must keep its
    // old text through both, so callers may go on using it after such changes.
    EXPECT_STREQ(value, "first");
}

TEST_F(StdlibEnvironmentTest, ParameterChecksNameTheBadParameter)
{
    // Each row breaks one parameter and keeps the others valid, so the message can only be about
    // that one.
    struct Case {
        VYN_Environment *env;
        const char *name;
        const char *value;
        const char *message;
    } cases[] = {
        { nullptr, "A", "1", "Parameter 'env' is invalid" },
        { env_, nullptr, "1", "Parameter 'name' is invalid" },
        { env_, "", "1", "Parameter 'name' is invalid" },
        { env_, "A=B", "1", "Parameter 'name' is invalid" },
        { env_, "A", nullptr, "Parameter 'value' is invalid" },
    };
    for (const Case &t : cases) {
        VYN_ClearError();
        EXPECT_FALSE(VYN_SetEnvironmentVariable(t.env, t.name, t.value, true));
        EXPECT_STREQ(VYN_GetError(), t.message);
    }
    EXPECT_FALSE(VYN_UnsetEnvironmentVariable(nullptr, "A"));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'env' is invalid");
    EXPECT_FALSE(VYN_UnsetEnvironmentVariable(env_, ""));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
    EXPECT_EQ(VYN_GetEnvironmentVariables(nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'env' is invalid");
    // The getter returns null for bad parameters, just as it does for a name that is not set.
    EXPECT_EQ(VYN_GetEnvironmentVariable(nullptr, "A"), nullptr);
    EXPECT_EQ(VYN_GetEnvironmentVariable(env_, nullptr), nullptr);
    EXPECT_EQ(VYN_GetEnvironmentVariable(env_, ""), nullptr);
    // None of the refused calls may leave a variable behind.
    EXPECT_TRUE(Variables(env_).empty());
    VYN_DestroyEnvironment(nullptr);
}

TEST_F(StdlibEnvironmentTest, PopulatedCopiesTheCEnvironment)
{
    ASSERT_EQ(setenv("VYN_TEST_POPULATED", "a=b", 1), 0);
    VYN_Environment *env = VYN_CreateEnvironment(true);
    ASSERT_NE(env, nullptr);
    // The C environment stores this as one string with two '=' signs, and only the first separates
    // name from value.
    EXPECT_STREQ(VYN_GetEnvironmentVariable(env, "VYN_TEST_POPULATED"), "a=b");
    // Later changes of the C environment do not reach a snapshot.
    ASSERT_EQ(setenv("VYN_TEST_POPULATED", "changed", 1), 0);
    EXPECT_STREQ(VYN_GetEnvironmentVariable(env, "VYN_TEST_POPULATED"), "a=b");
    VYN_DestroyEnvironment(env);
    unsetenv("VYN_TEST_POPULATED");
}

TEST_F(StdlibEnvironmentTest, ProcessEnvironmentFollowsTheUnsafeSetters)
{
    VYN_Environment *process = VYN_GetEnvironment();
    ASSERT_NE(process, nullptr);
    // Repeated calls return the same object, so the pointer can serve as its identity below.
    EXPECT_EQ(VYN_GetEnvironment(), process);
    VYN_DestroyEnvironment(process); // the process environment is not destroyed this way
    EXPECT_EQ(VYN_GetEnvironment(), process);

    // The setter has to update both the process object and the C environment. VYN_getenv reads the
    // object, while plain getenv sees only the C side.
    EXPECT_EQ(VYN_setenv_unsafe("VYN_TEST_UNSAFE", "one", 1), 0);
    EXPECT_STREQ(VYN_getenv("VYN_TEST_UNSAFE"), "one");
    EXPECT_STREQ(VYN_getenv_unsafe("VYN_TEST_UNSAFE"), "one");
    EXPECT_STREQ(getenv("VYN_TEST_UNSAFE"), "one");
    // With overwrite 0 an existing name keeps its value, and the call still returns 0 for success.
    EXPECT_EQ(VYN_setenv_unsafe("VYN_TEST_UNSAFE", "two", 0), 0);
    EXPECT_STREQ(VYN_getenv("VYN_TEST_UNSAFE"), "one");
    EXPECT_STREQ(VYN_getenv_unsafe("VYN_TEST_UNSAFE"), "one");
    EXPECT_EQ(VYN_unsetenv_unsafe("VYN_TEST_UNSAFE"), 0);
    EXPECT_EQ(VYN_getenv("VYN_TEST_UNSAFE"), nullptr);
    EXPECT_EQ(VYN_getenv_unsafe("VYN_TEST_UNSAFE"), nullptr);

    // These functions report failure as -1, unlike the bool setters of environment objects.
    EXPECT_EQ(VYN_setenv_unsafe(nullptr, "v", 1), -1);
    EXPECT_EQ(VYN_setenv_unsafe("", "v", 1), -1);
    EXPECT_EQ(VYN_setenv_unsafe("A=B", "v", 1), -1);
    EXPECT_EQ(VYN_setenv_unsafe("A", nullptr, 1), -1);
    EXPECT_EQ(VYN_unsetenv_unsafe(nullptr), -1);
    EXPECT_EQ(VYN_unsetenv_unsafe("A=B"), -1);
    EXPECT_EQ(VYN_getenv_unsafe(nullptr), nullptr);
    EXPECT_EQ(VYN_getenv_unsafe(""), nullptr);
    EXPECT_EQ(VYN_getenv(nullptr), nullptr);
}

TEST_F(StdlibEnvironmentTest, QuitRebuildsTheProcessEnvironmentFromTheCEnvironment)
{
    // The object must exist before setenv runs. Otherwise the first VYN_getenv below would build
    // it with the new variable already in it, and the null check would fail.
    ASSERT_NE(VYN_GetEnvironment(), nullptr);
    // Changed behind the object's back: only a new snapshot sees it.
    ASSERT_EQ(setenv("VYN_TEST_SNAPSHOT", "fresh", 1), 0);
    EXPECT_EQ(VYN_getenv("VYN_TEST_SNAPSHOT"), nullptr);
    VYN_Quit();
    // VYN_Quit dropped the old object, so this call builds a new one from the current C
    // environment.
    EXPECT_STREQ(VYN_getenv("VYN_TEST_SNAPSHOT"), "fresh");
    unsetenv("VYN_TEST_SNAPSHOT");
}

} // namespace
