// Vulkan through the driver with a fake loader: the extension checks and their messages, the
// instance extensions, and surface creation on the window's native window.
#include "android_fixture.h"
#include "fake_vulkan.h"

using namespace androidtest;

namespace {

// Runs the driver's Vulkan code against a fake loader whose answers are set in advance. Setup puts
// the fake into a working state and points the library hint at it, and a test then breaks one
// thing at a time and compares the error text. The order of the two names matters: passing a count
// of 1 lists only the first, which leaves the Android extension missing.
const char *const kBothExtensions[] = { "VK_KHR_surface", "VK_KHR_android_surface" };
// A recognisable nonzero handle. No real instance is created, because the fake stands in for the
// loader.
VkInstance const kInstance = reinterpret_cast<VkInstance>(static_cast<uintptr_t>(0x1234));

class AndroidVulkan : public AndroidVideo {
protected:
    void SetUp() override
    {
        // The base setup comes first, since the hint below is set for the environment it prepares.
        AndroidVideo::SetUp();
        // The fake's settings outlive a test, and the tests below leave failing values behind, so
        // they are all put back here.
        fake_vulkan_set_enumerate_result(0);
        fake_vulkan_set_extensions(kBothExtensions, 2);
        fake_vulkan_set_android_surface_enabled(1);
        fake_vulkan_set_create_result(0);
        // With this hint, a load with a null path opens the fake instead of the system's loader.
        VYN_SetHint(VYN_HINT_VULKAN_LIBRARY, VYN_FAKE_VULKAN_PATH);
    }
};

TEST_F(AndroidVulkan, LoadingChecksTheLoaderAndItsExtensions)
{
    // The first two rows list both extensions but fail the enumeration itself, so that error has
    // to win. Only -9 gets the extra sentence about a missing driver. With 0 names the surface
    // extension is reported, and with 1 the Android one.
    const struct {
        int32_t enumerate_result;
        int extensions; // how many of kBothExtensions the loader lists
        const char *error;
    } cases[] = {
        { -9, 2,
          "You probably don't have a working Vulkan driver installed. Getting Vulkan extensions failed: "
          "vkEnumerateInstanceExtensionProperties returned VK_ERROR_INCOMPATIBLE_DRIVER(-9)" },
        { -1, 2,
          "Getting Vulkan extensions failed: vkEnumerateInstanceExtensionProperties returned "
          "VK_ERROR_OUT_OF_HOST_MEMORY(-1)" },
        { 0, 0, "Installed Vulkan doesn't implement the VK_KHR_surface extension" },
        { 0, 1, "Installed Vulkan doesn't implement the VK_KHR_android_surface extension" },
    };
    for (const auto &c : cases) {
        fake_vulkan_set_enumerate_result(c.enumerate_result);
        fake_vulkan_set_extensions(kBothExtensions, c.extensions);
        EXPECT_FALSE(VYN_Vulkan_LoadLibrary(nullptr)) << c.error;
        EXPECT_STREQ(VYN_GetError(), c.error);
    }
    // Every failure unloaded the loader: a good one now loads.
    fake_vulkan_set_enumerate_result(0);
    fake_vulkan_set_extensions(kBothExtensions, 2);
    ASSERT_TRUE(VYN_Vulkan_LoadLibrary(nullptr)) << VYN_GetError();
    EXPECT_NE(VYN_Vulkan_GetVkGetInstanceProcAddr(), nullptr);
    // Balances the successful load above. The failed attempts need no unload.
    VYN_Vulkan_UnloadLibrary();
}

TEST_F(AndroidVulkan, SurfacesAreMadeOnTheNativeWindow)
{
    // The Vulkan flag makes window creation load the library, so the test has no load call of its
    // own.
    VYN_Window *window = VYN_CreateWindow("vk", 320, 200, VYN_WINDOW_VULKAN);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VkSurfaceKHR surface{};
    ASSERT_TRUE(VYN_Vulkan_CreateSurface(window, kInstance, nullptr, &surface)) << VYN_GetError();
    EXPECT_EQ(fake_vulkan_last_create_stype(), 1000008000);
    // The create info must carry the native window the host handed out, here the handle turned
    // back into a pointer.
    EXPECT_EQ(fake_vulkan_last_create_window(), reinterpret_cast<void *>(static_cast<intptr_t>(handle_)));
    VYN_Vulkan_DestroySurface(kInstance, surface, nullptr);
    EXPECT_EQ(fake_vulkan_destroy_count(), 1);

    // Only the native window in use error gets the question about the window flag. Codes without a
    // name depend on the sign: -123456 is printed as an unknown error and 77 as an unknown result.
    const struct {
        int32_t result;
        const char *error;
    } failures[] = {
        { -1000000001,
          "vkCreateAndroidSurfaceKHR failed: VK_ERROR_NATIVE_WINDOW_IN_USE_KHR, was the window created with "
          "VYN_WINDOW_VULKAN?" },
        { -1000000000, "vkCreateAndroidSurfaceKHR failed: VK_ERROR_SURFACE_LOST_KHR" },
        { -123456, "vkCreateAndroidSurfaceKHR failed: VK_ERROR_<Unknown>" },
        { 77, "vkCreateAndroidSurfaceKHR failed: VK_<Unknown>" },
    };
    for (const auto &f : failures) {
        fake_vulkan_set_create_result(f.result);
        EXPECT_FALSE(VYN_Vulkan_CreateSurface(window, kInstance, nullptr, &surface));
        EXPECT_STREQ(VYN_GetError(), f.error);
    }

    // The create result is still 77 from the last case. The message about the extension therefore
    // shows that this check comes before the create function is called.
    fake_vulkan_set_android_surface_enabled(0);
    EXPECT_FALSE(VYN_Vulkan_CreateSurface(window, kInstance, nullptr, &surface));
    EXPECT_STREQ(VYN_GetError(), "VK_KHR_android_surface extension is not enabled in the Vulkan instance.");

    fake_vulkan_set_android_surface_enabled(1);
    // The window object survives this call, but its native window is gone. The driver has to
    // notice that by itself, since the fake would still answer with 77.
    UiNative("onNativeSurfaceDestroyed", "()V");
    EXPECT_FALSE(VYN_Vulkan_CreateSurface(window, kInstance, nullptr, &surface));
    EXPECT_STREQ(VYN_GetError(),
                 "Android native window is not available for surface creation, usually because of backgrounding");
}

} // namespace
