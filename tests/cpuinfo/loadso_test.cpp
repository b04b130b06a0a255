// Loading shared objects and looking up their functions.
#include <gtest/gtest.h>

#include <string>

#include "VYN.h"

namespace {

using IntFunction = int (*)(void);

// Error texts end with a reason from the system's loader, which differs between systems, so the
// tests compare the start only. A null text gives false before a std::string is built from it, and
// a text shorter than the prefix compares unequal.
bool StartsWith(const char *text, const std::string &prefix)
{
    return text && std::string(text).compare(0, prefix.size(), prefix) == 0;
}

class LoadSO : public ::testing::Test {
protected:
    void SetUp() override
    {
        object_ = VYN_LoadObject(VYN_LOADSO_FIXTURE);
        // When this assertion fails, the test body is skipped but TearDown still runs and passes
        // null to VYN_UnloadObject, which UnloadingNullIsIgnored covers.
        ASSERT_NE(object_, nullptr) << VYN_GetError();
    }
    void TearDown() override { VYN_UnloadObject(object_); }
    VYN_SharedObject *object_ = nullptr;
};

TEST_F(LoadSO, FindsAnExportedFunction)
{
    const VYN_FunctionPointer fn = VYN_LoadFunction(object_, "vyn_fixture_answer");
    ASSERT_NE(fn, nullptr) << VYN_GetError();
    // The generic pointer has to be cast back to the function's real type, since calling through
    // another type is undefined.
    EXPECT_EQ(reinterpret_cast<IntFunction>(fn)(), 42);
}

TEST_F(LoadSO, FallsBackToTheUnderscoredName)
{
    // The fixture defines this name only with a leading underscore, so the plain lookup finds
    // nothing and the retry has to return the function that gives 7.
    const VYN_FunctionPointer fn = VYN_LoadFunction(object_, "vyn_fixture_underscored");
    ASSERT_NE(fn, nullptr) << VYN_GetError();
    EXPECT_EQ(reinterpret_cast<IntFunction>(fn)(), 7);
}

TEST_F(LoadSO, MissingFunctionNamesTheRequestedSymbol)
{
    EXPECT_EQ(VYN_LoadFunction(object_, "vyn_fixture_missing"), nullptr);
    EXPECT_TRUE(StartsWith(VYN_GetError(), "Failed loading vyn_fixture_missing: ")) << VYN_GetError();
    // Being longer than the prefix shows that a reason follows the colon.
    EXPECT_GT(std::string(VYN_GetError()).size(), std::string("Failed loading vyn_fixture_missing: ").size());
}

TEST_F(LoadSO, VeryLongMissingNameIsHandled)
{
    // The underscore retry builds its name on the heap: no fixed-size buffer to overrun.
    const std::string name(5000, 'x');
    EXPECT_EQ(VYN_LoadFunction(object_, name.c_str()), nullptr);
    EXPECT_TRUE(StartsWith(VYN_GetError(), "Failed loading xxxx")) << VYN_GetError();
}

TEST_F(LoadSO, NullNameIsInvalid)
{
    EXPECT_EQ(VYN_LoadFunction(object_, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
}

TEST(LoadSOErrors, MissingObjectNamesThePath)
{
    const char *path = "/nonexistent/libvyn_not_there.so";
    EXPECT_EQ(VYN_LoadObject(path), nullptr);
    EXPECT_TRUE(StartsWith(VYN_GetError(), std::string("Failed loading ") + path + ": ")) << VYN_GetError();
}

TEST(LoadSOErrors, UnloadingNullIsIgnored)
{
    VYN_UnloadObject(nullptr);
    SUCCEED();
}

} // namespace
