// Gamepad mapping costs, in one run: loading a 2,000-line mapping file, resolving 1,000 GUIDs
// against it, and turning joystick reports into gamepad events at three depths:
//   BM_TranslateAxisEvent     the gamepad watcher alone: one joystick axis event in, one gamepad
//                             axis event queued (the translation itself);
//   BM_PushJoystickAxisEvent  a joystick axis event pushed on the queue: the queue, every
//                             watcher and the translation;
//   BM_AxisPipeline           a virtual axis change through VYN_UpdateGamepads: the joystick
//                             update, the axis filter, the queue and the translation.
// Queued events are drained between batches of 1,000 with the clock stopped, so each figure is
// the cost of producing the events, not of timing each one.
//
// libmanette comparison: its public interface has no call that parses a mapping string or
// file. The one public way to make it load a file is ManetteMonitor, whose construction reads
// $XDG_CONFIG_HOME/libmanette/gamecontrollerdb (it keeps only lines for its own platform,
// "Linux"). BM_ManetteMonitor* time that construction without the file, with the same 2,000
// lines retargeted to "platform:Linux", and with the file as is (read, then dropped); the
// file's cost is the difference to the run without it. Lookups by GUID are private there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#ifdef VYN_BENCH_HAVE_MANETTE
#include <libmanette.h>
#endif

#include "VYN_internal.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "joystick/gamepad_internal.h"

namespace {

constexpr int kBatch = 1000; // events per timed batch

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

// An open gamepad over a virtual joystick with its automatic mapping.
struct VirtualPad {
    Library library;
    VYN_JoystickID id = 0;
    VYN_Gamepad *gamepad = nullptr;
    VYN_Joystick *joystick = nullptr;
    VirtualPad()
    {
        VYN_VirtualJoystickDesc desc;
        VYN_INIT_INTERFACE(&desc);
        desc.type = VYN_JOYSTICK_TYPE_GAMEPAD;
        desc.naxes = 6;
        desc.nbuttons = 16;
        desc.nhats = 1;
        id = VYN_AttachVirtualJoystick(&desc);
        gamepad = VYN_OpenGamepad(id);
        joystick = VYN_GetGamepadJoystick(gamepad);
        VYN_FlushEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST);
    }
    ~VirtualPad() { VYN_CloseGamepad(gamepad); }
};

// Empties the queue with the clock stopped; returns how many gamepad axis events it held.
int Drain(benchmark::State &state)
{
    state.PauseTiming();
    const int produced =
        VYN_PeepEvents(nullptr, 0, VYN_PEEKEVENT, VYN_EVENT_GAMEPAD_AXIS_MOTION, VYN_EVENT_GAMEPAD_AXIS_MOTION);
    VYN_FlushEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST);
    state.ResumeTiming();
    return produced;
}

// Checks that every joystick event really came out as a gamepad event.
void Finish(benchmark::State &state, int64_t produced)
{
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["gamepad_events_per_input"] =
        benchmark::Counter(double(produced) / double(state.iterations() * kBatch));
}

void BM_LoadMappingFile(benchmark::State &state)
{
    Library library;
    const std::string file = MappingFile(2000);
    int added = 0;
    for (auto _ : state) {
        VYN_IOStream *io = VYN_IOFromConstMem(file.data(), file.size());
        added = VYN_AddGamepadMappingsFromIO(io, true);
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        VYN_ReloadGamepadMappings(); // back to the built-ins only
        state.ResumeTiming();
    }
    state.counters["lines_added"] = added;
}
BENCHMARK(BM_LoadMappingFile)->Unit(benchmark::kMillisecond);

std::string g_scratch; // a private directory for the files both libraries read

