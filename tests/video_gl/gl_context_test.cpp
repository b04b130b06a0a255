// Real OpenGL ES contexts on offscreen OPENGL windows (EGL pbuffers, llvmpipe).
#include "gl_fixture.h"

#include <thread>

#include "video/egl/egl_internal.h"

namespace {

using GLContexts = GLWindowTest;

// Drives windows and contexts through the public GL calls and checks the results by reading pixels
// back, asking for the current pair and comparing error text. A case usually makes an OPENGL
// window, creates a context on it, which also makes the two current, and then destroys the context
// before the window. The cases that break this order do so to test it. Several cases also write to
// the shared GL state or inspect the device directly, to force paths that the driver would not
// take by itself.
TEST_F(GLContexts, ClearAndReadBack)
{
    VYN_Window *window = MakeWindow();
    ASSERT_NE(window, nullptr) << VYN_GetError();
    EXPECT_NE(VYN_EGL_GetWindowSurface(window), nullptr);
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    // Nothing has called VYN_GL_MakeCurrent yet: creating the context has already made it and its
    // window the current pair.
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), window);
    EXPECT_EQ(VYN_GL_GetCurrentContext(), context);
    EXPECT_NE(VYN_EGL_GetCurrentDisplay(), nullptr);
    EXPECT_NE(VYN_EGL_GetCurrentConfig(), nullptr);
    gl_test::GLES gles;
    ASSERT_TRUE(gles.Load());
    // ClearAndRead packs red into the top byte and alpha into the lowest, so (1, 0, 0, 1) becomes
    // 255 << 24 | 0 << 16 | 0 << 8 | 255, which is 0xFF0000FF.
    EXPECT_EQ(gles.ClearAndRead(1, 0, 0, 1), 0xFF0000FFu);
    EXPECT_TRUE(VYN_GL_SwapWindow(window)) << VYN_GetError();
    // A second colour after the swap shows that the surface can still be drawn to, as a stale red
    // pixel would fail here.
    EXPECT_EQ(gles.ClearAndRead(0, 1, 0, 1), 0x00FF00FFu);
    EXPECT_TRUE(VYN_GL_DestroyContext(context));
    EXPECT_EQ(VYN_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), nullptr);
    VYN_DestroyWindow(window);
}

TEST_F(GLContexts, QueriedAttributes)
{
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_RED_SIZE, 5));
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_GREEN_SIZE, 6));
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_BLUE_SIZE, 5));
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_ALPHA_SIZE, 0));
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_DEPTH_SIZE, 24));
    VYN_Window *window = MakeWindow();
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    int v = 0;
    ASSERT_TRUE(VYN_GL_GetAttribute(VYN_GL_RED_SIZE, &v)) << VYN_GetError();
    // The request was 5/6/5, yet the context reports 8 bits: sizes read back with a context
    // current describe the real framebuffer, not the stored request.
    EXPECT_EQ(v, 8);
    ASSERT_TRUE(VYN_GL_GetAttribute(VYN_GL_GREEN_SIZE, &v));
    EXPECT_EQ(v, 8);
    ASSERT_TRUE(VYN_GL_GetAttribute(VYN_GL_DEPTH_SIZE, &v));
    EXPECT_GE(v, 24);
    int alpha = 0, buffer = 0;
    ASSERT_TRUE(VYN_GL_GetAttribute(VYN_GL_ALPHA_SIZE, &alpha));
    ASSERT_TRUE(VYN_GL_GetAttribute(VYN_GL_BUFFER_SIZE, &buffer));
    // The alpha size is read rather than assumed, as a request for 0 sets no upper limit. With
    // 8/8/8 colour, an alpha of 0 gives 24 and an alpha of 8 gives 32.
    EXPECT_EQ(buffer, 24 + alpha);
    ASSERT_TRUE(VYN_GL_GetAttribute(VYN_GL_CONTEXT_RELEASE_BEHAVIOR, &v)) << VYN_GetError();
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(VYN_GL_GetAttribute(VYN_GL_MULTISAMPLEBUFFERS, &v));
    EXPECT_EQ(v, 0);
    // A query GLES does not know reports the GL error.
    VYN_GL_GetState()->floatbuffers_supported = true;
    // Setting the flag lets the query go through to GL, which rejects the name. With the flag
    // clear the same read fails earlier and leaves no message, as the Validation case of the
    // attribute tests shows.
    EXPECT_FALSE(VYN_GL_GetAttribute(VYN_GL_FLOATBUFFERS, &v));
    EXPECT_STREQ(VYN_GetError(), "OpenGL error: GL_INVALID_ENUM");
    VYN_GL_GetState()->floatbuffers_supported = false;
    VYN_GL_DestroyContext(context);
    VYN_DestroyWindow(window);
}

