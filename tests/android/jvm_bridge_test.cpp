// The bridge against a real Java VM and the stand-in host classes: registration, setup, the
// natives with direct results, nativeRunMain, per-thread environments and storage paths.
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include <vyn_standin/property_control.h>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"
#include "jvm_support.h"

using namespace jvmtest;

namespace {

// Drives the bridge through a running Java VM: tests call natives by way of the host's Java
// classes, then check results, log lines and the calls the host recorded. JvmHost sets up the
// bridge and clears those records before a test, then quits the library and restores the host's
// answers afterwards. RunMain adds a loaded test application whose accessors report the arguments
// it received. Lifecycle counts events on the test's thread while Java threads post them. Some
// checks rely on the first use of a value in the process, so an earlier test that touches it would
// change their outcome.
const char kActivity[] = "org/libvyn/app/VYNActivity";
// googletest takes ownership of the environment. It has to be registered before the tests start,
// which this namespace-scope initializer does.
const auto *const g_host = ::testing::AddGlobalTestEnvironment(new HostEnvironment(VYN_JAVA_STANDIN_CLASSES));

// JvmHost runs this before its tests, and one test runs it again, so a repeated setup must work
// without a quit in between.
void SetupAll()
{
    CallVoid(kActivity, "nativeSetupJNI", "()V");
    CallVoid("org/libvyn/app/VYNAudioManager", "nativeSetupJNI", "()V");
    CallVoid("org/libvyn/app/VYNControllerManager", "nativeSetupJNI", "()V");
}

class JvmHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetupAll();
        // Cleared after the setup, so the host calls and log lines that the setup itself causes
        // don't show up in a test's own checks.
        HostClear();
        ClearLog();
    }
    void TearDown() override
    {
        // The library quits while the host still gives the test's answers; the defaults are put
        // back after that for the next test.
        VYN_Quit();
        CallVoid(kActivity, "setDevice", "(ZZ)V", JNI_FALSE, JNI_FALSE);
        CallVoid(kActivity, "setDeviceKinds", "(ZZ)V", JNI_FALSE, JNI_FALSE);
        CallVoid(kActivity, "setContextMode", "(I)V", 0);
        CallVoid(kActivity, "setAnswer", "(Z)V", JNI_TRUE);
        // Checked after the quit as well, so a VM warning raised during shutdown fails the test
        // that caused it.
        EXPECT_FALSE(VmWarned()) << VmOutput();
    }
};

// ---- registration and setup

TEST_F(JvmHost, EveryNativeOfEveryHostClassIsRegistered)
{
    // 0x10004 is JNI_VERSION_1_4, the version that the thread probes below also ask for.
    EXPECT_EQ(HostEnvironment::onload_result, 0x10004);
    // The dotted names are plain strings for Java to look up; JNI class names, as in the log
    // messages below, use slashes. A count has to change along with the natives of its class.
    const struct {
        const char *cls;
        int natives;
    } classes[] = {
        { "org.libvyn.app.VYNActivity", 44 },         { "org.libvyn.app.VYNInputConnection", 2 },
        { "org.libvyn.app.VYNAudioManager", 3 },      { "org.libvyn.app.VYNControllerManager", 10 },
        { "org.libvyn.app.HIDDeviceManager", 8 },
    };
    // Natives whose zero-argument call would end the bridge or run an application.
    jobjectArray skip = Strings({ "nativeQuit", "nativeRunMain", "nativeSendQuit", "nativePause" });
    for (const auto &c : classes) {
        jstring name = Str(c.cls);
        EXPECT_EQ(CallInt("org/libvyn/test/Host", "callEveryNative", "(Ljava/lang/String;[Ljava/lang/String;)I", name,
                          skip),
                  c.natives)
            << c.cls;
        // Released in the loop so that local references don't pile up over the classes.
        env->DeleteLocalRef(name);
    }
    env->DeleteLocalRef(skip);
    char text[128];
    for (const char *cls : { "VYNActivity", "VYNInputConnection", "VYNAudioManager", "VYNControllerManager",
                             "HIDDeviceManager" }) {
        snprintf(text, sizeof(text), "Failed to register methods of org/libvyn/app/%s", cls);
        EXPECT_FALSE(Logged(text)) << text;
    }
    EXPECT_FALSE(Logged("Missing some Java callbacks, do you have the latest version of VYNActivity.java?"));
}

