/* OpenGL (ES) contexts on windows, and the EGL objects behind them. */
#ifndef VYN_opengl_h_
#define VYN_opengl_h_

#include "VYN_stdinc.h"
#include "VYN_loadso.h"
#include "VYN_video.h"

#include "VYN_begin_code.h"

/* A pointer to its own struct type, unlike the void pointers below, so the compiler can report
   some other handle passed in its place. */
typedef struct VYN_GLContextState *VYN_GLContext;

/* The EGL types are restated as plain pointers and integers, so users of this header need no EGL
   headers. Display, config and surface are all void *, so the compiler accepts one in place of
   another. */
typedef void *VYN_EGLDisplay;
typedef void *VYN_EGLConfig;
typedef void *VYN_EGLSurface;
/* Pointer-sized, so an attribute value can carry a handle. VYN_EGLint is a plain int, so on 64-bit
   targets the two kinds of list have different element sizes and cannot be cast into each other. */
typedef intptr_t VYN_EGLAttrib;
typedef int VYN_EGLint;

/* Each returns a VYN_malloc'd list terminated by EGL_NONE (0x3038); the library frees it. */
typedef VYN_EGLAttrib *(VYNCALL *VYN_EGLAttribArrayCallback)(void *userdata);
/* Takes a display and a config, so it can be called only once both exist; the platform callback
   above gets neither. */
typedef VYN_EGLint *(VYNCALL *VYN_EGLIntArrayCallback)(void *userdata, VYN_EGLDisplay display, VYN_EGLConfig config);

/* Numbered without gaps from 0 to 27 and without a count entry, so new attributes belong at the
   end to keep existing values stable. */
typedef enum VYN_GLAttr {
    VYN_GL_RED_SIZE = 0,
    VYN_GL_GREEN_SIZE,
    VYN_GL_BLUE_SIZE,
    VYN_GL_ALPHA_SIZE,
    VYN_GL_BUFFER_SIZE,
    VYN_GL_DOUBLEBUFFER,
    VYN_GL_DEPTH_SIZE,
    VYN_GL_STENCIL_SIZE,
    VYN_GL_ACCUM_RED_SIZE,
    VYN_GL_ACCUM_GREEN_SIZE,
    VYN_GL_ACCUM_BLUE_SIZE,
    VYN_GL_ACCUM_ALPHA_SIZE,
    VYN_GL_STEREO,
    VYN_GL_MULTISAMPLEBUFFERS,
    VYN_GL_MULTISAMPLESAMPLES,
    VYN_GL_ACCELERATED_VISUAL,
    VYN_GL_RETAINED_BACKING,
    VYN_GL_CONTEXT_MAJOR_VERSION,
    VYN_GL_CONTEXT_MINOR_VERSION,
    VYN_GL_CONTEXT_FLAGS,
    VYN_GL_CONTEXT_PROFILE_MASK,
    VYN_GL_SHARE_WITH_CURRENT_CONTEXT,
    VYN_GL_FRAMEBUFFER_SRGB_CAPABLE,
    VYN_GL_CONTEXT_RELEASE_BEHAVIOR,
    VYN_GL_CONTEXT_RESET_NOTIFICATION,
    VYN_GL_CONTEXT_NO_ERROR,
    VYN_GL_FLOATBUFFERS,
    VYN_GL_EGL_PLATFORM
} VYN_GLAttr;

/* One bit per profile, used as the value of VYN_GL_CONTEXT_PROFILE_MASK. */
typedef int VYN_GLProfile;
#define VYN_GL_CONTEXT_PROFILE_CORE          0x0001
#define VYN_GL_CONTEXT_PROFILE_COMPATIBILITY 0x0002
#define VYN_GL_CONTEXT_PROFILE_ES            0x0004

/* Separate bits that may be combined: debug with robust access is 0x0001 | 0x0004 = 0x0005. */
typedef int VYN_GLContextFlag;
#define VYN_GL_CONTEXT_DEBUG_FLAG              0x0001
#define VYN_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG 0x0002
#define VYN_GL_CONTEXT_ROBUST_ACCESS_FLAG      0x0004
#define VYN_GL_CONTEXT_RESET_ISOLATION_FLAG    0x0008

/* Despite the type's name, these are two alternatives, not bits to combine; 0 is the choice
   without a flush. */
typedef int VYN_GLContextReleaseFlag;
#define VYN_GL_CONTEXT_RELEASE_BEHAVIOR_NONE  0x0000
#define VYN_GL_CONTEXT_RELEASE_BEHAVIOR_FLUSH 0x0001

typedef int VYN_GLContextResetNotification;
#define VYN_GL_CONTEXT_RESET_NO_NOTIFICATION 0x0000
#define VYN_GL_CONTEXT_RESET_LOSE_CONTEXT    0x0001

extern VYN_DECLSPEC bool VYNCALL VYN_GL_LoadLibrary(const char *path);
/* The result has a generic type and must be cast to the function's real signature, calling
   convention included, before it is called. */
extern VYN_DECLSPEC VYN_FunctionPointer VYNCALL VYN_GL_GetProcAddress(const char *proc);
extern VYN_DECLSPEC VYN_FunctionPointer VYNCALL VYN_EGL_GetProcAddress(const char *proc);
extern VYN_DECLSPEC void VYNCALL VYN_GL_UnloadLibrary(void);
extern VYN_DECLSPEC bool VYNCALL VYN_GL_ExtensionSupported(const char *extension);
extern VYN_DECLSPEC void VYNCALL VYN_GL_ResetAttributes(void);
extern VYN_DECLSPEC bool VYNCALL VYN_GL_SetAttribute(VYN_GLAttr attr, int value);
extern VYN_DECLSPEC bool VYNCALL VYN_GL_GetAttribute(VYN_GLAttr attr, int *value);
extern VYN_DECLSPEC VYN_GLContext VYNCALL VYN_GL_CreateContext(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_GL_MakeCurrent(VYN_Window *window, VYN_GLContext context);
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_GL_GetCurrentWindow(void);
extern VYN_DECLSPEC VYN_GLContext VYNCALL VYN_GL_GetCurrentContext(void);
extern VYN_DECLSPEC VYN_EGLDisplay VYNCALL VYN_EGL_GetCurrentDisplay(void);
extern VYN_DECLSPEC VYN_EGLConfig VYNCALL VYN_EGL_GetCurrentConfig(void);
extern VYN_DECLSPEC VYN_EGLSurface VYNCALL VYN_EGL_GetWindowSurface(VYN_Window *window);
/* One userdata pointer serves all three callbacks. The surface and context callbacks share a type,
   so swapping them still compiles. */
extern VYN_DECLSPEC void VYNCALL VYN_EGL_SetAttributeCallbacks(VYN_EGLAttribArrayCallback platformAttribCallback,
                                                               VYN_EGLIntArrayCallback surfaceAttribCallback,
                                                               VYN_EGLIntArrayCallback contextAttribCallback,
                                                               void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_GL_SetSwapInterval(int interval);
extern VYN_DECLSPEC bool VYNCALL VYN_GL_GetSwapInterval(int *interval);
extern VYN_DECLSPEC bool VYNCALL VYN_GL_SwapWindow(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_GL_DestroyContext(VYN_GLContext context);

#include "VYN_end_code.h"

#endif /* VYN_opengl_h_ */
