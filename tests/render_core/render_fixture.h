// Fixtures of the render core tests: software renderers on surfaces, and windows on the
// headless "dummy" video driver. Every case ends with VYN_Quit.
#pragma once

#include <gtest/gtest.h>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

class RenderSurfaceTest : public ::testing::Test {
protected:
    VYN_Surface *surface = nullptr;
    VYN_Renderer *renderer = nullptr;

    void MakeRenderer(int w, int h, VYN_PixelFormat format = VYN_PIXELFORMAT_XRGB8888)
    {
        surface = VYN_CreateSurface(w, h, format);
        ASSERT_NE(surface, nullptr) << VYN_GetError();
        renderer = VYN_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << VYN_GetError();
    }
    void TearDown() override
    {
        if (renderer) {
            VYN_DestroyRenderer(renderer);
        }
        VYN_DestroySurface(surface);
        VYN_Quit();
    }
    // The surface pixel at (x, y) after running the queue.
    VYN_Color PixelAt(int x, int y)
    {
        EXPECT_TRUE(VYN_FlushRenderer(renderer)) << VYN_GetError();
        VYN_Color c = { 0, 0, 0, 0 };
        EXPECT_TRUE(VYN_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a)) << VYN_GetError();
        return c;
    }
};

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_SetMainReady();
        VYN_SetHint("VYN_VIDEO_DRIVER", "dummy");
        ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    }
    void TearDown() override { VYN_Quit(); }
};
