// Shared fixture of the video tests: video up on a headless driver for each case, every state
// reset by VYN_Quit afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "core/subsystems.h"
#include "video/video_internal.h"

namespace video_test {

// Until the lifecycle table names the video routines, point VIDEO at them here.
inline void WireVideoSubsystem()
{
    static bool (*const start)(void) = [] { return VYN_VideoInit(nullptr); };
    static const VYN_SubsystemRoutines routines = { "Video", start, VYN_VideoQuit };
    const VYN_SubsystemRoutines *current = VYN_GetSubsystemRoutines(5);
    if (!current || !current->start) {
        VYN_OverrideSubsystemRoutines(5, &routines);
    }
}

inline bool StartVideo(const char *driver)
{
    VYN_SetMainReady();
    WireVideoSubsystem();
    if (driver) {
        VYN_SetHint(VYN_HINT_VIDEO_DRIVER, driver);
    }
    return VYN_Init(VYN_INIT_VIDEO);
}

struct SeenEvent {
    uint32_t type;
    uint32_t id;
    int32_t data1;
    int32_t data2;
};

// Drains the queue; keeps the window and display events.
inline std::vector<SeenEvent> DrainVideoEvents()
{
    std::vector<SeenEvent> seen;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        if (event.type >= VYN_EVENT_WINDOW_FIRST && event.type <= VYN_EVENT_WINDOW_LAST) {
            seen.push_back({ event.type, event.window.windowID, event.window.data1, event.window.data2 });
        } else if (event.type >= VYN_EVENT_DISPLAY_FIRST && event.type <= VYN_EVENT_DISPLAY_LAST) {
            seen.push_back({ event.type, event.display.displayID, event.display.data1, event.display.data2 });
        }
    }
    return seen;
}

inline int CountEvents(const std::vector<SeenEvent> &events, uint32_t type)
{
    int n = 0;
    for (const SeenEvent &e : events) {
        n += e.type == type;
    }
    return n;
}

inline const SeenEvent *FindEvent(const std::vector<SeenEvent> &events, uint32_t type)
{
    for (const SeenEvent &e : events) {
        if (e.type == type) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace video_test

// Video on the driver named by Driver(); "dummy" unless a fixture says otherwise.
class VideoTest : public ::testing::Test {
protected:
    virtual const char *Driver() const { return "dummy"; }
    void SetUp() override { ASSERT_TRUE(video_test::StartVideo(Driver())) << VYN_GetError(); }
    void TearDown() override { VYN_Quit(); }
};

class OffscreenVideoTest : public VideoTest {
protected:
    const char *Driver() const override { return "offscreen"; }
};
