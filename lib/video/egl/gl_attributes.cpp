// The GL attribute set: defaults, validation and read-back.
#include "VYN_internal.h"

#include "video/egl/egl_internal.h"

namespace {

// The one attribute and callback store, shared through VYN_GL_GetState() with the surface, context
// and library code. Callers get a pointer to it, not a copy.
VYN_GLState g_gl;

// Entries are matched to attributes by position alone, so the order must follow the attribute
// enum. An entry missing from the middle would shift each later default onto the wrong attribute.
constexpr int kDefaults[VYN_GL_ATTRIBUTE_COUNT] = {
    8, 8, 8, 8, 0, 1, 16, 0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 2, 0, 0, VYN_GL_CONTEXT_PROFILE_ES, 0, 0, 1, 0, 0, 0, 0,
};

using GetIntegervFn = void(VYNCALL *)(unsigned int pname, int *data);
using GetErrorFn = unsigned int(VYNCALL *)(void);

// A GL integer query on the current context, with the GL error turned into a message.
bool QueryGL(unsigned int pname, int *value)
{
    // Both entry points are looked up on each query, so no pointer is kept from a library that has
    // since been unloaded.
    auto getIntegerv = reinterpret_cast<GetIntegervFn>(VYN_GL_GetProcAddress("glGetIntegerv"));
    auto getError = reinterpret_cast<GetErrorFn>(VYN_GL_GetProcAddress("glGetError"));
    if (!getIntegerv || !getError) {
        return false;
    }
    while (getError() != 0) {
        // Drop errors left by earlier calls so that only this query's error is reported.
    }
    getIntegerv(pname, value);
    const unsigned int error = getError();
    if (error == 0) {
        return true;
    }
    if (error == 0x501) {
        return VYN_SetError("OpenGL error: GL_INVALID_VALUE");
    }
    if (error == 0x500) {
        return VYN_SetError("OpenGL error: GL_INVALID_ENUM");
    }
    return VYN_SetError("OpenGL error: %08X", error);
}

} // namespace

VYN_GLState *VYN_GL_GetState(void)
{
    return &g_gl;
}

void VYN_GL_ResetAttributes(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return;
    }
    // The defaults go in first so that the driver's hook below can overwrite the profile and
    // version; the other way round its choice would be lost.
    VYN_memcpy(g_gl.attr, kDefaults, sizeof(kDefaults));
    if (device->GL_DefaultProfileConfig) {
        device->GL_DefaultProfileConfig(device, &g_gl.attr[VYN_GL_CONTEXT_PROFILE_MASK],
                                        &g_gl.attr[VYN_GL_CONTEXT_MAJOR_VERSION],
                                        &g_gl.attr[VYN_GL_CONTEXT_MINOR_VERSION]);
    }
    // A reset also forgets the EGL callbacks and their userdata, so they have to be registered
    // again afterwards.
    g_gl.platform_cb = nullptr;
    g_gl.surface_cb = nullptr;
    g_gl.context_cb = nullptr;
    g_gl.cb_userdata = nullptr;
}

bool VYN_GL_SetAttribute(VYN_GLAttr attr, int value)
{
    if (!VYN_GetVideoDevice()) {
        return VYN_UninitializedVideo();
    }
    // The cast to int lets one range check reject negative values as well as large ones before
    // attr is used as an index.
    if (int(attr) < 0 || int(attr) >= VYN_GL_ATTRIBUTE_COUNT) {
        return VYN_SetError("Unknown OpenGL attribute");
    }
    // Flags are combined bits, and 15 is the four lowest bits together; 16 would need a fifth and
    // is refused.
    if (attr == VYN_GL_CONTEXT_FLAGS && value > 15) {
        return VYN_SetError("Unknown OpenGL context flag %d", value);
    }
    // Profiles are single bits, so 1, 2 and 4 pass, as does 0 for no particular profile, while 3
    // would name two profiles at once.
    if (attr == VYN_GL_CONTEXT_PROFILE_MASK && (value > 4 || value == 3)) {
        return VYN_SetError("Unknown OpenGL context profile %d", value);
    }
    // Only records the request. Surfaces and contexts that already exist are not touched.
    g_gl.attr[attr] = value;
    return true;
}