TEST_F(GLContexts, ExtensionLookup)
{
    VYN_Window *window = MakeWindow();
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    EXPECT_TRUE(VYN_GL_ExtensionSupported("GL_OES_surfaceless_context"));
    // This name is the beginning of a supported one, so a plain substring search would wrongly
    // accept it.
    EXPECT_FALSE(VYN_GL_ExtensionSupported("GL_OES_surfaceless"));
    // Extension names are separated by spaces in the GL string, so a name with a trailing space
    // could also match as a substring and has to be refused.
    EXPECT_FALSE(VYN_GL_ExtensionSupported("GL_OES_surfaceless_context "));
    EXPECT_FALSE(VYN_GL_ExtensionSupported(""));
    EXPECT_FALSE(VYN_GL_ExtensionSupported("GL_VYN_not_an_extension"));
    VYN_SetHint("GL_OES_surfaceless_context", "0");
    // A hint named after the extension hides it when set to "0". The EGL lookup reads its hints
    // differently: there the value is a set of bits that disable.
    EXPECT_FALSE(VYN_GL_ExtensionSupported("GL_OES_surfaceless_context"));
    VYN_ResetHint("GL_OES_surfaceless_context");
    VYN_GL_DestroyContext(context);
    VYN_DestroyWindow(window);
}

TEST_F(GLContexts, TwoWindowsAndSharing)
{
    VYN_Window *a = MakeWindow();
    VYN_Window *b = MakeWindow(32, 32);
    ASSERT_NE(a, nullptr) << VYN_GetError();
    ASSERT_NE(b, nullptr) << VYN_GetError();
    VYN_GLContext ca = VYN_GL_CreateContext(a);
    ASSERT_NE(ca, nullptr) << VYN_GetError();
    gl_test::GLES gles;
    ASSERT_TRUE(gles.Load());
    using GenFn = void(VYNCALL *)(int, unsigned *);
    using BindFn = void(VYNCALL *)(unsigned, unsigned);
    using IsFn = unsigned char(VYNCALL *)(unsigned);
    auto gen = reinterpret_cast<GenFn>(VYN_GL_GetProcAddress("glGenTextures"));
    auto bind = reinterpret_cast<BindFn>(VYN_GL_GetProcAddress("glBindTexture"));
    auto is = reinterpret_cast<IsFn>(VYN_GL_GetProcAddress("glIsTexture"));
    ASSERT_TRUE(gen && bind && is);
    unsigned texture = 0;
    gen(1, &texture);
    // glGenTextures only reserves a name; glIsTexture answers true once the name has been bound,
    // so the checks below depend on this call.
    bind(0x0DE1, texture);
    // Leaves window a blue. The pixel is read again near the end, after b has been drawn to.
    EXPECT_EQ(gles.ClearAndRead(0, 0, 1, 1), 0x0000FFFFu);

    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_SHARE_WITH_CURRENT_CONTEXT, 1));
    // ca is current at this point, so the new context shares objects with it. Creation then makes
    // the new context current, and the glIsTexture call below is asked there.
    VYN_GLContext shared = VYN_GL_CreateContext(b);
    ASSERT_NE(shared, nullptr) << VYN_GetError();
    EXPECT_TRUE(is(texture));
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_SHARE_WITH_CURRENT_CONTEXT, 0));
    // With sharing turned off again, the new context knows nothing of the texture, even though a
    // context that shares it is current during creation.
    VYN_GLContext alone = VYN_GL_CreateContext(b);
    ASSERT_NE(alone, nullptr) << VYN_GetError();
    EXPECT_FALSE(is(texture));
    EXPECT_EQ(gles.ClearAndRead(1, 1, 0, 1), 0xFFFF00FFu);

    // Each window keeps its own pixels.
    ASSERT_TRUE(VYN_GL_MakeCurrent(a, ca)) << VYN_GetError();
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), a);
    unsigned char px[4] = {};
    // Reads without clearing first, so this is the blue drawn earlier: byte 2 is 255 and byte 0 is
    // 0. The yellow since drawn in b would give the reverse.
    gles.ReadPixels(0, 0, 1, 1, 0x1908, 0x1401, px);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[0], 0);
    EXPECT_FALSE(VYN_GL_SwapWindow(b));
    EXPECT_STREQ(VYN_GetError(), "The specified window has not been made current");

    // Destroying a context that is not current leaves the current pair alone.
    EXPECT_TRUE(VYN_GL_DestroyContext(alone));
    EXPECT_EQ(VYN_GL_GetCurrentContext(), ca);
    EXPECT_TRUE(VYN_GL_DestroyContext(shared));
    // Destroying the current window releases its context.
    VYN_DestroyWindow(a);
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), nullptr);
    EXPECT_EQ(VYN_GL_GetCurrentContext(), nullptr);
    // The context outlives its window and still has to be destroyed. Window b is kept until
    // afterwards, and its library reference keeps GL loaded for this call.
    VYN_GL_DestroyContext(ca);
    VYN_DestroyWindow(b);
}