TEST_F(JvmHost, SetupLogsAndMakesTheLibraryMainReady)
{
    // The fixture has cleared the log since its own setup, so the three lines have to be produced
    // again here.
    SetupAll();
    EXPECT_TRUE(Logged("nativeSetupJNI()"));
    EXPECT_TRUE(Logged("AUDIO nativeSetupJNI()"));
    EXPECT_TRUE(Logged("CONTROLLER nativeSetupJNI()"));
    // No VYN_SetMainReady: the three setups did it.
    EXPECT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
}

// ---- natives with direct results

TEST_F(JvmHost, VersionHintsAndThreadCounter)
{
    EXPECT_EQ(CallString(kActivity, "nativeGetVersion", "()Ljava/lang/String;"), "3.4.16");

    // Holds only while nothing else in this process has used the counter; the second call then
    // shows it going up by one.
    const int first = CallInt(kActivity, "nativeCheckVYNThreadCounter", "()I");
    EXPECT_EQ(first, 0) << "first use of the counter in this process";
    EXPECT_EQ(CallInt(kActivity, "nativeCheckVYNThreadCounter", "()I"), first + 1);

    jstring hint = Str("VYN_TEST_BRIDGE_HINT");
    EXPECT_EQ(CallString(kActivity, "nativeGetHint", "(Ljava/lang/String;)Ljava/lang/String;", hint), "<null>");
    // With the hint unset, asking with both defaults shows that the default itself is returned and
    // not a fixed answer.
    EXPECT_TRUE(CallBool(kActivity, "nativeGetHintBoolean", "(Ljava/lang/String;Z)Z", hint, JNI_TRUE));
    EXPECT_FALSE(CallBool(kActivity, "nativeGetHintBoolean", "(Ljava/lang/String;Z)Z", hint, JNI_FALSE));
    ASSERT_TRUE(VYN_SetHint("VYN_TEST_BRIDGE_HINT", "1"));
    EXPECT_EQ(CallString(kActivity, "nativeGetHint", "(Ljava/lang/String;)Ljava/lang/String;", hint), "1");
    // The default is false here, so a true answer can only come from the hint.
    EXPECT_TRUE(CallBool(kActivity, "nativeGetHintBoolean", "(Ljava/lang/String;Z)Z", hint, JNI_FALSE));
    VYN_ResetHint("VYN_TEST_BRIDGE_HINT");
    env->DeleteLocalRef(hint);
}

TEST_F(JvmHost, SetenvSetsTheAllowRecreateFlagOnceAndTheHintAlways)
{
    jstring name = Str("VYN_ANDROID_ALLOW_RECREATE_ACTIVITY");
    jstring one = Str("1"), zero = Str("0");
    EXPECT_FALSE(CallBool(kActivity, "nativeAllowRecreateActivity", "()Z"));
    CallVoid(kActivity, "nativeSetenv", "(Ljava/lang/String;Ljava/lang/String;)V", name, one);
    EXPECT_STREQ(getenv("VYN_ANDROID_ALLOW_RECREATE_ACTIVITY"), "1");
    EXPECT_TRUE(CallBool(kActivity, "nativeAllowRecreateActivity", "()Z"));
    // The variable changes to "0" but the answer stays true, so the flag and the environment must
    // be tracked apart.
    CallVoid(kActivity, "nativeSetenv", "(Ljava/lang/String;Ljava/lang/String;)V", name, zero);
    EXPECT_STREQ(getenv("VYN_ANDROID_ALLOW_RECREATE_ACTIVITY"), "0");
    EXPECT_TRUE(CallBool(kActivity, "nativeAllowRecreateActivity", "()Z")) << "only the first setenv counts";
    // The variable would outrank a hint of normal priority.
    ASSERT_TRUE(VYN_SetHintWithPriority("VYN_ANDROID_ALLOW_RECREATE_ACTIVITY", "0", VYN_HINT_OVERRIDE));
    EXPECT_FALSE(CallBool(kActivity, "nativeAllowRecreateActivity", "()Z"));
    // Unlike the flag set through setenv, the override hint is followed on later changes too, in
    // both directions.
    ASSERT_TRUE(VYN_SetHintWithPriority("VYN_ANDROID_ALLOW_RECREATE_ACTIVITY", "1", VYN_HINT_OVERRIDE));
    EXPECT_TRUE(CallBool(kActivity, "nativeAllowRecreateActivity", "()Z"));
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(one);
    env->DeleteLocalRef(zero);
    // The environment belongs to the process and would otherwise carry over into later tests.
    unsetenv("VYN_ANDROID_ALLOW_RECREATE_ACTIVITY");
}

