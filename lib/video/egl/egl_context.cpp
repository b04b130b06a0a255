// EGL contexts: creation from the GL attributes, binding, swap interval and swaps.
#include "VYN_internal.h"

#include "video/egl/egl_internal.h"

namespace {

// Counts keys and values without the terminator, which is why the array in VYN_EGL_CreateContext
// has one slot more.
constexpr int kMaxAttribs = 30;

// A version that could not be parsed stays 0.0 and counts as older than 1.5, so callers then rely
// on the extension strings.
bool IsEGL15(const VYN_EGLData *egl)
{
    return egl->egl_version_major > 1 || (egl->egl_version_major == 1 && egl->egl_version_minor >= 5);
}

// Appends the callback's key/value pairs; the list keeps room for the terminator.
bool AppendCallbackAttribs(EGLint *attribs, int *n, EGLint *extra, const char *null_message,
                           const char *overflow_message)
{
    if (!extra) {
        return VYN_EGL_CallbackError(null_message);
    }
    bool ok = true;
    for (int i = 0; extra[i] != EGL_NONE; i += 2) {
        // With 28 slots used a pair still fits and fills the list to 30; with 30 used it is
        // refused, leaving the last slot for EGL_NONE.
        if (*n + 2 > kMaxAttribs) {
            ok = VYN_EGL_CallbackError(overflow_message);
            // Leaves the loop rather than the function, so that the callback's array, which this
            // function owns, is still freed.
            break;
        }
        attribs[(*n)++] = extra[i];
        attribs[(*n)++] = extra[i + 1];
    }
    VYN_free(extra);
    return ok;
}

} // namespace

bool VYN_EGL_CallbackError(const char *message)
{
    // Only this call fails: the library, its display and the live windows' surfaces stay.
    return VYN_SetError("%s", message);
}

// Creates a context for the chosen config and leaves it current on `surface`, so
// VYN_EGL_ChooseConfig must have run first. On failure it returns EGL_NO_CONTEXT with the error
// set, and a context that could not be bound is destroyed.
EGLContext VYN_EGL_CreateContext(VideoDevice *_this, EGLSurface surface)
{
    VYN_GLState *gl = VYN_GL_GetState();
    VYN_EGLData *egl = gl->egl;
    if (!egl) {
        VYN_SetError("EGL not initialized");
        return EGL_NO_CONTEXT;
    }
    const int *a = gl->attr;
    const int major = a[VYN_GL_CONTEXT_MAJOR_VERSION];
    const int minor = a[VYN_GL_CONTEXT_MINOR_VERSION];
    const int profile = a[VYN_GL_CONTEXT_PROFILE_MASK];
    int flags = a[VYN_GL_CONTEXT_FLAGS];
    EGLContext share = EGL_NO_CONTEXT;
    if (a[VYN_GL_SHARE_WITH_CURRENT_CONTEXT]) {
        share = reinterpret_cast<EGLContext>(VYN_GL_GetCurrentContext());
    }
    // Debugging is optional: where neither EGL 1.5 nor the extension offers it, the flag is
    // dropped instead of failing the creation. This comes before the test below, because a
    // remaining flag makes EGL_KHR_create_context a requirement.
    if ((flags & VYN_GL_CONTEXT_DEBUG_FLAG) && !IsEGL15(egl) && !VYN_EGL_HasExtension(_this, true, "EGL_KHR_debug")) {
        flags &= ~VYN_GL_CONTEXT_DEBUG_FLAG;
    }
    const bool non_es_bits = (profile & ~VYN_GL_CONTEXT_PROFILE_ES) != 0;

    EGLint attribs[kMaxAttribs + 1];
    int n = 0;
    // Decides whether the plain client version is enough. ES 2.0 and ES 3.0 without flags take the
    // simple branch; ES 3.1 and desktop 3.3 need the extension to name a minor version or profile.
    // Desktop 2.1 with no profile and no flags takes neither branch and gets EGL's default.
    if ((major > 2 && (minor != 0 || profile != VYN_GL_CONTEXT_PROFILE_ES)) || flags != 0 || non_es_bits) {
        if (!VYN_EGL_HasExtension(_this, true, "EGL_KHR_create_context")) {
            VYN_SetError("Could not create EGL context (context attributes are not supported)");
            return EGL_NO_CONTEXT;
        }
        attribs[n++] = EGL_CONTEXT_MAJOR_VERSION_KHR;
        attribs[n++] = major;
        attribs[n++] = EGL_CONTEXT_MINOR_VERSION_KHR;
        attribs[n++] = minor;
        if (non_es_bits) {
            attribs[n++] = EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR;
            attribs[n++] = profile;
        }
        if (flags) {
            attribs[n++] = EGL_CONTEXT_FLAGS_KHR;
            attribs[n++] = flags;
        }
    } else if (profile == VYN_GL_CONTEXT_PROFILE_ES) {
        attribs[n++] = EGL_CONTEXT_CLIENT_VERSION;
        // ES versions below 2, including an unset 0, ask for a version 1 context.
        attribs[n++] = major < 2 ? 1 : major;
    }
    // A missing extension only leaves the attribute out; the context is then created with normal
    // error checking.
    if (a[VYN_GL_CONTEXT_NO_ERROR] && VYN_EGL_HasExtension(_this, true, "EGL_KHR_create_context_no_error")) {
        attribs[n++] = EGL_CONTEXT_OPENGL_NO_ERROR_KHR;
        attribs[n++] = a[VYN_GL_CONTEXT_NO_ERROR];
    }
    if (gl->context_cb) {
        if (!AppendCallbackAttribs(attribs, &n, gl->context_cb(gl->cb_userdata, egl->display, egl->config),
                                   "EGL context attribute callback returned NULL pointer",
                                   "EGL context attribute callback returned too many attributes")) {
            return EGL_NO_CONTEXT;
        }
    }
    // At most 10 slots are filled above and the callback's pairs stop at 30, so index `n` is
    // within the array.
    attribs[n] = EGL_NONE;

    // eglCreateContext makes a context for whichever API the thread has bound. The choice is
    // stored as well, because VYN_EGL_MakeCurrent binds `egl->api` again.
    egl->api = profile == VYN_GL_CONTEXT_PROFILE_ES ? EGL_OPENGL_ES_API : EGL_OPENGL_API;
    if (egl->eglBindAPI(egl->api) != EGL_TRUE) {
        VYN_EGL_SetError("Could not bind EGL API", "eglBindAPI");
        return EGL_NO_CONTEXT;
    }
    EGLContext context = egl->eglCreateContext(egl->display, egl->config, share, attribs);
    if (context == EGL_NO_CONTEXT) {
        VYN_EGL_SetError("Could not create EGL context", "eglCreateContext");
        return EGL_NO_CONTEXT;
    }
    // The interval cache stays with the previous context until the new one is bound.
    if (!VYN_EGL_MakeCurrent(_this, surface, context)) {
        VYN_EGL_DestroyContext(_this, context);
        return EGL_NO_CONTEXT;
    }
    egl->swap_interval = 0;
    // Worked out only after the context is current, since GL extension strings belong to the
    // current context. VYN_EGL_MakeCurrent uses the result to accept later calls without a
    // surface.
    gl->surfaceless_supported = (IsEGL15(egl) || VYN_EGL_HasExtension(_this, true, "EGL_KHR_surfaceless_context")) &&
                                profile == VYN_GL_CONTEXT_PROFILE_ES &&
                                VYN_GL_ExtensionSupported("GL_OES_surfaceless_context");
    // EGL starts with an interval of 1, so vsync is turned off explicitly. The result is ignored:
    // failing to set it does not spoil a usable context.
    VYN_EGL_SetSwapInterval(_this, 0);
    return context;
}