std::string WriteScratchFile(const char *name, const std::string &text)
{
    const std::string path = g_scratch + "/" + name;
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

// The same load from a file on disk, as libmanette reads its file.
void BM_LoadMappingFileFromDisk(benchmark::State &state)
{
    Library library;
    const std::string path = WriteScratchFile("gamepad_map.txt", MappingFile(2000));
    int added = 0;
    for (auto _ : state) {
        added = VYN_AddGamepadMappingsFromFile(path.c_str());
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        VYN_ReloadGamepadMappings();
        state.ResumeTiming();
    }
    state.counters["lines_added"] = added;
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadMappingFileFromDisk)->Unit(benchmark::kMillisecond);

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

// Stamped as the joystick layer stamps its events, so the gamepad event inherits the time.
VYN_Event JoystickAxisEvent(VYN_JoystickID id, int16_t value)
{
    static const uint64_t stamp = VYN_GetTicksNS();
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_JOYSTICK_AXIS_MOTION;
    event.common.timestamp = stamp;
    event.jaxis.which = id;
    event.jaxis.axis = 0;
    event.jaxis.value = value;
    return event;
}

void BM_TranslateAxisEvent(benchmark::State &state)
{
    VirtualPad pad;
    int16_t value = 0;
    int64_t produced = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            value = int16_t(value + 1021);
            VYN_Event event = JoystickAxisEvent(pad.id, value);
            benchmark::DoNotOptimize(VYN_GamepadEventWatcher(nullptr, &event));
        }
        produced += Drain(state);
    }
    Finish(state, produced);
}
BENCHMARK(BM_TranslateAxisEvent);

void BM_PushJoystickAxisEvent(benchmark::State &state)
{
    VirtualPad pad;
    int16_t value = 0;
    int64_t produced = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            value = int16_t(value + 1021);
            VYN_Event event = JoystickAxisEvent(pad.id, value);
            benchmark::DoNotOptimize(VYN_PushEvent(&event));
        }
        produced += Drain(state);
    }
    Finish(state, produced);
}
BENCHMARK(BM_PushJoystickAxisEvent);

void BM_AxisPipeline(benchmark::State &state)
{
    VirtualPad pad;
    int16_t value = 0;
    int64_t produced = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            value = int16_t(value + 1021);
            VYN_SetJoystickVirtualAxis(pad.joystick, 0, value);
            VYN_UpdateGamepads();
        }
        produced += Drain(state);
    }
    Finish(state, produced);
}
BENCHMARK(BM_AxisPipeline);

#ifdef VYN_BENCH_HAVE_MANETTE
std::string ManetteDatabasePath()
{
    return g_scratch + "/libmanette/gamecontrollerdb";
}

void TimeManetteMonitor(benchmark::State &state)
{
    for (auto _ : state) {
        ManetteMonitor *monitor = manette_monitor_new();
        benchmark::DoNotOptimize(monitor);
        g_object_unref(monitor);
    }
}

void BM_ManetteMonitorWithoutFile(benchmark::State &state)
{
    std::remove(ManetteDatabasePath().c_str());
    TimeManetteMonitor(state);
}
BENCHMARK(BM_ManetteMonitorWithoutFile)->Unit(benchmark::kMillisecond);

void BM_ManetteMonitorLinuxFile(benchmark::State &state)
{
    std::string file = MappingFile(2000);
    for (size_t at = file.find("platform:Android"); at != std::string::npos; at = file.find("platform:Android", at)) {
        file.replace(at, 16, "platform:Linux");
    }
    WriteScratchFile("libmanette/gamecontrollerdb", file);
    TimeManetteMonitor(state);
    std::remove(ManetteDatabasePath().c_str());
}
BENCHMARK(BM_ManetteMonitorLinuxFile)->Unit(benchmark::kMillisecond);

void BM_ManetteMonitorAndroidFile(benchmark::State &state)
{
    WriteScratchFile("libmanette/gamecontrollerdb", MappingFile(2000));
    TimeManetteMonitor(state);
    std::remove(ManetteDatabasePath().c_str());
}
BENCHMARK(BM_ManetteMonitorAndroidFile)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    char scratch[] = "/tmp/vyn-gamepad-bench-XXXXXX";
    if (!mkdtemp(scratch)) {
        std::perror("mkdtemp");
        return 1;
    }
    g_scratch = scratch;
#ifdef VYN_BENCH_HAVE_MANETTE
    // Before any GLib call: GLib reads the configuration directory once per process.
    setenv("XDG_CONFIG_HOME", scratch, 1);
    mkdir((g_scratch + "/libmanette").c_str(), 0700);
    g_object_unref(manette_monitor_new()); // first use loads GIO modules: keep it out of the timings
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef VYN_BENCH_HAVE_MANETTE
    rmdir((g_scratch + "/libmanette").c_str());
#endif
    rmdir(scratch);
    return 0;
}