TEST_F(JvmHost, DeviceKindsAreTheHostsAnswers)
{
    // The first answer feeds the tablet and Chromebook queries, the second the TV and DeX ones.
    // The two mixed rows would expose swapped answers, and changing the answers between rows would
    // expose a kept one.
    const struct {
        bool a, b;
    } cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    for (const auto &c : cases) {
        CallVoid(kActivity, "setDevice", "(ZZ)V", jboolean(c.a), jboolean(c.b));
        CallVoid(kActivity, "setDeviceKinds", "(ZZ)V", jboolean(c.a), jboolean(c.b));
        EXPECT_EQ(VYN_IsTablet(), c.a);
        EXPECT_EQ(VYN_IsTV(), c.b);
        EXPECT_EQ(VYN_IsChromebook(), c.a);
        EXPECT_EQ(VYN_IsDeXMode(), c.b);
    }
}

// ---- nativeRunMain

class RunMain : public JvmHost {
protected:
    void SetUp() override
    {
        JvmHost::SetUp();
        // Loaded once by its full path, so the loader also knows it by its name alone.
        app_ = dlopen(VYN_TESTAPP_PATH, RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(app_, nullptr) << dlerror();
        argc_ = reinterpret_cast<int (*)()>(dlsym(app_, "testapp_argc"));
        arg_ = reinterpret_cast<const char *(*)(int)>(dlsym(app_, "testapp_arg"));
        terminated_ = reinterpret_cast<bool (*)()>(dlsym(app_, "testapp_argv_terminated"));
        ASSERT_TRUE(argc_ && arg_ && terminated_);
    }
    void TearDown() override
    {
        // googletest calls TearDown even when an assertion stopped SetUp, so the library may not
        // have been loaded.
        if (app_) {
            dlclose(app_);
        }
        JvmHost::TearDown();
    }
    // Runs the entry on a Java thread of the host, as the activity does; its result.
    int Run(const char *library, const char *function, jobject arguments)
    {
        jstring lib = Str(library), fn = Str(function);
        jobject runner = CallObject("org/libvyn/test/Host", "startApp",
                                    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/Object;)Lorg/libvyn/test/Host$AppRunner;",
                                    lib, fn, arguments);
        env->DeleteLocalRef(lib);
        env->DeleteLocalRef(fn);
        if (!runner) {
            // Tells a runner that could not be started from -1, which nativeRunMain itself returns
            // on failure.
            return -999;
        }
        jclass cls = env->GetObjectClass(runner);
        const jint result = env->CallIntMethod(runner, env->GetMethodID(cls, "finish", "()I"));
        EXPECT_FALSE(env->ExceptionCheck());
        // A pending exception has been reported by the line above; it must be cleared before
        // further JNI calls such as the deletes below.
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(runner);
        return result;
    }
    void *app_ = nullptr;
    int (*argc_)() = nullptr;
    const char *(*arg_)(int) = nullptr;
    bool (*terminated_)() = nullptr;
};

TEST_F(RunMain, EmptyOrNullArgumentsGiveOnlyTheProcessName)
{
    jobjectArray empty = Strings({});
    // An empty array and a null one must behave alike. The application returns 41 for one argument
    // and 44 for four in these tests, which fits 40 plus argc, so the result confirms the count as
    // well.
    for (jobject arguments : { static_cast<jobject>(empty), static_cast<jobject>(nullptr) }) {
        EXPECT_EQ(Run(VYN_TESTAPP_PATH, "VYN_TestMain", arguments), 41);
        EXPECT_EQ(argc_(), 1);
        EXPECT_STREQ(arg_(0), "app_process");
        EXPECT_TRUE(terminated_());
    }
    env->DeleteLocalRef(empty);
}

