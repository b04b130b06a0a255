// The window on the host's surface: creation, GL output read back from the X window, the
// surface replaced by the host, pause and resume with the context, quit, fullscreen on DeX.
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "android_fixture.h"

using namespace androidtest;

namespace {

// Follows the application window through the life of the host's surface, checking reference
// counts, window properties and pixels read back from the native window. The natives run on the UI
// thread and some only queue work: a pause or resume takes effect when the application pumps
// events, which the tests do by draining. Application events bypass the queue and are therefore
// recorded by a watcher. Tests that pause and carry on in one thread turn blocking off first and
// restart video, because otherwise the pump would wait for a resume that never comes.
constexpr const char *kWindowProperty = "VYN.window.android.window";
constexpr const char *kSurfaceProperty = "VYN.window.android.surface";
// Colours are 24-bit RGB, held as 64-bit values to match what the pixel wait returns.
constexpr int64_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr int kPixelWaitMS = 5000; // generous: only a failing case waits it out

// Application events reach watchers synchronously (they are not queued).
struct Watch {
    std::mutex lock;
    std::vector<uint32_t> types;
    // Kept apart from the list and atomic, so that another thread can poll it without taking the
    // lock.
    std::atomic<bool> background{ false };

    // Static because the watch interface takes a plain function, and the object comes back through
    // the user data pointer.
    static bool Record(void *userdata, VYN_Event *event)
    {
        auto *self = static_cast<Watch *>(userdata);
        std::lock_guard<std::mutex> guard(self->lock);
        self->types.push_back(event->type);
        if (event->type == VYN_EVENT_DID_ENTER_BACKGROUND) {
            self->background = true;
        }
        return true;
    }
    int Count(uint32_t type)
    {
        std::lock_guard<std::mutex> guard(lock);
        int n = 0;
        for (uint32_t t : types) {
            // The comparison adds 1 for a match and 0 otherwise.
            n += t == type;
        }
        return n;
    }
};

void *Prop(VYN_Window *window, const char *name)
{
    // The default is null, so a property that was never set and one that was cleared look the same
    // to the tests.
    return VYN_GetPointerProperty(VYN_GetWindowProperties(window), name, nullptr);
}

void *AsPointer(int64_t handle)
{
    // The handle is 64 bits wide as in a Java long, and goes through intptr_t to get the width of
    // a pointer.
    return reinterpret_cast<void *>(static_cast<intptr_t>(handle));
}

class AndroidWindow : public AndroidVideo {};

TEST_F(AndroidWindow, GLWindowOnTheHostSurfaceShowsWhatIsDrawn)
{
    VYN_Window *window = CreateGLWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Prop(window, kWindowProperty), AsPointer(handle_));
    EXPECT_NE(Prop(window, kSurfaceProperty), nullptr);
    // The driver holds exactly one reference to the native window for as long as its window
    // exists.
    EXPECT_EQ(vyn_standin_window_refcount(handle_), 1);

    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    // The comparisons in the draw call become 1 or 0, so red is drawn as (1, 0, 0) and green as
    // (0, 1, 0). The second colour proves that a later swap arrives too.
    for (int64_t colour : { kRed, kGreen }) {
        ASSERT_TRUE(DrawAndSwap(window, colour == kRed, colour == kGreen, 0.0f)) << VYN_GetError();
        EXPECT_EQ(vyn_standin_window_wait_pixel(handle_, 10, 10, colour, kPixelWaitMS), colour);
        // Points near opposite corners of the 640 by 480 surface show that the whole of it is
        // covered, not just the requested size.
        EXPECT_EQ(vyn_standin_window_wait_pixel(handle_, 630, 470, colour, kPixelWaitMS), colour);
    }
    EXPECT_TRUE(VYN_GL_DestroyContext(context));
    VYN_DestroyWindow(window);
    EXPECT_EQ(vyn_standin_window_refcount(handle_), 0);
}

