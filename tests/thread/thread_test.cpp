// Thread creation, names, IDs, states, signals and priorities.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <string.h>

#include <string>

#include "VYN.h"
#include "thread_test_util.h"

namespace {

using vyn_test::LastError;

// Runs small entry functions on library threads and checks what the thread saw from inside against
// what its handle reports from outside. Observe fills an Observed record that the test reads after
// VYN_WaitThread, and an optional semaphore in that record keeps the thread alive while the handle
// is queried. Queries on a live handle come before VYN_WaitThread, since waiting ends the handle's
// use. The remaining cases cover refused creation, handles that are not threads, and priority
// hints.
class ThreadTest : public vyn_test::LibraryTest {};

int VYNCALL ReturnArgument(void *data)
{
    return *static_cast<int *>(data);
}

TEST_F(ThreadTest, WaitGivesTheEntryFunctionsResult)
{
    int value = 42;
    VYN_Thread *thread = VYN_CreateThread(ReturnArgument, "answer", &value);
    ASSERT_NE(thread, nullptr) << LastError();
    int status = 0;
    VYN_WaitThread(thread, &status);
    EXPECT_EQ(status, 42);
}

TEST_F(ThreadTest, CreationFailures)
{
    // Only a non-null pointer is needed here; the function is not meant to run, as each case
    // expects creation to be refused.
    VYN_FunctionPointer some = reinterpret_cast<VYN_FunctionPointer>(&VYN_Quit);
    struct Case {
        VYN_ThreadFunction fn;
        VYN_FunctionPointer begin, end;
        const char *error;
    };
    const Case cases[] = {
        { nullptr, nullptr, nullptr, "Thread entry function is NULL" },
        { ReturnArgument, some, nullptr, "_beginthreadex/_endthreadex not supported on this platform" },
        { ReturnArgument, nullptr, some, "_beginthreadex/_endthreadex not supported on this platform" },
    };
    int value = 0;
    for (const Case &c : cases) {
        // Clearing first makes sure the message compared below comes from this case and not from
        // the one before.
        VYN_ClearError();
        EXPECT_EQ(VYN_CreateThreadRuntime(c.fn, "x", &value, c.begin, c.end), nullptr) << c.error;
        EXPECT_EQ(LastError(), c.error);
    }
}

// Owned by the test and written by the thread without a lock, so it must outlive the thread, and
// the results may be read only after VYN_WaitThread. The release field must be set before the
// thread is created; left null, the thread ends without pausing.
struct Observed {
    VYN_ThreadID id = 0;
    char system_name[64] = {};
    size_t stack_size = 0;
    bool signals_blocked = false;
    VYN_Semaphore *release = nullptr;
};

// Entry function that records the thread's own view of its ID, system name, stack size and signal
// mask, then returns 7 so that a waiter can recognise its result.
int VYNCALL Observe(void *data)
{
    auto *seen = static_cast<Observed *>(data);
    seen->id = VYN_GetCurrentThreadID();
    pthread_getname_np(pthread_self(), seen->system_name, sizeof(seen->system_name));
    pthread_attr_t attr;
    // On failure stack_size keeps its 0, which makes a test that expects a minimum size fail.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &seen->stack_size);
        pthread_attr_destroy(&attr);
    }
    sigset_t mask;
    // With a null new set the first argument is ignored and the call only reads the current mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    // Starts as true and is cleared by a single unblocked signal, so it stays true only if all
    // nine are blocked.
    seen->signals_blocked = true;
    for (int sig : { SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGWINCH, SIGVTALRM, SIGPROF }) {
        if (!sigismember(&mask, sig)) {
            seen->signals_blocked = false;
        }
    }
    // Everything above has been recorded by now; the pause only keeps the thread from finishing
    // while the test queries its handle.
    if (seen->release) {
        VYN_WaitSemaphore(seen->release);
    }
    return 7;
}

TEST_F(ThreadTest, LongNameIsCutForTheSystemButKeptWhole)
{
    const char *name = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
    Observed seen;
    seen.release = VYN_CreateSemaphore(0);
    VYN_Thread *thread = VYN_CreateThread(Observe, name, &seen);
    ASSERT_NE(thread, nullptr) << LastError();
    EXPECT_STREQ(VYN_GetThreadName(thread), name);
    VYN_SignalSemaphore(seen.release);
    VYN_WaitThread(thread, nullptr);
    // Linux limits a thread name to 16 bytes with the terminator, so 15 of the 20 characters
    // remain, A to O.
    EXPECT_STREQ(seen.system_name, "ABCDEFGHIJKLMNO");
    VYN_DestroySemaphore(seen.release);
}

TEST_F(ThreadTest, PropertiesCarryEntryUserdataNameAndStackSize)
{
    // 1 MiB plus 64 KiB, or 1114112 bytes: an uneven size that is a multiple of common page sizes.
    constexpr int64_t kStack = 1024 * 1024 + 64 * 1024;
    Observed seen;
    const VYN_PropertiesID props = VYN_CreateProperties();
    ASSERT_NE(props, 0u);
    VYN_SetPointerProperty(props, VYN_PROP_THREAD_CREATE_ENTRY_FUNCTION_POINTER, reinterpret_cast<void *>(Observe));
    VYN_SetPointerProperty(props, VYN_PROP_THREAD_CREATE_USERDATA_POINTER, &seen);
    VYN_SetStringProperty(props, VYN_PROP_THREAD_CREATE_NAME_STRING, "props");
    VYN_SetNumberProperty(props, VYN_PROP_THREAD_CREATE_STACKSIZE_NUMBER, kStack);
    VYN_Thread *thread = VYN_CreateThreadWithProperties(props);
    // The set is gone before the results are checked, so the new thread must not depend on it
    // after creation.
    VYN_DestroyProperties(props);
    ASSERT_NE(thread, nullptr) << LastError();
    // Must be read before VYN_WaitThread, after which the handle is no longer valid.
    const VYN_ThreadID id = VYN_GetThreadID(thread);
    int status = 0;
    VYN_WaitThread(thread, &status);
    EXPECT_EQ(status, 7);
    EXPECT_STREQ(seen.system_name, "props");
    // At least, not exactly: the system may give a larger stack than was asked for.
    EXPECT_GE(seen.stack_size, static_cast<size_t>(kStack));
    EXPECT_EQ(seen.id, id);
    EXPECT_NE(id, VYN_GetCurrentThreadID());
}