// Answers come from two sources: sizes and similar properties are asked of the current context
// through QueryGL, while the rest return the stored request. The output is zeroed before the
// attribute is checked, so an unknown attribute leaves 0.
bool VYN_GL_GetAttribute(VYN_GLAttr attr, int *value)
{
    if (!VYN_GetVideoDevice()) {
        return VYN_UninitializedVideo();
    }
    if (!value) {
        return VYN_SetInvalidParamError("value");
    }
    *value = 0;
    if (int(attr) < 0 || int(attr) >= VYN_GL_ATTRIBUTE_COUNT) {
        return VYN_SetError("Unknown OpenGL attribute");
    }
    switch (attr) {
    case VYN_GL_RED_SIZE: return QueryGL(0x0D52, value);
    case VYN_GL_GREEN_SIZE: return QueryGL(0x0D53, value);
    case VYN_GL_BLUE_SIZE: return QueryGL(0x0D54, value);
    case VYN_GL_ALPHA_SIZE: return QueryGL(0x0D55, value);
    // Adds the four channel sizes, whose query names are consecutive: 8 + 8 + 8 + 8 gives 32. The
    // sum is stored only when all four queries succeed, so a failure leaves 0.
    case VYN_GL_BUFFER_SIZE: {
        int sum = 0;
        for (unsigned int pname = 0x0D52; pname <= 0x0D55; ++pname) {
            int bits = 0;
            if (!QueryGL(pname, &bits)) {
                return false;
            }
            sum += bits;
        }
        *value = sum;
        return true;
    }
    case VYN_GL_DEPTH_SIZE: return QueryGL(0x0D56, value);
    case VYN_GL_STENCIL_SIZE: return QueryGL(0x0D57, value);
    // These report success with the 0 written above, without asking the driver.
    case VYN_GL_ACCUM_RED_SIZE:
    case VYN_GL_ACCUM_GREEN_SIZE:
    case VYN_GL_ACCUM_BLUE_SIZE:
    case VYN_GL_ACCUM_ALPHA_SIZE:
    case VYN_GL_STEREO: return true;
    case VYN_GL_MULTISAMPLEBUFFERS: return QueryGL(0x80A8, value);
    case VYN_GL_MULTISAMPLESAMPLES: return QueryGL(0x80A9, value);
    case VYN_GL_ACCELERATED_VISUAL: *value = g_gl.attr[attr] != 0 ? 1 : 0; return true;
    // Turns the driver's answer into the attribute's own 0 or 1: 0x82FC becomes 1 and any other
    // answer 0.
    case VYN_GL_CONTEXT_RELEASE_BEHAVIOR: {
        int behaviour = 0;
        if (!QueryGL(0x82FB, &behaviour)) {
            return false;
        }
        *value = behaviour == 0x82FC ? 1 : 0;
        return true;
    }
    case VYN_GL_CONTEXT_RESET_NOTIFICATION: return VYN_SetError("Unknown OpenGL attribute");
    case VYN_GL_FLOATBUFFERS:
        if (!g_gl.floatbuffers_supported) {
            return false;
        }
        return QueryGL(0x8820, value);
    // Returns what was requested or defaulted, which the driver has not confirmed.
    default: *value = g_gl.attr[attr]; return true;
    }
}

// Replaces all three callbacks together, so passing null removes that one. They share a single
// userdata pointer, which must stay usable for as long as any of them can be called.
void VYN_EGL_SetAttributeCallbacks(VYN_EGLAttribArrayCallback platformAttribCallback,
                                   VYN_EGLIntArrayCallback surfaceAttribCallback,
                                   VYN_EGLIntArrayCallback contextAttribCallback, void *userdata)
{
    if (!VYN_GetVideoDevice()) {
        return;
    }
    g_gl.platform_cb = platformAttribCallback;
    g_gl.surface_cb = surfaceAttribCallback;
    g_gl.context_cb = contextAttribCallback;
    g_gl.cb_userdata = userdata;
}