TEST_F(AndroidWindow, CreationAsksForOrientationAndTakesTheSurfaceSize)
{
    // The case without a hint has to come first, because the hint set for the second one stays in
    // force.
    const struct {
        const char *hint;
        const char *call;
    } cases[] = {
        { nullptr, "setOrientation(320,200,false,)" },
        { "LandscapeLeft Portrait", "setOrientation(320,200,false,LandscapeLeft Portrait)" },
    };
    for (const auto &c : cases) {
        if (c.hint) {
            VYN_SetHint("VYN_ORIENTATIONS", c.hint);
        }
        HostClear();
        VYN_Window *window = VYN_CreateWindow("plain", 320, 200, 0);
        ASSERT_NE(window, nullptr) << VYN_GetError();
        EXPECT_EQ(HostCount(c.call), 1) << HostCalls();
        // The starting values differ from the expected ones, so a getter that writes nothing would
        // be caught.
        int x = -1, y = -1, w = 0, h = 0;
        VYN_GetWindowPosition(window, &x, &y);
        VYN_GetWindowSize(window, &w, &h);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        // The size comes from the surface and not from the 320 by 200 asked for, although the host
        // was told the requested size.
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_EQ(Prop(window, kWindowProperty), AsPointer(handle_));
        EXPECT_EQ(Prop(window, kSurfaceProperty), nullptr) << "no EGL surface without OPENGL";
        EXPECT_EQ(vyn_standin_window_refcount(handle_), 1);
        VYN_DestroyWindow(window);
        EXPECT_EQ(vyn_standin_window_refcount(handle_), 0);
    }
}