TEST_F(RunMain, ArgumentsFollowInOrderAndNullBecomesEmpty)
{
    // The null in the middle must keep its place as an empty string: dropping it would give argc 3
    // and shift the last argument. The two escaped bytes are one UTF-8 character, which has to
    // survive the trip through a Java string.
    jobjectArray arguments = Strings({ "first", nullptr, "third \xc3\xa9" });
    EXPECT_EQ(Run(VYN_TESTAPP_PATH, "VYN_TestMain", arguments), 44);
    ASSERT_EQ(argc_(), 4);
    EXPECT_STREQ(arg_(0), "app_process");
    EXPECT_STREQ(arg_(1), "first");
    EXPECT_STREQ(arg_(2), "");
    EXPECT_STREQ(arg_(3), "third \xc3\xa9");
    EXPECT_TRUE(terminated_());
    env->DeleteLocalRef(arguments);
}

TEST_F(RunMain, APathThatFailsIsRetriedByName)
{
    // The directory doesn't exist, but the file name matches the application the fixture has
    // already loaded, so the second attempt by name finds it. The null arguments leave just the
    // process name, hence 41.
    EXPECT_EQ(Run("/no/such/dir/libvyn_testapp.so", "VYN_TestMain", nullptr), 41);
    EXPECT_EQ(argc_(), 1);
}

TEST_F(RunMain, MissingLibraryOrFunctionGivesMinusOne)
{
    // The library loads but the entry is missing; the log must name both.
    EXPECT_EQ(Run(VYN_TESTAPP_PATH, "NoSuchEntry", nullptr), -1);
    const std::string missing_fn =
        std::string("nativeRunMain(): Couldn't find function NoSuchEntry in library ") + VYN_TESTAPP_PATH;
    EXPECT_TRUE(Logged(missing_fn.c_str()));
    // Here the retry by name fails too, and the message still gives the full path that was asked
    // for.
    EXPECT_EQ(Run("/no/such/libnothing_here.so", "VYN_TestMain", nullptr), -1);
    EXPECT_TRUE(Logged("nativeRunMain(): Couldn't load library /no/such/libnothing_here.so"));
}

TEST_F(RunMain, TheApplicationSeesTheLifecycleOnItsThread)
{
    // The recorded events are shared through a Java class, so those of an earlier run have to go
    // before the application starts.
    CallVoid("org/libvyn/test/AppEvents", "reset", "()V");
    jstring lib = Str(VYN_TESTAPP_PATH), fn = Str("VYN_TestLifecycle");
    jobject runner = CallObject("org/libvyn/test/Host", "startApp",
                                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/Object;)Lorg/libvyn/test/Host$AppRunner;",
                                lib, fn, nullptr);
    ASSERT_NE(runner, nullptr);
    // Waits until the application reports itself ready; the first pause then meets a running event
    // loop.
    ASSERT_TRUE(CallBool("org/libvyn/test/AppEvents", "awaitReady", "()Z"));
    // Each step waits for the application's answer, so pause and resume never meet in
    // the queue here.
    CallVoid(kActivity, "nativePause", "()V");
    // A pause produces 103 and then 104. Waiting for the second one means both are recorded before
    // the resume is sent; 0x106 does the same for the resume pair.
    EXPECT_TRUE(CallBool("org/libvyn/test/AppEvents", "await", "(I)Z", 0x104));
    CallVoid(kActivity, "nativeResume", "()V");
    EXPECT_TRUE(CallBool("org/libvyn/test/AppEvents", "await", "(I)Z", 0x106));
    CallVoid(kActivity, "nativeLowMemory", "()V");
    EXPECT_TRUE(CallBool("org/libvyn/test/AppEvents", "await", "(I)Z", 0x102));
    CallVoid(kActivity, "onNativeLocaleChanged", "()V");
    EXPECT_TRUE(CallBool("org/libvyn/test/AppEvents", "await", "(I)Z", 0x107));
    CallVoid(kActivity, "nativeSendQuit", "()V");
    jclass cls = env->GetObjectClass(runner);
    // The list is read after the runner has finished, so the last events, 101 and 100, are in it.
    // The codes are listed in hexadecimal without a prefix.
    EXPECT_EQ(env->CallIntMethod(runner, env->GetMethodID(cls, "finish", "()I")), 0);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(CallString("org/libvyn/test/AppEvents", "list", "()Ljava/lang/String;"),
              "103,104,105,106,102,107,101,100");
    CallVoid(kActivity, "nativeQuit", "()V");
    EXPECT_TRUE(Logged("nativePause()"));
    EXPECT_TRUE(Logged("nativeResume()"));
    EXPECT_TRUE(Logged("VYNActivity thread ends"));
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(runner);
    env->DeleteLocalRef(lib);
    env->DeleteLocalRef(fn);
}

