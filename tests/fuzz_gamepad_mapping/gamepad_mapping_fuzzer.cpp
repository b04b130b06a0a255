// libFuzzer target for the gamepad mapping parser. Each input is added as a mapping string
// (whole, as a mapping file, and as the mapping of an open virtual gamepad, so the binding
// parser and the rewrites all see it); the gamepad is then read back through its bindings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

namespace {

VYN_Gamepad *g_gamepad = nullptr;
VYN_JoystickID g_id = 0;
int g_runs = 0;

bool Setup()
{
    VYN_SetMainReady();
    if (!VYN_Init(VYN_INIT_GAMEPAD)) {
        return false;
    }
    VYN_VirtualJoystickDesc desc;
    VYN_INIT_INTERFACE(&desc);
    desc.type = VYN_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = 6;
    desc.nbuttons = 20;
    desc.nhats = 2;
    desc.name = "Fuzz Pad";
    g_id = VYN_AttachVirtualJoystick(&desc);
    g_gamepad = g_id ? VYN_OpenGamepad(g_id) : nullptr;
    return g_gamepad != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = Setup();
    if (!ready) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char *>(data), size);
    VYN_AddGamepadMapping(text.c_str());
    VYN_IOStream *io = VYN_IOFromConstMem(text.data(), text.size());
    if (io) {
        VYN_AddGamepadMappingsFromIO(io, true);
    }
    VYN_SetGamepadMapping(g_id, text.c_str());

    int count = 0;
    VYN_GamepadBinding **bindings = VYN_GetGamepadBindings(g_gamepad, &count);
    VYN_free(bindings);
    VYN_Joystick *joystick = VYN_GetGamepadJoystick(g_gamepad);
    VYN_SetJoystickVirtualAxis(joystick, 0, size ? int16_t(data[0] * 257 - 32768) : 0);
    VYN_SetJoystickVirtualHat(joystick, 1, size > 1 ? data[1] & 0x0F : 0);
    VYN_SetJoystickVirtualButton(joystick, 5, size > 2 && (data[2] & 1));
    VYN_UpdateGamepads();
    for (int axis = 0; axis < VYN_GAMEPAD_AXIS_COUNT; ++axis) {
        VYN_GetGamepadAxis(g_gamepad, VYN_GamepadAxis(axis));
    }
    for (int button = 0; button < VYN_GAMEPAD_BUTTON_COUNT; ++button) {
        VYN_GetGamepadButton(g_gamepad, VYN_GamepadButton(button));
    }
    char *mapping = VYN_GetGamepadMapping(g_gamepad);
    VYN_free(mapping);
    VYN_FlushEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST);
    // Keeps the database from growing without bound over a long run.
    if (++g_runs % 512 == 0) {
        VYN_ReloadGamepadMappings();
    }
    return 0;
}