bool VYN_EGL_MakeCurrent(VideoDevice *, EGLSurface surface, EGLContext context)
{
    VYN_GLState *gl = VYN_GL_GetState();
    VYN_EGLData *egl = gl->egl;
    if (!egl || !egl->eglMakeCurrent) {
        // With no entry point loaded nothing can be current, so a request to release counts as
        // done.
        if (egl && !surface && !context) {
            return true;
        }
        return VYN_SetError("EGL not initialized");
    }
    // The bound API is per-thread state in EGL, and this call may come from a thread that has not
    // bound it yet.
    egl->eglBindAPI(egl->api);
    if (context) {
        // Without a surface and without surfaceless support nothing could be bound: report it
        // rather than leave the caller believing the context is current.
        if (!surface && !gl->surfaceless_supported) {
            return VYN_SetError("Unable to make EGL context current");
        }
        if (egl->eglMakeCurrent(egl->display, surface, surface, context) != EGL_TRUE) {
            return VYN_EGL_SetError("Unable to make EGL context current", "eglMakeCurrent");
        }
        return true;
    }
    // Releasing reports success whatever EGL answers.
    egl->eglMakeCurrent(egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return true;
}

bool VYN_EGL_SetSwapInterval(VideoDevice *, int interval)
{
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    if (!egl) {
        return VYN_SetError("EGL not initialized");
    }
    // Negative intervals stand for late swap tearing; they are refused before EGL is called, so
    // the current interval stays.
    if (interval < 0) {
        return VYN_SetError("Late swap tearing currently unsupported");
    }
    if (egl->eglSwapInterval(egl->display, interval) != EGL_TRUE) {
        return VYN_EGL_SetError("Unable to set the EGL swap interval", "eglSwapInterval");
    }
    // Stored only after EGL accepted it, because VYN_EGL_GetSwapInterval answers from this value
    // without asking EGL.
    egl->swap_interval = interval;
    return true;
}

bool VYN_EGL_GetSwapInterval(VideoDevice *, int *interval)
{
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    if (!egl) {
        return VYN_SetError("EGL not initialized");
    }
    *interval = egl->swap_interval;
    return true;
}

bool VYN_EGL_SwapBuffers(VideoDevice *, EGLSurface surface)
{
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    if (!egl) {
        return VYN_SetError("EGL not initialized");
    }
    if (egl->eglSwapBuffers(egl->display, surface) != EGL_TRUE) {
        return VYN_EGL_SetError("unable to show color buffer in an OS-native window", "eglSwapBuffers");
    }
    return true;
}

bool VYN_EGL_DestroyContext(VideoDevice *, EGLContext context)
{
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    // After the library is gone its entry points are too: nothing is left to destroy.
    if (egl && context != EGL_NO_CONTEXT) {
        egl->eglDestroyContext(egl->display, context);
    }
    return true;
}
