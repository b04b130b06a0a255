// The Vulkan loader front-end, Vulkan surfaces of windows, and Metal views.
#include "VYN_internal.h"

#include "video/video_hooks.h"
#include "video/video_internal.h"

namespace {

// Forwards Vulkan and Metal requests to the video driver and keeps a use count of the Vulkan
// loader in vulkan_config.loader_loaded. The driver loads the library on the first request and
// unloads it when the last one is given back. Creating a surface or a Metal view can also switch a
// window's graphics API: the flag of the old API is cleared, its library use is released, and the
// new flag is set. Calls that go through this helper record an error when there is no video
// device.
VideoDevice *RequireDevice()
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
    }
    return device;
}

void UnloadGL()
{
    if (auto unload = VYN_video_hooks.gl_unload_library) {
        unload();
    }
}

} // namespace

// Ignores how many users remain: a loader count of 3 leads to one driver unload and a count of 0.
// Later VYN_Vulkan_UnloadLibrary calls from those users then do nothing. A count is left as it is
// when the driver has no unload function.
void VYN_ForceUnloadGraphicsLibraries(VideoDevice *device)
{
    if (device->gl_config.driver_loaded && device->GL_UnloadLibrary) {
        device->GL_UnloadLibrary(device);
        device->gl_config.driver_loaded = 0;
    }
    if (device->vulkan_config.loader_loaded && device->Vulkan_UnloadLibrary) {
        device->Vulkan_UnloadLibrary(device);
        device->vulkan_config.loader_loaded = 0;
    }
}

bool VYN_Vulkan_LoadLibrary(const char *path)
{
    VideoDevice *device = RequireDevice();
    if (!device) {
        return false;
    }
    if (device->vulkan_config.loader_loaded) {
        // A null path accepts whichever loader is already loaded. A different path fails without
        // changing the count, so that caller has nothing to unload.
        if (path && VYN_strcmp(path, device->vulkan_config.loader_path) != 0) {
            return VYN_SetError("Vulkan loader library already loaded");
        }
    } else {
        if (!device->Vulkan_LoadLibrary) {
            return VYN_SetError("No dynamic %s support in current VYN video driver (%s)", "Vulkan", device->name);
        }
        // Returns before the count goes up, so a failed load must not be paired with an unload.
        if (!device->Vulkan_LoadLibrary(device, path)) {
            return false;
        }
    }
    // Each successful call adds one use: after two loads the count is 2, and only the second
    // unload reaches the driver.
    ++device->vulkan_config.loader_loaded;
    return true;
}

VYN_FunctionPointer VYN_Vulkan_GetVkGetInstanceProcAddr(void)
{
    VideoDevice *device = RequireDevice();
    if (!device) {
        return nullptr;
    }
    if (!device->vulkan_config.loader_loaded) {
        VYN_SetError("No Vulkan loader has been loaded");
        return nullptr;
    }
    return device->vulkan_config.vkGetInstanceProcAddr;
}

void VYN_Vulkan_UnloadLibrary(void)
{
    VideoDevice *device = RequireDevice();
    if (!device) {
        return;
    }
    // The test for a positive count comes first so that surplus unloads can't push it below zero.
    // The count drops even if the driver has no unload function.
    if (device->vulkan_config.loader_loaded > 0 && --device->vulkan_config.loader_loaded == 0) {
        if (device->Vulkan_UnloadLibrary) {
            device->Vulkan_UnloadLibrary(device);
        }
    }
}

const char *const *VYN_Vulkan_GetInstanceExtensions(uint32_t *count)
{
    // Zeroed ahead of the checks, so a caller that ignores the null result still sees an empty
    // list.
    if (count) {
        *count = 0;
    }
    VideoDevice *device = RequireDevice();
    if (!device) {
        return nullptr;
    }
    if (!device->Vulkan_GetInstanceExtensions) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    uint32_t dummy = 0;
    // The driver gets a valid place for the count even when the caller passed none.
    return device->Vulkan_GetInstanceExtensions(device, count ? count : &dummy);
}