// ---- lifecycle on the test's own thread

struct Seen {
    // Background and foreground each count a will-enter and a did-enter event, so one full pause
    // or resume adds 2.
    int background = 0, foreground = 0, terminating = 0, low_memory = 0;
};

bool VYNCALL CountLifecycle(void *userdata, VYN_Event *event)
{
    // The counters arrive as userdata, so the watcher needs no global state; event types it
    // doesn't count pass through untouched.
    Seen *seen = static_cast<Seen *>(userdata);
    switch (event->type) {
    case VYN_EVENT_WILL_ENTER_BACKGROUND: case VYN_EVENT_DID_ENTER_BACKGROUND: ++seen->background; break;
    case VYN_EVENT_WILL_ENTER_FOREGROUND: case VYN_EVENT_DID_ENTER_FOREGROUND: ++seen->foreground; break;
    case VYN_EVENT_TERMINATING: ++seen->terminating; break;
    case VYN_EVENT_LOW_MEMORY: ++seen->low_memory; break;
    default: break;
    }
    return true;
}

class Lifecycle : public JvmHost {
protected:
    void SetUp() override
    {
        // Not blocking on pause: a mistake then shows as a wrong count, not a hang.
        ASSERT_TRUE(VYN_SetHint("VYN_ANDROID_BLOCK_ON_PAUSE", "0"));
        JvmHost::SetUp();
        ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
        // The watch keeps the address of seen_. It is a member of the fixture, so it outlives the
        // quit in TearDown.
        ASSERT_TRUE(VYN_AddEventWatch(CountLifecycle, &seen_));
    }
    // Calls the named native the given number of times on a Java thread instead of the test's. The
    // tests pump right afterwards, so they depend on the posts being made by the time this
    // returns.
    void OnJavaThread(const char *what, int times)
    {
        jstring w = Str(what);
        CallVoid("org/libvyn/test/Host", "onThread", "(Ljava/lang/String;I)V", w, times);
        env->DeleteLocalRef(w);
    }
    Seen seen_;
};

TEST_F(Lifecycle, PauseAndResumeBeforeAPumpCancelOut)
{
    OnJavaThread("pause", 1);
    OnJavaThread("resume", 1);
    // The two commands met in the queue, so the pump must deliver neither a background nor a
    // foreground event.
    VYN_PumpEvents();
    EXPECT_EQ(seen_.background, 0);
    EXPECT_EQ(seen_.foreground, 0);
}

TEST_F(Lifecycle, PauseThenResumeInTwoPumps)
{
    OnJavaThread("pause", 1);
    // This pump takes the pause out of the queue before the resume arrives. With nothing left to
    // cancel, both pairs are delivered, 2 events each.
    VYN_PumpEvents();
    EXPECT_EQ(seen_.background, 2);
    OnJavaThread("resume", 1);
    VYN_PumpEvents();
    EXPECT_EQ(seen_.foreground, 2);
}

TEST_F(Lifecycle, QuitAfterAPendingPauseLeavesOnlyTheDestroy)
{
    OnJavaThread("pause", 1);
    OnJavaThread("sendQuit", 1);
    VYN_Event event;
    // The poll both handles the pending destroy and returns the quit event. The watcher sees the
    // terminating event on the way, while the pause posted first leaves no trace.
    ASSERT_TRUE(VYN_PollEvent(&event));
    EXPECT_EQ(event.type, VYN_EVENT_QUIT);
    EXPECT_EQ(seen_.terminating, 1);
    EXPECT_EQ(seen_.background, 0) << "the pause was dropped by the destroy";
}

TEST_F(Lifecycle, LowMemoryReachesTheWatchers)
{
    // Three notices collapse into one queued command, so the watcher counts 1 and not 3.
    OnJavaThread("lowMemory", 3);
    VYN_PumpEvents();
    EXPECT_EQ(seen_.low_memory, 1) << "one pending low-memory command at a time";
}

