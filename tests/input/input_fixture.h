// Shared fixture of the input tests: video up on the dummy driver with one window, every
// state reset by VYN_Quit afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "core/subsystems.h"
#include "input/keyboard_internal.h"
#include "input/mouse_internal.h"
#include "input/pen_internal.h"
#include "input/touch_internal.h"
#include "video/video_internal.h"

namespace input_test {

// Until the lifecycle table names the video routines, point VIDEO at them here.
inline void WireVideoSubsystem()
{
    static bool (*const start)(void) = [] { return VYN_VideoInit(nullptr); };
    static const VYN_SubsystemRoutines routines = {"Video", start, VYN_VideoQuit};
    const VYN_SubsystemRoutines *current = VYN_GetSubsystemRoutines(5);
    if (!current || !current->start) {
        VYN_OverrideSubsystemRoutines(5, &routines);
    }
}

// Takes every queued event of the given types (all types when empty).
inline std::vector<VYN_Event> Drain(std::vector<uint32_t> types = {})
{
    std::vector<VYN_Event> seen;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        bool keep = types.empty();
        for (uint32_t t : types) {
            keep = keep || event.type == t;
        }
        if (keep) {
            seen.push_back(event);
        }
    }
    return seen;
}

// The events of the given types, in order.
inline std::vector<VYN_Event> Only(const std::vector<VYN_Event> &events, std::vector<uint32_t> types)
{
    std::vector<VYN_Event> out;
    for (const VYN_Event &e : events) {
        for (uint32_t t : types) {
            if (e.type == t) {
                out.push_back(e);
                break;
            }
        }
    }
    return out;
}

inline std::vector<uint32_t> TypesOf(const std::vector<VYN_Event> &events)
{
    std::vector<uint32_t> types;
    for (const VYN_Event &e : events) {
        types.push_back(e.type);
    }
    return types;
}

} // namespace input_test

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_SetMainReady();
        input_test::WireVideoSubsystem();
        VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "dummy");
        ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
        window = VYN_CreateWindow("input", 640, 480, 0);
        ASSERT_NE(window, nullptr) << VYN_GetError();
        input_test::Drain();
    }
    void TearDown() override { VYN_Quit(); }

    // Keyboard and mouse focus on the test window, events of the hand-over drained.
    void FocusWindow()
    {
        ASSERT_TRUE(VYN_SetKeyboardFocus(window));
        VYN_SetMouseFocus(window);
        input_test::Drain();
    }

    VYN_Window *window = nullptr;
};
