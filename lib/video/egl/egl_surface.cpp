// EGL window and pbuffer surfaces.
#include "VYN_internal.h"

#include "video/egl/egl_internal.h"

#ifdef __ANDROID__
#include <android/native_window.h>
#else
// Supplied by the host stand-in of the native window when one is linked; absent otherwise.
struct ANativeWindow;
// Both functions are declared weak, so where nothing defines them their addresses are null and the
// code tests each name before calling it. On Android the real header declares them and those tests
// are compiled out.
extern "C" int32_t ANativeWindow_setBuffersGeometry(ANativeWindow *window, int32_t width, int32_t height,
                                                    int32_t format) __attribute__((weak));
extern "C" int32_t ANativeWindow_getFormat(ANativeWindow *window) __attribute__((weak));
#endif

namespace {

// Counts list entries, not pairs. The array is one entry longer, so the EGL_NONE terminator still
// fits when all 30 are used.
constexpr int kMaxAttribs = 30;

const char *AndroidFormatName(int format)
{
    switch (format) {
    case 1: return "RGBA8888";
    case 2: return "RGBX8888";
    case 3: return "RGB24";
    case 4:
    case 277: return "RGB565";
    case 5: return "BGRA8888";
    case 6: return "RGBA5551";
    case 7: return "RGBA4444";
    default: return "unknown";
    }
}

// Holds the format read back after the last window surface that was created. A failed attempt
// leaves the earlier value, and it is 0 before the first.
int g_android_screen_format = 0;

} // namespace

int VYN_EGL_GetLastWindowFormat(void)
{
    return g_android_screen_format;
}