TEST_F(Lifecycle, EventsFromAJavaThreadWakeTheWaiter)
{
    VYN_Event event;
    VYN_zero(event);
    bool got = false;
    // The waiter may already be asleep or not yet waiting when the Java thread posts; both must
    // end with the event. Reading got and event is sound only after the join.
    std::thread waiter([&] { got = VYN_WaitEvent(&event); });
    OnJavaThread("locale", 10);
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(event.type, VYN_EVENT_LOCALE_CHANGED);
}

TEST_F(Lifecycle, QuitLogsTheEndWithThePendingError)
{
    VYN_SetError("last words");
    // With an error pending, the closing line carries its text in parentheses. The call is made
    // again below, so the native has to accept a second quit.
    CallVoid(kActivity, "nativeQuit", "()V");
    EXPECT_TRUE(Logged("VYNActivity thread ends (error=last words)"));
    VYN_ClearError();
    CallVoid(kActivity, "nativeQuit", "()V");
    EXPECT_TRUE(Logged("VYNActivity thread ends"));
    // Natives that still arrive after the end find their locks alive.
    CallVoid(kActivity, "onNativePinchStart", "()V");
    CallVoid(kActivity, "nativePause", "()V");
}

// ---- per-thread environment

jobject CurrentJavaThread(JNIEnv *e)
{
    jclass cls = e->FindClass("java/lang/Thread");
    jobject thread = e->CallStaticObjectMethod(cls, e->GetStaticMethodID(cls, "currentThread", "()Ljava/lang/Thread;"));
    if (e->ExceptionCheck()) {
        // Further JNI calls with a pending exception are not allowed, so it is cleared and null
        // reported.
        e->ExceptionClear();
        return nullptr;
    }
    // A local reference ends with its thread's attachment, but the test looks at the object after
    // the thread is gone. The caller has to delete this global reference.
    jobject global = e->NewGlobalRef(thread);
    e->DeleteLocalRef(thread);
    e->DeleteLocalRef(cls);
    return global;
}

bool IsAlive(jobject thread)
{
    jclass cls = env->FindClass("java/lang/Thread");
    // Uses the test thread's environment, so call it from there; a global reference may come from
    // another thread.
    const bool alive = env->CallBooleanMethod(thread, env->GetMethodID(cls, "isAlive", "()Z")) == JNI_TRUE;
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(cls);
    return alive;
}

// Filled by the probed thread and read by the test after joining it, so it needs no lock.
struct ThreadProbe {
    bool attached = false;
    bool same_env = false;
    jobject java_thread = nullptr;
};

int VYNCALL ProbeLibraryThread(void *data)
{
    ThreadProbe *probe = static_cast<ThreadProbe *>(data);
    JNIEnv *e = nullptr;
    // GetEnv doesn't attach a thread, so JNI_OK proves it was attached before this function ran.
    // It has to come ahead of VYN_GetAndroidJNIEnv, which could attach the thread itself.
    probe->attached = vm->GetEnv(reinterpret_cast<void **>(&e), JNI_VERSION_1_4) == JNI_OK;
    probe->same_env = probe->attached && VYN_GetAndroidJNIEnv() == e;
    if (probe->attached) {
        probe->java_thread = CurrentJavaThread(e);
    }
    return 0;
}

TEST_F(JvmHost, LibraryThreadsAreAttachedFromTheirStartAndDetachedAtTheEnd)
{
    ThreadProbe probe;
    VYN_Thread *thread = VYN_CreateThread(ProbeLibraryThread, "attached", &probe);
    ASSERT_NE(thread, nullptr) << VYN_GetError();
    VYN_WaitThread(thread, nullptr);
    EXPECT_TRUE(probe.attached);
    EXPECT_TRUE(probe.same_env);
    ASSERT_NE(probe.java_thread, nullptr);
    // The thread must already be detached when the wait returns; one that is still attached would
    // show as alive.
    EXPECT_FALSE(IsAlive(probe.java_thread));
    env->DeleteGlobalRef(probe.java_thread);
}