TEST_F(GLContexts, SwapInterval)
{
    VYN_Window *window = MakeWindow();
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    int v = -5;
    ASSERT_TRUE(VYN_GL_GetSwapInterval(&v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(VYN_GL_SetSwapInterval(1)) << VYN_GetError();
    ASSERT_TRUE(VYN_GL_GetSwapInterval(&v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(VYN_GL_SetSwapInterval(-1));
    EXPECT_STREQ(VYN_GetError(), "Late swap tearing currently unsupported");
    ASSERT_TRUE(VYN_GL_GetSwapInterval(&v));
    // The refused -1 must not replace the interval already in force, so 1 is still read back.
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(VYN_GL_SwapWindow(window)) << VYN_GetError();
    VYN_GL_DestroyContext(context);
    // The window still exists, but destroying the context left nothing current, and the interval
    // can be set only with a current context.
    EXPECT_FALSE(VYN_GL_SetSwapInterval(1));
    EXPECT_STREQ(VYN_GetError(), "No OpenGL context has been made current");
    VYN_DestroyWindow(window);
}

TEST_F(GLContexts, SurfacelessAndWindowChecks)
{
    VYN_Window *window = MakeWindow();
    // Created without the OPENGL flag, so the three GL calls that take it below must refuse it.
    VYN_Window *plain = VYN_CreateWindow("plain", 16, 16, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    ASSERT_NE(plain, nullptr) << VYN_GetError();
    EXPECT_EQ(VYN_GL_CreateContext(plain), nullptr);
    EXPECT_STREQ(VYN_GetError(), "The specified window isn't an OpenGL window");
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    EXPECT_FALSE(VYN_GL_MakeCurrent(plain, context));
    EXPECT_STREQ(VYN_GetError(), "The specified window isn't an OpenGL window");
    EXPECT_FALSE(VYN_GL_SwapWindow(plain));
    EXPECT_STREQ(VYN_GetError(), "The specified window isn't an OpenGL window");
    // The refused calls must leave the earlier pair in place.
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), window);

    // A null window with a real context binds the context without a surface, which works only
    // while surfaceless support is recorded.
    ASSERT_TRUE(VYN_GL_MakeCurrent(nullptr, context)) << VYN_GetError();
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), nullptr);
    EXPECT_EQ(VYN_GL_GetCurrentContext(), context);
    VYN_GL_GetState()->surfaceless_supported = false;
    // Binding to a window does not depend on surfaceless support. It also gives the failing call
    // below a known pair that it must leave unchanged.
    ASSERT_TRUE(VYN_GL_MakeCurrent(window, context));
    EXPECT_FALSE(VYN_GL_MakeCurrent(nullptr, context));
    EXPECT_STREQ(VYN_GetError(), "Use of OpenGL without a window is not supported on this platform");
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), window);
    VYN_GL_GetState()->surfaceless_supported = true;
    VYN_GL_DestroyContext(context);
    VYN_DestroyWindow(plain);
    VYN_DestroyWindow(window);
}

// A window whose surface has gone (as on Android after the surface is destroyed) cannot get
// the context bound, and the pair that was current stays recorded.
TEST_F(GLContexts, MakeCurrentOnLostSurfaceRecordsNothing)
{
    VYN_Window *a = MakeWindow();
    VYN_Window *b = MakeWindow();
    ASSERT_NE(a, nullptr) << VYN_GetError();
    ASSERT_NE(b, nullptr) << VYN_GetError();
    VYN_GLContext context = VYN_GL_CreateContext(a);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    VideoDevice *device = VYN_GetVideoDevice();
    EGLSurface surface_b = VYN_EGL_GetWindowSurface(b);
    VYN_EGL_DestroySurface(device, surface_b);
    // The surface was destroyed without the window being told, so the stored handle is removed too
    // and the window no longer refers to a surface that is gone.
    VYN_ClearProperty(VYN_GetWindowProperties(b), "VYN.internal.window.offscreen.egl_surface");
    // With surfaceless support the context could be bound with no surface at all, and the failure
    // wanted here would not happen.
    VYN_GL_GetState()->surfaceless_supported = false;
    EXPECT_FALSE(VYN_GL_MakeCurrent(b, context));
    EXPECT_STREQ(VYN_GetError(), "Unable to make EGL context current");
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), a);
    EXPECT_EQ(VYN_GL_GetCurrentContext(), context);
    // The device keeps its own record of the current window, which must agree with the one the
    // public call returns.
    EXPECT_EQ(device->current_gl_window, a);
    gl_test::GLES gles;
    ASSERT_TRUE(gles.Load());
    EXPECT_EQ(gles.ClearAndRead(1, 0, 1, 1), 0xFF00FFFFu); // still bound to a
    VYN_GL_GetState()->surfaceless_supported = true;
    VYN_GL_DestroyContext(context);
    VYN_DestroyWindow(b);
    VYN_DestroyWindow(a);
}

