/*
 * Maps each subsystem's bit number to the routines that start and stop it, and fills in the table
 * of shutdown hooks. A lookup first consults the override table and falls back to the built-in
 * entries. The override table has no lock of its own, so it should be changed only while no other
 * thread looks routines up.
 */
#include "VYN_internal.h"

#include "audio/audio_internal.h"
#include "core/subsystems.h"
#include "io/async/asyncio_internal.h"
#include "io/filesystem/filesystem_internal.h"
#include "joystick/gamepad_internal.h"
#include "joystick/joystick_internal.h"
#include "pixels/format/format_internal.h"
#include "render/render_internal.h"
#include "video/video_internal.h"

namespace {

// The lifecycle starts video and audio without a preferred driver: their hints decide.
bool StartVideo(void)
{
    return VYN_VideoInit(nullptr);
}

bool StartAudio(void)
{
    return VYN_InitAudio(nullptr);
}

// Indexed by bit number of VYN_InitFlags. Later subsystems replace their null entries.
const VYN_SubsystemRoutines kAudio = { "Audio", StartAudio, VYN_QuitAudio };
const VYN_SubsystemRoutines kVideo = { "Video", StartVideo, VYN_VideoQuit };
const VYN_SubsystemRoutines kJoystick = { "Joystick", VYN_InitJoysticks, VYN_QuitJoysticks };
// The entry exists although it cannot start, so a lookup still yields a name for the error
// message.
const VYN_SubsystemRoutines kHaptic = { "Haptic", nullptr, nullptr };
const VYN_SubsystemRoutines kGamepad = { "Gamepad", VYN_InitGamepads, VYN_QuitGamepads };
const VYN_SubsystemRoutines kEvents = { "Events", VYN_InitEvents, VYN_QuitEvents };
const VYN_SubsystemRoutines kSensor = { "Sensor", nullptr, nullptr };
const VYN_SubsystemRoutines kCamera = { "Camera", nullptr, nullptr };

// Bit n stands for the flag value 1 << n: the flag 0x20 is bit 5 and leads to video.
const VYN_SubsystemRoutines *BuiltIn(int bitnumber)
{
    switch (bitnumber) {
    case 4: return &kAudio;
    case 5: return &kVideo;
    case 9: return &kJoystick;
    case 12: return &kHaptic;
    case 13: return &kGamepad;
    case 14: return &kEvents;
    case 15: return &kSensor;
    case 16: return &kCamera;
    default: return nullptr;
    }
}

// Starts out all NULL, which means no override. Only the pointer is kept, so the routines passed
// in must outlive their use.
const VYN_SubsystemRoutines *g_overrides[32];

} // namespace

const VYN_SubsystemRoutines *VYN_GetSubsystemRoutines(int bitnumber)
{
    if (bitnumber < 0 || bitnumber >= 32) {
        return nullptr;
    }
    if (g_overrides[bitnumber]) {
        return g_overrides[bitnumber];
    }
    return BuiltIn(bitnumber);
}

void VYN_OverrideSubsystemRoutines(int bitnumber, const VYN_SubsystemRoutines *routines)
{
    if (bitnumber >= 0 && bitnumber < 32) {
        g_overrides[bitnumber] = routines;
    }
}

// A null entry is a service this build does not have yet.
const VYN_QuitHooks VYN_quit_hooks = {
    nullptr, // trays
    VYN_QuitAsyncIO,
    VYN_QuitRender,
    VYN_QuitPixelFormatDetails,
    VYN_QuitFilesystem,
};
