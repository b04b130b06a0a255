// Tick state lifecycle: shutdown forgets the start count and the next read starts afresh.
#include <gtest/gtest.h>

#include "VYN_internal.h"

namespace {

TEST(TicksLifecycle, QuitRestartsTheClockNearZero)
{
    VYN_InitTicks();
    VYN_Delay(30);
    const uint64_t before = VYN_GetTicksNS();
    ASSERT_GE(before, 30 * VYN_NS_PER_MS);

    VYN_QuitTicks();
    const uint64_t after = VYN_GetTicksNS();  // re-initialises lazily
    EXPECT_LT(after, before);
    VYN_QuitTicks();
}

TEST(TicksLifecycle, InitIsIdempotent)
{
    VYN_InitTicks();
    VYN_Delay(5);
    const uint64_t before = VYN_GetTicksNS();
    VYN_InitTicks();  // already running: must not move the start
    EXPECT_GE(VYN_GetTicksNS(), before);
    VYN_QuitTicks();
}

} // namespace
