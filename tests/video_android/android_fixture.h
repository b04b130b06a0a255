// A running "android" video driver on a fresh host surface (an X window of 640x480), with the
// host's metrics: surface 640x480, device 1080x1920, density 2.0, 60 Hz.
#pragma once

#include <android/native_window_control.h>

#include "android_host.h"

namespace androidtest {

// The GL calls the tests draw with, through the library's loader.
struct GLCalls {
    void (*ClearColor)(float, float, float, float);
    void (*Clear)(unsigned int);
    void (*Finish)(void);
    bool Load();
};

class AndroidVideo : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VYN_Window *CreateGLWindow();
    // Clears the current context's surface to the colour and swaps.
    bool DrawAndSwap(VYN_Window *window, float r, float g, float b);

    int64_t handle_ = 0;
    GLCalls gl_{};
};

} // namespace androidtest
