// Creating a group once every 32-bit ID has been handed out fails instead of waiting for
// an ID that never comes. Own executable: it leaves the counter exhausted.
#include <gtest/gtest.h>

#include "VYN.h"
#include "core/properties_internal.h"

namespace {

TEST(PropertiesIdExhaustion, CreateFailsWhenCounterIsSpent)
{
    VYN_Quit();
    VYN_SetPropertiesIDCounterForTesting(UINT32_MAX - 1);
    const VYN_PropertiesID last = VYN_CreateProperties();
    EXPECT_EQ(last, UINT32_MAX);
    EXPECT_TRUE(VYN_SetNumberProperty(last, "n", 1));

    VYN_ClearError();
    EXPECT_EQ(VYN_CreateProperties(), 0u);
    EXPECT_STREQ(VYN_GetError(), "Out of property group IDs");
    EXPECT_EQ(VYN_CreateProperties(), 0u) << "and stays failed";
    EXPECT_EQ(VYN_GetNumberProperty(last, "n", 0), 1) << "existing groups are unaffected";
    VYN_DestroyProperties(last);
    VYN_Quit();
}

} // namespace