TEST_F(AndroidWindow, ASecondWindowFailsAndLeavesTheFirst)
{
    VYN_Window *first = CreateGLWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(VYN_CreateWindow("second", 100, 100, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Android only supports one window");
    // The refused window must neither take a reference of its own nor release that of the first.
    EXPECT_EQ(vyn_standin_window_refcount(handle_), 1);
    ASSERT_NE(VYN_GL_CreateContext(first), nullptr) << VYN_GetError();
    EXPECT_TRUE(DrawAndSwap(first, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(vyn_standin_window_wait_pixel(handle_, 5, 5, kBlue, kPixelWaitMS), kBlue);
}

TEST_F(AndroidWindow, WithoutAHostSurfaceNoWindowIsMade)
{
    // A handle of 0 makes the host answer that it has no surface.
    SetSurfaceHandle(0);
    EXPECT_EQ(VYN_CreateWindow("none", 100, 100, VYN_WINDOW_OPENGL), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Could not fetch native window");
    EXPECT_EQ(vyn_standin_window_refcount(handle_), 0);
    // The driver forgot the failed window: the next one is made.
    SetSurfaceHandle(handle_);
    EXPECT_NE(VYN_CreateWindow("again", 100, 100, 0), nullptr) << VYN_GetError();
}

// The host takes the surface away while the application's context is still bound to it and
// then gives a new one: drawing goes on in the new surface without a pause.
TEST_F(AndroidWindow, ASurfaceReplacedWithoutAPauseKeepsTheOutput)
{
    VYN_Window *window = CreateGLWindow();
    ASSERT_NE(window, nullptr);
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    ASSERT_TRUE(DrawAndSwap(window, 1.0f, 0.0f, 0.0f));

    std::string destroy_error;
    // The error is read inside the same lambda, right after the native and on the thread that ran
    // it. Reading it later from the test's thread could show a different message.
    OnUiThread([&](JNIEnv *e) {
        jclass cls = e->FindClass("org/libvyn/app/VYNActivity");
        e->CallStaticVoidMethod(cls, e->GetStaticMethodID(cls, "onNativeSurfaceDestroyed", "()V"));
        destroy_error = VYN_GetError();
        e->DeleteLocalRef(cls);
    });
    EXPECT_EQ(destroy_error, "Try to release egl_surface with context probably still active");
    // The message above is a complaint and not a refusal: the driver still lets go of the surface,
    // drops its reference and clears both properties.
    EXPECT_EQ(vyn_standin_window_refcount(handle_), 0);
    EXPECT_EQ(Prop(window, kWindowProperty), nullptr);
    EXPECT_EQ(Prop(window, kSurfaceProperty), nullptr);

    // The test owns this second native window and destroys it at the end, after the driver has
    // given up its reference.
    const int64_t second = vyn_standin_window_create(640, 480);
    ASSERT_NE(second, 0);
    SetSurfaceHandle(second);
    UiNative("onNativeSurfaceCreated", "()V");
    UiNative("onNativeSurfaceChanged", "()V");
    EXPECT_EQ(Prop(window, kWindowProperty), AsPointer(second));
    EXPECT_NE(Prop(window, kSurfaceProperty), nullptr);
    EXPECT_EQ(vyn_standin_window_refcount(second), 1);

    // The application keeps its loop: poll, make current (same pair), draw, swap.
    DrainEvents();
    // Window and context are the same pair as before, but the EGL surface beneath them is new. The
    // call must not be skipped as a repeat, or drawing would go nowhere.
    EXPECT_TRUE(VYN_GL_MakeCurrent(window, context));
    ASSERT_TRUE(DrawAndSwap(window, 0.0f, 1.0f, 0.0f)) << VYN_GetError();
    EXPECT_EQ(vyn_standin_window_wait_pixel(second, 20, 20, kGreen, kPixelWaitMS), kGreen);
    // A second frame shows that the new surface keeps working and that the first was no leftover.
    ASSERT_TRUE(DrawAndSwap(window, 0.0f, 0.0f, 1.0f)) << VYN_GetError();
    EXPECT_EQ(vyn_standin_window_wait_pixel(second, 20, 20, kBlue, kPixelWaitMS), kBlue);

    VYN_DestroyWindow(window);
    EXPECT_EQ(vyn_standin_window_refcount(second), 0);
    vyn_standin_window_destroy(second);
}

TEST_F(AndroidWindow, PauseReleasesTheContextAndResumeRestoresIt)
{
    // With blocking on, the drain after the pause would wait for a resume that this same thread
    // only sends later.
    VYN_SetHint("VYN_ANDROID_BLOCK_ON_PAUSE", "0");
    VYN_QuitSubSystem(VYN_INIT_VIDEO); // the hint is read when events start
    ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    VYN_Window *window = CreateGLWindow();
    ASSERT_NE(window, nullptr);
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    ASSERT_TRUE(VYN_GL_SetSwapInterval(1)) << VYN_GetError();
    Watch watch;
    ASSERT_TRUE(VYN_AddEventWatch(Watch::Record, &watch));

    UiNative("nativePause", "()V");
    // The pause is only queued by the native. Draining makes the driver act on it, back up the
    // context and release it.
    DrainEvents();
    EXPECT_EQ(watch.Count(VYN_EVENT_WILL_ENTER_BACKGROUND), 1);
    EXPECT_EQ(watch.Count(VYN_EVENT_DID_ENTER_BACKGROUND), 1);
    EXPECT_EQ(VYN_GL_GetCurrentContext(), nullptr);

    // Paused, the surface may go at once: the context is no longer bound to it.
    UiNative("onNativeSurfaceDestroyed", "()V");
    EXPECT_EQ(vyn_standin_window_refcount(handle_), 0);
    UiNative("onNativeSurfaceCreated", "()V");
    UiNative("onNativeSurfaceChanged", "()V");
    EXPECT_EQ(vyn_standin_window_refcount(handle_), 1);

    UiNative("nativeResume", "()V");
    const std::vector<VYN_Event> events = DrainEvents();
    EXPECT_EQ(watch.Count(VYN_EVENT_WILL_ENTER_FOREGROUND), 1);
    EXPECT_EQ(watch.Count(VYN_EVENT_DID_ENTER_FOREGROUND), 1);
    // The context survived the pause, so the application's GL objects are still valid and no reset
    // may be announced.
    EXPECT_EQ(CountEvents(events, VYN_EVENT_RENDER_DEVICE_RESET), 0);
    // The driver makes the context current again by itself, so the application can go on drawing
    // without a call of its own.
    EXPECT_EQ(VYN_GL_GetCurrentContext(), context);
    int interval = -1;
    EXPECT_TRUE(VYN_GL_GetSwapInterval(&interval));
    EXPECT_EQ(interval, 1);
    ASSERT_TRUE(DrawAndSwap(window, 1.0f, 0.0f, 0.0f)) << VYN_GetError();
    EXPECT_EQ(vyn_standin_window_wait_pixel(handle_, 1, 1, kRed, kPixelWaitMS), kRed);
    // The watch points at a local variable, so it has to be removed before that goes out of scope.
    VYN_RemoveEventWatch(Watch::Record, &watch);
}

TEST_F(AndroidWindow, WithBlockingOnAPausedApplicationWaitsForResume)
{
    VYN_Window *window = CreateGLWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(VYN_GL_CreateContext(window), nullptr) << VYN_GetError();
    Watch watch;
    ASSERT_TRUE(VYN_AddEventWatch(Watch::Record, &watch));
    std::atomic<bool> resumed{ false };

    UiNative("nativePause", "()V");
    std::thread host([&] {
        // Starts the delay only once the application has really entered the background, so a slow
        // start cannot shorten it.
        while (!watch.background) {
            std::this_thread::yield();
        }
        // Longer than the application's wait: returning before this would be a failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Set before the native is called, because the application may wake as soon as the resume
        // arrives and check the flag.
        resumed = true;
        UiNative("nativeResume", "()V");
    });
    VYN_Event event;
    // Pumping takes the queued pause and then blocks. Without blocking, the call would be back
    // after about 300 ms, while the flag is set only 400 ms after the background event.
    VYN_WaitEventTimeout(&event, 300);
    EXPECT_TRUE(resumed) << "the pump returned while the activity was paused";
    host.join();
    DrainEvents();
    EXPECT_EQ(watch.Count(VYN_EVENT_DID_ENTER_FOREGROUND), 1);
    VYN_RemoveEventWatch(Watch::Record, &watch);
}

TEST_F(AndroidWindow, AContextLostWhilePausedIsRecreatedAndTheRenderDeviceReset)
{
    VYN_SetHint("VYN_ANDROID_BLOCK_ON_PAUSE", "0");
    VYN_QuitSubSystem(VYN_INIT_VIDEO);
    ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    VYN_Window *window = CreateGLWindow();
    ASSERT_NE(window, nullptr);
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();

    UiNative("nativePause", "()V");
    DrainEvents();
    // The context must not be current here, because EGL only marks a current context for deletion
    // and destroys it later.
    ASSERT_EQ(VYN_GL_GetCurrentContext(), nullptr);
    // The platform drops the released context, as Android may while in the background.
    auto destroy = reinterpret_cast<unsigned (*)(void *, void *)>(VYN_EGL_GetProcAddress("eglDestroyContext"));
    ASSERT_NE(destroy, nullptr);
    ASSERT_EQ(destroy(VYN_EGL_GetCurrentDisplay(), context), 1u);

    UiNative("nativeResume", "()V");
    const std::vector<VYN_Event> events = DrainEvents();
    // The new context has none of the application's textures, buffers or shaders. This event tells
    // it to create them again.
    ASSERT_EQ(CountEvents(events, VYN_EVENT_RENDER_DEVICE_RESET), 1);
    for (const VYN_Event &event : events) {
        if (event.type == VYN_EVENT_RENDER_DEVICE_RESET) {
            EXPECT_EQ(event.render.windowID, VYN_GetWindowID(window));
        }
    }
    // The old context pointer is no longer valid, so the replacement is taken from the current
    // state.
    VYN_GLContext fresh = VYN_GL_GetCurrentContext();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), window);
    ASSERT_TRUE(DrawAndSwap(window, 0.0f, 1.0f, 0.0f)) << VYN_GetError();
    EXPECT_EQ(vyn_standin_window_wait_pixel(handle_, 3, 3, kGreen, kPixelWaitMS), kGreen);
}

TEST_F(AndroidWindow, APauseAndResumeThatMeetInTheQueueDoNothing)
{
    VYN_Window *window = CreateGLWindow();
    ASSERT_NE(window, nullptr);
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr);
    // Empties the queue before the watch is added, so that whatever appears later must come from
    // the pause and resume.
    DrainEvents();
    Watch watch;
    ASSERT_TRUE(VYN_AddEventWatch(Watch::Record, &watch));
    UiNative("nativePause", "()V");
    // Both natives run before the application pumps, so the pair cancels out. The context stays
    // current, and neither the queue nor the watcher sees anything.
    UiNative("nativeResume", "()V");
    EXPECT_TRUE(DrainEvents().empty());
    {
        std::lock_guard<std::mutex> guard(watch.lock);
        EXPECT_TRUE(watch.types.empty());
    }
    EXPECT_EQ(VYN_GL_GetCurrentContext(), context);
    VYN_RemoveEventWatch(Watch::Record, &watch);
}

TEST_F(AndroidWindow, SendQuitFlushesTheQueueTerminatesAndRefusesWindows)
{
    VYN_Event user;
    VYN_zero(user);
    user.type = VYN_EVENT_USER;
    // Something has to be waiting in the queue, so that the flush by the quit can be seen.
    ASSERT_TRUE(VYN_PushEvent(&user));
    Watch watch;
    ASSERT_TRUE(VYN_AddEventWatch(Watch::Record, &watch));
    UiNative("nativeSendQuit", "()V");
    const std::vector<VYN_Event> events = DrainEvents();
    EXPECT_EQ(CountEvents(events, VYN_EVENT_USER), 0) << "queued events are flushed first";
    EXPECT_EQ(CountEvents(events, VYN_EVENT_QUIT), 1);
    // Terminating is an application event and has to be looked for in the watcher, while the quit
    // event comes through the queue.
    EXPECT_EQ(watch.Count(VYN_EVENT_TERMINATING), 1);
    // After the quit the activity counts as destroyed, so creation fails for that reason even
    // though the host still has a surface.
    EXPECT_EQ(VYN_CreateWindow("late", 100, 100, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Android activity has been destroyed");
    VYN_RemoveEventWatch(Watch::Record, &watch);
}

TEST_F(AndroidWindow, FullscreenOnDeXFollowsTheNativeWindowAndReportsSizeFailures)
{
    VYN_Window *window = VYN_CreateWindow("dex", 320, 200, 0);
    ASSERT_NE(window, nullptr);
    DrainEvents();
    // The second flag makes the host report DeX, the desktop mode in which windows can have any
    // size. It is set before the request because the driver asks for it then.
    CallVoid("org/libvyn/app/VYNActivity", "setDeviceKinds", "(ZZ)V", JNI_FALSE, JNI_TRUE);
    // The native window changes first and no resize native is called, so the new size can only
    // come from the driver reading it during the fullscreen request.
    vyn_standin_window_set_size(handle_, 800, 600, 0);
    HostClear();
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true)) << VYN_GetError();
    EXPECT_EQ(HostCount("setWindowStyle(true)"), 1) << HostCalls();
    std::vector<VYN_Event> events = DrainEvents();
    bool resized = false;
    for (const VYN_Event &event : events) {
        if (event.type == VYN_EVENT_WINDOW_RESIZED) {
            // Later events overwrite the result, so the last resize has to be the one to 800 by
            // 600.
            resized = event.window.data1 == 800 && event.window.data2 == 600;
        }
    }
    EXPECT_TRUE(resized);

    // A size the platform cannot give is a failure, not a success with an error left behind.
    vyn_standin_window_set_size(handle_, -1, -1, 0);
    // Removes any earlier message, so the text checked below must come from this call.
    VYN_ClearError();
    EXPECT_FALSE(VYN_SetWindowFullscreen(window, false));
    EXPECT_STREQ(VYN_GetError(), "ANativeWindow_getWidth/Height() fails");
}

} // namespace
