// Detaching threads: whichever of finishing and detaching comes second frees the thread.
#include <gtest/gtest.h>

#include "VYN.h"
#include "thread_test_util.h"

namespace {

using vyn_test::LastError;

int VYNCALL ReturnAtOnce(void *)
{
    return 3;
}

class DetachTest : public vyn_test::LibraryTest {
protected:
    void SetUp() override
    {
        // Some runtimes (ThreadSanitizer's) start a helper thread with the first thread the
        // process creates: create and join one before counting.
        VYN_WaitThread(VYN_CreateThread(ReturnAtOnce, "warm-up", nullptr), nullptr);
        baseline_ = vyn_test::ProcessThreadCount();
    }
    // Detached threads free themselves before they end, so once every one has ended
    // nothing may be left (the leak checker sees the rest).
    void ExpectAllThreadsGone()
    {
        EXPECT_TRUE(vyn_test::Eventually([&] { return vyn_test::ProcessThreadCount() <= baseline_; }));
    }
    int baseline_ = 0;
};

int VYNCALL WaitForRelease(void *data)
{
    VYN_WaitSemaphore(static_cast<VYN_Semaphore *>(data));
    return 0;
}

TEST_F(DetachTest, RunningThreadFreesItselfAtItsEnd)
{
    VYN_Semaphore *release = VYN_CreateSemaphore(0);
    VYN_Thread *thread = VYN_CreateThread(WaitForRelease, "detached", release);
    ASSERT_NE(thread, nullptr) << LastError();
    VYN_DetachThread(thread);
    // The handle is no longer a thread the caller may use.
    EXPECT_EQ(VYN_GetThreadState(thread), VYN_THREAD_UNKNOWN);
    VYN_SignalSemaphore(release);
    ExpectAllThreadsGone();
    VYN_DestroySemaphore(release);
}

TEST_F(DetachTest, FinishedThreadIsFreedAtOnce)
{
    VYN_Thread *thread = VYN_CreateThread(ReturnAtOnce, "finished", nullptr);
    ASSERT_NE(thread, nullptr) << LastError();
    ASSERT_TRUE(vyn_test::Eventually([&] { return VYN_GetThreadState(thread) == VYN_THREAD_COMPLETE; }));
    VYN_DetachThread(thread);
    EXPECT_EQ(VYN_GetThreadState(thread), VYN_THREAD_UNKNOWN);
    int status = 0;
    VYN_WaitThread(thread, &status);  // no longer a thread: answered, not joined
    EXPECT_EQ(status, -1);
    ExpectAllThreadsGone();
}

// Detaching while the thread is finishing: the detacher must not touch the object after
// handing it over (the sanitizers see any use after free).
TEST_F(DetachTest, DetachRacingTheThreadsEnd)
{
    constexpr int kThreads = 64;
    for (int i = 0; i < kThreads; ++i) {
        VYN_Thread *thread = VYN_CreateThread(ReturnAtOnce, "racer", nullptr);
        ASSERT_NE(thread, nullptr) << LastError();
        VYN_DetachThread(thread);
    }
    ExpectAllThreadsGone();
}

} // namespace
