// Contexts of OPENGL windows and the per-thread current window and context.
#include "VYN_internal.h"

#include "video/egl/egl_internal.h"

namespace {

// A thread's view of what it has current. The pointers mean something only while generation equals
// the one in the shared GL state, so read them through Current().
struct CurrentPair {
    unsigned generation;
    VYN_Window *window;
    VYN_GLContextState *context;
};
thread_local CurrentPair t_current;

// One thread cannot clear another's slot, so stale slots are found by comparison on the next use.
// A slot stamped 3 while the state is at 4 is reset to { 4, null, null } before anyone sees its
// pointers.
CurrentPair &Current()
{
    // Slots written while an earlier library (or video session) was loaded name nothing now.
    if (t_current.generation != VYN_GL_GetState()->generation) {
        t_current = { VYN_GL_GetState()->generation, nullptr, nullptr };
    }
    return t_current;
}

// Updates both records: the pair belongs to the calling thread, while the device fields are shared
// and hold whatever was set last by any thread.
void SetCurrent(VideoDevice *device, VYN_Window *window, VYN_GLContextState *context)
{
    CurrentPair &pair = Current();
    pair.window = window;
    pair.context = context;
    device->current_gl_window = window;
    device->current_gl_context = context;
}

// Checks the window first because its flags are read next. VYN_SetError yields false, so a window
// without the OPENGL flag fails with a message in the same expression.
bool IsOpenGLWindow(VYN_Window *window)
{
    return VYN_CheckWindow(window) &&
           ((window->flags & VYN_WINDOW_OPENGL) || VYN_SetError("The specified window isn't an OpenGL window"));
}

using CapFn = void(VYNCALL *)(unsigned int cap);
using GetStringFn = const unsigned char *(VYNCALL *)(unsigned int name);

// Needs a current context, since it reads GL strings and changes GL state. An unset or empty hint,
// or a context without the switch, leaves the state as it is.
void ApplyForcedSRGB()
{
    const char *hint = VYN_GetHint("VYN_OPENGL_FORCE_SRGB_FRAMEBUFFER");
    if (!hint || !*hint) {
        return;
    }
    const bool enable = VYN_GetHintBoolean("VYN_OPENGL_FORCE_SRGB_FRAMEBUFFER", false);
    bool supported;
    // ES has the switch only through an extension. Otherwise major version 3 is enough, so "3.3.0"
    // parses to 3 and passes, and older versions need one of the two extensions.
    if (VYN_GL_GetState()->attr[VYN_GL_CONTEXT_PROFILE_MASK] == VYN_GL_CONTEXT_PROFILE_ES) {
        supported = VYN_GL_ExtensionSupported("GL_EXT_sRGB_write_control");
    } else {
        auto getString = reinterpret_cast<GetStringFn>(VYN_GL_GetProcAddress("glGetString"));
        const char *version = getString ? reinterpret_cast<const char *>(getString(0x1F02)) : nullptr;
        supported = (version && VYN_atoi(version) >= 3) || VYN_GL_ExtensionSupported("GL_EXT_framebuffer_sRGB") ||
                    VYN_GL_ExtensionSupported("GL_ARB_framebuffer_sRGB");
    }
    if (!supported) {
        return;
    }
    // glEnable and glDisable take the same single argument, so one pointer type serves both.
    auto fn = reinterpret_cast<CapFn>(VYN_GL_GetProcAddress(enable ? "glEnable" : "glDisable"));
    if (fn) {
        fn(0x8DB9);
    }
}

} // namespace

VYN_GLContext VYN_GL_CreateContext(VYN_Window *window)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    if (!IsOpenGLWindow(window)) {
        return nullptr;
    }
    if (!device->GL_CreateContext) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    VYN_GLContextState *context = device->GL_CreateContext(device, window);
    if (!context) {
        return nullptr;
    }
    // The driver hook is expected to leave the new context current, so the pair is recorded
    // without a GL_MakeCurrent call. The sRGB step follows because it works on that context.
    SetCurrent(device, window, context);
    ApplyForcedSRGB();
    return context;
}

bool VYN_GL_MakeCurrent(VYN_Window *window, VYN_GLContext context)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    CurrentPair &pair = Current();
    // Asking for the pair this thread already has succeeds without reaching the driver, which
    // avoids a costly rebind.
    if (window == pair.window && context == pair.context) {
        return true;
    }
    // A null context means release, so the window is dropped and not validated. A context without
    // a window is accepted only where surfaceless use is supported.
    if (!context) {
        window = nullptr;
    } else if (window) {
        if (!IsOpenGLWindow(window)) {
            return false;
        }
    } else if (!VYN_GL_GetState()->surfaceless_supported) {
        return VYN_SetError("Use of OpenGL without a window is not supported on this platform");
    }
    if (!device->GL_MakeCurrent) {
        return VYN_SetUnsupportedError();
    }
    // The records change only after the driver succeeds, so after a failure they still name the
    // previous pair.
    if (!device->GL_MakeCurrent(device, window, context)) {
        return false;
    }
    SetCurrent(device, window, context);
    return true;
}

VYN_Window *VYN_GL_GetCurrentWindow(void)
{
    if (!VYN_GetVideoDevice()) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    return Current().window;
}

VYN_GLContext VYN_GL_GetCurrentContext(void)
{
    if (!VYN_GetVideoDevice()) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    return Current().context;
}

bool VYN_GL_SetSwapInterval(int interval)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    // The interval applies to the current context, so the calling thread must have one before the
    // driver is asked.
    if (!Current().context) {
        return VYN_SetError("No OpenGL context has been made current");
    }
    if (!device->GL_SetSwapInterval) {
        return VYN_SetError("Setting the swap interval is not supported");
    }
    return device->GL_SetSwapInterval(device, interval);
}

bool VYN_GL_GetSwapInterval(int *interval)
{
    if (!interval) {
        // The pointer is checked before anything else because 0 is written through it next; the
        // later failures therefore all leave the interval at 0.
        return VYN_SetInvalidParamError("interval");
    }
    *interval = 0;
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_SetError("no video driver");
    }
    if (!Current().context) {
        return VYN_SetError("no current context");
    }
    if (!device->GL_GetSwapInterval) {
        return VYN_SetError("not implemented");
    }
    return device->GL_GetSwapInterval(device, interval);
}

bool VYN_GL_SwapWindow(VYN_Window *window)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    if (!IsOpenGLWindow(window)) {
        return false;
    }
    // Compares with this thread's pair, so a window that is current only on another thread is
    // refused.
    if (Current().window != window) {
        return VYN_SetError("The specified window has not been made current");
    }
    if (!device->GL_SwapWindow) {
        return VYN_SetUnsupportedError();
    }
    return device->GL_SwapWindow(device, window);
}

bool VYN_GL_DestroyContext(VYN_GLContext context)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    if (!context) {
        return VYN_SetInvalidParamError("context");
    }
    // A context that is current here is released before it is destroyed, so the pair does not keep
    // a pointer to it. Only the calling thread's pair is examined.
    if (Current().context == context) {
        VYN_GL_MakeCurrent(nullptr, nullptr);
    }
    if (!device->GL_DestroyContext) {
        return VYN_SetUnsupportedError();
    }
    return device->GL_DestroyContext(device, context);
}

// Meant to run while the window still exists: it unbinds the window if this thread has it current,
// so no later call compares against or swaps a dead pointer. The context itself survives.
void VYN_GL_ReleaseWindow(VYN_Window *window)
{
    if (window && Current().window == window) {
        VYN_GL_MakeCurrent(nullptr, nullptr);
    }
}
