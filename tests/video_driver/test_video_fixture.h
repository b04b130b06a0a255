// Video on the test-only "testvideo" driver, configured per fixture before start-up.
#pragma once

#include "../video/video_fixture.h"
#include "test_video_driver.h"

class TestVideo : public ::testing::Test {
protected:
    // Runs after the driver is installed and before video starts.
    virtual void Configure() {}
    // Install comes first because Configure writes into the configuration it creates. Events and
    // log lines from start-up are dropped, so a test sees only its own.
    void SetUp() override
    {
        VYN_TestVideo_Install();
        Configure();
        ASSERT_TRUE(video_test::StartVideo("testvideo")) << VYN_GetError();
        video_test::DrainVideoEvents();
        VYN_TestVideo_ClearCallLog();
    }
    void TearDown() override
    {
        // Quit must precede Uninstall: shutdown can still call operations that log into the
        // configuration.
        VYN_Quit();
        VYN_TestVideo_Uninstall();
    }

    static bool LogHas(const std::string &line)
    {
        // The added newline lets the first line match like the others. Whole lines are compared,
        // so "SetWindowModal" does not match "SetWindowModal(1)".
        const std::string log = "\n" + VYN_TestVideo_CallLog();
        return log.find("\n" + line + "\n") != std::string::npos;
    }
    static int LogCount(const std::string &line)
    {
        const std::string log = "\n" + VYN_TestVideo_CallLog();
        int n = 0;
        // Stepping by one keeps the newline that ends one match available to begin the next, so
        // two adjacent equal lines count as 2.
        for (size_t pos = log.find("\n" + line + "\n"); pos != std::string::npos;
             pos = log.find("\n" + line + "\n", pos + 1)) {
            ++n;
        }
        return n;
    }
    static VYN_DisplayMode Mode(int w, int h, float refresh, float density = 1.0f,
                                VYN_PixelFormat format = VYN_PIXELFORMAT_XRGB8888)
    {
        VYN_DisplayMode mode = {};
        mode.format = format;
        mode.w = w;
        mode.h = h;
        mode.refresh_rate = refresh;
        mode.pixel_density = density;
        return mode;
    }
};
