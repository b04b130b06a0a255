// Display records: registration and removal, lookup, bounds, the desktop area and the
// display-for-position rule.
#include "VYN_internal.h"

#include "video/video_internal.h"

namespace {

// Union of two rects; an empty one contributes nothing.
VYN_Rect RectUnion(const VYN_Rect &a, const VYN_Rect &b)
{
    // Without these checks an empty rect at the origin would stretch the union to 0,0.
    if (VYN_RectEmpty(&a)) {
        return b;
    }
    if (VYN_RectEmpty(&b)) {
        return a;
    }
    // Computed on the exclusive right and bottom edges: {0, 0, 100, 50} and {100, 10, 80, 60} give
    // x2 = 180 and y2 = 70, so the union is {0, 0, 180, 70}.
    const int x1 = VYN_min(a.x, b.x), y1 = VYN_min(a.y, b.y);
    const int x2 = VYN_max(a.x + a.w, b.x + b.w), y2 = VYN_max(a.y + a.h, b.y + b.h);
    return VYN_Rect{ x1, y1, x2 - x1, y2 - y1 };
}

// Sets the error itself, so that callers only have to return their failure value.
VideoDevice *RequireDevice()
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
    }
    return device;
}

int64_t SquaredDistanceToRect(const VYN_Point &point, const VYN_Rect &bounds)
{
    // 64-bit: points tens of thousands of pixels away would overflow an int.
    const int64_t cx = VYN_clamp(int64_t(point.x), int64_t(bounds.x), int64_t(bounds.x) + bounds.w - 1);
    // Clamping finds the pixel of the rect nearest to the point. For the point (250, 50) and the
    // bounds {0, 0, 200, 100} that is (199, 50), so the result is 51 * 51 = 2601. A point inside
    // gives 0. The squared value is enough for comparing distances.
    const int64_t cy = VYN_clamp(int64_t(point.y), int64_t(bounds.y), int64_t(bounds.y) + bounds.h - 1);
    const int64_t dx = int64_t(point.x) - cx;
    const int64_t dy = int64_t(point.y) - cy;
    return dx * dx + dy * dy;
}

} // namespace

// The index holds only until a display is removed, since removal shifts the later ones down. On
// failure the error is set here, and the lookups built on this function rely on that.
int VYN_GetDisplayIndex(VYN_DisplayID displayID)
{
    VideoDevice *device = RequireDevice();
    if (!device) {
        return -1;
    }
    for (int i = 0; i < device->num_displays; ++i) {
        if (device->displays[i]->id == displayID) {
            return i;
        }
    }
    VYN_SetError("Invalid display");
    return -1;
}

VideoDisplay *VYN_GetVideoDisplay(VYN_DisplayID displayID)
{
    const int index = VYN_GetDisplayIndex(displayID);
    // A valid index implies that a device exists, because the lookup returns -1 without one.
    return index < 0 ? nullptr : VYN_GetVideoDevice()->displays[index];
}

VideoDisplay *VYN_GetPrimaryVideoDisplay(void)
{
    // Sets no error when there is no device or display, unlike VYN_GetPrimaryDisplay.
    VideoDevice *device = VYN_GetVideoDevice();
    return (device && device->num_displays > 0) ? device->displays[0] : nullptr;
}

VYN_DisplayID VYN_AddBasicVideoDisplay(const VYN_DisplayMode *desktop_mode)
{
    // A zeroed template is enough: VYN_AddVideoDisplay fills in a name, a content scale of 1.0 and
    // the HDR values.
    VideoDisplay display;
    VYN_zero(display);
    if (desktop_mode) {
        display.desktop_mode = *desktop_mode;
    }
    return VYN_AddVideoDisplay(&display, false);
}

