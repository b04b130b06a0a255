/*
 * Brings up the "android" video driver for each test and takes it down again. SetUp empties the
 * host's call record and the log, reports the screen metrics, creates a native window and hands
 * its handle to the host, and only then starts video. TearDown goes the other way. CreateGLWindow
 * and DrawAndSwap share the GL pointers in gl_, which are loaded on the first draw.
 */
#include "android_fixture.h"

#include <vyn_standin/log_capture.h>

namespace androidtest {

namespace {

// Runs during static initialisation, ahead of the tests; GoogleTest takes ownership of the
// environment and deletes it.
const auto *const g_host = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

constexpr const char *kActivity = "org/libvyn/app/VYNActivity";

} // namespace

bool GLCalls::Load()
{
    ClearColor = reinterpret_cast<void (*)(float, float, float, float)>(VYN_GL_GetProcAddress("glClearColor"));
    Clear = reinterpret_cast<void (*)(unsigned int)>(VYN_GL_GetProcAddress("glClear"));
    Finish = reinterpret_cast<void (*)(void)>(VYN_GL_GetProcAddress("glFinish"));
    return ClearColor && Clear && Finish;
}

void AndroidVideo::SetUp()
{
    HostClear();
    vyn_standin_log_clear();
    UiNative("nativeSetScreenResolution", "(IIIIFF)V", { I(640), I(480), I(1080), I(1920), F(2.0f), F(60.0f) });
    handle_ = vyn_standin_window_create(640, 480);
    ASSERT_NE(handle_, 0);
    ASSERT_EQ(vyn_standin_window_has_x11(), 1) << "the X server did not take the window";
    SetSurfaceHandle(handle_);
    ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    ASSERT_STREQ(VYN_GetCurrentVideoDriver(), "android");
}

void AndroidVideo::TearDown()
{
    // Video stops first, while the native window it may still draw to exists.
    VYN_Quit();
    SetSurfaceHandle(0);
    vyn_standin_window_destroy(handle_);
    // The Java host outlives the single test, so answers a test changed are put back here for the
    // next one.
    CallVoid(kActivity, "setDeviceKinds", "(ZZ)V", JNI_FALSE, JNI_FALSE);
    CallVoid(kActivity, "setCustomCursorAnswer", "(I)V", 1);
    CallVoid(kActivity, "setRelativeMouseSupported", "(Z)V", JNI_TRUE);
    CallVoid(kActivity, "setAnswer", "(Z)V", JNI_TRUE);
    CallVoid(kActivity, "setMinimizeOnFocusLoss", "(Z)V", JNI_FALSE);
}

VYN_Window *AndroidVideo::CreateGLWindow()
{
    VYN_Window *window = VYN_CreateWindow("gl", 320, 200, VYN_WINDOW_OPENGL);
    EXPECT_NE(window, nullptr) << VYN_GetError();
    return window;
}

bool AndroidVideo::DrawAndSwap(VYN_Window *window, float r, float g, float b)
{
    if (!gl_.ClearColor && !gl_.Load()) {
        return false;
    }
    gl_.ClearColor(r, g, b, 1.0f);
    gl_.Clear(0x4000); // GL_COLOR_BUFFER_BIT
    const bool swapped = VYN_GL_SwapWindow(window);
    gl_.Finish();
    return swapped;
}

} // namespace androidtest
