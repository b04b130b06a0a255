// The render driver table and the choice of a driver by name or hint.
#include "VYN_internal.h"

#include "render/render_drivers.h"
#include "render/software/render_sw_driver.h"

namespace {

// Stands in the driver's create slot, so the name is still listed while each attempt to create it
// fails with a clear message.
bool RefuseOpenGLES2(VYN_Renderer *, VYN_Window *, VYN_PropertiesID)
{
    return VYN_SetError("The opengles2 renderer is not part of this build");
}

bool RefuseVulkan(VYN_Renderer *, VYN_Window *, VYN_PropertiesID)
{
    return VYN_SetError("The vulkan renderer is not part of this build");
}

bool RefuseGPU(VYN_Renderer *, VYN_Window *, VYN_PropertiesID)
{
    return VYN_SetError("The gpu renderer is not part of this build");
}

const RenderDriver GLES2_RefusingDriver = { RefuseOpenGLES2, "opengles2" };
const RenderDriver Vulkan_RefusingDriver = { RefuseVulkan, "vulkan" };
const RenderDriver GPU_RefusingDriver = { RefuseGPU, "gpu" };

// In order of preference.
const RenderDriver *const render_drivers[] = {
    &GLES2_RefusingDriver,
    &Vulkan_RefusingDriver,
    &GPU_RefusingDriver,
    &SW_RenderDriver,
};
constexpr int NUM_BUILTIN = int(VYN_arraysize(render_drivers));

// Optional extra driver that takes index 0 and moves the built-in ones up by one.
const RenderDriver *test_driver = nullptr;

} // namespace

int RenderDriverCount(void)
{
    return NUM_BUILTIN + (test_driver ? 1 : 0);
}

const RenderDriver *RenderDriverAt(int index)
{
    // With a test driver set, index 0 returns it and index 4 is shifted to 3, the software driver.
    // The range check comes after the shift, so a negative index still gives null.
    if (test_driver) {
        if (index == 0) {
            return test_driver;
        }
        --index;
    }
    return (index >= 0 && index < NUM_BUILTIN) ? render_drivers[index] : nullptr;
}

bool RenderCreateForSurface(VYN_Renderer *renderer, VYN_Surface *surface, VYN_PropertiesID props)
{
    return SW_CreateRendererForSurface(renderer, surface, props);
}

void VYN_TestRegisterRenderDriver(const RenderDriver *driver)
{
    // Only the pointer is kept, so the driver must stay alive while registered. A second call
    // replaces the first, and null removes it.
    test_driver = driver;
}

int VYN_GetNumRenderDrivers(void)
{
    return RenderDriverCount();
}

const char *VYN_GetRenderDriver(int index)
{
    const RenderDriver *driver = RenderDriverAt(index);
    if (!driver) {
        // The lookup itself sets no error, so it is set here for callers of the public function.
        VYN_SetInvalidParamError("index");
        return nullptr;
    }
    return driver->name;
}
