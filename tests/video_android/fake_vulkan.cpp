// A fake Vulkan loader: vkGetInstanceProcAddr with a scripted extension list and results.
#include "fake_vulkan.h"

#include <string.h>

namespace {

// This structure and the next are shared with the caller by pointer, so the order and size of
// their fields must match the Vulkan definitions.
struct ExtensionProperties {
    char name[256];
    uint32_t version;
};

struct AndroidSurfaceCreateInfo {
    int32_t sType;
    const void *pNext;
    uint32_t flags;
    void *window;
};

int32_t g_enumerate_result = 0;
char g_names[8][256];
int g_count = 0;
int g_android_surface = 1;
int32_t g_create_result = 0;
int32_t g_last_stype = 0;
void *g_last_window = nullptr;
int g_destroyed = 0;

// Follows Vulkan's two-call pattern: without an array it reports the count and the scripted
// result, with one it fills as many entries as fit. With 3 names and room for 2, it writes 2, sets
// the count to 2 and returns 5, VK_INCOMPLETE.
int32_t Enumerate(const char *, uint32_t *count, ExtensionProperties *properties)
{
    if (!properties) {
        *count = uint32_t(g_count);
        return g_enumerate_result;
    }
    const uint32_t n = *count < uint32_t(g_count) ? *count : uint32_t(g_count);
    for (uint32_t i = 0; i < n; ++i) {
        memset(&properties[i], 0, sizeof(properties[i]));
        strncpy(properties[i].name, g_names[i], sizeof(properties[i].name) - 1);
        properties[i].version = 1;
    }
    *count = n;
    return n < uint32_t(g_count) ? 5 : 0;
}

int32_t CreateAndroidSurface(void *, const AndroidSurfaceCreateInfo *info, const void *, uint64_t *surface)
{
    // The request is recorded before the scripted result is looked at, so a test can inspect a
    // failed call too. The surface is written only on success.
    g_last_stype = info->sType;
    g_last_window = info->window;
    if (g_create_result == 0) {
        *surface = 0x5EAF;
    }
    return g_create_result;
}

void DestroySurface(void *, uint64_t, const void *)
{
    ++g_destroyed;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void (*vkGetInstanceProcAddr(void *instance, const char *name))(void)
{
    using Fn = void (*)(void);
    // Resolves without an instance, as extensions are queried before one exists; the surface
    // functions below need one.
    if (strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0) {
        return reinterpret_cast<Fn>(Enumerate);
    }
    if (instance && g_android_surface && strcmp(name, "vkCreateAndroidSurfaceKHR") == 0) {
        return reinterpret_cast<Fn>(CreateAndroidSurface);
    }
    if (instance && strcmp(name, "vkDestroySurfaceKHR") == 0) {
        return reinterpret_cast<Fn>(DestroySurface);
    }
    return nullptr;
}

void fake_vulkan_set_enumerate_result(int32_t result) { g_enumerate_result = result; }
void fake_vulkan_set_extensions(const char *const *names, int count)
{
    g_count = count > 8 ? 8 : count;
    for (int i = 0; i < g_count; ++i) {
        // Copies at most 255 bytes into zeroed storage, so each name stays terminated. strncpy
        // also pads with zeros, leaving nothing of a longer earlier name.
        strncpy(g_names[i], names[i], sizeof(g_names[i]) - 1);
    }
}
void fake_vulkan_set_android_surface_enabled(int enabled) { g_android_surface = enabled; }
void fake_vulkan_set_create_result(int32_t result) { g_create_result = result; }
int32_t fake_vulkan_last_create_stype(void) { return g_last_stype; }
void *fake_vulkan_last_create_window(void) { return g_last_window; }
int fake_vulkan_destroy_count(void) { return g_destroyed; }

} // extern "C"
