// Attaching and detaching virtual joysticks, and the record list.
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"
#include "joystick/virtual/virtual_joystick.h"

namespace {

// Keeps the virtual joysticks in a linked list in the order they were attached; the position in
// the list is the device index. Attaching copies the caller's description into a record, allocates
// its input state, links it and announces the joystick, while detaching frees the record and
// announces the removal. A record owns its arrays and its copy of the name. The VIRTUAL_ functions
// use the shared list without taking the joystick lock, so their callers have to hold it.
VirtualJoystickRecord *g_records = nullptr;

// Types 1 to 9 map to entries 0 to 8, so 2 gives the wheel; 0 and anything above 9 get the general
// name.
const char *DefaultName(uint16_t type)
{
    static const char *const kNames[] = {
        "Virtual Controller", "Virtual Wheel",     "Virtual Arcade Stick", "Virtual Flight Stick",
        "Virtual Dance Pad",  "Virtual Guitar",    "Virtual Drum Kit",     "Virtual Arcade Pad",
        "Virtual Throttle",
    };
    if (type >= 1 && type <= 9) {
        return kNames[type - 1];
    }
    return "Virtual Joystick";
}

// Gamepads without masks get the usual layout: the first buttons and the first sticks.
void ApplyGamepadDefaults(VirtualJoystickRecord *record)
{
    VYN_VirtualJoystickDesc &desc = record->desc;
    if (desc.button_mask == 0 && desc.nbuttons > 0) {
        // 11 buttons give 0x7FF. From 32 on the mask is written out, because shifting a 32-bit
        // value by 32 or more is undefined.
        desc.button_mask = desc.nbuttons >= 32 ? 0xFFFFFFFFu : (1u << desc.nbuttons) - 1;
    }
    // Axes are added in pairs, so an odd one is left out: 5 axes give 0x0F, and a single axis
    // leaves the mask at 0.
    if (desc.axis_mask == 0) {
        if (desc.naxes >= 6) {
            desc.axis_mask = 0x3F;
        } else if (desc.naxes >= 4) {
            desc.axis_mask = 0x0F;
        } else if (desc.naxes >= 2) {
            desc.axis_mask = 0x03;
        }
    }
}

// Triggers rest at the bottom of their range.
void SetTriggerRest(VirtualJoystickRecord *record)
{
    const VYN_VirtualJoystickDesc &desc = record->desc;
    // Set bits take the axis slots in order, so a trigger's slot depends on the bits below it:
    // mask 0x3F puts bits 4 and 5 in axes 4 and 5, mask 0x30 in axes 0 and 1. ApplyGamepadDefaults
    // must run first, as it may fill in the mask.
    int count = 0;
    for (int bit = 0; bit < 6 && count < desc.naxes; ++bit) {
        if (!(desc.axis_mask & (1u << bit))) {
            continue;
        }
        if (bit == 4 || bit == 5) {
            record->axes[count] = int16_t(VYN_JOYSTICK_AXIS_MIN);
            // Sent with the first update, so an open gamepad starts with its triggers at rest.
            record->changes |= VIRTUAL_AXES_CHANGED;
        }
        ++count;
    }
}

// A count of zero or less is a success that leaves the pointer as it was, null in a fresh record.
template <class T>
bool AllocateArray(T **array, int count)
{
    if (count <= 0) {
        return true;
    }
    *array = static_cast<T *>(VYN_calloc(size_t(count), sizeof(T)));
    return *array != nullptr;
}

// Reads the descriptions from the caller's desc, because the record's copy has those pointers
// cleared. On failure, whatever was allocated stays in the record for VIRTUAL_FreeRecord to
// release.
bool AllocateState(VirtualJoystickRecord *record, const VYN_VirtualJoystickDesc *desc)
{
    if (!AllocateArray(&record->axes, desc->naxes) || !AllocateArray(&record->buttons, desc->nbuttons) ||
        !AllocateArray(&record->hats, desc->nhats) || !AllocateArray(&record->balls, desc->nballs)) {
        return false;
    }
    if (desc->ntouchpads > 0) {
        if (!desc->touchpads) {
            return VYN_SetError("desc missing touchpad descriptions");
        }
        if (!AllocateArray(&record->touchpads, desc->ntouchpads)) {
            return false;
        }
        for (int i = 0; i < desc->ntouchpads; ++i) {
            VirtualTouchpad &pad = record->touchpads[i];
            if (!AllocateArray(&pad.fingers, desc->touchpads[i].nfingers)) {
                return false;
            }
            pad.nfingers = desc->touchpads[i].nfingers;
        }
    }
    if (desc->nsensors > 0) {
        if (!desc->sensors) {
            return VYN_SetError("desc missing sensor descriptions");
        }
        if (!AllocateArray(&record->sensors, desc->nsensors)) {
            return false;
        }
        for (int i = 0; i < desc->nsensors; ++i) {
            record->sensors[i].type = desc->sensors[i].type;
            record->sensors[i].rate = desc->sensors[i].rate;
        }
    }
    return true;
}

VirtualJoystickRecord *FindRecord(VYN_JoystickID instance_id)
{
    for (VirtualJoystickRecord *record = g_records; record; record = record->next) {
        if (record->instance_id == instance_id) {
            return record;
        }
    }
    return nullptr;
}

} // namespace

