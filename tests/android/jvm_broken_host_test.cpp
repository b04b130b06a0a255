// Hosts that do not match the library: a missing class, a missing callback, a native with
// the wrong signature. Each case needs a VM of its own (one per process, as ctest runs them).
#include "VYN.h"
#include "jvm_support.h"

// Starts a Java VM on an incomplete or mismatched set of host classes, calls the library's
// JNI_OnLoad in it directly and checks how far the damage spreads. Load must come first in a test,
// since it brings up the VM and env that the other helpers use. SetupAll then runs the setup
// natives of the host classes, and TearDown shuts the library down before the VM. Results are
// judged from the captured log and from calls that should still work.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *vm, void *reserved);

using namespace jvmtest;

namespace {

class BrokenHost : public ::testing::Test {
protected:
    void Load(const char *class_path)
    {
        std::string why;
        if (!StartVm(class_path, &why)) {
            GTEST_SKIP() << why;
        }
        // Emptied before JNI_OnLoad so that Logged sees what registration printed and nothing from
        // VM start-up.
        ClearLog();
        EXPECT_EQ(JNI_OnLoad(vm, nullptr), 0x10004);
        EXPECT_FALSE(env->ExceptionCheck()) << "an exception left pending makes System.loadLibrary throw";
        env->ExceptionClear();
        // Set last, so TearDown leaves the library and the VM alone when start-up failed.
        loaded_ = true;
    }
    void SetupAll()
    {
        CallVoid("org/libvyn/app/VYNActivity", "nativeSetupJNI", "()V");
        CallVoid("org/libvyn/app/VYNAudioManager", "nativeSetupJNI", "()V");
        // JNI forbids FindClass while an exception is pending, so one left by the calls above ends
        // the sequence here.
        if (!env->ExceptionCheck()) {
            jclass cls = env->FindClass("org/libvyn/app/VYNControllerManager");
            jmethodID setup = env->GetStaticMethodID(cls, "nativeSetupJNI", "()V");
            env->CallStaticVoidMethod(cls, setup);
            // Unregistered natives throw UnsatisfiedLinkError; that is the host's problem.
            env->ExceptionClear();
            env->DeleteLocalRef(cls);
        }
    }
    void TearDown() override
    {
        if (loaded_) {
            // Needs the VM still running, so it comes before StopVm; the warning check follows it
            // to include whatever shutdown triggers.
            VYN_Quit();
            EXPECT_FALSE(VmWarned()) << VmOutput();
            StopVm();
        }
    }
    bool loaded_ = false;
};

TEST_F(BrokenHost, AMissingClassIsLoggedAndTheOthersWork)
{
    Load(VYN_JAVA_BROKEN_NO_HID);
    EXPECT_TRUE(Logged("Failed to register methods of org/libvyn/app/HIDDeviceManager"));
    EXPECT_FALSE(Logged("Failed to register methods of org/libvyn/app/VYNActivity"));
    EXPECT_EQ(CallString("org/libvyn/app/VYNActivity", "nativeGetVersion", "()Ljava/lang/String;"), "3.4.16");
    SetupAll();
    EXPECT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
}

TEST_F(BrokenHost, AMissingCallbackIsAWarningAndItsFeatureFails)
{
    Load(VYN_JAVA_BROKEN_MISSING_CALLBACK);
    SetupAll();
    EXPECT_TRUE(Logged("Missing some Java callbacks, do you have the latest version of VYNActivity.java?"));
    EXPECT_FALSE(VYN_IsDeXMode());
    CallVoid("org/libvyn/app/VYNActivity", "setDevice", "(ZZ)V", JNI_TRUE, JNI_FALSE);
    EXPECT_TRUE(VYN_IsTablet()) << "the methods that exist still work";
    EXPECT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
}

TEST_F(BrokenHost, ASignatureTypoFailsThatClassOnly)
{
    Load(VYN_JAVA_BROKEN_SIGNATURE_TYPO);
    EXPECT_TRUE(Logged("Failed to register methods of org/libvyn/app/VYNControllerManager"));
    EXPECT_FALSE(Logged("Failed to register methods of org/libvyn/app/VYNActivity"));
    EXPECT_FALSE(Logged("Failed to register methods of org/libvyn/app/HIDDeviceManager"));
    EXPECT_EQ(CallString("org/libvyn/app/VYNActivity", "nativeGetVersion", "()Ljava/lang/String;"), "3.4.16");
}

} // namespace
