/*
 * Loads a Vulkan loader at run time and creates surfaces that have no window behind them. Loading
 * opens the library, finds its entry points and records whether the headless extension is present;
 * that record then decides which instance extensions are reported. Surface calls look up their
 * functions afresh through the loader's vkGetInstanceProcAddr, for the instance they are given.
 * The loader handle and entry points live in the device's vulkan_config, the headless flag and
 * extension list in file-level variables. The library has to be loaded before a surface can be
 * created, and surfaces should be destroyed before it is unloaded, because destruction does
 * nothing afterwards.
 */
#include "VYN_internal.h"

#include "video/offscreen/offscreen_vulkan.h"

namespace {

// The few Vulkan declarations this file needs; the loader is reached only at run time.
using VkResult = int32_t;
constexpr VkResult VK_SUCCESS = 0;
// A positive code, so not an error: the array was too small and holds only part of the list.
constexpr VkResult VK_INCOMPLETE = 5;
constexpr int32_t VK_STRUCTURE_TYPE_HEADLESS_SURFACE_CREATE_INFO_EXT = 1000256000;

// The loader writes an array of these, so the layout must match Vulkan's own: 256 bytes of name
// and 4 of version, 260 per element.
struct VkExtensionProperties {
    char extensionName[256];
    uint32_t specVersion;
};

// Read by the Vulkan implementation, so field order and types must stay as Vulkan defines them.
struct VkHeadlessSurfaceCreateInfoEXT {
    int32_t sType;
    const void *pNext;
    uint32_t flags;
};

using PFN_vkVoidFunction = void (*)(void);
using PFN_vkGetInstanceProcAddr = PFN_vkVoidFunction (*)(VkInstance instance, const char *name);
using PFN_vkEnumerateInstanceExtensionProperties = VkResult (*)(const char *layer, uint32_t *count,
                                                                VkExtensionProperties *properties);
using PFN_vkCreateHeadlessSurfaceEXT = VkResult (*)(VkInstance instance, const VkHeadlessSurfaceCreateInfoEXT *info,
                                                    const struct VkAllocationCallbacks *allocator,
                                                    VkSurfaceKHR *surface);
using PFN_vkDestroySurfaceKHR = void (*)(VkInstance instance, VkSurfaceKHR surface,
                                         const struct VkAllocationCallbacks *allocator);

constexpr const char *kSurfaceExtension = "VK_KHR_surface";
constexpr const char *kHeadlessExtension = "VK_EXT_headless_surface";

// Set while loading, cleared on unload, and read when the instance extensions are listed.
bool g_has_headless = false;
// Static storage, because GetInstanceExtensions returns a pointer to it that the caller uses after
// the call.
const char *g_extensions[2];

// Turns a result code into text for error messages. VkResult is a plain integer here, so a code
// without a case, such as one from a newer extension, falls to the default.
const char *ResultName(VkResult result)
{
    switch (result) {
    case 0: return "VK_SUCCESS";
    case 1: return "VK_NOT_READY";
    case 2: return "VK_TIMEOUT";
    case 3: return "VK_EVENT_SET";
    case 4: return "VK_EVENT_RESET";
    case 5: return "VK_INCOMPLETE";
    case -1: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case -2: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case -3: return "VK_ERROR_INITIALIZATION_FAILED";
    case -4: return "VK_ERROR_DEVICE_LOST";
    case -5: return "VK_ERROR_MEMORY_MAP_FAILED";
    case -6: return "VK_ERROR_LAYER_NOT_PRESENT";
    case -7: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case -8: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case -9: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case -10: return "VK_ERROR_TOO_MANY_OBJECTS";
    case -11: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case -1000000000: return "VK_ERROR_SURFACE_LOST_KHR";
    case -1000000001: return "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR";
    default: return "VK_ERROR_UNKNOWN";
    }
}

// The config stores a generic function pointer; it has to be cast back to its real type before it
// is called.
PFN_vkGetInstanceProcAddr GetInstanceProcAddr(VideoDevice *_this)
{
    return reinterpret_cast<PFN_vkGetInstanceProcAddr>(_this->vulkan_config.vkGetInstanceProcAddr);
}

// Shared by unloading and by the failure paths of loading. Clearing the handle lets a later load
// pass the "already loaded" check, and clearing the function pointers keeps the surface functions
// from calling into an unloaded library.
void CloseLoader(VideoDevice *_this)
{
    if (_this->vulkan_config.loader_handle) {
        VYN_UnloadObject(_this->vulkan_config.loader_handle);
    }
    _this->vulkan_config.loader_handle = nullptr;
    _this->vulkan_config.vkGetInstanceProcAddr = nullptr;
    _this->vulkan_config.vkEnumerateInstanceExtensionProperties = nullptr;
}

} // namespace

