// Shared fixture of the event tests: the events subsystem up for each case, reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_SetMainReady();
        ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
    }
    void TearDown() override { VYN_Quit(); }

    static VYN_Event UserEvent(uint32_t type, int32_t code)
    {
        VYN_Event event;
        VYN_zero(event);
        event.type = type;
        event.user.code = code;
        return event;
    }

    // Pushes a user event carrying `code`.
    static bool PushUser(int32_t code, uint32_t type = VYN_EVENT_USER)
    {
        VYN_Event event = UserEvent(type, code);
        return VYN_PushEvent(&event);
    }

    // Polls until false; returns the codes of the user events seen.
    static std::vector<int32_t> PollAllCodes()
    {
        std::vector<int32_t> codes;
        VYN_Event event;
        while (VYN_PollEvent(&event)) {
            if (event.type >= VYN_EVENT_USER) {
                codes.push_back(event.user.code);
            }
        }
        return codes;
    }
};