VirtualJoystickRecord *VIRTUAL_GetRecords(void)
{
    return g_records;
}

VirtualJoystickRecord *VIRTUAL_RecordByIndex(int device_index)
{
    VirtualJoystickRecord *record = g_records;
    for (int i = 0; record && i < device_index; ++i) {
        record = record->next;
    }
    // A negative index skips the loop with the head still selected, so it has to be turned away
    // here. An index past the end has already run to null.
    return device_index >= 0 ? record : nullptr;
}

int VIRTUAL_CountRecords(void)
{
    int count = 0;
    for (VirtualJoystickRecord *record = g_records; record; record = record->next) {
        ++count;
    }
    return count;
}

// Also takes a record that was never linked, which is how VYN_AttachVirtualJoystick undoes a
// failed attach. The caller's Cleanup runs in that case too.
void VIRTUAL_FreeRecord(VirtualJoystickRecord *record)
{
    if (!record) {
        return;
    }
    if (record->desc.Cleanup) {
        record->desc.Cleanup(record->desc.userdata);
    }
    for (VirtualJoystickRecord **link = &g_records; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            break;
        }
    }
    if (record->joystick) {
        // The open joystick outlives the record here, so it must not keep a pointer to the freed
        // memory.
        record->joystick->hwdata = nullptr;
        record->joystick = nullptr;
    }
    VYN_free(record->name);
    VYN_free(record->axes);
    VYN_free(record->buttons);
    VYN_free(record->hats);
    VYN_free(record->balls);
    // After a failed allocation touchpads can be null although ntouchpads is set. The fingers go
    // first, since their pointers live in the array.
    if (record->touchpads) {
        for (int i = 0; i < record->desc.ntouchpads; ++i) {
            VYN_free(record->touchpads[i].fingers);
        }
        VYN_free(record->touchpads);
    }
    VYN_free(record->sensors);
    VYN_free(record->sensor_events);
    VYN_free(record);
}

void VIRTUAL_FreeAllRecords(void)
{
    while (g_records) {
        VIRTUAL_FreeRecord(g_records);
    }
}

VYN_JoystickID VYN_AttachVirtualJoystick(const VYN_VirtualJoystickDesc *desc)
{
    VYN_JoystickLockGuard lock;
    if (!desc) {
        VYN_SetInvalidParamError("desc");
        return 0;
    }
    // version carries the size of the caller's structure; with a smaller one the copy below could
    // read past its end.
    if (desc->version < sizeof(VYN_VirtualJoystickDesc)) {
        VYN_SetError("Invalid desc, should be initialized with VYN_INIT_INTERFACE()");
        return 0;
    }
    auto *record = static_cast<VirtualJoystickRecord *>(VYN_calloc(1, sizeof(VirtualJoystickRecord)));
    if (!record) {
        return 0;
    }
    record->desc = *desc;
    // These three point at the caller's memory, so the record drops them and keeps its own name
    // and arrays instead.
    record->desc.name = nullptr;
    record->desc.touchpads = nullptr;
    record->desc.sensors = nullptr;

    record->name = VYN_strdup(desc->name ? desc->name : DefaultName(desc->type));
    if (!record->name || !AllocateState(record, desc)) {
        VIRTUAL_FreeRecord(record);
        return 0;
    }
    if (desc->type == VYN_JOYSTICK_TYPE_GAMEPAD) {
        ApplyGamepadDefaults(record);
        SetTriggerRest(record);
    }
    record->guid = VYN_CreateJoystickGUID(0xFF /* virtual bus */, desc->vendor_id, desc->product_id, 0, nullptr,
                                          record->name, 'v', uint8_t(desc->type));
    record->instance_id = VYN_GetNextJoystickInstanceID();

    // Appending leaves the indexes of the joysticks already attached unchanged. The record is
    // linked before it is announced, so that a lookup by index or id can find it.
    VirtualJoystickRecord **tail = &g_records;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = record;
    VYN_PrivateJoystickAdded(record->instance_id);
    return record->instance_id;
}

bool VYN_DetachVirtualJoystick(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    VirtualJoystickRecord *record = FindRecord(instance_id);
    if (!record) {
        return VYN_SetError("Virtual joystick data not found");
    }
    // The record leaves the list first, so the list no longer holds the device when its removal is
    // announced.
    VIRTUAL_FreeRecord(record);
    VYN_PrivateJoystickRemoved(instance_id);
    return true;
}

bool VYN_IsJoystickVirtual(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    const JoystickDriver *driver = nullptr;
    int index = 0;
    return VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index) && driver == &VYN_VIRTUAL_JoystickDriver;
}
