// The GL library's reference count, entry points, the EGL layer's config choice, error format
// and attribute callbacks, on the offscreen driver's EGL device display.
#include "gl_fixture.h"

#include "video/egl/egl_internal.h"

namespace {

using GLLibrary = GLTest;

// Tests the layer under windows: loading and unloading the GL library, finding entry points,
// choosing an EGL config, formatting errors and running the attribute callbacks. The fixture here
// starts the dummy driver, which has no GL, to check the refusals; the remaining fixture cases use
// the offscreen driver. Those cases load the library, reach its EGL data through the shared GL
// state, call the EGL functions with surfaces they make themselves, and then release what they
// took. An unload has to match each successful load, as the data goes away when the count reaches
// zero.
class GLDummy : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_SetMainReady();
        gl_test::WireVideoSubsystem();
        VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "dummy");
        ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    }
    void TearDown() override { VYN_Quit(); }
};

TEST_F(GLDummy, NoGLSupport)
{
    // Loading and looking up an entry point are refused with separate messages, which differ only
    // in "OpenGL" and "GL".
    EXPECT_FALSE(VYN_GL_LoadLibrary(nullptr));
    EXPECT_STREQ(VYN_GetError(), "No dynamic OpenGL support in current VYN video driver (dummy)");
    EXPECT_EQ(VYN_GL_GetProcAddress("glClear"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "No dynamic GL support in current VYN video driver (dummy)");
    EXPECT_EQ(VYN_EGL_GetProcAddress("eglGetError"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "No EGL library has been loaded");
    EXPECT_EQ(VYN_EGL_GetCurrentDisplay(), nullptr);
    EXPECT_STREQ(VYN_GetError(), "There is no current EGL display");
    EXPECT_EQ(VYN_EGL_GetCurrentConfig(), nullptr);
    EXPECT_STREQ(VYN_GetError(), "There is no current EGL display");
    EXPECT_FALSE(VYN_GL_SetSwapInterval(1));
    EXPECT_STREQ(VYN_GetError(), "No OpenGL context has been made current");
    int v = 4;
    // A device exists here, so the failure is the missing context. Without any device the same
    // call reports "no video driver".
    EXPECT_FALSE(VYN_GL_GetSwapInterval(&v));
    EXPECT_STREQ(VYN_GetError(), "no current context");
    EXPECT_FALSE(VYN_GL_GetSwapInterval(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'interval' is invalid");
    EXPECT_FALSE(VYN_GL_DestroyContext(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'context' is invalid");
    // A null context counts as false, so this checks that no context was returned.
    EXPECT_FALSE(VYN_GL_CreateContext(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Invalid window");
    EXPECT_TRUE(VYN_GL_MakeCurrent(nullptr, nullptr)); // already the current pair
}

TEST_F(GLLibrary, ReferenceCounted)
{
    VideoDevice *device = VYN_GetVideoDevice();
    EXPECT_EQ(VYN_GL_GetProcAddress("glClear"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "No GL driver has been loaded");
    ASSERT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    EXPECT_EQ(device->gl_config.driver_loaded, 1);
    // A null path selects a default, and the name chosen is stored so that later loads can be
    // compared with it.
    EXPECT_STREQ(device->gl_config.driver_path, "libEGL.so");
    EXPECT_TRUE(VYN_GL_LoadLibrary(nullptr));
    EXPECT_TRUE(VYN_GL_LoadLibrary("libEGL.so"));
    // A second load must name the same library or pass null. The two calls above take the count
    // from 1 to 3, and this refused one does not change it.
    EXPECT_FALSE(VYN_GL_LoadLibrary("libother.so"));
    EXPECT_STREQ(VYN_GetError(), "OpenGL library already loaded");
    EXPECT_EQ(device->gl_config.driver_loaded, 3);
    EXPECT_NE(VYN_GL_GetProcAddress("glClear"), nullptr);
    EXPECT_NE(VYN_EGL_GetProcAddress("eglGetError"), nullptr);
    EXPECT_NE(VYN_EGL_GetCurrentDisplay(), nullptr);
    VYN_GL_UnloadLibrary();
    VYN_GL_UnloadLibrary();
    // Two of the three references are gone, so the count is 1 and the entry points still have to
    // resolve.
    EXPECT_NE(VYN_GL_GetProcAddress("glClear"), nullptr);
    VYN_GL_UnloadLibrary();
    EXPECT_EQ(device->gl_config.driver_loaded, 0);
    // The last unload also frees the EGL data, so an egl pointer kept from before would now be
    // dangling.
    EXPECT_EQ(VYN_GL_GetState()->egl, nullptr);
    EXPECT_EQ(VYN_EGL_GetCurrentDisplay(), nullptr);
    VYN_GL_UnloadLibrary(); // no underflow
    EXPECT_EQ(device->gl_config.driver_loaded, 0);
}

TEST_F(GLLibrary, FailedLoadLeavesNothing)
{
    // The hint and the argument both name a library that does not exist, so the load fails
    // whichever of the two is used.
    VYN_SetHint("VYN_EGL_LIBRARY", "libvyn-no-such-egl.so");
    EXPECT_FALSE(VYN_GL_LoadLibrary("libvyn-no-such-egl.so"));
    EXPECT_STREQ(VYN_GetError(), "Could not load EGL library");
    EXPECT_EQ(VYN_GetVideoDevice()->gl_config.driver_loaded, 0);
    EXPECT_EQ(VYN_GL_GetState()->egl, nullptr);
    VYN_ResetHint("VYN_EGL_LIBRARY");
    // Loading again after the failure shows that it left no half-loaded state behind to block a
    // later attempt.
    EXPECT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    VYN_GL_UnloadLibrary();
}

TEST_F(GLLibrary, DeviceDisplayIsPbufferCapable)
{
    ASSERT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    ASSERT_NE(egl, nullptr);
    EXPECT_TRUE(egl->is_device_display);
    EXPECT_EQ(egl->egl_version_major, 1);
    EXPECT_EQ(egl->egl_version_minor, 5);
    VideoDevice *device = VYN_GetVideoDevice();
    EXPECT_TRUE(VYN_EGL_HasExtension(device, true, "EGL_KHR_create_context"));
    EXPECT_FALSE(VYN_EGL_HasExtension(device, true, "EGL_KHR_create"));      // whole words only
    EXPECT_FALSE(VYN_EGL_HasExtension(device, true, "EGL_KHR create"));      // no spaces
    EXPECT_FALSE(VYN_EGL_HasExtension(device, true, ""));
    // The bool picks the list to search: true for the extensions of the display, false for the
    // client ones.
    EXPECT_TRUE(VYN_EGL_HasExtension(device, false, "EGL_EXT_platform_device"));
    // A hint named like the extension disables it: bit 0 display, bit 1 client.
    VYN_SetHint("EGL_KHR_create_context", "1");
    EXPECT_FALSE(VYN_EGL_HasExtension(device, true, "EGL_KHR_create_context"));
    VYN_SetHint("EGL_KHR_create_context", "2");
    // "2" sets only the client bit, so the display lookup still succeeds, while "1" above disabled
    // it.
    EXPECT_TRUE(VYN_EGL_HasExtension(device, true, "EGL_KHR_create_context"));
    VYN_ResetHint("EGL_KHR_create_context");
    VYN_GL_UnloadLibrary();
}

// Low colour requests get an 8/8/8 config; larger ones the closest score.
TEST_F(GLLibrary, ConfigChoice)
{
    ASSERT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    VideoDevice *device = VYN_GetVideoDevice();
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    // want_r and want_a are the sizes expected in the chosen config, and a want_a of -1 leaves
    // alpha unchecked. The first row asks for 5/6/5 with no alpha and must get 8 bits of red and
    // no alpha bits.
    const struct {
        int r, g, b, a, depth;
        int want_r, want_a;
    } table[] = {
        { 5, 6, 5, 0, 16, 8, 0 },
        { 8, 8, 8, 8, 24, 8, 8 },
        { 8, 8, 8, 0, 16, 8, -1 },
        { 10, 10, 10, 0, 16, 10, -1 },
    };
    for (const auto &row : table) {
        VYN_GL_SetAttribute(VYN_GL_RED_SIZE, row.r);
        VYN_GL_SetAttribute(VYN_GL_GREEN_SIZE, row.g);
        VYN_GL_SetAttribute(VYN_GL_BLUE_SIZE, row.b);
        VYN_GL_SetAttribute(VYN_GL_ALPHA_SIZE, row.a);
        VYN_GL_SetAttribute(VYN_GL_DEPTH_SIZE, row.depth);
        // Chooses again from the current attributes and replaces egl->config, so one loaded
        // library serves all the rows.
        ASSERT_TRUE(VYN_EGL_ChooseConfig(device)) << VYN_GetError();
        // The start values 0 and -1 match no expected size, so a query that writes nothing is
        // noticed.
        EGLint red = 0, alpha = -1, surface_type = 0;
        egl->eglGetConfigAttrib(egl->display, egl->config, EGL_RED_SIZE, &red);
        egl->eglGetConfigAttrib(egl->display, egl->config, EGL_ALPHA_SIZE, &alpha);
        egl->eglGetConfigAttrib(egl->display, egl->config, EGL_SURFACE_TYPE, &surface_type);
        EXPECT_EQ(red, row.want_r) << row.r << "/" << row.g << "/" << row.b;
        if (row.want_a >= 0) {
            EXPECT_EQ(alpha, row.want_a) << row.r << "/" << row.g << "/" << row.b;
        }
        // Offscreen surfaces are pbuffers, so a config without this bit would match the colours
        // and still be unusable.
        EXPECT_TRUE(surface_type & EGL_PBUFFER_BIT);
    }
    VYN_GL_SetAttribute(VYN_GL_RED_SIZE, 64);
    EXPECT_FALSE(VYN_EGL_ChooseConfig(device));
    // eglChooseConfig succeeds even when it finds no match and just returns a count of zero, so
    // the text says the call failed and yet names EGL_SUCCESS.
    EXPECT_STREQ(VYN_GetError(), "Couldn't find matching EGL config (call to eglChooseConfig failed, reporting "
                                 "an error of EGL_SUCCESS)");
    VYN_GL_UnloadLibrary();
}

// Needs no fixture, as it only formats a message from the code passed in and makes no EGL call.
TEST(EGLErrorFormat, NamesAndCodes)
{
    VYN_EGL_SetErrorEx("m", "eglX", 0x3000);
    EXPECT_STREQ(VYN_GetError(), "m (call to eglX failed, reporting an error of EGL_SUCCESS)");
    VYN_EGL_SetErrorEx("m", "eglX", 0x300B);
    EXPECT_STREQ(VYN_GetError(), "m (call to eglX failed, reporting an error of EGL_BAD_NATIVE_WINDOW)");
    VYN_EGL_SetErrorEx("m", "eglX", 0x300E);
    EXPECT_STREQ(VYN_GetError(), "m (call to eglX failed, reporting an error of EGL_CONTEXT_LOST)");
    // One past EGL_CONTEXT_LOST there is no name to print, so the code appears in lower-case hex.
    VYN_EGL_SetErrorEx("m", "eglX", 0x300F);
    EXPECT_STREQ(VYN_GetError(), "m (call to eglX failed, reporting an error of 0x300f)");
}

// A context attribute callback that returns no list, which the EGL layer must report as an error
// and not treat as an empty list.
EGLint *VYNCALL NullAttribs(void *, VYN_EGLDisplay, VYN_EGLConfig)
{
    return nullptr;
}

// Builds 20 key and value pairs, which fill slots 0 to 39, and puts EGL_NONE in slot 40, hence the
// 41 elements. The list is well formed, so its length is the only thing to object to. It comes
// from VYN_malloc and no pointer to it is kept here, so the caller has to free it.
EGLint *VYNCALL TooManyAttribs(void *, VYN_EGLDisplay, VYN_EGLConfig)
{
    auto *list = static_cast<EGLint *>(VYN_malloc(sizeof(EGLint) * 41));
    for (int i = 0; i < 40; i += 2) {
        list[i] = EGL_CONTEXT_PRIORITY_LEVEL_IMG;
        list[i + 1] = EGL_CONTEXT_PRIORITY_MEDIUM_IMG;
    }
    list[40] = EGL_NONE;
    return list;
}

// A failing attribute callback fails only that call: the library stays loaded with its
// display, so a later load just adds a reference and contexts can still be created.
TEST_F(GLLibrary, CallbackErrorsKeepTheLibrary)
{
    ASSERT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    VideoDevice *device = VYN_GetVideoDevice();
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    EGLSurface surface = VYN_EGL_CreateOffscreenSurface(device, 16, 16);
    ASSERT_NE(surface, EGL_NO_SURFACE) << VYN_GetError();

    const struct {
        VYN_EGLIntArrayCallback cb;
        const char *message;
    } table[] = {
        { NullAttribs, "EGL context attribute callback returned NULL pointer" },
        { TooManyAttribs, "EGL context attribute callback returned too many attributes" },
    };
    for (const auto &row : table) {
        // The third argument is the context attribute callback, so the display loaded above is not
        // affected by it.
        VYN_EGL_SetAttributeCallbacks(nullptr, nullptr, row.cb, nullptr);
        EXPECT_EQ(VYN_EGL_CreateContext(device, surface), EGL_NO_CONTEXT);
        EXPECT_STREQ(VYN_GetError(), row.message);
        EXPECT_EQ(device->gl_config.driver_loaded, 1);
        EXPECT_STREQ(device->gl_config.driver_path, "libEGL.so");
        // The same pointer as before the failure shows that the EGL data was kept, not freed and
        // loaded again.
        EXPECT_EQ(VYN_GL_GetState()->egl, egl);
    }
    // The callback stays installed until it is replaced, so the context creation below would fail
    // too without this.
    VYN_EGL_SetAttributeCallbacks(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    EXPECT_EQ(device->gl_config.driver_loaded, 2);
    EGLContext context = VYN_EGL_CreateContext(device, surface);
    ASSERT_NE(context, EGL_NO_CONTEXT) << VYN_GetError();
    EXPECT_TRUE(VYN_EGL_SwapBuffers(device, surface)) << VYN_GetError();
    // Creating the context made it current. EGL puts off destroying a context or surface that is
    // in use, so it is released first.
    EXPECT_TRUE(VYN_EGL_MakeCurrent(device, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    VYN_EGL_DestroyContext(device, context);
    VYN_EGL_DestroySurface(device, surface);
    // One unload for each of the two successful loads; a single call would leave the library
    // loaded.
    VYN_GL_UnloadLibrary();
    VYN_GL_UnloadLibrary();
}

// Binding a context with neither a surface nor surfaceless support fails, and the
// context that was current stays current.
TEST_F(GLLibrary, MakeCurrentWithoutSurfaceFails)
{
    ASSERT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    VideoDevice *device = VYN_GetVideoDevice();
    VYN_GLState *gl = VYN_GL_GetState();
    EGLSurface surface = VYN_EGL_CreateOffscreenSurface(device, 16, 16);
    ASSERT_NE(surface, EGL_NO_SURFACE) << VYN_GetError();
    EGLContext context = VYN_EGL_CreateContext(device, surface);
    ASSERT_NE(context, EGL_NO_CONTEXT) << VYN_GetError();
    EXPECT_TRUE(gl->surfaceless_supported); // Mesa has GL_OES_surfaceless_context
    // Asks EGL itself which context is bound, so the checks do not rely on what the GL layer has
    // recorded.
    auto getCurrentContext =
        reinterpret_cast<PFNEGLGETCURRENTCONTEXTPROC>(VYN_EGL_GetProcAddress("eglGetCurrentContext"));
    ASSERT_NE(getCurrentContext, nullptr);

    gl->surfaceless_supported = false;
    // The same arguments succeed further down once the flag is back on, so the flag alone decides
    // the result.
    EXPECT_FALSE(VYN_EGL_MakeCurrent(device, EGL_NO_SURFACE, context));
    EXPECT_STREQ(VYN_GetError(), "Unable to make EGL context current");
    EXPECT_EQ(getCurrentContext(), context);
    gl->surfaceless_supported = true;
    EXPECT_TRUE(VYN_EGL_MakeCurrent(device, EGL_NO_SURFACE, context)) << VYN_GetError();
    EXPECT_EQ(getCurrentContext(), context);

    // With neither a surface nor a context this is a release and not a bind.
    EXPECT_TRUE(VYN_EGL_MakeCurrent(device, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_EQ(getCurrentContext(), EGL_NO_CONTEXT);
    VYN_EGL_DestroyContext(device, context);
    VYN_EGL_DestroySurface(device, surface);
    VYN_GL_UnloadLibrary();
}

TEST_F(GLLibrary, SwapIntervalRules)
{
    ASSERT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    VideoDevice *device = VYN_GetVideoDevice();
    // The negative interval is refused with this message although no context has been created.
    EXPECT_FALSE(VYN_EGL_SetSwapInterval(device, -1));
    EXPECT_STREQ(VYN_GetError(), "Late swap tearing currently unsupported");
    VYN_GL_UnloadLibrary();
    int v = 0;
    // After the unload there is no EGL data left, so these calls have to check for that before
    // using it.
    EXPECT_FALSE(VYN_EGL_GetSwapInterval(device, &v));
    EXPECT_STREQ(VYN_GetError(), "EGL not initialized");
    EXPECT_FALSE(VYN_EGL_ChooseConfig(device));
    EXPECT_STREQ(VYN_GetError(), "EGL not initialized");
    // The handle is only the address of a local, not something EGL created, so it must not be
    // passed on to EGL.
    EXPECT_TRUE(VYN_EGL_DestroyContext(device, reinterpret_cast<EGLContext>(&v))); // nothing to call into
}

} // namespace

namespace {

// Stands for a platform callback that fails; the load that calls it has to fail as well.
VYN_EGLAttrib *VYNCALL NullPlatformAttribs(void *)
{
    return nullptr;
}

// A list holding only EGL_NONE is valid and adds no attributes, unlike a null one. The call is
// counted through userdata, which must therefore point to an int, and the caller has to free the
// list.
VYN_EGLAttrib *VYNCALL EmptyPlatformAttribs(void *userdata)
{
    ++*static_cast<int *>(userdata);
    auto *list = static_cast<VYN_EGLAttrib *>(VYN_malloc(sizeof(VYN_EGLAttrib)));
    list[0] = EGL_NONE;
    return list;
}

// The platform-display path (the one window-system drivers use), on Mesa's surfaceless platform.
TEST_F(GLLibrary, PlatformDisplay)
{
    VideoDevice *device = VYN_GetVideoDevice();
    VYN_EGL_SetAttributeCallbacks(NullPlatformAttribs, nullptr, nullptr, nullptr);
    EXPECT_FALSE(VYN_EGL_LoadLibrary(device, nullptr, EGL_DEFAULT_DISPLAY, EGL_PLATFORM_SURFACELESS_MESA));
    EXPECT_STREQ(VYN_GetError(), "EGL platform attribute callback returned NULL pointer");
    // The EGL layer was called directly, without the reference counting of VYN_GL_LoadLibrary, so
    // the test clears up after the failed load itself.
    VYN_EGL_UnloadLibrary(device);
    EXPECT_EQ(VYN_GL_GetState()->egl, nullptr);

    int calls = 0;
    VYN_EGL_SetAttributeCallbacks(EmptyPlatformAttribs, nullptr, nullptr, &calls);
    ASSERT_TRUE(VYN_EGL_LoadLibrary(device, nullptr, EGL_DEFAULT_DISPLAY, EGL_PLATFORM_SURFACELESS_MESA))
        << VYN_GetError();
    EXPECT_EQ(calls, 1);
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    ASSERT_NE(egl, nullptr);
    EXPECT_NE(egl->display, EGL_NO_DISPLAY);
    EXPECT_FALSE(egl->is_device_display);
    EXPECT_EQ(egl->egl_version_major, 1);
    // A second load on top of a live one is refused, and the check below makes sure that the
    // existing data was not replaced.
    EXPECT_FALSE(VYN_EGL_LoadLibraryOnly(device, nullptr));
    EXPECT_STREQ(VYN_GetError(), "EGL context already created");
    EXPECT_EQ(VYN_GL_GetState()->egl, egl);
    VYN_EGL_UnloadLibrary(device);
    VYN_GL_ResetAttributes();
    EXPECT_EQ(VYN_GL_GetState()->platform_cb, nullptr); // reset clears the callbacks
}

// Without EGL_KHR_create_context an ES 3.0 context needs only the client version; ES 3.1
// needs the extension.
TEST_F(GLLibrary, ContextAttributesWithoutCreateContext)
{
    ASSERT_TRUE(VYN_GL_LoadLibrary(nullptr)) << VYN_GetError();
    VideoDevice *device = VYN_GetVideoDevice();
    // Bit 0 hides the extension from display lookups, so the code behaves as on a driver that
    // lacks it.
    VYN_SetHint("EGL_KHR_create_context", "1");
    VYN_GL_SetAttribute(VYN_GL_CONTEXT_MAJOR_VERSION, 3);
    VYN_GL_SetAttribute(VYN_GL_CONTEXT_MINOR_VERSION, 0);
    EGLSurface surface = VYN_EGL_CreateOffscreenSurface(device, 8, 8);
    ASSERT_NE(surface, EGL_NO_SURFACE) << VYN_GetError();
    EGLContext context = VYN_EGL_CreateContext(device, surface);
    EXPECT_NE(context, EGL_NO_CONTEXT) << VYN_GetError();
    VYN_EGL_MakeCurrent(device, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    VYN_EGL_DestroyContext(device, context);
    // Moves from 3.0 to 3.1, which cannot be asked for by client version alone, so creation now
    // fails on the same surface.
    VYN_GL_SetAttribute(VYN_GL_CONTEXT_MINOR_VERSION, 1);
    EXPECT_EQ(VYN_EGL_CreateContext(device, surface), EGL_NO_CONTEXT);
    EXPECT_STREQ(VYN_GetError(), "Could not create EGL context (context attributes are not supported)");
    // Goes back to 3.0, which worked above, so that the flag set next is the only reason for the
    // second failure.
    VYN_GL_SetAttribute(VYN_GL_CONTEXT_MINOR_VERSION, 0);
    VYN_GL_SetAttribute(VYN_GL_CONTEXT_FLAGS, VYN_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    EXPECT_EQ(VYN_EGL_CreateContext(device, surface), EGL_NO_CONTEXT);
    EXPECT_STREQ(VYN_GetError(), "Could not create EGL context (context attributes are not supported)");
    VYN_ResetHint("EGL_KHR_create_context");
    VYN_EGL_DestroySurface(device, surface);
    VYN_GL_UnloadLibrary();
}

} // namespace
