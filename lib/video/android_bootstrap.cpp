// Placeholder entry for the Android video driver, first in the driver table; the driver itself
// (lib/video/android/) replaces this file. Until then the entry never initialises, so without
// a Java host the choice by order or by name ends in "No available video device" or
// "%s not available" instead of calling into Java.
#include "VYN_internal.h"

#include "video/video_internal.h"

namespace {

VideoDevice *Android_CreateDevice(void)
{
    return nullptr;
}

} // namespace

extern const VideoBootstrap Android_bootstrap = {
    "android", "VYN Android video driver", Android_CreateDevice, nullptr, false,
};
