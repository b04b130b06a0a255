// The reference-counted GL library, entry-point lookup and extension queries.
#include "VYN_internal.h"

#include "video/egl/egl_internal.h"

namespace {

using GetStringFn = const unsigned char *(VYNCALL *)(unsigned int name);
using GetStringiFn = const unsigned char *(VYNCALL *)(unsigned int name, unsigned int index);
using GetIntegervFn = void(VYNCALL *)(unsigned int pname, int *data);

} // namespace

// Each successful load adds one reference and needs its own unload. After two loads the first
// unload only lowers the count to 1, and the second reaches the driver.
bool VYN_GL_LoadLibrary(const char *path)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    if (device->gl_config.driver_loaded) {
        // A null path accepts whichever library is loaded. A different path is refused, because
        // only one library can be active at a time.
        if (path && VYN_strcmp(path, device->gl_config.driver_path) != 0) {
            return VYN_SetError("OpenGL library already loaded");
        }
    } else {
        if (!device->GL_LoadLibrary) {
            return VYN_SetError("No dynamic %s support in current VYN video driver (%s)", "OpenGL", device->name);
        }
        if (!device->GL_LoadLibrary(device, path)) {
            // A failed load may have got part of the way, so the driver's unload hook cleans up.
            // The count stays 0 and the caller owes no unload.
            if (device->GL_UnloadLibrary) {
                device->GL_UnloadLibrary(device);
            }
            return false;
        }
    }
    ++device->gl_config.driver_loaded;
    return true;
}

void VYN_GL_UnloadLibrary(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return;
    }
    // An unload with no load outstanding is ignored, which keeps the count from going below zero.
    if (device->gl_config.driver_loaded > 0) {
        if (--device->gl_config.driver_loaded > 0) {
            return;
        }
        if (device->GL_UnloadLibrary) {
            device->GL_UnloadLibrary(device);
        }
    }
}

VYN_FunctionPointer VYN_GL_GetProcAddress(const char *proc)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    if (!device->GL_GetProcAddress) {
        VYN_SetError("No dynamic GL support in current VYN video driver (%s)", device->name);
        return nullptr;
    }
    // The lookup depends on the reference count, so entry points can be fetched only between a
    // load and the matching last unload. The GL queries and extension checks all get their
    // functions here.
    if (!device->gl_config.driver_loaded) {
        VYN_SetError("No GL driver has been loaded");
        return nullptr;
    }
    return device->GL_GetProcAddress(device, proc);
}

VYN_FunctionPointer VYN_EGL_GetProcAddress(const char *proc)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    // Tests for EGL data instead of the reference count, since a GL library can be loaded without
    // EGL behind it.
    if (!VYN_GL_GetState()->egl) {
        VYN_SetError("No EGL library has been loaded");
        return nullptr;
    }
    return VYN_EGL_GetProcAddressInternal(device, proc);
}

VYN_EGLDisplay VYN_EGL_GetCurrentDisplay(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    // The display lives in the EGL data, so without that there is nothing to return and the error
    // tells this case apart.
    if (!egl) {
        VYN_SetError("There is no current EGL display");
        return nullptr;
    }
    return egl->display;
}

VYN_EGLConfig VYN_EGL_GetCurrentConfig(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    if (!egl) {
        VYN_SetError("There is no current EGL display");
        return nullptr;
    }
    return egl->config;
}

VYN_EGLSurface VYN_EGL_GetWindowSurface(VYN_Window *window)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    if (!VYN_GL_GetState()->egl) {
        VYN_SetError("There is no current EGL display");
        return nullptr;
    }
    // A driver without this hook gives null with no error set here, unlike the two checks above.
    if (!device->GL_GetEGLSurface) {
        return nullptr;
    }
    return device->GL_GetEGLSurface(device, window);
}

bool VYN_GL_ExtensionSupported(const char *extension)
{
    if (!VYN_GetVideoDevice()) {
        return VYN_UninitializedVideo();
    }
    // A name containing a space could match across two neighbouring entries of the space-separated
    // list, so it is refused together with null and empty names.
    if (!extension || !*extension || VYN_strchr(extension, ' ')) {
        return false;
    }
    // A hint named after the extension and starting with '0' hides it, even when the driver offers
    // it.
    if (const char *hint = VYN_GetHint(extension); hint && *hint == '0') {
        return false;
    }
    auto getString = reinterpret_cast<GetStringFn>(VYN_GL_GetProcAddress("glGetString"));
    if (!getString) {
        return false;
    }
    const char *version = reinterpret_cast<const char *>(getString(0x1F02));
    // ES version strings begin with "OpenGL ES" and not a digit, so they go to the string search
    // below. A string such as "3.3.0" takes the indexed path, because core profiles no longer
    // offer the single list.
    if (version && version[0] >= '0' && version[0] <= '9' && VYN_atoi(version) >= 3) {
        auto getStringi = reinterpret_cast<GetStringiFn>(VYN_GL_GetProcAddress("glGetStringi"));
        auto getIntegerv = reinterpret_cast<GetIntegervFn>(VYN_GL_GetProcAddress("glGetIntegerv"));
        if (!getStringi || !getIntegerv) {
            return false;
        }
        int count = 0;
        getIntegerv(0x821D, &count);
        for (int i = 0; i < count; ++i) {
            const char *name = reinterpret_cast<const char *>(getStringi(0x1F03, unsigned(i)));
            if (name && VYN_strcmp(name, extension) == 0) {
                return true;
            }
        }
        return false;
    }
    const char *list = reinterpret_cast<const char *>(getString(0x1F03));
    if (!list) {
        return false;
    }
    const size_t len = VYN_strlen(extension);
    for (const char *p = list; (p = VYN_strstr(p, extension)) != nullptr; p += len) {
        // Accepts whole names only. Looking for GL_EXT_foo in "GL_EXT_foo_bar GL_EXT_foo", the hit
        // at 0 is followed by '_' and rejected, and the one at 15 has a space before it and the
        // end after it. Testing p == list first keeps p[-1] inside the string.
        if ((p == list || p[-1] == ' ') && (p[len] == ' ' || p[len] == '\0')) {
            return true;
        }
    }
    return false;
}