// The new record takes over the template's mode array and driver data.
VYN_DisplayID VYN_AddVideoDisplay(const VideoDisplay *display, bool send_event)
{
    VideoDevice *device = RequireDevice();
    if (!device || !display) {
        return 0;
    }
    // Copies the template's pointers as well. Once an ID is returned, the mode array and driver
    // data belong to the record and are released with it in VYN_DelVideoDisplay.
    VideoDisplay *record = vyn::New<VideoDisplay>(*display);
    if (!record) {
        return 0;
    }
    // The array holds pointers, so growing it may move the array but not the records, and a
    // VideoDisplay pointer stays valid until that display is deleted. The separate variable keeps
    // the old array reachable if the allocation fails.
    auto *displays = static_cast<VideoDisplay **>(
        VYN_realloc(device->displays, sizeof(VideoDisplay *) * size_t(device->num_displays + 1)));
    if (!displays) {
        vyn::Delete(record);
        return 0;
    }
    device->displays = displays;
    device->displays[device->num_displays++] = record;

    record->id = VYN_NextObjectID();
    // The record needs a string of its own, because VYN_DelVideoDisplay frees it. A display
    // without a name is called by its ID in decimal, such as "3".
    if (display->name) {
        record->name = VYN_strdup(display->name);
    } else {
        char name[32];
        VYN_uitoa(record->id, name, 10);
        record->name = VYN_strdup(name);
    }
    if (record->content_scale == 0.0f) {
        record->content_scale = 1.0f;
    }
    // Modes carry the ID of their display, which is known only now, so whatever the template held
    // is overwritten.
    record->desktop_mode.displayID = record->id;
    VYN_FinalizeDisplayMode(&record->desktop_mode);
    // Has to point into the record: the template may be a local variable, as in
    // VYN_AddBasicVideoDisplay, and its desktop mode would be gone after the call.
    record->current_mode = &record->desktop_mode;
    for (int i = 0; i < record->num_fullscreen_modes; ++i) {
        record->fullscreen_modes[i].displayID = record->id;
    }
    record->SDR_white_level = VYN_max(record->SDR_white_level, 1.0f);
    record->HDR_headroom = VYN_max(record->HDR_headroom, 1.0f);
    record->device = device;
    record->props = VYN_CreateProperties();
    VYN_SetBooleanProperty(record->props, VYN_PROP_DISPLAY_HDR_ENABLED_BOOLEAN, record->HDR_headroom > 1.0f);

    // Needs the record in the array and current_mode set, because the fallback layout reads both.
    // Run before the event so that the desktop area already includes the new display.
    VYN_UpdateDesktopBounds();
    if (send_event) {
        VYN_SendDisplayEvent(record, VYN_EVENT_DISPLAY_ADDED, 0, 0);
    }
    return record->id;
}

void VYN_DelVideoDisplay(VYN_DisplayID displayID, bool send_event)
{
    VideoDevice *device = VYN_GetVideoDevice();
    const int index = VYN_GetDisplayIndex(displayID);
    if (!device || index < 0) {
        return;
    }
    VideoDisplay *display = device->displays[index];
    // Sent while the record is still listed and can be looked up by its ID.
    if (send_event) {
        VYN_SendDisplayEvent(display, VYN_EVENT_DISPLAY_REMOVED, 0, 0);
    }
    // What the record owns goes before the record itself. The two driver data pointers are
    // released with VYN_free, so drivers have to allocate them to match.
    VYN_DestroyProperties(display->props);
    VYN_free(display->name);
    VYN_ResetFullscreenDisplayModes(display);
    VYN_free(display->desktop_mode.internal);
    VYN_free(display->internal);
    vyn::Delete(display);

    // The others keep their order.
    for (int i = index; i + 1 < device->num_displays; ++i) {
        device->displays[i] = device->displays[i + 1];
    }
    // Only the count shrinks; the array keeps its size until the next registration or shut-down.
    // If index 0 was removed, the next display is now the primary one.
    --device->num_displays;
    VYN_UpdateDesktopBounds();
}