TEST_F(ThreadTest, ProcessSignalsAreBlockedInLibraryThreads)
{
    Observed seen;
    VYN_Thread *thread = VYN_CreateThread(Observe, nullptr, &seen);
    ASSERT_NE(thread, nullptr) << LastError();
    VYN_WaitThread(thread, nullptr);
    EXPECT_TRUE(seen.signals_blocked);
}

TEST_F(ThreadTest, HandleQueries)
{
    Observed seen;
    seen.release = VYN_CreateSemaphore(0);
    VYN_Thread *thread = VYN_CreateThread(Observe, nullptr, &seen);
    ASSERT_NE(thread, nullptr) << LastError();
    EXPECT_EQ(VYN_GetThreadName(thread), nullptr);
    EXPECT_EQ(VYN_GetThreadState(thread), VYN_THREAD_ALIVE);
    // For the ID query a null handle means the calling thread, unlike the state and name queries,
    // which answer unknown and null.
    EXPECT_EQ(VYN_GetThreadID(nullptr), VYN_GetCurrentThreadID());
    EXPECT_NE(VYN_GetThreadID(thread), 0u);
    VYN_SignalSemaphore(seen.release);
    // Finished but not yet waited for.
    EXPECT_TRUE(vyn_test::Eventually([&] { return VYN_GetThreadState(thread) == VYN_THREAD_COMPLETE; }));
    VYN_WaitThread(thread, nullptr);
    VYN_DestroySemaphore(seen.release);
}

TEST_F(ThreadTest, InvalidHandles)
{
    int status = 0;
    VYN_WaitThread(nullptr, &status);
    EXPECT_EQ(status, -1);
    VYN_WaitThread(nullptr, nullptr);
    VYN_DetachThread(nullptr);
    EXPECT_EQ(VYN_GetThreadState(nullptr), VYN_THREAD_UNKNOWN);
    EXPECT_EQ(VYN_GetThreadName(nullptr), nullptr);

    // Memory that was never a thread.
    alignas(16) unsigned char fake[256] = {};
    auto *bogus = reinterpret_cast<VYN_Thread *>(fake);
    // The earlier wait left -1 here; without the reset the check below would pass even if nothing
    // were stored.
    status = 0;
    VYN_WaitThread(bogus, &status);
    EXPECT_EQ(status, -1);
    VYN_DetachThread(bogus);
    EXPECT_EQ(VYN_GetThreadState(bogus), VYN_THREAD_UNKNOWN);
    // A handle that is not a thread gives 0, whereas a null handle gives the caller's ID.
    EXPECT_EQ(VYN_GetThreadID(bogus), 0u);
    EXPECT_EQ(VYN_GetThreadName(bogus), nullptr);
}

TEST_F(ThreadTest, PrioritiesWithTheTimeSharingPolicy)
{
    struct Case {
        const char *policy_hint;  // nullptr: unset
        VYN_ThreadPriority priority;
    };
    static const Case cases[] = {
        { nullptr, VYN_THREAD_PRIORITY_LOW },
        { nullptr, VYN_THREAD_PRIORITY_NORMAL },
        { "other", VYN_THREAD_PRIORITY_LOW },
        { "current", VYN_THREAD_PRIORITY_NORMAL },
        { "unknown words", VYN_THREAD_PRIORITY_NORMAL },
    };
    for (const Case &c : cases) {
        // Set before the thread is created, so the hint is in place when the thread changes its
        // own priority.
        VYN_SetHint("VYN_THREAD_PRIORITY_POLICY", c.policy_hint);
        VYN_Thread *thread = VYN_CreateThread(
            [](void *data) -> int {
                // The lambda captures nothing, so that it converts to a plain function pointer;
                // its case arrives through the userdata pointer instead. It returns 1 if the
                // priority was refused, 2 if the scheduling policy is no longer SCHED_OTHER, and 0
                // if both are as expected.
                const Case *c = static_cast<const Case *>(data);
                if (!VYN_SetCurrentThreadPriority(c->priority)) {
                    return 1;
                }
                int policy;
                struct sched_param param;
                pthread_getschedparam(pthread_self(), &policy, &param);
                return policy == SCHED_OTHER ? 0 : 2;
            },
            "priority", const_cast<Case *>(&c));
        ASSERT_NE(thread, nullptr) << LastError();
        int status = -1;
        VYN_WaitThread(thread, &status);
        EXPECT_EQ(status, 0) << (c.policy_hint ? c.policy_hint : "(unset)") << " " << c.priority;
    }
    // Hints are process-wide settings, so the last case's value is taken back before other tests
    // run.
    VYN_SetHint("VYN_THREAD_PRIORITY_POLICY", nullptr);
}

} // namespace