TEST_F(JvmHost, PlainThreadsAttachOnFirstUseAndDetachAtExit)
{
    ThreadProbe probe;
    std::thread worker([&] {
        JNIEnv *e = nullptr;
        // Asked before the library is involved: a standard thread must start out unattached,
        // otherwise the check below would prove nothing.
        const bool before = vm->GetEnv(reinterpret_cast<void **>(&e), JNI_VERSION_1_4) == JNI_OK;
        e = static_cast<JNIEnv *>(VYN_GetAndroidJNIEnv());
        probe.attached = !before && e != nullptr;
        // A second request must return the same environment instead of attaching again.
        probe.same_env = e == VYN_GetAndroidJNIEnv();
        if (e) {
            probe.java_thread = CurrentJavaThread(e);
        }
    });
    worker.join();
    EXPECT_TRUE(probe.attached);
    EXPECT_TRUE(probe.same_env);
    ASSERT_NE(probe.java_thread, nullptr);
    // The lambda makes no detach call, so the Java thread can be dead here only if leaving the
    // thread detached it.
    EXPECT_FALSE(IsAlive(probe.java_thread));
    env->DeleteGlobalRef(probe.java_thread);
}

TEST_F(JvmHost, ExceptionsOfTheHostBecomeTheErrorString)
{
    // An exception with a message gives class and message, and one without gives the class name
    // alone. The last mode raises nothing but supplies no context, which has an error text of its
    // own.
    const struct {
        int mode;
        const char *error;
    } cases[] = {
        { 2, "java.lang.IllegalStateException: boom" },
        { 3, "java.lang.IllegalStateException" },
        { 1, "Couldn't get Android context!" },
    };
    for (const auto &c : cases) {
        CallVoid(kActivity, "setContextMode", "(I)V", c.mode);
        // Keeps the text of the previous row from satisfying the check.
        VYN_ClearError();
        EXPECT_EQ(VYN_GetAndroidActivity(), nullptr);
        EXPECT_STREQ(VYN_GetError(), c.error);
        // The exception has to be turned into the error string and cleared; left pending, it would
        // upset the next JNI call on this thread.
        EXPECT_FALSE(env->ExceptionCheck());
    }
}

// ---- storage paths and system facts

TEST_F(JvmHost, StoragePathsAreResolvedOnceAndKept)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path base = fs::temp_directory_path() / ("vyn-bridge-" + std::to_string(getpid()));
    fs::create_directories(base / "real");
    fs::create_symlink(base / "real", base / "link");
    // The internal path goes through a symbolic link and must come back resolved. The other two
    // are relative and must come back under the current directory. All are set before the first
    // query, because the answers are kept from then on.
    jstring files = Str((base / "link").c_str()), external = Str("rel-external"), cache = Str("rel-cache");
    CallVoid("android/app/Activity", "setDirectories", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             files, external, cache);

    const char *internal = VYN_GetAndroidInternalStoragePath();
    ASSERT_NE(internal, nullptr) << VYN_GetError();
    EXPECT_EQ(fs::path(internal), fs::canonical(base / "real"));
    const char *ext = VYN_GetAndroidExternalStoragePath();
    ASSERT_NE(ext, nullptr) << VYN_GetError();
    EXPECT_EQ(fs::path(ext), fs::current_path() / "rel-external");
    const char *cached = VYN_GetAndroidCachePath();
    ASSERT_NE(cached, nullptr) << VYN_GetError();
    EXPECT_EQ(fs::path(cached), fs::current_path() / "rel-cache");
    EXPECT_EQ(HostCount("getExternalFilesDir(null)"), 1);

    HostClear();
    // EXPECT_EQ compares the pointers here, not the text, so the very same string must be
    // returned.
    EXPECT_EQ(VYN_GetAndroidInternalStoragePath(), internal);
    EXPECT_EQ(VYN_GetAndroidExternalStoragePath(), ext);
    EXPECT_EQ(VYN_GetAndroidCachePath(), cached);
    EXPECT_EQ(HostCalls(), "") << "kept, not asked again";

    env->DeleteLocalRef(files);
    env->DeleteLocalRef(external);
    env->DeleteLocalRef(cache);
    fs::remove_all(base);
}

TEST_F(JvmHost, ExternalStorageStateMapsTheHostsText)
{
    // "mounted" sets the two lowest bits and "mounted_ro" only the lowest. Other text, including
    // an empty string, gives no bits.
    const struct {
        const char *state;
        uint32_t bits;
    } cases[] = { { "mounted", 3 }, { "mounted_ro", 1 }, { "removed", 0 }, { "", 0 } };
    for (const auto &c : cases) {
        jstring s = Str(c.state);
        CallVoid("android/os/Environment", "setExternalStorageState", "(Ljava/lang/String;)V", s);
        env->DeleteLocalRef(s);
        EXPECT_EQ(VYN_GetAndroidExternalStorageState(), c.bits) << c.state;
    }
    // Every call balances its local frame (CheckJNI would report overflowing references).
    for (int i = 0; i < 10000; ++i) {
        VYN_GetAndroidExternalStorageState();
    }
    EXPECT_FALSE(VmWarned()) << VmOutput();
}

