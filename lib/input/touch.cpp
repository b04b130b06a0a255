// Touch registry: devices, the fingers down on each, and touch-to-pointer emulation.
#include "VYN_internal.h"

#include "events/events_internal.h"
#include "input/mouse_internal.h"
#include "input/pen_internal.h"
#include "input/touch_internal.h"
#include "video/video_internal.h"

namespace {

// Tracks touch devices and the fingers down on each, posts finger events, and lets one finger at a
// time act as the mouse. Drivers add a device with VYN_AddTouch and then report through
// VYN_SendTouch and VYN_SendTouchMotion, which compare each report with the stored fingers to
// drop, correct or post it. A Guard protects the registry in these calls, and since they call each
// other while holding it, the mutex must allow repeated locking by one thread. The query functions
// return copies, so callers hold no pointers into the registry.
struct TouchDevice {
    VYN_TouchID id;
    VYN_TouchDeviceType type;
    char *name;
    int num_fingers;
    int max_fingers;
    VYN_Finger **fingers; // [0, num_fingers) down in order, then spare records
};

struct TouchRegistry {
    VYN_Mutex *mutex;
    int num_touch;
    TouchDevice **touch;
    // True while a finger acts as the mouse; the two ids below mean something only then.
    bool tracking;
    VYN_TouchID track_touchid;
    VYN_FingerID track_fingerid;
};

TouchRegistry g_touch;

// The pointer layer registers "mouse_input" while it starts, before the touch layer does: the
// lock is made by whichever adds a device or starts first. Without it the registry is empty
// (before start-up or after shut-down) and nothing needs guarding.
struct Guard {
    explicit Guard(bool create = false)
    {
        if (!g_touch.mutex && create) {
            g_touch.mutex = VYN_CreateMutex();
        }
        // Remembers the mutex that was locked, so that the destructor releases the same one or
        // does nothing if there was none.
        mutex = g_touch.mutex;
        if (mutex) {
            VYN_LockMutex(mutex);
        }
    }
    ~Guard()
    {
        if (mutex) {
            VYN_UnlockMutex(mutex);
        }
    }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
    VYN_Mutex *mutex;
};

// These devices are fed from the mouse and the pen. Excluding them from mouse emulation keeps a
// mouse event from becoming a touch and then a mouse event again.
bool IsSyntheticDevice(VYN_TouchID id) { return id == VYN_MOUSE_TOUCHID || id == VYN_PEN_TOUCHID; }

int FindIndex(VYN_TouchID id)
{
    for (int i = 0; i < g_touch.num_touch; ++i) {
        if (g_touch.touch[i]->id == id) {
            return i;
        }
    }
    return -1;
}

// Needs the Guard held. A missing synthetic device is normal, as it exists only while its
// emulation is on, so it returns null quietly. An unknown real device sets an error and asks the
// video driver to reset touch if it can.
TouchDevice *GetTouch(VYN_TouchID id)
{
    const int index = FindIndex(id);
    if (index >= 0) {
        return g_touch.touch[index];
    }
    if (IsSyntheticDevice(id)) {
        return nullptr;
    }
    VideoDevice *video = VYN_GetVideoDevice();
    if (video && video->ResetTouch) {
        VYN_SetError("Unknown touch id %d, resetting", int(uint32_t(id)));
        video->ResetTouch(video);
    } else {
        VYN_SetError("Unknown touch device id %d, cannot reset", int(uint32_t(id)));
    }
    return nullptr;
}

int FindFinger(const TouchDevice *touch, VYN_FingerID id)
{
    for (int i = 0; i < touch->num_fingers; ++i) {
        if (touch->fingers[i]->id == id) {
            return i;
        }
    }
    return -1;
}

void FreeDevice(TouchDevice *touch)
{
    // Runs to max_fingers, not num_fingers, because the spare records behind the active ones are
    // owned too.
    for (int i = 0; i < touch->max_fingers; ++i) {
        VYN_free(touch->fingers[i]);
    }
    VYN_free(touch->fingers);
    VYN_free(touch->name);
    VYN_free(touch);
}

void PixelPosition(VYN_Window *window, float x, float y, float *px, float *py)
{
    *px = VYN_clamp(x * float(window->w), 0.0f, float(window->w - 1));
    *py = VYN_clamp(y * float(window->h), 0.0f, float(window->h - 1));
}

void PostFinger(uint64_t timestamp, uint32_t type, VYN_TouchID touchID, VYN_FingerID fingerID, float x, float y,
                float dx, float dy, float pressure, VYN_Window *window)
{
    if (!VYN_EventEnabled(type)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    event.common.timestamp = timestamp;
    event.tfinger.touchID = touchID;
    event.tfinger.fingerID = fingerID;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.dx = dx;
    event.tfinger.dy = dy;
    event.tfinger.pressure = pressure;
    event.tfinger.windowID = window ? window->id : 0;
    VYN_PushEvent(&event);
}

} // namespace

bool VYN_InitTouch(void)
{
    // The mutex may already exist if a device was added earlier; replacing it would leave that one
    // unreferenced.
    if (!g_touch.mutex) {
        g_touch.mutex = VYN_CreateMutex();
    }
    return true;
}

void VYN_QuitTouch(void)
{
    if (g_touch.mutex) {
        VYN_LockMutex(g_touch.mutex);
    }
    for (int i = g_touch.num_touch - 1; i >= 0; --i) {
        FreeDevice(g_touch.touch[i]);
    }
    VYN_free(g_touch.touch);
    g_touch.touch = nullptr;
    g_touch.num_touch = 0;
    g_touch.tracking = false;
    VYN_Mutex *mutex = g_touch.mutex;
    // Cleared while still locked and before the mutex is destroyed, so that a later Guard finds
    // none and does not lock a dead one.
    g_touch.mutex = nullptr;
    if (mutex) {
        VYN_UnlockMutex(mutex);
        VYN_DestroyMutex(mutex);
    }
}

bool VYN_TouchDevicesAvailable(void)
{
    return g_touch.num_touch > 0;
}

// Returns the device's index, also when the id is already registered, or -1 when memory runs out.
// The index is not a lasting handle, because VYN_DelTouch moves devices.
int VYN_AddTouch(VYN_TouchID touchID, VYN_TouchDeviceType type, const char *name)
{
    Guard guard(true);
    const int existing = FindIndex(touchID);
    if (existing >= 0) {
        return existing;
    }
    auto **list = static_cast<TouchDevice **>(
        VYN_realloc(g_touch.touch, size_t(g_touch.num_touch + 1) * sizeof(TouchDevice *)));
    if (!list) {
        return -1;
    }
    // Stored at once because the old array may have been freed. If a later step fails, the array
    // merely has an unused slot, since num_touch has not changed.
    g_touch.touch = list;
    auto *touch = static_cast<TouchDevice *>(VYN_calloc(1, sizeof(TouchDevice)));
    if (!touch) {
        return -1;
    }
    touch->id = touchID;
    touch->type = type;
    touch->name = VYN_strdup(name ? name : "");
    if (!touch->name) {
        VYN_free(touch);
        return -1;
    }
    const int index = g_touch.num_touch++;
    list[index] = touch;
    return index;
}

void VYN_DelTouch(VYN_TouchID touchID)
{
    bool release_pointer = false;
    {
        Guard guard;
        const int index = FindIndex(touchID);
        if (index < 0) {
            GetTouch(touchID); // reports the unknown device
            return;
        }
        FreeDevice(g_touch.touch[index]);
        --g_touch.num_touch;
        // The last device fills the gap: removing B from A, B, C, D leaves A, D, C.
        g_touch.touch[index] = g_touch.touch[g_touch.num_touch];
        // The finger that drove the pointer is gone with its device: let go of the button.
        if (g_touch.tracking && g_touch.track_touchid == touchID) {
            g_touch.tracking = false;
            release_pointer = true;
        }
    }
    // Sent after the Guard's scope has ended, so the registry is unlocked while the mouse code
    // runs.
    if (release_pointer) {
        VYN_SendMouseButton(0, VYN_GetMouseFocus(), VYN_TOUCH_MOUSEID, VYN_BUTTON_LEFT, false);
    }
}

void VYN_SendTouch(uint64_t timestamp, VYN_TouchID touchID, VYN_FingerID fingerID, VYN_Window *window,
                   uint32_t type, float x, float y, float pressure)
{
    Guard guard;
    TouchDevice *touch = GetTouch(touchID);
    if (!touch) {
        return;
    }
    if (touchID == VYN_MOUSE_TOUCHID && !VYN_MouseTouchEventsEnabled()) {
        return;
    }
    if (touchID == VYN_PEN_TOUCHID && !VYN_PenTouchEventsEnabled()) {
        return;
    }
    const bool down = type == VYN_EVENT_FINGER_DOWN;

    // Only the first finger down becomes the mouse; others are ignored until it lifts. With
    // fingers 1 and 2 down, lifting 2 leaves the button pressed and lifting 1 releases it.
    if (!IsSyntheticDevice(touchID) && VYN_TouchMouseEventsEnabled()) {
        if (down) {
            if (!g_touch.tracking) {
                if (window) {
                    float px, py;
                    PixelPosition(window, x, y, &px, &py);
                    VYN_SendMouseMotion(timestamp, window, VYN_TOUCH_MOUSEID, false, px, py);
                    VYN_SendMouseButton(timestamp, window, VYN_TOUCH_MOUSEID, VYN_BUTTON_LEFT, true);
                }
                // Tracking starts even without a window, so a second finger cannot take over the
                // mouse in the middle of a gesture.
                g_touch.tracking = true;
                g_touch.track_touchid = touchID;
                g_touch.track_fingerid = fingerID;
            }
        } else if (g_touch.tracking && g_touch.track_touchid == touchID && g_touch.track_fingerid == fingerID) {
            if (window) {
                VYN_SendMouseButton(timestamp, window, VYN_TOUCH_MOUSEID, VYN_BUTTON_LEFT, false);
            }
            g_touch.tracking = false;
        }
    }

    const int index = FindFinger(touch, fingerID);
    // Any type other than FINGER_DOWN ends the contact, so up and canceled share this path. A
    // finger that is not down is ignored.
    if (!down) {
        if (index < 0) {
            return;
        }
        VYN_Finger *finger = touch->fingers[index];
        // Reports the last stored position, not the x and y passed in, so a finger never jumps as
        // it lifts.
        PostFinger(timestamp, type, touchID, fingerID, finger->x, finger->y, 0.0f, 0.0f, pressure, window);
        // The record becomes a spare behind the fingers still down, which keep their order.
        for (int i = index; i < touch->num_fingers - 1; ++i) {
            touch->fingers[i] = touch->fingers[i + 1];
        }
        // With a, b, c down, lifting a gives b, c, a and a count of 2; the next finger down reuses
        // the record of a.
        touch->fingers[touch->num_fingers - 1] = finger;
        --touch->num_fingers;
        return;
    }

    // A second down for the same finger means its end was missed. Cancelling the old contact first
    // keeps each id in the list once, and frees a record, so the growth step below is not needed.
    if (index >= 0) {
        VYN_SendTouch(timestamp, touchID, fingerID, window, VYN_EVENT_FINGER_CANCELED, x, y, pressure);
    }
    if (touch->num_fingers == touch->max_fingers) {
        auto **fingers = static_cast<VYN_Finger **>(
            VYN_realloc(touch->fingers, size_t(touch->max_fingers + 1) * sizeof(VYN_Finger *)));
        if (!fingers) {
            return;
        }
        touch->fingers = fingers;
        fingers[touch->max_fingers] = static_cast<VYN_Finger *>(VYN_malloc(sizeof(VYN_Finger)));
        if (!fingers[touch->max_fingers]) {
            return;
        }
        // Counted only once both the slot and its record exist, so a failed allocation leaves
        // max_fingers correct. Records are kept for reuse until the device is freed.
        ++touch->max_fingers;
    }
    VYN_Finger *finger = touch->fingers[touch->num_fingers++];
    finger->id = fingerID;
    finger->x = x;
    finger->y = y;
    finger->pressure = pressure;
    PostFinger(timestamp, VYN_EVENT_FINGER_DOWN, touchID, fingerID, x, y, 0.0f, 0.0f, pressure, window);
}

void VYN_SendTouchMotion(uint64_t timestamp, VYN_TouchID touchID, VYN_FingerID fingerID, VYN_Window *window,
                         float x, float y, float pressure)
{
    Guard guard;
    TouchDevice *touch = GetTouch(touchID);
    if (!touch) {
        return;
    }
    if (touchID == VYN_MOUSE_TOUCHID && !VYN_MouseTouchEventsEnabled()) {
        return;
    }
    if (!IsSyntheticDevice(touchID) && window && VYN_TouchMouseEventsEnabled() && g_touch.tracking &&
        g_touch.track_touchid == touchID && g_touch.track_fingerid == fingerID) {
        float px, py;
        PixelPosition(window, x, y, &px, &py);
        VYN_SendMouseMotion(timestamp, window, VYN_TOUCH_MOUSEID, false, px, py);
    }
    const int index = FindFinger(touch, fingerID);
    // Motion from a finger that is not down is taken as its first contact, so listeners get a down
    // event before any motion.
    if (index < 0) {
        VYN_SendTouch(timestamp, touchID, fingerID, window, VYN_EVENT_FINGER_DOWN, x, y, pressure);
        return;
    }
    VYN_Finger *finger = touch->fingers[index];
    // A change in pressure alone is still posted, with dx and dy at 0; the pen's pressure axis
    // depends on this.
    if (finger->x == x && finger->y == y && finger->pressure == pressure) {
        return;
    }
    // Taken before the stored position is overwritten: moving from 0.25 to 0.5 gives 0.25.
    const float dx = x - finger->x;
    const float dy = y - finger->y;
    finger->x = x;
    finger->y = y;
    finger->pressure = pressure;
    PostFinger(timestamp, VYN_EVENT_FINGER_MOTION, touchID, fingerID, x, y, dx, dy, pressure, window);
}

void VYN_SendPinch(uint32_t type, uint64_t timestamp, VYN_Window *window, float scale)
{
    VYN_PostPinchEvent(type, timestamp, window, scale);
}

VYN_TouchID *VYN_GetTouchDevices(int *count)
{
    if (count) {
        *count = 0;
    }
    Guard guard;
    // The extra entry holds the terminating 0 and keeps the request above zero bytes when there
    // are no devices. The list is a snapshot that belongs to the caller.
    auto *list = static_cast<VYN_TouchID *>(VYN_malloc(size_t(g_touch.num_touch + 1) * sizeof(VYN_TouchID)));
    if (!list) {
        return nullptr;
    }
    for (int i = 0; i < g_touch.num_touch; ++i) {
        list[i] = g_touch.touch[i]->id;
    }
    list[g_touch.num_touch] = 0;
    if (count) {
        *count = g_touch.num_touch;
    }
    return list;
}

const char *VYN_GetTouchDeviceName(VYN_TouchID touchID)
{
    Guard guard;
    TouchDevice *touch = GetTouch(touchID);
    // The name goes through VYN_InternThreadString because touch->name is freed together with the
    // device.
    return touch ? VYN_InternThreadString(touch->name) : nullptr;
}

VYN_TouchDeviceType VYN_GetTouchDeviceType(VYN_TouchID touchID)
{
    Guard guard;
    TouchDevice *touch = GetTouch(touchID);
    return touch ? touch->type : VYN_TOUCH_DEVICE_INVALID;
}

VYN_Finger **VYN_GetTouchFingers(VYN_TouchID touchID, int *count)
{
    if (count) {
        *count = 0;
    }
    Guard guard;
    TouchDevice *touch = GetTouch(touchID);
    if (!touch) {
        return nullptr;
    }
    const int n = touch->num_fingers;
    // One block holds everything, so one free releases it. For two fingers it is three pointers,
    // the last null, followed by two finger records.
    void *block = VYN_malloc(size_t(n + 1) * sizeof(VYN_Finger *) + size_t(n) * sizeof(VYN_Finger));
    if (!block) {
        return nullptr;
    }
    auto **pointers = static_cast<VYN_Finger **>(block);
    auto *copies = reinterpret_cast<VYN_Finger *>(pointers + n + 1);
    for (int i = 0; i < n; ++i) {
        // Copies the record, so later motion or a removed device does not change what the caller
        // holds.
        copies[i] = *touch->fingers[i];
        pointers[i] = &copies[i];
    }
    pointers[n] = nullptr;
    if (count) {
        *count = n;
    }
    return pointers;
}
