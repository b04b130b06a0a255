// The activity's allow-recreate flag follows the value the hint really holds. The flag
// setter is intercepted at link time (--wrap) so the test sees every update.
#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"

namespace {
// The tests set, refuse or reset hints through the public calls, then compare the recorded
// updates, oldest first, with the value the hint ends up holding. The list is shared by the whole
// file, so the fixture empties it before each test.
std::vector<bool> g_updates;
}

extern "C" void __wrap_Android_SetAllowRecreateActivity(bool allow)
{
    g_updates.push_back(allow);
}

namespace {

constexpr const char *kHint = "VYN_ANDROID_ALLOW_RECREATE_ACTIVITY";

class AllowRecreateFlagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_Quit();
        // Cleared after the quit, so an update made by the quit itself is not counted.
        g_updates.clear();
    }
    void TearDown() override
    {
        // The variable belongs to the process and would outlive the store.
        VYN_unsetenv_unsafe(kHint);
        VYN_Quit();
    }
};

TEST_F(AllowRecreateFlagTest, SetUpdatesTheFlag)
{
    EXPECT_TRUE(VYN_SetHint(kHint, "1"));
    EXPECT_TRUE(VYN_SetHint(kHint, "0"));
    // A null value counts as false here.
    EXPECT_TRUE(VYN_SetHint(kHint, nullptr));
    EXPECT_EQ(g_updates, std::vector<bool>({true, false, false}));
}

TEST_F(AllowRecreateFlagTest, RefusedSetKeepsTheStoredValue)
{
    ASSERT_TRUE(VYN_SetHintWithPriority(kHint, "1", VYN_HINT_OVERRIDE));
    EXPECT_FALSE(VYN_SetHint(kHint, "0"));
    // The refused call also sends an update, carrying the stored 1 rather than the 0 asked for.
    ASSERT_EQ(g_updates.size(), 2u);
    EXPECT_TRUE(g_updates.back()) << "the hint still holds 1, so the flag must too";
    EXPECT_TRUE(VYN_GetHintBoolean(kHint, false));
}

TEST_F(AllowRecreateFlagTest, ResetFollowsTheEnvironment)
{
    ASSERT_TRUE(VYN_SetHint(kHint, "0"));
    ASSERT_EQ(VYN_setenv_unsafe(kHint, "1", 1), 0);
    EXPECT_TRUE(VYN_ResetHint(kHint));
    EXPECT_EQ(g_updates, std::vector<bool>({false, true}));
}

TEST_F(AllowRecreateFlagTest, OtherHintsLeaveTheFlagAlone)
{
    EXPECT_TRUE(VYN_SetHint("VYN_TEST_HINT", "1"));
    EXPECT_TRUE(VYN_ResetHint("VYN_TEST_HINT"));
    EXPECT_TRUE(g_updates.empty());
}

} // namespace
