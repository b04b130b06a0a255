// Loading of the GLES and EGL libraries, their entry points, and the EGL display set-up.
#include "VYN_internal.h"

#include "video/egl/egl_internal.h"

namespace {

// EGL error codes are contiguous from EGL_SUCCESS (0x3000) to EGL_CONTEXT_LOST (0x300E), so the
// offset is the index: EGL_BAD_ALLOC, 0x3003, gives entry 3. The table must keep that order. Codes
// outside the range give null, and the caller prints the number instead.
const char *EGLErrorName(EGLint error)
{
    static const char *const names[] = {
        "EGL_SUCCESS",      "EGL_NOT_INITIALIZED", "EGL_BAD_ACCESS",        "EGL_BAD_ALLOC",
        "EGL_BAD_ATTRIBUTE", "EGL_BAD_CONFIG",     "EGL_BAD_CONTEXT",       "EGL_BAD_CURRENT_SURFACE",
        "EGL_BAD_DISPLAY",  "EGL_BAD_MATCH",       "EGL_BAD_NATIVE_PIXMAP", "EGL_BAD_NATIVE_WINDOW",
        "EGL_BAD_PARAMETER", "EGL_BAD_SURFACE",    "EGL_CONTEXT_LOST",
    };
    if (error >= EGL_SUCCESS && error <= EGL_CONTEXT_LOST) {
        return names[error - EGL_SUCCESS];
    }
    return nullptr;
}

// Finds a name in a space-separated list without being fooled by longer names. Looking for
// EGL_KHR_create_context, a hit inside EGL_KHR_create_context_no_error is followed by '_' and
// skipped, and the search goes on behind it.
bool WholeWordIn(const char *list, const char *word)
{
    if (!list) {
        return false;
    }
    const size_t len = VYN_strlen(word);
    for (const char *p = list; (p = VYN_strstr(p, word)) != nullptr; p += len) {
        // The test for the start of the list comes first, so the character before it is never
        // read.
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[len] == '\0' || p[len] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

VYN_EGLData *Egl()
{
    return VYN_GL_GetState()->egl;
}

// Unloads whatever was loaded so far and forgets the record, so it also serves a load that failed
// halfway. It does not terminate the display: that needs the library still in place and is done by
// VYN_EGL_UnloadLibrary beforehand.
void FreeEGLData(VideoDevice *_this)
{
    VYN_GLState *gl = VYN_GL_GetState();
    if (VYN_EGLData *egl = gl->egl) {
        if (egl->egl_handle) {
            VYN_UnloadObject(egl->egl_handle);
        }
        if (egl->gl_handle) {
            VYN_UnloadObject(egl->gl_handle);
        }
        VYN_free(egl);
        // Null is how the rest of the layer sees that EGL is not loaded, and it lets
        // VYN_EGL_LoadLibraryOnly run again.
        gl->egl = nullptr;
    }
    (void)_this;
}

VYN_SharedObject *LoadGLESLibrary(const VYN_GLState *gl)
{
    // The hint is tried for every profile; if its library does not load, the choice goes on below
    // as if it were unset.
    if (const char *hint = VYN_GetHint("VYN_OPENGL_LIBRARY"); hint && *hint) {
        if (VYN_SharedObject *handle = VYN_LoadObject(hint)) {
            return handle;
        }
    }
    // Only ES has built-in library names. For another profile without a working hint, null makes
    // the whole load fail.
    if (gl->attr[VYN_GL_CONTEXT_PROFILE_MASK] != VYN_GL_CONTEXT_PROFILE_ES) {
        return nullptr;
    }
    if (gl->attr[VYN_GL_CONTEXT_MAJOR_VERSION] >= 2) {
        return VYN_LoadObject("libGLESv2.so");
    }
    // Version 1 has two possible library names, tried in turn.
    VYN_SharedObject *handle = VYN_LoadObject("libGLESv1_CM.so");
    return handle ? handle : VYN_LoadObject("libGLES_CM.so");
}

// An EGL library is one that exports eglChooseConfig.
VYN_SharedObject *TryEGLLibrary(const char *name)
{
    VYN_SharedObject *handle = VYN_LoadObject(name);
    // A library that loads but lacks the function is unloaded again and treated like one that was
    // not found.
    if (handle && !VYN_LoadFunction(handle, "eglChooseConfig")) {
        VYN_UnloadObject(handle);
        handle = nullptr;
    }
    return handle;
}

// Fills the entry points in two ways. Core functions come from the library itself, and the first
// one missing ends the load with an error. Extension functions come from eglGetProcAddress, which
// must therefore be resolved first, and may be null, so callers check them before use.
bool ResolveRequired(VYN_EGLData *egl)
{
// The `return` in the macro leaves ResolveRequired itself, and `#fn` makes the field name the
// symbol looked up, so a field must be spelled exactly like its EGL function.
#define VYN_EGL_REQUIRED(fn)                                                                   \
    egl->fn = reinterpret_cast<decltype(egl->fn)>(VYN_LoadFunction(egl->egl_handle, #fn));     \
    if (!egl->fn) {                                                                            \
        return VYN_SetError("Could not retrieve EGL function " #fn);                           \
    }
    VYN_EGL_REQUIRED(eglGetDisplay)
    VYN_EGL_REQUIRED(eglInitialize)
    VYN_EGL_REQUIRED(eglTerminate)
    VYN_EGL_REQUIRED(eglGetProcAddress)
    VYN_EGL_REQUIRED(eglChooseConfig)
    VYN_EGL_REQUIRED(eglCreateContext)
    VYN_EGL_REQUIRED(eglDestroyContext)
    VYN_EGL_REQUIRED(eglCreatePbufferSurface)
    VYN_EGL_REQUIRED(eglCreateWindowSurface)
    VYN_EGL_REQUIRED(eglDestroySurface)
    VYN_EGL_REQUIRED(eglMakeCurrent)
    VYN_EGL_REQUIRED(eglSwapBuffers)
    VYN_EGL_REQUIRED(eglSwapInterval)
    VYN_EGL_REQUIRED(eglQueryString)
    VYN_EGL_REQUIRED(eglGetConfigAttrib)
    VYN_EGL_REQUIRED(eglWaitNative)
    VYN_EGL_REQUIRED(eglWaitGL)
    VYN_EGL_REQUIRED(eglBindAPI)
    VYN_EGL_REQUIRED(eglGetError)
#undef VYN_EGL_REQUIRED
#define VYN_EGL_OPTIONAL(fn) egl->fn = reinterpret_cast<decltype(egl->fn)>(egl->eglGetProcAddress(#fn));
    VYN_EGL_OPTIONAL(eglQueryDevicesEXT)
    VYN_EGL_OPTIONAL(eglGetPlatformDisplayEXT)
    VYN_EGL_OPTIONAL(eglCreateSyncKHR)
    VYN_EGL_OPTIONAL(eglDestroySyncKHR)
    VYN_EGL_OPTIONAL(eglDupNativeFenceFDANDROID)
    VYN_EGL_OPTIONAL(eglWaitSyncKHR)
    VYN_EGL_OPTIONAL(eglClientWaitSyncKHR)
#undef VYN_EGL_OPTIONAL
    return true;
}

void ParseVersion(VYN_EGLData *egl)
{
    const char *version = egl->eglQueryString(egl->display, EGL_VERSION);
    int major = 0, minor = 0;
    // Text after the numbers is ignored: "1.5 Something" gives 1 and 5. If parsing fails, the
    // version keeps its earlier value, 0.0 after a fresh load, and only a warning is logged.
    if (version && VYN_sscanf(version, "%d.%d", &major, &minor) == 2) {
        egl->egl_version_major = major;
        egl->egl_version_minor = minor;
    } else {
        VYN_LogWarn(VYN_LOG_CATEGORY_VIDEO, "Could not parse EGL version string: %s", version ? version : "");
    }
}

// The display could not be opened: the library counts as not loaded.
bool DisplayFailure(VideoDevice *_this, const char *message)
{
    _this->gl_config.driver_loaded = 0;
    _this->gl_config.driver_path[0] = '\0';
    return VYN_SetError("%s", message);
}

} // namespace

bool VYN_EGL_SetErrorEx(const char *message, const char *function, EGLint error)
{
    if (const char *name = EGLErrorName(error)) {
        return VYN_SetError("%s (call to %s failed, reporting an error of %s)", message, function, name);
    }
    // Room for "0x", eight hex digits and the terminator.
    char code[16];
    VYN_snprintf(code, sizeof(code), "0x%x", unsigned(error));
    return VYN_SetError("%s (call to %s failed, reporting an error of %s)", message, function, code);
}

// Tells whether an extension is offered by the display or, with `display_extension` false, by the
// EGL client library. It answers false when EGL is not loaded.
bool VYN_EGL_HasExtension(VideoDevice *, bool display_extension, const char *ext)
{
    VYN_EGLData *egl = Egl();
    // A name with a space in it could match across two neighbouring entries, so it is refused.
    if (!egl || !ext || !*ext || VYN_strchr(ext, ' ')) {
        return false;
    }
    if (const char *hint = VYN_GetHint(ext); hint && *hint) {
        // A hint named after the extension can hide it. Bit 1 hides it from display queries and
        // bit 2 from client queries, so "3" hides it from both.
        const int mask = VYN_atoi(hint);
        if (display_extension ? (mask & 1) : (mask & 2)) {
            return false;
        }
    }
    // EGL_NO_DISPLAY asks for the client extensions. An EGL that does not support that query
    // returns null, which WholeWordIn takes as not found.
    const char *list = egl->eglQueryString(display_extension ? egl->display : EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return WholeWordIn(list, ext);
}

// Loads the GLES and EGL libraries and their entry points but opens no display;
// VYN_EGL_LoadLibrary or VYN_EGL_InitializeOffscreen does that next. Each failure frees
// everything, so a new attempt can start afresh.
bool VYN_EGL_LoadLibraryOnly(VideoDevice *_this, const char *path)
{
    VYN_GLState *gl = VYN_GL_GetState();
    if (gl->egl) {
        return VYN_SetError("EGL context already created");
    }
    // The zeroed record matters: null handles tell FreeEGLData what not to unload, and the zero
    // display equals EGL_NO_DISPLAY until one is opened.
    auto *egl = static_cast<VYN_EGLData *>(VYN_calloc(1, sizeof(VYN_EGLData)));
    if (!egl) {
        return false;
    }
    // Stored before anything is loaded, because FreeEGLData finds the record through the state.
    gl->egl = egl;

    egl->gl_handle = LoadGLESLibrary(gl);
    if (!egl->gl_handle) {
        FreeEGLData(_this);
        return VYN_SetError("Could not initialize OpenGL / GLES library");
    }

    const char *egl_path = nullptr;
    if (path && *path) {
        egl->egl_handle = TryEGLLibrary(path);
        egl_path = path;
    }
    // Reached with no path or with one that did not work; the hint comes next, and libEGL.so only
    // if the hint is empty.
    if (!egl->egl_handle) {
        const char *hint = VYN_GetHint("VYN_EGL_LIBRARY");
        egl_path = (hint && *hint) ? hint : "libEGL.so";
        egl->egl_handle = TryEGLLibrary(egl_path);
        if (egl->egl_handle) {
            // Drops the error an earlier failed path may have left, now that a library is loaded.
            VYN_ClearError();
        }
    }
    if (!egl->egl_handle) {
        FreeEGLData(_this);
        return VYN_SetError("Could not load EGL library");
    }
    if (!ResolveRequired(egl)) {
        FreeEGLData(_this);
        return false;
    }
    // Records the name that really loaded, which may differ from the path passed in.
    VYN_strlcpy(_this->gl_config.driver_path, egl_path, sizeof(_this->gl_config.driver_path));
    return true;
}

bool VYN_EGL_LoadLibrary(VideoDevice *_this, const char *path, EGLNativeDisplayType native_display,
                         EGLenum platform)
{
    if (!VYN_EGL_LoadLibraryOnly(_this, path)) {
        return false;
    }
    VYN_GLState *gl = VYN_GL_GetState();
    VYN_EGLData *egl = gl->egl;
    egl->display = EGL_NO_DISPLAY;

    // A platform of 0 skips the platform-specific calls and leaves the display to eglGetDisplay
    // below.
    if (platform != 0) {
        // The client version can be asked for before a display exists; it decides whether the core
        // function can be expected in the library.
        const char *client = egl->eglQueryString(EGL_NO_DISPLAY, EGL_VERSION);
        int major = 0, minor = 0;
        // Only an exact 1.5 makes the function a requirement. With any other version, or no
        // answer, the field stays null and the EGL_EXT_platform_base route is tried.
        if (client && VYN_sscanf(client, "%d.%d", &major, &minor) == 2 && major == 1 && minor == 5) {
            egl->eglGetPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYPROC>(
                VYN_LoadFunction(egl->egl_handle, "eglGetPlatformDisplay"));
            if (!egl->eglGetPlatformDisplay) {
                return VYN_SetError("Could not retrieve EGL function eglGetPlatformDisplay");
            }
        }
        if (egl->eglGetPlatformDisplay) {
            EGLAttrib *attribs = nullptr;
            if (gl->platform_cb) {
                attribs = reinterpret_cast<EGLAttrib *>(gl->platform_cb(gl->cb_userdata));
                if (!attribs) {
                    return VYN_EGL_CallbackError("EGL platform attribute callback returned NULL pointer");
                }
            }
            egl->display = egl->eglGetPlatformDisplay(platform, reinterpret_cast<void *>(native_display), attribs);
            // The callback's array belongs to this layer once returned and is needed only for the
            // call above.
            VYN_free(attribs);
        } else if (VYN_EGL_HasExtension(_this, false, "EGL_EXT_platform_base") && egl->eglGetPlatformDisplayEXT) {
            egl->display = egl->eglGetPlatformDisplayEXT(platform, reinterpret_cast<void *>(native_display), nullptr);
        }
    }
    // Covers platform 0 as well as platform calls that gave no display; the hint can forbid it,
    // and then the load fails.
    if (egl->display == EGL_NO_DISPLAY && VYN_GetHintBoolean("VYN_VIDEO_EGL_ALLOW_GETDISPLAY_FALLBACK", true)) {
        egl->display = egl->eglGetDisplay(native_display);
    }
    if (egl->display == EGL_NO_DISPLAY) {
        return DisplayFailure(_this, "Could not get EGL display");
    }
    if (egl->eglInitialize(egl->display, nullptr, nullptr) != EGL_TRUE) {
        // Forgotten so that VYN_EGL_UnloadLibrary does not terminate a display that was never
        // initialized.
        egl->display = EGL_NO_DISPLAY;
        return DisplayFailure(_this, "Could not initialize EGL");
    }
    ParseVersion(egl);
    egl->is_device_display = false;
    return true;
}

// Opens a display directly on an EGL device, with no window system. It needs
// VYN_EGL_LoadLibraryOnly first. The device comes from the hint, or is the first one that
// initializes; the integer argument is not used.
bool VYN_EGL_InitializeOffscreen(VideoDevice *_this, int)
{
    VYN_EGLData *egl = Egl();
    if (!egl) {
        return VYN_SetError("VYN_EGL_LoadLibraryOnly() has not been called or has failed.");
    }
    if (!egl->eglQueryDevicesEXT) {
        return VYN_SetError("eglQueryDevicesEXT is missing (EXT_device_enumeration not supported by the drivers?)");
    }
    if (!egl->eglGetPlatformDisplayEXT) {
        return VYN_SetError("eglGetPlatformDisplayEXT is missing (EXT_platform_base not supported by the drivers?)");
    }
    constexpr int kMaxDevices = 8;
    EGLDeviceEXT devices[kMaxDevices];
    EGLint count = 0;
    if (egl->eglQueryDevicesEXT(kMaxDevices, devices, &count) != EGL_TRUE) {
        return VYN_SetError("eglQueryDevicesEXT() failed");
    }
    const char *hint = VYN_GetHint("VYN_HINT_EGL_DEVICE");
    if (hint && *hint) {
        const int n = VYN_atoi(hint);
        // With two devices, 0 and 1 are accepted. A device named by the hint is the only one
        // tried: there is no move to another if it fails.
        if (n < 0 || n >= count) {
            return VYN_SetError("Invalid EGL device is requested.");
        }
        egl->display = egl->eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[n], nullptr);
        if (egl->display == EGL_NO_DISPLAY) {
            return VYN_SetError("eglGetPlatformDisplayEXT() failed.");
        }
        if (egl->eglInitialize(egl->display, nullptr, nullptr) != EGL_TRUE) {
            egl->display = EGL_NO_DISPLAY;
            return VYN_SetError("Could not initialize EGL");
        }
    } else {
        bool found = false;
        // Stops as soon as one device works, so `egl->display` still holds that device's display
        // after the loop.
        for (int i = 0; i < count && !found; ++i) {
            egl->display = egl->eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
            if (egl->display == EGL_NO_DISPLAY) {
                continue;
            }
            if (egl->eglInitialize(egl->display, nullptr, nullptr) != EGL_TRUE) {
                egl->eglTerminate(egl->display);
                // Reset on each failure, so that a search without success ends with no display
                // stored.
                egl->display = EGL_NO_DISPLAY;
                continue;
            }
            found = true;
        }
        if (!found) {
            return VYN_SetError("Could not find a valid EGL device to initialize");
        }
    }
    ParseVersion(egl);
    // Makes ChoosePass ask for configs that support pbuffers, as a device display has no windows.
    egl->is_device_display = true;
    (void)_this;
    return true;
}

void VYN_EGL_UnloadLibrary(VideoDevice *_this)
{
    VYN_EGLData *egl = Egl();
    if (!egl) {
        return;
    }
    // Raised before anything is torn down, so that what threads remember of the old library counts
    // as stale.
    ++VYN_GL_GetState()->generation;
    if (egl->display != EGL_NO_DISPLAY) {
        // Must come before FreeEGLData, which unloads the library that holds eglTerminate.
        egl->eglTerminate(egl->display);
        egl->display = EGL_NO_DISPLAY;
    }
    FreeEGLData(_this);
}

VYN_FunctionPointer VYN_EGL_GetProcAddressInternal(VideoDevice *, const char *proc)
{
    VYN_EGLData *egl = Egl();
    if (!egl || !proc) {
        return nullptr;
    }
    // From EGL 1.5 on, eglGetProcAddress also covers core GL functions, so it is asked first.
    // Older versions promise it only for extensions and may return a pointer that is no use for a
    // core name, so there the GLES library goes first.
    const bool egl15 = egl->egl_version_major > 1 || (egl->egl_version_major == 1 && egl->egl_version_minor >= 5);
    VYN_FunctionPointer fn = nullptr;
    if (egl15) {
        fn = reinterpret_cast<VYN_FunctionPointer>(egl->eglGetProcAddress(proc));
        if (!fn && egl->gl_handle) {
            fn = VYN_LoadFunction(egl->gl_handle, proc);
        }
    } else {
        if (egl->gl_handle) {
            fn = VYN_LoadFunction(egl->gl_handle, proc);
        }
        if (!fn) {
            fn = reinterpret_cast<VYN_FunctionPointer>(egl->eglGetProcAddress(proc));
        }
    }
    return fn;
}
