// Video on the dummy driver for each case, with helpers to reach the running device's
// operation table and the queued events.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../video/video_fixture.h"

namespace textinput_test {

inline VideoDevice *Device()
{
    return VYN_GetVideoDevice();
}

// Types of the queued events, in order; the queue is emptied.
inline std::vector<uint32_t> DrainTypes()
{
    std::vector<uint32_t> types;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        types.push_back(event.type);
    }
    return types;
}

inline int Count(const std::vector<uint32_t> &types, uint32_t type)
{
    int n = 0;
    for (uint32_t t : types) {
        n += t == type;
    }
    return n;
}

} // namespace textinput_test

class DummyVideo : public VideoTest {
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        textinput_test::DrainTypes();
    }
};