bool VYN_Vulkan_CreateSurface(VYN_Window *window, VkInstance instance, const struct VkAllocationCallbacks *allocator,
                              VkSurfaceKHR *surface)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->Vulkan_CreateSurface) {
        return VYN_SetUnsupportedError();
    }
    if (!instance) {
        return VYN_SetInvalidParamError("instance");
    }
    if (!surface) {
        return VYN_SetInvalidParamError("surface");
    }
    if (!(window->flags & VYN_WINDOW_VULKAN)) {
        // The window changes graphics API on first use.
        if (window->flags & VYN_WINDOW_OPENGL) {
            window->flags &= ~VYN_WINDOW_OPENGL;
            UnloadGL();
        }
        window->flags &= ~VYN_WINDOW_METAL;
        // The null path takes a use of the loader that is already loaded, or lets the driver load
        // one with no path given. The flag is set only after this succeeds, so further surfaces on
        // the same window add no more uses.
        if (!VYN_Vulkan_LoadLibrary(nullptr)) {
            return VYN_SetError("failed to load Vulkan library");
        }
        window->flags |= VYN_WINDOW_VULKAN;
    }
    return device->Vulkan_CreateSurface(device, window, instance, allocator, surface);
}

void VYN_Vulkan_DestroySurface(VkInstance instance, VkSurfaceKHR surface, const struct VkAllocationCallbacks *allocator)
{
    VideoDevice *device = VYN_GetVideoDevice();
    // Null handles and a missing device are ignored without recording an error.
    if (!device || !instance || !surface) {
        return;
    }
    if (device->Vulkan_DestroySurface) {
        device->Vulkan_DestroySurface(device, instance, surface, allocator);
    }
}

bool VYN_Vulkan_GetPresentationSupport(VkInstance instance, VkPhysicalDevice physicalDevice,
                                       uint32_t queueFamilyIndex)
{
    VideoDevice *device = RequireDevice();
    if (!device) {
        return false;
    }
    if (!instance) {
        return VYN_SetInvalidParamError("instance");
    }
    if (!physicalDevice) {
        return VYN_SetInvalidParamError("physicalDevice");
    }
    if (device->Vulkan_GetPresentationSupport) {
        return device->Vulkan_GetPresentationSupport(device, instance, physicalDevice, queueFamilyIndex);
    }
    // A driver with no query of its own is taken to support presentation on every queue family.
    return true;
}

VYN_MetalView VYN_Metal_CreateView(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return nullptr;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->Metal_CreateView) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    if (!(window->flags & VYN_WINDOW_METAL)) {
        if (window->flags & VYN_WINDOW_OPENGL) {
            window->flags &= ~VYN_WINDOW_OPENGL;
            UnloadGL();
        }
        if (window->flags & VYN_WINDOW_VULKAN) {
            window->flags &= ~VYN_WINDOW_VULKAN;
            // Gives back one loader use, matching the one taken when VYN_Vulkan_CreateSurface
            // switched the window to Vulkan.
            VYN_Vulkan_UnloadLibrary();
        }
        window->flags |= VYN_WINDOW_METAL;
    }
    return device->Metal_CreateView(device, window);
}

void VYN_Metal_DestroyView(VYN_MetalView view)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (device && view && device->Metal_DestroyView) {
        device->Metal_DestroyView(device, view);
    }
}

void *VYN_Metal_GetLayer(VYN_MetalView view)
{
    VideoDevice *device = VYN_GetVideoDevice();
    // Support is checked before the view, so a null view on a driver without Metal reports the
    // missing support.
    if (!device || !device->Metal_GetLayer) {
        VYN_SetError("Metal is not supported.");
        return nullptr;
    }
    if (!view) {
        VYN_SetInvalidParamError("view");
        return nullptr;
    }
    return device->Metal_GetLayer(device, view);
}