TEST_F(GLContexts, CurrentPairIsPerThread)
{
    VYN_Window *window = MakeWindow();
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    // seen and swapped start with the opposite of what is expected, so the checks fail if the
    // thread never writes them.
    VYN_Window *seen = window;
    bool swapped = true;
    std::string error;
    std::thread other([&] {
        seen = VYN_GL_GetCurrentWindow();
        swapped = VYN_GL_SwapWindow(window);
        // Copied into a string before the thread cleans up its local storage, so the main thread
        // compares a copy of its own.
        error = VYN_GetError();
        VYN_CleanupTLS();
    });
    // The thread writes to locals captured by reference, so they may be read only after the join.
    other.join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_FALSE(swapped);
    EXPECT_EQ(error, "The specified window has not been made current");
    EXPECT_EQ(VYN_GL_GetCurrentWindow(), window);
    VYN_GL_DestroyContext(context);
    VYN_DestroyWindow(window);
}

TEST_F(GLContexts, ContextVersions)
{
    using GetStringFn = const unsigned char *(VYNCALL *)(unsigned);
    const struct {
        int major, minor, flags;
        const char *prefix;
    } table[] = {
        { 2, 0, 0, "OpenGL ES 3" }, // Mesa answers with its newest compatible version
        { 3, 0, 0, "OpenGL ES 3" },
        { 3, 1, 0, "OpenGL ES 3" },
        { 3, 2, VYN_GL_CONTEXT_DEBUG_FLAG, "OpenGL ES 3.2" },
    };
    for (const auto &row : table) {
        // The version and flags are used while the window and context are being created, so each
        // row sets them first. All three are set every time because they keep their values from
        // row to row.
        VYN_GL_SetAttribute(VYN_GL_CONTEXT_MAJOR_VERSION, row.major);
        VYN_GL_SetAttribute(VYN_GL_CONTEXT_MINOR_VERSION, row.minor);
        VYN_GL_SetAttribute(VYN_GL_CONTEXT_FLAGS, row.flags);
        VYN_Window *window = MakeWindow();
        ASSERT_NE(window, nullptr) << VYN_GetError();
        VYN_GLContext context = VYN_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << row.major << "." << row.minor << ": " << VYN_GetError();
        auto getString = reinterpret_cast<GetStringFn>(VYN_GL_GetProcAddress("glGetString"));
        ASSERT_NE(getString, nullptr);
        const char *version = reinterpret_cast<const char *>(getString(0x1F02));
        ASSERT_NE(version, nullptr);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: it gives 0 for a match and npos otherwise.
        EXPECT_EQ(std::string(version).rfind(row.prefix, 0), 0u) << version;
        VYN_GL_DestroyContext(context);
        VYN_DestroyWindow(window);
    }
}

TEST_F(GLContexts, WindowHoldsALibraryReference)
{
    VideoDevice *device = VYN_GetVideoDevice();
    VYN_Window *window = MakeWindow();
    ASSERT_NE(window, nullptr) << VYN_GetError();
    // Nothing here called VYN_GL_LoadLibrary: creating the OPENGL window took the one reference.
    EXPECT_EQ(device->gl_config.driver_loaded, 1);
    VYN_GLContext context = VYN_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << VYN_GetError();
    // Destroyed before the context on purpose. It drops the last reference, so the count goes from
    // 1 to 0 and the library unloads while the context handle is still held.
    VYN_DestroyWindow(window);
    EXPECT_EQ(device->gl_config.driver_loaded, 0);
    EXPECT_EQ(VYN_GL_GetCurrentContext(), nullptr);
    // The library is gone: destroying the context must not call into it.
    EXPECT_TRUE(VYN_GL_DestroyContext(context));
}

} // namespace