bool Offscreen_Vulkan_LoadLibrary(VideoDevice *_this, const char *path)
{
    // Loads are not counted: a second one without an unload in between is an error.
    if (_this->vulkan_config.loader_handle) {
        return VYN_SetError("Vulkan Portability library is already loaded.");
    }
    // The caller's path comes first, then the hint, then the usual Linux name of the loader.
    if (!path) {
        path = VYN_GetHint(VYN_HINT_VULKAN_LIBRARY);
    }
    if (!path) {
        path = "libvulkan.so.1";
    }
    _this->vulkan_config.loader_handle = VYN_LoadObject(path);
    if (!_this->vulkan_config.loader_handle) {
        return VYN_SetError("Failed to load Vulkan Portability library");
    }
    // Keeps a copy of the path in the config, cut short if it does not fit the buffer.
    VYN_strlcpy(_this->vulkan_config.loader_path, path, sizeof(_this->vulkan_config.loader_path));
    _this->vulkan_config.vkGetInstanceProcAddr =
        VYN_LoadFunction(_this->vulkan_config.loader_handle, "vkGetInstanceProcAddr");
    if (!_this->vulkan_config.vkGetInstanceProcAddr) {
        CloseLoader(_this);
        return VYN_SetError("Failed to load vkGetInstanceProcAddr from Vulkan Portability library");
    }
    // A null instance is right here: Vulkan lets this function be looked up before any instance
    // exists.
    auto enumerate = reinterpret_cast<PFN_vkEnumerateInstanceExtensionProperties>(
        GetInstanceProcAddr(_this)(nullptr, "vkEnumerateInstanceExtensionProperties"));
    _this->vulkan_config.vkEnumerateInstanceExtensionProperties = reinterpret_cast<VYN_FunctionPointer>(enumerate);
    uint32_t count = 0;
    // With a null array the call only reports how many extensions there are.
    if (!enumerate || enumerate(nullptr, &count, nullptr) != VK_SUCCESS) {
        CloseLoader(_this);
        return VYN_SetError("Installed Vulkan doesn't implement the %s extension", kSurfaceExtension);
    }
    // At least one element is allocated, so a count of zero does not turn into a zero-size request
    // whose null result would look like a failure.
    auto *properties = static_cast<VkExtensionProperties *>(VYN_calloc(VYN_max(count, 1u), sizeof(VkExtensionProperties)));
    if (!properties) {
        CloseLoader(_this);
        return false;
    }
    // On input count is the array's capacity, on output the number of entries written. If 12 were
    // counted and 14 exist by now, 12 are written, the result is VK_INCOMPLETE and the loop reads
    // just those 12.
    const VkResult result = enumerate(nullptr, &count, properties);
    bool has_surface = false;
    // Reset so that an answer from an earlier load does not carry over.
    g_has_headless = false;
    if (result == VK_SUCCESS || result == VK_INCOMPLETE) {
        for (uint32_t i = 0; i < count; ++i) {
            if (VYN_strcmp(properties[i].extensionName, kSurfaceExtension) == 0) {
                has_surface = true;
            } else if (VYN_strcmp(properties[i].extensionName, kHeadlessExtension) == 0) {
                g_has_headless = true;
            }
        }
    }
    // Freed before the checks below, so none of the returns has to do it.
    VYN_free(properties);
    // Without VK_KHR_surface the load fails and the library is closed again, whereas a missing
    // headless extension only costs a warning.
    if (!has_surface) {
        CloseLoader(_this);
        return VYN_SetError("Installed Vulkan doesn't implement the %s extension", kSurfaceExtension);
    }
    if (!g_has_headless) {
        // Surfaces will fail, but instances and devices still work.
        VYN_LogWarn(VYN_LOG_CATEGORY_VIDEO, "Installed Vulkan doesn't implement the %s extension",
                    kHeadlessExtension);
    }
    return true;
}

void Offscreen_Vulkan_UnloadLibrary(VideoDevice *_this)
{
    CloseLoader(_this);
    g_has_headless = false;
}

// The headless name is always in the second slot, but the count covers it only when the loader
// offers it; requesting an absent extension would make instance creation fail.
const char *const *Offscreen_Vulkan_GetInstanceExtensions(VideoDevice *, uint32_t *count)
{
    g_extensions[0] = kSurfaceExtension;
    g_extensions[1] = kHeadlessExtension;
    *count = g_has_headless ? 2 : 1;
    return g_extensions;
}

bool Offscreen_Vulkan_CreateSurface(VideoDevice *_this, VYN_Window *, VkInstance instance,
                                    const struct VkAllocationCallbacks *allocator, VkSurfaceKHR *surface)
{
    *surface = VkSurfaceKHR{};
    if (!_this->vulkan_config.vkGetInstanceProcAddr) {
        return VYN_SetError("Vulkan is not loaded");
    }
    // Looked up for each call because the pointer belongs to the given instance. It is null when
    // the instance was created without the headless extension.
    auto create = reinterpret_cast<PFN_vkCreateHeadlessSurfaceEXT>(
        GetInstanceProcAddr(_this)(instance, "vkCreateHeadlessSurfaceEXT"));
    if (!create) {
        return VYN_SetError("%s extension is not enabled in the Vulkan instance.", kHeadlessExtension);
    }
    VkHeadlessSurfaceCreateInfoEXT info;
    // Zeroing also sets pNext to null and flags to 0, so only the structure type is left to fill
    // in.
    VYN_zero(info);
    info.sType = VK_STRUCTURE_TYPE_HEADLESS_SURFACE_CREATE_INFO_EXT;
    const VkResult result = create(instance, &info, allocator, surface);
    // Anything but VK_SUCCESS counts as failure, positive codes included.
    if (result != VK_SUCCESS) {
        return VYN_SetError("vkCreateHeadlessSurfaceEXT failed: %s", ResultName(result));
    }
    return true;
}

void Offscreen_Vulkan_DestroySurface(VideoDevice *_this, VkInstance instance, VkSurfaceKHR surface,
                                     const struct VkAllocationCallbacks *allocator)
{
    // Once the loader is closed there is no way to find the destroy function, so the call returns
    // quietly.
    if (!_this->vulkan_config.vkGetInstanceProcAddr) {
        return;
    }
    auto destroy =
        reinterpret_cast<PFN_vkDestroySurfaceKHR>(GetInstanceProcAddr(_this)(instance, "vkDestroySurfaceKHR"));
    if (destroy) {
        // Vulkan expects an allocator compatible with the one the surface was created with.
        destroy(instance, surface, allocator);
    }
}
