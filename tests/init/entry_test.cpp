// Built with VYN_main.h's entry glue: the header supplies main(), which marks main ready
// and runs this file's main (renamed VYN_main) through VYN_RunApp.
#include <gtest/gtest.h>

#include "VYN.h"
#include "VYN_main.h"

namespace {

TEST(Entry, MainIsReadyWithoutAnExplicitCall)
{
    EXPECT_TRUE(VYN_Init(0)) << VYN_GetError();
    EXPECT_TRUE(VYN_IsMainThread());
    VYN_Quit();
}

} // namespace

int main(int argc, char *argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
