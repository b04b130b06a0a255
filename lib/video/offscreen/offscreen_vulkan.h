// Headless Vulkan for the offscreen driver: the loader, its instance extensions and
// VK_EXT_headless_surface surfaces.
#pragma once

#include "video/video_internal.h"

bool Offscreen_Vulkan_LoadLibrary(VideoDevice *_this, const char *path);
void Offscreen_Vulkan_UnloadLibrary(VideoDevice *_this);
const char *const *Offscreen_Vulkan_GetInstanceExtensions(VideoDevice *_this, uint32_t *count);
bool Offscreen_Vulkan_CreateSurface(VideoDevice *_this, VYN_Window *window, VkInstance instance,
                                    const struct VkAllocationCallbacks *allocator, VkSurfaceKHR *surface);
void Offscreen_Vulkan_DestroySurface(VideoDevice *_this, VkInstance instance, VkSurfaceKHR surface,
                                     const struct VkAllocationCallbacks *allocator);