// The rect must not be null. The result is always true, because a driver that has no answer or
// fails is replaced by the computed layout.
bool VYN_GetDisplayBoundsOf(VideoDisplay *display, VYN_Rect *rect)
{
    VideoDevice *device = display->device;
    if (device->GetDisplayBounds) {
        VYN_zerop(rect);
        if (device->GetDisplayBounds(device, display, rect)) {
            return true;
        }
    }
    // Laid out left to right in registration order, the primary display at the origin.
    int index = 0;
    while (index < device->num_displays && device->displays[index] != display) {
        ++index;
    }
    // A record that is not in the list ends the search at num_displays and is placed at the origin
    // like the primary one.
    if (index == 0 || index >= device->num_displays) {
        rect->x = 0;
        rect->y = 0;
    } else {
        VYN_Rect previous;
        // Recurses one display to the left at a time, ending at the first display or at one whose
        // bounds the driver supplies. With computed widths of 1920, 1280 and 800, the displays
        // start at x = 0, 1920 and 3200.
        VYN_GetDisplayBoundsOf(device->displays[index - 1], &previous);
        rect->x = previous.x + previous.w;
        rect->y = previous.y;
    }
    // The size follows the current mode, so a mode change also moves the computed positions of the
    // displays to the right.
    rect->w = display->current_mode->w;
    rect->h = display->current_mode->h;
    return true;
}

void VYN_UpdateDesktopBounds(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return;
    }
    VYN_Rect area;
    // Stays empty when no display is left.
    VYN_zero(area);
    for (int i = 0; i < device->num_displays; ++i) {
        VYN_Rect bounds;
        VYN_GetDisplayBoundsOf(device->displays[i], &bounds);
        area = (i == 0) ? bounds : RectUnion(area, bounds);
    }
    device->desktop_bounds = area;
}

// Goes by the center of the rect, not by the largest overlap. The first display that contains the
// center wins, otherwise the nearest one, so a rect outside the desktop still gets a display. The
// rect must not be null; the exported callers check that.
VYN_DisplayID VYN_GetDisplayForRectRule(const VYN_Rect *rect)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return 0;
    }
    // Integer halves: {100, 0, 51, 21} has its center at (125, 10).
    const VYN_Point center = { rect->x + rect->w / 2, rect->y + rect->h / 2 };
    VideoDisplay *closest = nullptr;
    int64_t closest_distance = 0;
    for (int i = 0; i < device->num_displays; ++i) {
        VideoDisplay *display = device->displays[i];
        VYN_Rect bounds;
        VYN_GetDisplayBoundsOf(display, &bounds);
        if (VYN_PointInRect(&center, &bounds)) {
            return display->id;
        }
        const int64_t distance = SquaredDistanceToRect(center, bounds);
        // The strict comparison keeps the display registered earlier when two are equally near.
        if (!closest || distance < closest_distance) {
            closest = display;
            closest_distance = distance;
        }
    }
    if (!closest) {
        VYN_SetError("Couldn't find any displays");
        return 0;
    }
    return closest->id;
}

// ---- Exported queries ----

VYN_DisplayID *VYN_GetDisplays(int *count)
{
    // Cleared first, so that count is 0 on each failure return.
    if (count) {
        *count = 0;
    }
    VideoDevice *device = RequireDevice();
    if (!device) {
        return nullptr;
    }
    // One extra element for the terminating 0, so with no displays the result is still an array,
    // holding just that 0. The caller owns it.
    auto *ids = static_cast<VYN_DisplayID *>(VYN_malloc(sizeof(VYN_DisplayID) * size_t(device->num_displays + 1)));
    if (!ids) {
        return nullptr;
    }
    for (int i = 0; i < device->num_displays; ++i) {
        ids[i] = device->displays[i]->id;
    }
    ids[device->num_displays] = 0;
    if (count) {
        *count = device->num_displays;
    }
    return ids;
}

VYN_DisplayID VYN_GetPrimaryDisplay(void)
{
    VideoDevice *device = RequireDevice();
    if (!device) {
        return 0;
    }
    if (device->num_displays == 0) {
        VYN_SetError("No displays available");
        return 0;
    }
    return device->displays[0]->id;
}

VYN_PropertiesID VYN_GetDisplayProperties(VYN_DisplayID displayID)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    if (!display) {
        return 0;
    }
    // Creates the set on demand if registration did not get one. It belongs to the display and is
    // destroyed with it, so callers must not destroy it.
    if (display->props == 0) {
        display->props = VYN_CreateProperties();
    }
    return display->props;
}

