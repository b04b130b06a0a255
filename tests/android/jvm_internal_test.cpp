// Internal counts of the bridge under a real Java VM: the lifecycle queue after a burst of
// events from a Java thread, and the balance of local frames.
#include "VYN_internal.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"
#include "android/jni_bridge.h"
#include "jvm_support.h"

using namespace jvmtest;

namespace {

// Checks two internal counts of the JNI bridge in a Java VM provided by a global test environment,
// registered during static initialisation. The fixture runs the activity's native setup before
// VYN_Init and quits after each test. One test follows events from a Java thread through the
// lifecycle queue to the pump; the other compares open local frames around many calls.
const auto *const g_host = ::testing::AddGlobalTestEnvironment(new HostEnvironment(VYN_JAVA_STANDIN_CLASSES));

class JvmInternal : public ::testing::Test {
protected:
    void SetUp() override
    {
        CallVoid("org/libvyn/app/VYNActivity", "nativeSetupJNI", "()V");
        VYN_SetMainReady();
        ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
    }
    void TearDown() override
    {
        VYN_Quit();
        EXPECT_FALSE(VmWarned()) << VmOutput();
    }
};

TEST_F(JvmInternal, EventsPushedFromAJavaThreadLeaveOneWake)
{
    uint32_t pending[8];
    ASSERT_EQ(Android_GetPendingLifecycleCommands(pending, 8), 0);
    jstring what = Str("locale");
    CallVoid("org/libvyn/test/Host", "onThread", "(Ljava/lang/String;I)V", what, 10);
    env->DeleteLocalRef(what);
    // Ten pushes leave one wake, not one per event.
    ASSERT_EQ(Android_GetPendingLifecycleCommands(pending, 8), 1);
    EXPECT_EQ(pending[0], uint32_t(VYN_ANDROID_LIFECYCLE_WAKE));
    VYN_PumpEvents();
    EXPECT_EQ(Android_GetPendingLifecycleCommands(pending, 8), 0) << "consumed by the pump";
    EXPECT_EQ(VYN_PeepEvents(nullptr, 0, VYN_PEEKEVENT, VYN_EVENT_LOCALE_CHANGED, VYN_EVENT_LOCALE_CHANGED), 10);
}

TEST_F(JvmInternal, LocalFramesAreBalanced)
{
    const int before = Android_JNI_OpenLocalFrameCount();
    // One frame leaked per round would leave the count 10000 too high.
    for (int i = 0; i < 10000; ++i) {
        VYN_GetAndroidExternalStorageState();
        VYN_GetPowerInfo(nullptr, nullptr);
    }
    EXPECT_EQ(Android_JNI_OpenLocalFrameCount(), before);
}

} // namespace