// The config has to be chosen first, because the window's buffer format, the callback's arguments
// and the surface itself all come from egl->config. Every failure returns EGL_NO_SURFACE.
EGLSurface VYN_EGL_CreateSurface(VideoDevice *_this, VYN_Window *window, void *native_window)
{
    VYN_GLState *gl = VYN_GL_GetState();
    VYN_EGLData *egl = gl->egl;
    if (!VYN_EGL_ChooseConfig(_this)) {
        return EGL_NO_SURFACE;
    }
    EGLint visual_id = 0;
    egl->eglGetConfigAttrib(egl->display, egl->config, EGL_NATIVE_VISUAL_ID, &visual_id);
    auto *anw = static_cast<ANativeWindow *>(native_window);
#ifndef __ANDROID__
    if (ANativeWindow_setBuffersGeometry)
#endif
    {
        // Zero width and height keep the window's own size, so only the format changes. This comes
        // before the surface is created so that the buffers match the config's native visual.
        ANativeWindow_setBuffersGeometry(anw, 0, 0, visual_id);
    }

    EGLint attribs[kMaxAttribs + 1];
    int n = 0;
    if (VYN_EGL_HasExtension(_this, true, "EGL_KHR_gl_colorspace")) {
        const char *hint = VYN_GetHint("VYN_OPENGL_FORCE_SRGB_FRAMEBUFFER");
        // A non-empty hint wins over the sRGB attribute: "skip" leaves the colorspace pair out,
        // and other text picks sRGB or linear by its boolean value. Without a hint, a negative
        // attribute also leaves the pair out.
        if (hint && *hint) {
            if (VYN_strcmp(hint, "skip") != 0) {
                attribs[n++] = EGL_GL_COLORSPACE_KHR;
                attribs[n++] = VYN_GetHintBoolean("VYN_OPENGL_FORCE_SRGB_FRAMEBUFFER", false)
                                   ? EGL_GL_COLORSPACE_SRGB_KHR
                                   : EGL_GL_COLORSPACE_LINEAR_KHR;
            }
        } else if (gl->attr[VYN_GL_FRAMEBUFFER_SRGB_CAPABLE] >= 0) {
            attribs[n++] = EGL_GL_COLORSPACE_KHR;
            attribs[n++] = gl->attr[VYN_GL_FRAMEBUFFER_SRGB_CAPABLE] > 0 ? EGL_GL_COLORSPACE_SRGB_KHR
                                                                         : EGL_GL_COLORSPACE_LINEAR_KHR;
        }
    }
    // Remembers where the opaque pair starts so that the retry below can cut it out; -1 means it
    // was never added.
    int opaque_at = -1;
    if (VYN_EGL_HasExtension(_this, true, "EGL_EXT_present_opaque")) {
        opaque_at = n;
        attribs[n++] = EGL_PRESENT_OPAQUE_EXT;
        // A null window counts as opaque, since only the transparent flag yields EGL_FALSE.
        attribs[n++] = (window && (window->flags & VYN_WINDOW_TRANSPARENT)) ? EGL_FALSE : EGL_TRUE;
    }
    if (gl->surface_cb) {
        EGLint *extra = gl->surface_cb(gl->cb_userdata, egl->display, egl->config);
        if (!extra) {
            VYN_EGL_CallbackError("EGL surface attribute callback returned NULL pointer");
            return EGL_NO_SURFACE;
        }
        bool ok = true;
        for (int i = 0; extra[i] != EGL_NONE; i += 2) {
            // The callback's list is read as name and value pairs up to EGL_NONE. With both
            // built-in pairs present n starts at 4, so 13 extra pairs fill the 30 entries and a
            // 14th is refused.
            if (n + 2 > kMaxAttribs) {
                ok = VYN_EGL_CallbackError("EGL surface attribute callback returned too many attributes");
                break;
            }
            attribs[n++] = extra[i];
            attribs[n++] = extra[i + 1];
        }
        // The callback hands over ownership of its array, which is released here before the result
        // is tested so that the refusal path frees it too.
        VYN_free(extra);
        if (!ok) {
            return EGL_NO_SURFACE;
        }
    }
    attribs[n] = EGL_NONE;

    const auto handle = reinterpret_cast<EGLNativeWindowType>(native_window);
    EGLSurface surface = egl->eglCreateWindowSurface(egl->display, egl->config, handle, attribs);
    // The retry closes the gap over the opaque pair and carries the terminator along. With n = 6
    // and opaque_at = 2, three entries (one later pair and EGL_NONE) move from index 4 to index 2.
    if (surface == EGL_NO_SURFACE && opaque_at >= 0 && egl->eglGetError() == EGL_BAD_ATTRIBUTE) {
        // Some implementations list the extension yet refuse the attribute: retry without it.
        VYN_memmove(&attribs[opaque_at], &attribs[opaque_at + 2], sizeof(EGLint) * size_t(n + 1 - opaque_at - 2));
        surface = egl->eglCreateWindowSurface(egl->display, egl->config, handle, attribs);
    }
    if (surface == EGL_NO_SURFACE) {
        VYN_EGL_SetError("unable to create an EGL window surface", "eglCreateWindowSurface");
        return EGL_NO_SURFACE;
    }
    // Stays 0, logged as "unknown", where the format getter is not linked.
    int got = 0;
#ifndef __ANDROID__
    if (ANativeWindow_getFormat)
#endif
    {
        got = ANativeWindow_getFormat(anw);
    }
    g_android_screen_format = got;
    VYN_Log("pixel format wanted %s (%d), got %s (%d)", AndroidFormatName(visual_id), visual_id,
            AndroidFormatName(got), got);
    return surface;
}

EGLSurface VYN_EGL_CreateOffscreenSurface(VideoDevice *_this, int width, int height)
{
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    // A pbuffer uses the same config choice as a window surface, but takes its size from the
    // arguments because no native window supplies one.
    if (!VYN_EGL_ChooseConfig(_this)) {
        return EGL_NO_SURFACE;
    }
    const EGLint attribs[] = { EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE };
    EGLSurface surface = egl->eglCreatePbufferSurface(egl->display, egl->config, attribs);
    if (surface == EGL_NO_SURFACE) {
        VYN_EGL_SetError("unable to create an EGL pbuffer surface", "eglCreatePbufferSurface");
    }
    return surface;
}

void VYN_EGL_DestroySurface(VideoDevice *, EGLSurface surface)
{
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    // Does nothing once the EGL data is gone or when no surface was made, so callers can pass on a
    // failed creation's result.
    if (egl && surface != EGL_NO_SURFACE) {
        egl->eglDestroySurface(egl->display, surface);
    }
}
