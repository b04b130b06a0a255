// Mesa keeps allocations for the life of the process (llvmpipe, the glvnd dispatch tables).
// Pinning EGL and GLES here keeps their modules mapped after the library closes them, so the
// leak checker can name, and skip, what they still hold at exit.
#include <dlfcn.h>

namespace {

const bool g_pinned = [] {
    dlopen("libEGL.so", RTLD_NOW | RTLD_GLOBAL);
    dlopen("libGLESv2.so", RTLD_NOW | RTLD_GLOBAL);
    // The Gallium driver EGL opens for each display, and closes again at eglTerminate.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_LOCAL);
    return true;
}();

} // namespace

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libglapi\nleak:libGLdispatch\n"
           "leak:libEGL.so\nleak:libGLESv2.so\nleak:libdrm\nleak:swrast_dri.so\n";
}