const char *VYN_GetDisplayName(VYN_DisplayID displayID)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    // The string belongs to the record and lasts until the display is removed.
    return display ? display->name : nullptr;
}

bool VYN_GetDisplayBounds(VYN_DisplayID displayID, VYN_Rect *rect)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    // The lookup has already set the error.
    if (!display) {
        return false;
    }
    if (!rect) {
        return VYN_SetInvalidParamError("rect");
    }
    return VYN_GetDisplayBoundsOf(display, rect);
}

bool VYN_GetDisplayUsableBounds(VYN_DisplayID displayID, VYN_Rect *rect)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    if (!display) {
        return false;
    }
    if (!rect) {
        return VYN_SetInvalidParamError("rect");
    }
    VideoDevice *device = display->device;
    // The hint overrides the driver, but only for the primary display. All four numbers must
    // parse: "0,30,1920,1050" is used, while "0,30,1920" yields three and is ignored. Parsing into
    // a separate rect keeps a partial match out of the result.
    if (display == device->displays[0]) {
        const char *hint = VYN_GetHint(VYN_HINT_DISPLAY_USABLE_BOUNDS);
        VYN_Rect parsed;
        if (hint && VYN_sscanf(hint, "%d,%d,%d,%d", &parsed.x, &parsed.y, &parsed.w, &parsed.h) == 4) {
            *rect = parsed;
            return true;
        }
    }
    // Next comes the driver's answer, and if it has none, the full bounds of the display.
    if (device->GetDisplayUsableBounds) {
        VYN_zerop(rect);
        if (device->GetDisplayUsableBounds(device, display, rect)) {
            return true;
        }
    }
    return VYN_GetDisplayBoundsOf(display, rect);
}

VYN_DisplayOrientation VYN_GetNaturalDisplayOrientation(VYN_DisplayID displayID)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    if (!display) {
        return VYN_ORIENTATION_UNKNOWN;
    }
    // Unknown reads as landscape: only an unknown display answers 0.
    return display->natural_orientation < VYN_ORIENTATION_LANDSCAPE_FLIPPED ? VYN_ORIENTATION_LANDSCAPE
                                                                             : display->natural_orientation;
}

VYN_DisplayOrientation VYN_GetCurrentDisplayOrientation(VYN_DisplayID displayID)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    if (!display) {
        return VYN_ORIENTATION_UNKNOWN;
    }
    // Same rule as for the natural orientation; the comparison relies on unknown and landscape
    // being the values below LANDSCAPE_FLIPPED.
    return display->current_orientation < VYN_ORIENTATION_LANDSCAPE_FLIPPED ? VYN_ORIENTATION_LANDSCAPE
                                                                             : display->current_orientation;
}

float VYN_GetDisplayContentScale(VYN_DisplayID displayID)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    // 0.0 stands for an unknown display, as registration turns a scale of 0 into 1.0.
    return display ? display->content_scale : 0.0f;
}

const VYN_DisplayMode *VYN_GetDesktopDisplayMode(VYN_DisplayID displayID)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    // Points into the record, so it must not be used after the display is removed.
    return display ? &display->desktop_mode : nullptr;
}

const VYN_DisplayMode *VYN_GetCurrentDisplayMode(VYN_DisplayID displayID)
{
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    return display ? display->current_mode : nullptr;
}

VYN_DisplayID VYN_GetDisplayForPoint(const VYN_Point *point)
{
    if (!point) {
        VYN_SetInvalidParamError("point");
        return 0;
    }
    // Half of 1 is 0 in integer division, so the center of this rect is the point itself.
    const VYN_Rect rect = { point->x, point->y, 1, 1 };
    return VYN_GetDisplayForRectRule(&rect);
}

VYN_DisplayID VYN_GetDisplayForRect(const VYN_Rect *rect)
{
    if (!rect) {
        VYN_SetInvalidParamError("rect");
        return 0;
    }
    return VYN_GetDisplayForRectRule(rect);
}
