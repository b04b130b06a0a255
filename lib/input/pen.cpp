// Pen registry: pens with position, axes, buttons and proximity, and their pointer and touch
// emulation.
#include "VYN_internal.h"

#include <atomic>

#include "events/events_internal.h"
#include "input/mouse_internal.h"
#include "input/pen_internal.h"
#include "input/touch_internal.h"
#include "video/video_internal.h"

namespace {

// Keeps a table of pens and turns driver reports into pen events, plus mouse and touch events that
// imitate them. VYN_InitPen must come first, because pen lookups fail without the lock. The
// VYN_SendPen* functions find a pen by id through LockPen, update its record, copy what they need,
// unlock, and only then post events. A pen that touches down while no pen has the role becomes the
// holder, which decides whose input drives the emulated button and finger. Proximity-outs that are
// not immediate wait in the pen's record until the event pump runs VYN_ProcessPendingPenEvents.
constexpr int kNumAxes = VYN_PEN_AXIS_COUNT;

struct Pen {
    VYN_PenID id;
    char *name;
    VYN_PenInfo info;
    float axes[kNumAxes];
    // Last position in window coordinates. Touch, axis and button events repeat it, because their
    // callers pass no position.
    float x, y;
    VYN_PenInputFlags state;
    uint8_t proximity_out_pending;
    // Kept as an id and not a pointer, because the window may be destroyed before the deferred
    // proximity-out is handled.
    uint32_t proximity_window_id;
    // The driver's own key for the pen: VYN_FindPenByHandle searches by it and
    // VYN_RemoveAllPenDevices hands it back to the callback.
    uint64_t handle;
};

struct PenRegistry {
    // Null before VYN_InitPen and after VYN_QuitPen; entry points test it to detect an inactive
    // registry.
    VYN_RWLock *lock;
    Pen *pens; // moves on every registration: never keep a pointer past the lock
    int num_pens;
    // Id of the pen whose contact drives the emulated mouse button and finger, or 0 when no pen
    // has that role.
    VYN_PenID holder;
    bool pen_touch_events = true;
};

PenRegistry g_pens;
// Set to 1 when a pen gets a deferred proximity-out, so that a pump with nothing to do returns
// without taking the lock. Withdrawing the proximity-out leaves it at 1, which costs one scan that
// finds nothing.
std::atomic<int> g_pending_proximity{0};

// The caller must hold the lock, and the result is valid only until it is released.
Pen *FindPen(VYN_PenID id)
{
    for (int i = 0; i < g_pens.num_pens; ++i) {
        if (g_pens.pens[i].id == id) {
            return &g_pens.pens[i];
        }
    }
    return nullptr;
}

// Locks for reading and finds the pen; on failure nothing stays locked.
Pen *LockPen(VYN_PenID id)
{
    if (!g_pens.lock) {
        VYN_SetError("Invalid pen instance ID");
        return nullptr;
    }
    VYN_LockRWLockForReading(g_pens.lock);
    Pen *pen = FindPen(id);
    if (!pen) {
        VYN_UnlockRWLock(g_pens.lock);
        VYN_SetError("Invalid pen instance ID");
    }
    return pen;
}

// Pairs with a LockPen that returned a pen. After a null result the lock is already released, so
// this must not be called.
void UnlockPens()
{
    VYN_UnlockRWLock(g_pens.lock);
}

uint32_t WindowID(VYN_Window *window) { return window ? window->id : 0; }

// Turns window coordinates into the 0 to 1 scale of touch events: x = 480 in a window 1920 wide
// gives 0.25. A zero-sized window gives 0 and avoids a division by zero.
void Normalised(VYN_Window *window, float x, float y, float *nx, float *ny)
{
    *nx = window->w > 0 ? x / float(window->w) : 0.0f;
    *ny = window->h > 0 ? y / float(window->h) : 0.0f;
}

// Makes the presence of the pen touch device match two conditions: the hint is on and at least one
// pen exists. It takes the lock itself, so callers must have released it.
void UpdatePenTouchDevice()
{
    int count = 0;
    if (g_pens.lock) {
        VYN_LockRWLockForReading(g_pens.lock);
        count = g_pens.num_pens;
        VYN_UnlockRWLock(g_pens.lock);
    }
    // The added flag makes repeated calls harmless: a second pen finds the device already there,
    // and turning the hint off removes it once.
    if (g_pens.pen_touch_events && count > 0) {
        if (!VYN_PenTouchDeviceAdded()) {
            VYN_AddTouch(VYN_PEN_TOUCHID, VYN_TOUCH_DEVICE_DIRECT, "pen_input");
            VYN_SetPenTouchDeviceAdded(true);
        }
    } else if (VYN_PenTouchDeviceAdded()) {
        VYN_DelTouch(VYN_PEN_TOUCHID);
        VYN_SetPenTouchDeviceAdded(false);
    }
}

void VYNCALL OnPenTouchEvents(void *, const char *, const char *, const char *hint)
{
    // A hint without a usable value falls back to true, the same default the registry starts with.
    g_pens.pen_touch_events = VYN_GetStringBoolean(hint, true);
    UpdatePenTouchDevice();
}

void PostProximity(uint64_t timestamp, VYN_PenID id, VYN_Window *window, bool in, VYN_PenInputFlags state)
{
    const uint32_t type = in ? VYN_EVENT_PEN_PROXIMITY_IN : VYN_EVENT_PEN_PROXIMITY_OUT;
    if (!VYN_EventEnabled(type)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    event.common.timestamp = timestamp;
    event.pproximity.windowID = WindowID(window);
    event.pproximity.which = id;
    event.pproximity.pen_state = state;
    VYN_PushEvent(&event);
}

// Motion and buttons bring a pen into range: a pending proximity-out is withdrawn, else a pen
// out of range comes in. True when PROXIMITY_IN must be posted. Runs under the lock.
bool ImplyProximity(Pen *pen)
{
    if (pen->proximity_out_pending) {
        pen->proximity_out_pending = 0;
        return false;
    }
    if (!(pen->state & VYN_PEN_INPUT_IN_PROXIMITY)) {
        pen->state |= VYN_PEN_INPUT_IN_PROXIMITY;
        return true;
    }
    return false;
}

void VYNCALL PendingWork(void) { VYN_ProcessPendingPenEvents(); }

} // namespace

bool VYN_PenTouchEventsEnabled(void)
{
    return g_pens.pen_touch_events;
}

bool VYN_InitPen(void)
{
    // The lock exists before the hint callback and the pump hook are installed, as both lead to
    // code that uses it.
    g_pens.lock = VYN_CreateRWLock();
    if (!g_pens.lock) {
        return false;
    }
    VYN_AddHintCallback("VYN_PEN_TOUCH_EVENTS", OnPenTouchEvents, nullptr);
    VYN_event_hooks.pen_pending_work.store(PendingWork);
    return true;
}

void VYN_QuitPen(void)
{
    // The hook goes first, so that later pumps no longer reach the pens and the lock being torn
    // down below.
    VYN_event_hooks.pen_pending_work.store(nullptr);
    VYN_RemoveHintCallback("VYN_PEN_TOUCH_EVENTS", OnPenTouchEvents, nullptr);
    VYN_RemoveAllPenDevices(nullptr, nullptr);
    VYN_DestroyRWLock(g_pens.lock);
    g_pens.lock = nullptr;
    // Puts back the starting default, so that a later VYN_InitPen does not inherit the old hint
    // value.
    g_pens.pen_touch_events = true;
    g_pending_proximity.store(0);
}

VYN_PenID VYN_AddPenDevice(uint64_t timestamp, const char *name, VYN_Window *window, const VYN_PenInfo *info,
                           uint64_t handle, bool in_proximity)
{
    if (!g_pens.lock) {
        VYN_SetError("Pen support is not initialized");
        return 0;
    }
    // The registry owns this copy, so the caller's string may go away. It is made before locking
    // and freed again if the array cannot grow.
    char *copy = VYN_strdup(name ? name : "Unnamed pen");
    if (!copy) {
        return 0;
    }
    VYN_LockRWLockForWriting(g_pens.lock);
    // The result goes into a local first: when growth fails, the old array is still valid and the
    // registry stays unchanged.
    auto *pens = static_cast<Pen *>(VYN_realloc(g_pens.pens, size_t(g_pens.num_pens + 1) * sizeof(Pen)));
    if (!pens) {
        VYN_UnlockRWLock(g_pens.lock);
        VYN_free(copy);
        UpdatePenTouchDevice();
        return 0;
    }
    g_pens.pens = pens;
    const VYN_PenID id = VYN_NextObjectID();
    Pen *pen = &pens[g_pens.num_pens++];
    // Memory gained by growing the array is uninitialised; zeroing gives the pen no proximity, no
    // buttons and position 0, 0.
    VYN_zerop(pen);
    pen->id = id;
    pen->name = copy;
    if (info) {
        pen->info = *info;
    }
    pen->handle = handle;
    VYN_UnlockRWLock(g_pens.lock);

    // Both calls below take the lock themselves, so they must come after the unlock. The pen is
    // already in the table, so the proximity report can find it.
    UpdatePenTouchDevice();
    if (in_proximity) {
        VYN_SendPenProximity(timestamp, id, window, true, true);
    }
    return id;
}

// Empties the registry without posting proximity or button events. The callback runs under the
// write lock, while the pen's id and handle are still in place, so a driver can free what its
// handle refers to.
void VYN_RemoveAllPenDevices(void (*callback)(VYN_PenID instance_id, uint64_t handle, void *userdata),
                             void *userdata)
{
    if (!g_pens.lock) {
        return;
    }
    VYN_LockRWLockForWriting(g_pens.lock);
    for (int i = 0; i < g_pens.num_pens; ++i) {
        if (callback) {
            callback(g_pens.pens[i].id, g_pens.pens[i].handle, userdata);
        }
        VYN_free(g_pens.pens[i].name);
    }
    VYN_free(g_pens.pens);
    g_pens.pens = nullptr;
    g_pens.num_pens = 0;
    g_pens.holder = 0;
    VYN_UnlockRWLock(g_pens.lock);
}

// Returns the first pen with this handle, or 0 when none matches or the registry is inactive.
VYN_PenID VYN_FindPenByHandle(uint64_t handle)
{
    if (!g_pens.lock) {
        return 0;
    }
    VYN_PenID id = 0;
    VYN_LockRWLockForReading(g_pens.lock);
    for (int i = 0; i < g_pens.num_pens; ++i) {
        if (g_pens.pens[i].handle == handle) {
            id = g_pens.pens[i].id;
            break;
        }
    }
    VYN_UnlockRWLock(g_pens.lock);
    return id;
}

VYN_PenInputFlags VYN_GetPenStatus(VYN_PenID instance_id, float *axes, int num_axes)
{
    Pen *pen = LockPen(instance_id);
    if (!pen) {
        return 0;
    }
    if (axes) {
        for (int i = 0; i < num_axes; ++i) {
            // Entries beyond the known axes are filled with 0, so a caller with a longer array
            // gets no stale values. For an unknown pen the array is left untouched.
            axes[i] = i < kNumAxes ? pen->axes[i] : 0.0f;
        }
    }
    const VYN_PenInputFlags state = pen->state;
    UnlockPens();
    return state;
}

VYN_PenDeviceType VYN_GetPenDeviceType(VYN_PenID instance_id)
{
    // Id 0 is rejected without a lookup, but gives the same error and result as an unknown id.
    Pen *pen = instance_id ? LockPen(instance_id) : nullptr;
    if (!pen) {
        if (!instance_id) {
            VYN_SetError("Invalid pen instance ID");
        }
        return VYN_PEN_DEVICE_TYPE_INVALID;
    }
    const VYN_PenDeviceType type = pen->info.device_type;
    UnlockPens();
    return type;
}

// Applies a proximity change at once, except for an "out" that is not immediate, which is only
// noted. If a pen goes out and comes back before the next pump, the "in" clears the note and finds
// the pen still marked in range, so neither event is posted.
void VYN_SendPenProximity(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, bool in, bool immediate)
{
    Pen *pen = LockPen(instance_id);
    if (!pen) {
        return;
    }
    if (!in && !immediate) {
        // Platforms report "out" between strokes; wait for the next pump to see if it holds.
        pen->proximity_out_pending = 1;
        pen->proximity_window_id = WindowID(window);
        g_pending_proximity.store(1);
        UnlockPens();
        return;
    }
    const bool was_in = (pen->state & VYN_PEN_INPUT_IN_PROXIMITY) != 0;
    if (was_in != in) {
        if (in) {
            pen->state |= VYN_PEN_INPUT_IN_PROXIMITY;
        } else {
            pen->state &= ~VYN_PEN_INPUT_IN_PROXIMITY;
        }
    }
    pen->proximity_out_pending = 0;
    // Copied after the change, so the event carries the new proximity bit.
    const VYN_PenInputFlags state = pen->state;
    UnlockPens();
    if (was_in != in) {
        PostProximity(timestamp, instance_id, window, in, state);
    }
}

void VYN_ProcessPendingPenEvents(void)
{
    int expected = 1;
    // The exchange takes the flag from 1 to 0 in one step, so one caller handles the batch and a
    // request made later sets it again.
    if (!g_pending_proximity.compare_exchange_strong(expected, 0) || !g_pens.lock) {
        return;
    }
    struct Pending {
        VYN_PenID id;
        uint32_t window_id;
    };
    VYN_LockRWLockForReading(g_pens.lock);
    const int count = g_pens.num_pens;
    // Asks for at least one entry, so that an empty registry does not request zero bytes.
    auto *pending = static_cast<Pending *>(VYN_malloc(size_t(count > 0 ? count : 1) * sizeof(Pending)));
    int n = 0;
    for (int i = 0; i < count; ++i) {
        Pen &pen = g_pens.pens[i];
        if (pen.proximity_out_pending) {
            pen.proximity_out_pending = 0;
            if (pending) {
                pending[n++] = {pen.id, pen.proximity_window_id};
            }
        }
    }
    // The list is complete, so the lock can go; VYN_SendPenProximity takes it again for each pen.
    VYN_UnlockRWLock(g_pens.lock);
    for (int i = 0; i < n; ++i) {
        // A window that went away in the meantime must not keep the pen in range forever:
        // the pen still leaves, reported without a window.
        VYN_Window *window = pending[i].window_id ? VYN_FindWindowByID(pending[i].window_id) : nullptr;
        // Passing immediate as true is essential: otherwise the proximity-out would only be
        // deferred again and never be posted.
        VYN_SendPenProximity(0, pending[i].id, window, false, true);
    }
    VYN_free(pending);
}

void VYN_SendPenMotion(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, float x, float y)
{
    Pen *pen = LockPen(instance_id);
    if (!pen) {
        return;
    }
    const bool came_in = ImplyProximity(pen);
    // Exact comparison: a repeated position posts no motion, though it can still bring the pen
    // into range.
    const bool moved = pen->x != x || pen->y != y;
    if (moved) {
        pen->x = x;
        pen->y = y;
    }
    const VYN_PenInputFlags state = pen->state;
    const float pressure = pen->axes[VYN_PEN_AXIS_PRESSURE];
    const VYN_PenID holder = g_pens.holder;
    UnlockPens();

    // Posted before the motion, so that listeners see the pen arrive before it moves.
    if (came_in) {
        PostProximity(timestamp, instance_id, window, true, state);
    }
    if (!moved || !VYN_EventEnabled(VYN_EVENT_PEN_MOTION)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_PEN_MOTION;
    event.common.timestamp = timestamp;
    event.pmotion.windowID = WindowID(window);
    event.pmotion.which = instance_id;
    event.pmotion.pen_state = state;
    event.pmotion.x = x;
    event.pmotion.y = y;
    VYN_PushEvent(&event);

    if (!window) {
        return;
    }
    // The holder moves both the mouse and the finger. With no holder, a hovering pen moves only
    // the mouse, as no finger is down. While another pen is the holder, this one moves neither.
    if (holder == instance_id) {
        if (VYN_PenMouseEventsEnabled()) {
            VYN_SendMouseMotion(timestamp, window, VYN_PEN_MOUSEID, false, x, y);
        }
        if (g_pens.pen_touch_events) {
            float nx, ny;
            Normalised(window, x, y, &nx, &ny);
            VYN_SendTouchMotion(timestamp, VYN_PEN_TOUCHID, 1, window, nx, ny, pressure);
        }
    } else if (holder == 0 && VYN_PenMouseEventsEnabled()) {
        VYN_SendMouseMotion(timestamp, window, VYN_PEN_MOUSEID, false, x, y);
    }
}

void VYN_SendPenTouch(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, bool eraser, bool down)
{
    Pen *pen = LockPen(instance_id);
    if (!pen) {
        return;
    }
    const VYN_PenInputFlags old_state = pen->state;
    VYN_PenInputFlags state = down ? (old_state | VYN_PEN_INPUT_DOWN) : (old_state & ~VYN_PEN_INPUT_DOWN);
    if (eraser && !(old_state & VYN_PEN_INPUT_ERASER_TIP)) {
        state |= VYN_PEN_INPUT_ERASER_TIP;
    } else {
        state = eraser ? (state | VYN_PEN_INPUT_ERASER_TIP) : (state & ~VYN_PEN_INPUT_ERASER_TIP);
        // Neither the contact nor the tip changed, so this is a repeated report and posts nothing.
        if (((state ^ old_state) & (VYN_PEN_INPUT_ERASER_TIP | VYN_PEN_INPUT_DOWN)) == 0) {
            pen->state = state;
            UnlockPens();
            return;
        }
    }
    pen->state = state;
    const float x = pen->x, y = pen->y;
    const float pressure = pen->axes[VYN_PEN_AXIS_PRESSURE];
    // The holder as it was before this report. The emulation below relies on the old value to tell
    // a new contact from the release of a current one.
    const VYN_PenID holder = g_pens.holder;
    UnlockPens();

    const uint32_t type = down ? VYN_EVENT_PEN_DOWN : VYN_EVENT_PEN_UP;
    if (VYN_EventEnabled(type)) {
        VYN_Event event;
        VYN_zero(event);
        event.type = type;
        event.common.timestamp = timestamp;
        event.ptouch.windowID = WindowID(window);
        event.ptouch.which = instance_id;
        event.ptouch.pen_state = state;
        event.ptouch.x = x;
        event.ptouch.y = y;
        event.ptouch.eraser = eraser;
        event.ptouch.down = down;
        VYN_PushEvent(&event);
    }
    if (window) {
        if (VYN_PenMouseEventsEnabled()) {
            if (down && holder == 0) {
                // The mouse is moved to the pen first, so that the press lands where the pen
                // touched.
                VYN_SendMouseMotion(timestamp, window, VYN_PEN_MOUSEID, false, x, y);
                VYN_SendMouseButton(timestamp, window, VYN_PEN_MOUSEID, VYN_BUTTON_LEFT, true);
            } else if (!down && holder == instance_id) {
                VYN_SendMouseButton(timestamp, window, VYN_PEN_MOUSEID, VYN_BUTTON_LEFT, false);
            }
        }
        // A pen that touches while another is the holder gets its own pen events but no emulated
        // finger, as all pens share finger id 1.
        if (g_pens.pen_touch_events && (holder == 0 || holder == instance_id)) {
            float nx, ny;
            Normalised(window, x, y, &nx, &ny);
            VYN_SendTouch(timestamp, VYN_PEN_TOUCHID, 1, window, down ? VYN_EVENT_FINGER_DOWN : VYN_EVENT_FINGER_UP,
                          nx, ny, pressure);
        }
    }
    // The role changes hands only after the emulation has used the old holder. With pens A and B
    // both down, A stays the holder until A lifts; B lifting changes nothing.
    if (down && holder == 0) {
        g_pens.holder = instance_id;
    } else if (!down && holder == instance_id) {
        g_pens.holder = 0;
    }
}

void VYN_SendPenAxis(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, VYN_PenAxis axis, float value)
{
    // The axis indexes a fixed array, so it is checked before the lookup.
    if (int(axis) < 0 || int(axis) >= kNumAxes) {
        VYN_SetInvalidParamError("axis");
        return;
    }
    Pen *pen = LockPen(instance_id);
    if (!pen) {
        return;
    }
    if (pen->axes[axis] == value) {
        UnlockPens();
        return;
    }
    pen->axes[axis] = value;
    const VYN_PenInputFlags state = pen->state;
    const float x = pen->x, y = pen->y;
    const VYN_PenID holder = g_pens.holder;
    UnlockPens();

    if (!VYN_EventEnabled(VYN_EVENT_PEN_AXIS)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_PEN_AXIS;
    event.common.timestamp = timestamp;
    event.paxis.windowID = WindowID(window);
    event.paxis.which = instance_id;
    event.paxis.pen_state = state;
    event.paxis.x = x;
    event.paxis.y = y;
    event.paxis.axis = uint32_t(axis);
    event.paxis.value = value;
    VYN_PushEvent(&event);

    // Finger events carry pressure but no other axis, so only this one is passed on, and only for
    // the pen that owns the emulated finger.
    if (axis == VYN_PEN_AXIS_PRESSURE && window && holder == instance_id && g_pens.pen_touch_events) {
        float nx, ny;
        Normalised(window, x, y, &nx, &ny);
        VYN_SendTouchMotion(timestamp, VYN_PEN_TOUCHID, 1, window, nx, ny, value);
    }
}

void VYN_SendPenButton(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, uint8_t button, bool down)
{
    if (button < 1 || button > 5) {
        return;
    }
    Pen *pen = LockPen(instance_id);
    if (!pen) {
        return;
    }
    const bool came_in = ImplyProximity(pen);
    // Button n uses bit n of the state: button 1 gives mask 2 and button 5 gives 32.
    const VYN_PenInputFlags mask = 1u << button;
    bool changed = false;
    // A press of a pressed button or a release of a released one leaves changed false, so repeats
    // post no button event.
    if (down && !(pen->state & mask)) {
        pen->state |= mask;
        changed = true;
    } else if (!down && (pen->state & mask)) {
        pen->state &= ~mask;
        changed = true;
    }
    const VYN_PenInputFlags state = pen->state;
    const float x = pen->x, y = pen->y;
    const VYN_PenID holder = g_pens.holder;
    UnlockPens();

    if (came_in) {
        PostProximity(timestamp, instance_id, window, true, state);
    }
    const uint32_t type = down ? VYN_EVENT_PEN_BUTTON_DOWN : VYN_EVENT_PEN_BUTTON_UP;
    if (!changed || !VYN_EventEnabled(type)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    event.common.timestamp = timestamp;
    event.pbutton.windowID = WindowID(window);
    event.pbutton.which = instance_id;
    event.pbutton.pen_state = state;
    event.pbutton.x = x;
    event.pbutton.y = y;
    event.pbutton.button = button;
    event.pbutton.down = down;
    VYN_PushEvent(&event);

    // Indexed by pen button, where 0 means no mouse equivalent: button 1 acts as the right button
    // and button 5 as none. The left button is missing because pen contact produces it.
    static const uint8_t kMouseButton[] = {0, VYN_BUTTON_RIGHT, VYN_BUTTON_MIDDLE, VYN_BUTTON_X1, VYN_BUTTON_X2, 0};
    if (window && (holder == 0 || holder == instance_id) && VYN_PenMouseEventsEnabled() && kMouseButton[button]) {
        VYN_SendMouseButton(timestamp, window, VYN_PEN_MOUSEID, kMouseButton[button], down);
    }
}
