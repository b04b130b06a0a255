// Gamepad mapping costs: loading a 2,000-line mapping file, resolving 1,000 GUIDs against
// it, and translating one joystick axis report into gamepad events. (libmanette parses the
// same text format but keeps its parser private, so it offers nothing to time against.)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

namespace {

// USB GUID text for device i: vendor 0x1000 + i / 256, product i % 256, no name CRC.
std::string GUIDText(int i)
{
    char text[33];
    const unsigned vendor = 0x1000u + unsigned(i / 256);
    const unsigned product = unsigned(i % 256);
    std::snprintf(text, sizeof(text), "03000000%02x%02x0000%02x%02x000000000000", vendor & 0xFF, vendor >> 8,
                  product & 0xFF, product >> 8);
    return text;
}

std::string MappingFile(int lines)
{
    std::string file;
    for (int i = 0; i < lines; ++i) {
        file += GUIDText(i) + ",Bench Pad " + std::to_string(i) +
                ",a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,"
                "leftstick:b9,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,"
                "rightx:a3,righty:a4,start:b7,x:b2,y:b3,platform:Android,\n";
    }
    return file;
}

struct Library {
    Library()
    {
        VYN_SetMainReady();
        VYN_Init(VYN_INIT_GAMEPAD);
    }
    ~Library() { VYN_Quit(); }
};

void BM_LoadMappingFile(benchmark::State &state)
{
    Library library;
    const std::string file = MappingFile(2000);
    for (auto _ : state) {
        VYN_IOStream *io = VYN_IOFromConstMem(file.data(), file.size());
        benchmark::DoNotOptimize(VYN_AddGamepadMappingsFromIO(io, true));
        state.PauseTiming();
        VYN_ReloadGamepadMappings(); // back to the built-ins only
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMappingFile)->Unit(benchmark::kMillisecond);

void BM_ResolveGUIDs(benchmark::State &state)
{
    Library library;
    const std::string file = MappingFile(2000);
    VYN_AddGamepadMappingsFromIO(VYN_IOFromConstMem(file.data(), file.size()), true);
    std::vector<VYN_GUID> guids;
    for (int i = 0; i < 1000; ++i) {
        guids.push_back(VYN_StringToGUID(GUIDText(i * 2).c_str()));
    }
    for (auto _ : state) {
        for (const VYN_GUID &guid : guids) {
            char *mapping = VYN_GetGamepadMappingForGUID(guid);
            benchmark::DoNotOptimize(mapping);
            VYN_free(mapping);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ResolveGUIDs)->Unit(benchmark::kMillisecond);

void BM_TranslateAxisEvent(benchmark::State &state)
{
    Library library;
    VYN_VirtualJoystickDesc desc;
    VYN_INIT_INTERFACE(&desc);
    desc.type = VYN_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = 6;
    desc.nbuttons = 16;
    desc.nhats = 1;
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    VYN_Gamepad *gamepad = VYN_OpenGamepad(id);
    VYN_Joystick *joystick = VYN_GetGamepadJoystick(gamepad);
    VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_AXIS_MOTION, true);
    int16_t value = 0;
    for (auto _ : state) {
        value = int16_t(value + 1021);
        VYN_LockJoysticks();
        VYN_SetJoystickVirtualAxis(joystick, 0, value);
        VYN_UnlockJoysticks();
        VYN_UpdateGamepads();
        state.PauseTiming();
        VYN_FlushEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST);
        state.ResumeTiming();
    }
    VYN_CloseGamepad(gamepad);
}
BENCHMARK(BM_TranslateAxisEvent);

} // namespace

BENCHMARK_MAIN();
