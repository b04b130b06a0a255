// A backend that draws nothing and records what the core hands it, to see what no public
// call shows: the queued commands, their order, colours and the flushes.
#pragma once

#include <vector>

#include "render/render_internal.h"

namespace render_test {

struct RecordedCommand {
    RenderCommandType kind;
    size_t count;
    VYN_FColor color;
    float color_scale;
    uint32_t generation;
};

struct Recording {
    std::vector<RecordedCommand> commands; // everything RunCommandQueue saw, in order
    int runs = 0;                          // RunCommandQueue calls
    int presents = 0;
    int texture_updates = 0;
    bool fail_next_fill = false;   // QueueFillRects fails once
    bool fail_present = false;     // RenderPresent fails
    bool fail_create = false;      // CreateRenderer fails
    int creates = 0;

    void Clear()
    {
        commands.clear();
        runs = presents = texture_updates = 0;
    }
    int Count(RenderCommandType kind) const
    {
        int n = 0;
        for (const RecordedCommand &c : commands) {
            n += c.kind == kind;
        }
        return n;
    }
};

// The one recording of the process; reset by each fixture.
Recording &TheRecording();

// Named "recording"; registered before the built-in drivers while a test needs it.
extern const RenderDriver RecordingDriver;

} // namespace render_test
