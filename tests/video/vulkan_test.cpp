// Vulkan and Metal front-ends: the dummy driver has neither; the offscreen driver loads the
// system loader (present on this host, without headless surfaces).
#include "video_fixture.h"

namespace {

using VulkanDummy = VideoTest;

// The system loader is optional on a build machine: without it these cases have nothing to load.
class VulkanOffscreen : public OffscreenVideoTest {
protected:
    void SetUp() override
    {
        OffscreenVideoTest::SetUp();
        // A trial load finds out whether the loader exists. The unload gives its reference back at
        // once, so each case starts with none held, which the counting case below relies on.
        if (VYN_Vulkan_LoadLibrary(nullptr)) {
            VYN_Vulkan_UnloadLibrary();
        } else if (VYN_strcmp(VYN_GetError(), "Failed to load Vulkan Portability library") == 0) {
            // Only this exact error skips the case; after a different failure the body still runs
            // and reports it.
            GTEST_SKIP() << "no Vulkan loader on this machine";
        }
    }
};

TEST_F(VulkanDummy, NothingIsAvailable)
{
    EXPECT_FALSE(VYN_Vulkan_LoadLibrary(nullptr));
    EXPECT_STREQ(VYN_GetError(), "No dynamic Vulkan support in current VYN video driver (dummy)");
    EXPECT_EQ(VYN_Vulkan_GetVkGetInstanceProcAddr(), nullptr);
    EXPECT_STREQ(VYN_GetError(), "No Vulkan loader has been loaded");
    // Starts at 7 so that the check below proves the failing call wrote 0.
    uint32_t count = 7;
    EXPECT_EQ(VYN_Vulkan_GetInstanceExtensions(&count), nullptr);
    EXPECT_EQ(count, 0u);
    VYN_Window *window = VYN_CreateWindow("w", 10, 10, 0);
    VkSurfaceKHR surface{};
    EXPECT_FALSE(VYN_Vulkan_CreateSurface(window, reinterpret_cast<VkInstance>(&count), nullptr, &surface));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_EQ(VYN_Metal_CreateView(window), nullptr);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_EQ(VYN_Metal_GetLayer(nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Metal is not supported.");
    VYN_Metal_DestroyView(nullptr);
    // Non-null handles get a yes even on a driver without Vulkan, while a null instance is refused
    // as a bad parameter.
    EXPECT_TRUE(VYN_Vulkan_GetPresentationSupport(reinterpret_cast<VkInstance>(&count),
                                                  reinterpret_cast<VkPhysicalDevice>(&count), 0));
    EXPECT_FALSE(VYN_Vulkan_GetPresentationSupport(nullptr, nullptr, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'instance' is invalid");
}

TEST_F(VulkanOffscreen, LoaderIsReferenceCounted)
{
    ASSERT_TRUE(VYN_Vulkan_LoadLibrary(nullptr)) << VYN_GetError();
    EXPECT_NE(VYN_Vulkan_GetVkGetInstanceProcAddr(), nullptr);
    // The second load takes the count from 1 to 2, and the refused path must not add to it. The
    // first unload below therefore leaves 1 and the entry point stays; the second leaves 0 and it
    // is gone.
    EXPECT_TRUE(VYN_Vulkan_LoadLibrary(nullptr));
    EXPECT_FALSE(VYN_Vulkan_LoadLibrary("libsomething-else.so"));
    EXPECT_STREQ(VYN_GetError(), "Vulkan loader library already loaded");
    uint32_t count = 0;
    const char *const *names = VYN_Vulkan_GetInstanceExtensions(&count);
    ASSERT_NE(names, nullptr);
    ASSERT_GE(count, 1u);
    EXPECT_STREQ(names[0], "VK_KHR_surface");
    VYN_Vulkan_UnloadLibrary();
    EXPECT_NE(VYN_Vulkan_GetVkGetInstanceProcAddr(), nullptr);
    VYN_Vulkan_UnloadLibrary();
    EXPECT_EQ(VYN_Vulkan_GetVkGetInstanceProcAddr(), nullptr);
}

TEST_F(VulkanOffscreen, VulkanWindowsHoldTheLoader)
{
    // No explicit load comes first: creating a window with this flag takes the loader reference,
    // and destroying the window gives it back.
    VYN_Window *window = VYN_CreateWindow("vk", 10, 10, VYN_WINDOW_VULKAN);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    EXPECT_NE(VYN_Vulkan_GetVkGetInstanceProcAddr(), nullptr);
    VYN_DestroyWindow(window);
    EXPECT_EQ(VYN_Vulkan_GetVkGetInstanceProcAddr(), nullptr);
}

TEST(VulkanLoaderHint, AMissingLibraryIsReported)
{
    // A plain TEST has no fixture, so it starts and quits video itself. The hint is set first so
    // that the load below has this name to try.
    VYN_SetHint(VYN_HINT_VULKAN_LIBRARY, "libvyn-no-such-vulkan.so");
    ASSERT_TRUE(video_test::StartVideo("offscreen")) << VYN_GetError();
    EXPECT_FALSE(VYN_Vulkan_LoadLibrary(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Failed to load Vulkan Portability library");
    VYN_Quit();
}

} // namespace
