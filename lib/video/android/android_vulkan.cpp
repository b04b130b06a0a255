// Vulkan for the Android window: the system loader with VK_KHR_android_surface, and surfaces
// on the window's native window.
#include "VYN_internal.h"

#include "video/android/android_video.h"

namespace {

// The few Vulkan declarations this file needs; the loader is reached only at run time.
using VkResult = int32_t;
// Zero is full success and negative codes are errors. Positive codes such as VK_INCOMPLETE are
// neither, so callers compare with named values instead of testing the sign.
constexpr VkResult VK_SUCCESS = 0;
constexpr VkResult VK_INCOMPLETE = 5;
constexpr VkResult VK_ERROR_INCOMPATIBLE_DRIVER = -9;
constexpr VkResult VK_ERROR_NATIVE_WINDOW_IN_USE_KHR = -1000000001;
constexpr int32_t VK_STRUCTURE_TYPE_ANDROID_SURFACE_CREATE_INFO_KHR = 1000008000;

// The loader writes an array of these straight into memory allocated here, so field order and
// sizes are a binary contract.
struct VkExtensionProperties {
    char extensionName[256];
    uint32_t specVersion;
};
// 256 name bytes plus a 4-byte version give 260. With any other size, each entry after the first
// would be read from the wrong offset.
static_assert(sizeof(VkExtensionProperties) == 260);

// The driver reads this struct through a pointer, so the order and width of the fields must stay
// as they are, including the padding the compiler adds before the pointers on 64-bit targets.
struct VkAndroidSurfaceCreateInfoKHR {
    int32_t sType;
    const void *pNext;
    uint32_t flags;
    struct ANativeWindow *window;
};

using PFN_vkVoidFunction = void (*)(void);
using PFN_vkGetInstanceProcAddr = PFN_vkVoidFunction (*)(VkInstance instance, const char *name);
using PFN_vkEnumerateInstanceExtensionProperties = VkResult (*)(const char *layer, uint32_t *count,
                                                                VkExtensionProperties *properties);
using PFN_vkCreateAndroidSurfaceKHR = VkResult (*)(VkInstance instance, const VkAndroidSurfaceCreateInfoKHR *info,
                                                   const struct VkAllocationCallbacks *allocator,
                                                   VkSurfaceKHR *surface);
using PFN_vkDestroySurfaceKHR = void (*)(VkInstance instance, VkSurfaceKHR surface,
                                         const struct VkAllocationCallbacks *allocator);

constexpr const char *kSurfaceExtension = "VK_KHR_surface";
constexpr const char *kAndroidSurfaceExtension = "VK_KHR_android_surface";
// An application has to enable both names when it creates its instance; Vulkan_CreateSurface
// cannot look up its entry point otherwise. The array is static, so it can be handed out without
// copying.
const char *const kExtensions[] = { kSurfaceExtension, kAndroidSurfaceExtension };

struct ResultName {
    VkResult code;
    const char *name;
};

// NameOf scans this table from the top, so the order of rows has no effect on the result as long
// as each code appears once.
constexpr ResultName kResultNames[] = {
    { 0, "VK_SUCCESS" },
    { 1, "VK_NOT_READY" },
    { 2, "VK_TIMEOUT" },
    { 3, "VK_EVENT_SET" },
    { 4, "VK_EVENT_RESET" },
    { 5, "VK_INCOMPLETE" },
    { -1, "VK_ERROR_OUT_OF_HOST_MEMORY" },
    { -2, "VK_ERROR_OUT_OF_DEVICE_MEMORY" },
    { -3, "VK_ERROR_INITIALIZATION_FAILED" },
    { -4, "VK_ERROR_DEVICE_LOST" },
    { -5, "VK_ERROR_MEMORY_MAP_FAILED" },
    { -6, "VK_ERROR_LAYER_NOT_PRESENT" },
    { -7, "VK_ERROR_EXTENSION_NOT_PRESENT" },
    { -8, "VK_ERROR_FEATURE_NOT_PRESENT" },
    { -9, "VK_ERROR_INCOMPATIBLE_DRIVER" },
    { -10, "VK_ERROR_TOO_MANY_OBJECTS" },
    { -11, "VK_ERROR_FORMAT_NOT_SUPPORTED" },
    { -12, "VK_ERROR_FRAGMENTED_POOL" },
    { -13, "VK_ERROR_UNKNOWN" },
    { -1000069000, "VK_ERROR_OUT_OF_POOL_MEMORY" },
    { -1000072003, "VK_ERROR_INVALID_EXTERNAL_HANDLE" },
    { -1000161000, "VK_ERROR_FRAGMENTATION" },
    { -1000257000, "VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS" },
    { -1000000000, "VK_ERROR_SURFACE_LOST_KHR" },
    { -1000000001, "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR" },
    { 1000001003, "VK_SUBOPTIMAL_KHR" },
    { -1000001004, "VK_ERROR_OUT_OF_DATE_KHR" },
    { -1000003001, "VK_ERROR_INCOMPATIBLE_DISPLAY_KHR" },
    { -1000011001, "VK_ERROR_VALIDATION_FAILED_EXT" },
    { -1000012000, "VK_ERROR_INVALID_SHADER_NV" },
    { -1000158000, "VK_ERROR_INVALID_DRM_FORMAT_MODIFIER_PLANE_LAYOUT_EXT" },
    { -1000174001, "VK_ERROR_NOT_PERMITTED_EXT" },
    { -1000255000, "VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT" },
    { 1000268000, "VK_THREAD_IDLE_KHR" },
    { 1000268001, "VK_THREAD_DONE_KHR" },
    { 1000268002, "VK_OPERATION_DEFERRED_KHR" },
    { 1000268003, "VK_OPERATION_NOT_DEFERRED_KHR" },
    { 1000297000, "VK_PIPELINE_COMPILE_REQUIRED_EXT" },
};
// Adding or removing a row means changing this number too, which catches a row lost by accident.
static_assert(VYN_arraysize(kResultNames) == 38);

// Gives a static string for use in error messages. It never returns null, and the caller must not
// free it.
const char *NameOf(VkResult result)
{
    for (const ResultName &entry : kResultNames) {
        if (entry.code == result) {
            return entry.name;
        }
    }
    // The sign still tells an unlisted error from an unlisted status: -14 gives
    // "VK_ERROR_<Unknown>", while 6 gives "VK_<Unknown>".
    return result < 0 ? "VK_ERROR_<Unknown>" : "VK_<Unknown>";
}

// The config keeps the entry point as a generic function pointer, which has to be cast back to its
// real signature before a call. The result is null while no loader is open, and the surface
// functions use that as their "not loaded" test.
PFN_vkGetInstanceProcAddr GetInstanceProcAddr(VideoDevice *device)
{
    return reinterpret_cast<PFN_vkGetInstanceProcAddr>(device->vulkan_config.vkGetInstanceProcAddr);
}

// Shared by unloading and by the failure paths of Vulkan_LoadLibrary. Calling it with nothing
// loaded only clears fields that are already null.
void CloseLoader(VideoDevice *device)
{
    if (device->vulkan_config.loader_handle) {
        VYN_UnloadObject(device->vulkan_config.loader_handle);
    }
    // Both function pointers lead into the library just unloaded, so they must go together with
    // the handle. A null handle is also what lets Vulkan_LoadLibrary run again.
    device->vulkan_config.loader_handle = nullptr;
    device->vulkan_config.vkGetInstanceProcAddr = nullptr;
    device->vulkan_config.vkEnumerateInstanceExtensionProperties = nullptr;
}

// True when the loader lists both extensions; false with the error set otherwise.
bool CheckInstanceExtensions(PFN_vkEnumerateInstanceExtensionProperties enumerate)
{
    uint32_t count = 0;
    // With a null array the call only reports how many extensions exist; the second call below
    // fills the list.
    VkResult result = enumerate(nullptr, &count, nullptr);
    // Handled apart from other failures because this code points to a missing driver, which the
    // user can be told directly.
    if (result == VK_ERROR_INCOMPATIBLE_DRIVER) {
        return VYN_SetError("You probably don't have a working Vulkan driver installed. %s %s %s(%d)",
                            "Getting Vulkan extensions failed:", "vkEnumerateInstanceExtensionProperties returned",
                            "VK_ERROR_INCOMPATIBLE_DRIVER", int(VK_ERROR_INCOMPATIBLE_DRIVER));
    }
    if (result != VK_SUCCESS) {
        return VYN_SetError("Getting Vulkan extensions failed: vkEnumerateInstanceExtensionProperties returned %s(%d)",
                            NameOf(result), int(result));
    }
    // At least one entry is requested, so a count of zero does not become a zero-byte allocation
    // and a null result can only mean that memory ran out.
    auto *properties =
        static_cast<VkExtensionProperties *>(VYN_calloc(VYN_max(count, 1u), sizeof(VkExtensionProperties)));
    if (!properties) {
        return false;
    }
    // On input count is the capacity of the array, on output the number of entries written. If
    // extensions were added since the first call the result is VK_INCOMPLETE, and the entries that
    // did fit are still searched.
    result = enumerate(nullptr, &count, properties);
    if (result != VK_SUCCESS && result != VK_INCOMPLETE) {
        VYN_free(properties);
        return VYN_SetError("Getting Vulkan extensions failed: vkEnumerateInstanceExtensionProperties returned %s(%d)",
                            NameOf(result), int(result));
    }
    bool has_surface = false, has_android_surface = false;
    for (uint32_t i = 0; i < count; ++i) {
        // Forces an end within the 256 bytes, so the comparisons below cannot run past the name.
        properties[i].extensionName[sizeof(properties[i].extensionName) - 1] = '\0';
        has_surface |= VYN_strcmp(properties[i].extensionName, kSurfaceExtension) == 0;
        has_android_surface |= VYN_strcmp(properties[i].extensionName, kAndroidSurfaceExtension) == 0;
    }
    VYN_free(properties);
    if (!has_surface) {
        return VYN_SetError("Installed Vulkan doesn't implement the %s extension", kSurfaceExtension);
    }
    if (!has_android_surface) {
        return VYN_SetError("Installed Vulkan doesn't implement the %s extension", kAndroidSurfaceExtension);
    }
    return true;
}

// Opens the loader and keeps it only if both surface extensions are listed. Each failure after the
// library is open goes through CloseLoader, so a failed attempt leaves no handle behind and can be
// repeated with another path.
bool Vulkan_LoadLibrary(VideoDevice *device, const char *path)
{
    // Loads are not counted. Going on would overwrite the open handle, and it could then no longer
    // be unloaded.
    if (device->vulkan_config.loader_handle) {
        return VYN_SetError("Vulkan already loaded");
    }
    // An explicit path wins, then the hint, then the system's library name.
    if (!path) {
        path = VYN_GetHint(VYN_HINT_VULKAN_LIBRARY);
    }
    if (!path) {
        path = "libvulkan.so";
    }
    device->vulkan_config.loader_handle = VYN_LoadObject(path);
    if (!device->vulkan_config.loader_handle) {
        return false;
    }
    VYN_strlcpy(device->vulkan_config.loader_path, path, sizeof(device->vulkan_config.loader_path));
    device->vulkan_config.vkGetInstanceProcAddr =
        VYN_LoadFunction(device->vulkan_config.loader_handle, "vkGetInstanceProcAddr");
    if (!device->vulkan_config.vkGetInstanceProcAddr) {
        CloseLoader(device);
        return false;
    }
    // A null instance is right here: this function is a global command, available before any
    // instance exists.
    auto enumerate = reinterpret_cast<PFN_vkEnumerateInstanceExtensionProperties>(
        GetInstanceProcAddr(device)(nullptr, "vkEnumerateInstanceExtensionProperties"));
    if (!enumerate) {
        CloseLoader(device);
        return VYN_SetError("No vkEnumerateInstanceExtensionProperties found.");
    }
    device->vulkan_config.vkEnumerateInstanceExtensionProperties = reinterpret_cast<VYN_FunctionPointer>(enumerate);
    if (!CheckInstanceExtensions(enumerate)) {
        CloseLoader(device);
        return false;
    }
    return true;
}

void Vulkan_UnloadLibrary(VideoDevice *device)
{
    CloseLoader(device);
}

// The count pointer must not be null. The returned array belongs to this driver and stays valid
// for the life of the program.
const char *const *Vulkan_GetInstanceExtensions(VideoDevice *, uint32_t *count)
{
    *count = VYN_arraysize(kExtensions);
    return kExtensions;
}

// Checks run from the loader to the instance to the window, so the error names the first thing
// missing. The surface is written only by the driver call at the end.
bool Vulkan_CreateSurface(VideoDevice *device, VYN_Window *window, VkInstance instance,
                          const struct VkAllocationCallbacks *allocator, VkSurfaceKHR *surface)
{
    PFN_vkGetInstanceProcAddr get_proc = GetInstanceProcAddr(device);
    if (!get_proc) {
        return VYN_SetError("Vulkan is not loaded");
    }
    // Looked up for each call because the address belongs to the given instance. It is null when
    // that instance was created without the extension.
    auto create = reinterpret_cast<PFN_vkCreateAndroidSurfaceKHR>(get_proc(instance, "vkCreateAndroidSurfaceKHR"));
    if (!create) {
        return VYN_SetError("%s extension is not enabled in the Vulkan instance.", kAndroidSurfaceExtension);
    }
    // Window data is set by CreateWindowLocked and removed by FreeWindowData; without a native
    // window there is nothing to attach a surface to.
    auto *data = static_cast<Android_WindowData *>(window->internal);
    if (!data || !data->native_window) {
        return VYN_SetError(
            "Android native window is not available for surface creation, usually because of backgrounding");
    }
    VkAndroidSurfaceCreateInfoKHR info;
    VYN_zero(info);
    info.sType = VK_STRUCTURE_TYPE_ANDROID_SURFACE_CREATE_INFO_KHR;
    info.pNext = nullptr;
    info.flags = 0;
    info.window = data->native_window;
    const VkResult result = create(instance, &info, allocator, surface);
    if (result != VK_SUCCESS) {
        // A native window can serve one graphics API at a time, so this code usually means that
        // something else, such as an OpenGL surface, already holds it.
        if (result == VK_ERROR_NATIVE_WINDOW_IN_USE_KHR) {
            return VYN_SetError("vkCreateAndroidSurfaceKHR failed: %s, was the window created with VYN_WINDOW_VULKAN?",
                                NameOf(result));
        }
        return VYN_SetError("vkCreateAndroidSurfaceKHR failed: %s", NameOf(result));
    }
    return true;
}

// Does nothing when the loader is closed or the function cannot be found. The instance must be the
// one the surface was created with, and the loader must still be open.
void Vulkan_DestroySurface(VideoDevice *device, VkInstance instance, VkSurfaceKHR surface,
                           const struct VkAllocationCallbacks *allocator)
{
    PFN_vkGetInstanceProcAddr get_proc = GetInstanceProcAddr(device);
    if (!get_proc) {
        return;
    }
    if (auto destroy = reinterpret_cast<PFN_vkDestroySurfaceKHR>(get_proc(instance, "vkDestroySurfaceKHR"))) {
        destroy(instance, surface, allocator);
    }
}

} // namespace

void Android_Vulkan_SetOperations(VideoDevice *device)
{
    device->Vulkan_LoadLibrary = Vulkan_LoadLibrary;
    device->Vulkan_UnloadLibrary = Vulkan_UnloadLibrary;
    device->Vulkan_GetInstanceExtensions = Vulkan_GetInstanceExtensions;
    device->Vulkan_CreateSurface = Vulkan_CreateSurface;
    device->Vulkan_DestroySurface = Vulkan_DestroySurface;
}
