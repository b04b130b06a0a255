// Video on the offscreen driver with Mesa's EGL pinned; each case ends with VYN_Quit.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "core/subsystems.h"
#include "video/video_hooks.h"
#include "video/video_internal.h"

namespace gl_test {

inline void WireVideoSubsystem()
{
    static bool (*const start)(void) = [] { return VYN_VideoInit(nullptr); };
    static const VYN_SubsystemRoutines routines = { "Video", start, VYN_VideoQuit };
    const VYN_SubsystemRoutines *current = VYN_GetSubsystemRoutines(5);
    if (!current || !current->start) {
        VYN_OverrideSubsystemRoutines(5, &routines);
    }
}

using GLenum = unsigned int;
struct GLES {
    void(VYNCALL *ClearColor)(float, float, float, float);
    void(VYNCALL *Clear)(unsigned int);
    void(VYNCALL *ReadPixels)(int, int, int, int, GLenum, GLenum, void *);
    void(VYNCALL *Finish)(void);
    bool Load()
    {
        ClearColor = reinterpret_cast<decltype(ClearColor)>(VYN_GL_GetProcAddress("glClearColor"));
        Clear = reinterpret_cast<decltype(Clear)>(VYN_GL_GetProcAddress("glClear"));
        ReadPixels = reinterpret_cast<decltype(ReadPixels)>(VYN_GL_GetProcAddress("glReadPixels"));
        Finish = reinterpret_cast<decltype(Finish)>(VYN_GL_GetProcAddress("glFinish"));
        return ClearColor && Clear && ReadPixels && Finish;
    }
    // Clears the bound surface and reads pixel (0,0) back as RGBA bytes.
    uint32_t ClearAndRead(float r, float g, float b, float a)
    {
        ClearColor(r, g, b, a);
        Clear(0x4000);
        unsigned char px[4] = {};
        ReadPixels(0, 0, 1, 1, 0x1908, 0x1401, px);
        return uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3];
    }
};

} // namespace gl_test

class GLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/usr/share/glvnd/egl_vendor.d/50_mesa.json", 1);
        VYN_SetMainReady();
        gl_test::WireVideoSubsystem();
        VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "offscreen");
        ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
        if (!GLStepsWired()) {
            VYN_GL_ResetAttributes(); // what video start-up does once the steps are wired
        }
    }
    void TearDown() override { VYN_Quit(); }

    // OPENGL windows need the video core's GL steps; a tree that has not wired them yet
    // cannot create one.
    static bool GLStepsWired() { return VYN_video_hooks.gl_load_library != nullptr; }
};

// Cases that need OPENGL windows.
class GLWindowTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (!GLStepsWired()) {
            GTEST_SKIP() << "the video core's GL steps are not wired";
        }
    }
    VYN_Window *MakeWindow(int w = 64, int h = 48, VYN_WindowFlags extra = 0)
    {
        return VYN_CreateWindow("gl", w, h, VYN_WINDOW_OPENGL | extra);
    }
};