TEST_F(JvmHost, ActivityIsTheHostsObjectAsALocalReference)
{
    jobject activity = static_cast<jobject>(VYN_GetAndroidActivity());
    ASSERT_NE(activity, nullptr) << VYN_GetError();
    jobject expected = CallObject(kActivity, "activityObject", "()Landroid/app/Activity;");
    // Two references to one Java object can have different values, so they are compared through
    // JNI and not with ==.
    EXPECT_TRUE(env->IsSameObject(activity, expected));
    EXPECT_EQ(env->GetObjectRefType(activity), JNILocalRefType);
    // The local reference is the caller's to delete, which is why its type is checked first.
    env->DeleteLocalRef(activity);
    env->DeleteLocalRef(expected);
}

TEST_F(JvmHost, SDKVersionIsReadOnceFromTheProperty)
{
    ASSERT_TRUE(vyn_standin_set_property("ro.build.version.sdk", "28"));
    EXPECT_EQ(VYN_GetAndroidSDKVersion(), 28);
    // The property now reads 33, but the version must stay at the 28 read first. This works only
    // if nothing in the process asked for the version earlier.
    ASSERT_TRUE(vyn_standin_set_property("ro.build.version.sdk", "33"));
    EXPECT_EQ(VYN_GetAndroidSDKVersion(), 28);
    vyn_standin_clear_properties();
}

TEST_F(JvmHost, ManifestEnvironmentIsRequestedOnceAtStartUp)
{
    VYN_SetMainReady();
    ASSERT_TRUE(VYN_Init(0)) << VYN_GetError();
    const int asked = CallInt(kActivity, "getManifestRequests", "()I");
    EXPECT_EQ(asked, 1);
    VYN_Quit();
    // Starts the library a second time after a full quit; the host's request count must stay as it
    // was.
    ASSERT_TRUE(VYN_Init(0));
    EXPECT_EQ(CallInt(kActivity, "getManifestRequests", "()I"), asked) << "loaded for the process's life";
}

} // namespace

// ---- the package name behind the application's metadata

namespace {

// A null name is allowed and makes the host report no package name.
void SetPackageName(const char *name)
{
    jstring text = Str(name);
    CallVoid("android/app/Activity", "setPackageName", "(Ljava/lang/String;)V", text);
    env->DeleteLocalRef(text);
}

int PackageNameRequests()
{
    return CallInt("android/app/Activity", "getPackageNameRequests", "()I");
}

class PackageName : public JvmHost {
protected:
    void TearDown() override
    {
        // The host would otherwise keep the test's name, which later tests could pick up through
        // the metadata.
        SetPackageName("org.libvyn.standin");
        JvmHost::TearDown();
    }
};

TEST_F(PackageName, NameFallsBackToThePackageNameAskedOnceUntilQuit)
{
    SetPackageName("org.example.standin");
    // The counter may have moved in earlier tests, so the checks compare with this value. The two
    // queries before the quit add 1 together, and the one after it adds another.
    const int before = PackageNameRequests();
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "org.example.standin");
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "org.example.standin");
    EXPECT_EQ(PackageNameRequests(), before + 1);
    // The quit drops the kept name, which is why the renamed package is seen below.
    VYN_Quit();
    SetPackageName("org.example.renamed");
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "org.example.renamed");
    EXPECT_EQ(PackageNameRequests(), before + 2) << "asked again after VYN_Quit";
}

TEST_F(PackageName, NoNameOrNoContextGivesTheGenericName)
{
    SetPackageName(nullptr);
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "VYN Application");
    // Without this quit, the result of the first query could be reused and the missing context
    // would go unnoticed.
    VYN_Quit();
    CallVoid(kActivity, "setContextMode", "(I)V", 1);
    VYN_ClearError();
    // The name is the same generic one as before; the error text is what tells a missing context
    // from a missing name.
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "VYN Application");
    EXPECT_STREQ(VYN_GetError(), "Couldn't get Android context!");
}

} // namespace
