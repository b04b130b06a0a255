// Controls of the fake Vulkan loader (libvyn_fake_vulkan.so) the tests name through
// "VYN_VULKAN_LIBRARY": scripted extension lists and results, recorded surface requests.
#pragma once

#include <stdint.h>

extern "C" {
// The result of the first (count) call of vkEnumerateInstanceExtensionProperties.
void fake_vulkan_set_enumerate_result(int32_t result);
// The extension list (up to 8 names; copied).
void fake_vulkan_set_extensions(const char *const *names, int count);
// Whether vkCreateAndroidSurfaceKHR resolves through an instance.
void fake_vulkan_set_android_surface_enabled(int enabled);
// The result of vkCreateAndroidSurfaceKHR and what its last call received.
void fake_vulkan_set_create_result(int32_t result);
int32_t fake_vulkan_last_create_stype(void);
void *fake_vulkan_last_create_window(void);
int fake_vulkan_destroy_count(void);
}
