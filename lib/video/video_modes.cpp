// Display modes: normalisation, ordering, matching, the fullscreen-mode lists and mode switches.
#include "VYN_internal.h"

#include "video/video_internal.h"

namespace {

// Normalises display modes, keeps each display's fullscreen modes as a sorted list without
// duplicates, and uses that list to answer queries and switch modes. Each mode is finalized before
// it is stored or looked up, so its density and refresh rate compare on equal terms. The list is
// filled lazily from the driver on the first query, and searches rely on its widest-first order. A
// display's current mode is a pointer to its desktop mode or a list entry, so code that moves or
// frees the list must also adjust that pointer.
int ModeBitsPerPixel(VYN_PixelFormat format)
{
    // FourCC codes carry no bit depth.
    return VYN_ISPIXELFORMAT_FOURCC(format) ? 0 : int((uint32_t(format) >> 8) & 0xFF);
}

int ModeBytesPerPixel(VYN_PixelFormat format)
{
    return int(VYN_BYTESPERPIXEL(format));
}

} // namespace

// Walks the Stern-Brocot tree: the mediant of two bounds around x replaces one of them until it
// equals x or a denominator passes the limit. For 1.5 the mediants are 1/1, 2/1 and 3/2, and 3/2
// matches. Zero never matches, so the upper bound shrinks to 1/1001 and the lower bound 0/1 is
// returned.
void VYN_CalculateFraction(float x, int *numerator, int *denominator)
{
    constexpr int kMaxDenominator = 1000;
    int ln = 0, ld = 1; // lower bound 0/1
    int un = 1, ud = 0; // upper bound 1/0
    while (ld <= kMaxDenominator && ud <= kMaxDenominator) {
        const int mn = ln + un, md = ld + ud;
        const float mediant = float(mn) / float(md);
        if (x == mediant) {
            if (md <= kMaxDenominator) {
                *numerator = mn;
                *denominator = md;
            } else if (ud > ld) {
                *numerator = un;
                *denominator = ud;
            } else {
                *numerator = ln;
                *denominator = ld;
            }
            return;
        }
        if (x > mediant) {
            ln = mn;
            ld = md;
        } else {
            un = mn;
            ud = md;
        }
    }
    // The loop ended because one bound outgrew the limit, so the other, still within it, is the
    // answer.
    if (ld > kMaxDenominator) {
        *numerator = un;
        *denominator = ud;
    } else {
        *numerator = ln;
        *denominator = ld;
    }
}

// A positive numerator makes the fraction authoritative and the float rate is recomputed from it;
// otherwise the fraction is derived from the float. Rounding to hundredths comes last and leaves
// the fraction exact: 60000/1001 gives a rate of 59.94.
void VYN_FinalizeDisplayMode(VYN_DisplayMode *mode)
{
    if (mode->pixel_density <= 0.0f) {
        mode->pixel_density = 1.0f;
    }
    if (mode->refresh_rate_numerator <= 0) {
        VYN_CalculateFraction(mode->refresh_rate, &mode->refresh_rate_numerator, &mode->refresh_rate_denominator);
    } else {
        if (mode->refresh_rate_denominator <= 0) {
            mode->refresh_rate_denominator = 1;
        }
        mode->refresh_rate = float(mode->refresh_rate_numerator) / float(mode->refresh_rate_denominator);
    }
    mode->refresh_rate = VYN_roundf(mode->refresh_rate * 100.0f) / 100.0f;
}

int VYN_CompareDisplayModes(const VYN_DisplayMode *a, const VYN_DisplayMode *b)
{
    auto larger_first = [](int x, int y) { return x == y ? 0 : (x > y ? -1 : 1); };
    if (int c = larger_first(a->w, b->w)) {
        return c;
    }
    if (int c = larger_first(a->h, b->h)) {
        return c;
    }
    if (int c = larger_first(ModeBitsPerPixel(a->format), ModeBitsPerPixel(b->format))) {
        return c;
    }
    if (int c = larger_first(int(VYN_PIXELLAYOUT(a->format)), int(VYN_PIXELLAYOUT(b->format)))) {
        return c;
    }
    // Rates are compared as whole hundredths, so float noise below that does not make two modes
    // distinct.
    if (int c = larger_first(int(a->refresh_rate * 100.0f), int(b->refresh_rate * 100.0f))) {
        return c;
    }
    // The sign is flipped: among otherwise equal modes the lower pixel density sorts first.
    return -larger_first(int(a->pixel_density * 100.0f), int(b->pixel_density * 100.0f));
}

bool VYN_DisplayModeChanged(const VYN_DisplayMode *old_mode, const VYN_DisplayMode *new_mode)
{
    // Only what the old mode actually said counts.
    if (old_mode->displayID && old_mode->displayID != new_mode->displayID) {
        return true;
    }
    if (old_mode->format && old_mode->format != new_mode->format) {
        return true;
    }
    if (old_mode->w && old_mode->h && (old_mode->w != new_mode->w || old_mode->h != new_mode->h)) {
        return true;
    }
    if (old_mode->pixel_density != 0.0f && old_mode->pixel_density != new_mode->pixel_density) {
        return true;
    }
    if (old_mode->refresh_rate != 0.0f && old_mode->refresh_rate != new_mode->refresh_rate) {
        return true;
    }
    return false;
}

// The driver's own result is ignored; success means the list has entries. A list that stays empty
// makes the next call ask the driver again.
bool VYN_FillDisplayModes(VideoDisplay *display)
{
    VideoDevice *device = display->device;
    if (display->num_fullscreen_modes == 0 && device->GetDisplayModes) {
        device->GetDisplayModes(device, display);
    }
    return display->num_fullscreen_modes > 0;
}

// Returns false both for a duplicate and for a failed allocation. In either case the list is
// unchanged and does not hold the mode's internal pointer, so the caller still has to deal with
// it.
bool VYN_AddFullscreenDisplayMode(VideoDisplay *display, const VYN_DisplayMode *mode)
{
    VYN_DisplayMode copy = *mode;
    copy.displayID = display->id;
    VYN_FinalizeDisplayMode(&copy);

    // Kept in mode order; a mode equal in that order to one listed already is not added.
    int position = display->num_fullscreen_modes;
    for (int i = 0; i < display->num_fullscreen_modes; ++i) {
        const int c = VYN_CompareDisplayModes(&copy, &display->fullscreen_modes[i]);
        if (c == 0) {
            return false;
        }
        // The list is sorted, so the first entry that sorts after the new mode marks the insertion
        // point and no later entry can be equal to it.
        if (c < 0) {
            position = i;
            break;
        }
    }
    if (display->num_fullscreen_modes >= display->max_fullscreen_modes) {
        const int capacity = display->max_fullscreen_modes + 32;
        auto *modes = static_cast<VYN_DisplayMode *>(
            VYN_realloc(display->fullscreen_modes, sizeof(VYN_DisplayMode) * size_t(capacity)));
        if (!modes) {
            return false;
        }
        // The current mode may point into the array that just moved.
        if (display->current_mode != &display->desktop_mode && display->current_mode) {
            display->current_mode = modes + (display->current_mode - display->fullscreen_modes);
        }
        display->fullscreen_modes = modes;
        display->max_fullscreen_modes = capacity;
    }
    VYN_DisplayMode *modes = display->fullscreen_modes;
    for (int i = display->num_fullscreen_modes; i > position; --i) {
        modes[i] = modes[i - 1];
    }
    // Entries from the insertion point on have moved up one slot, so a current mode among them
    // must follow its entry or it would name a different mode.
    if (display->current_mode >= modes + position && display->current_mode < modes + display->num_fullscreen_modes) {
        ++display->current_mode;
    }
    modes[position] = copy;
    ++display->num_fullscreen_modes;
    return true;
}

// Frees each entry's driver data before the array that holds the pointers. The current mode falls
// back to the desktop mode because it may point into the freed array; no event is sent for this.
// The empty list lets the next query ask the driver afresh.
void VYN_ResetFullscreenDisplayModes(VideoDisplay *display)
{
    for (int i = display->num_fullscreen_modes - 1; i >= 0; --i) {
        VYN_free(display->fullscreen_modes[i].internal);
        display->fullscreen_modes[i].internal = nullptr;
    }
    VYN_free(display->fullscreen_modes);
    display->fullscreen_modes = nullptr;
    display->num_fullscreen_modes = 0;
    display->max_fullscreen_modes = 0;
    display->current_mode = &display->desktop_mode;
}

// For 1920x1080 at 60 Hz, 2560x1440 is taken first, 1920x1200 is skipped for its worse aspect,
// 1920x1080 at 60 replaces the first, and the same size at 50 Hz loses on rate. The result is a
// copy that shares the entry's internal pointer, and it stays zeroed on failure.
bool VYN_GetClosestFullscreenDisplayModeOf(VideoDisplay *display, int w, int h, float refresh_rate,
                                           bool include_high_density_modes, VYN_DisplayMode *closest)
{
    VYN_zerop(closest);
    const float aspect = h >= 1 ? float(w) / float(h) : 1.0f;
    if (refresh_rate == 0.0f) {
        refresh_rate = display->desktop_mode.refresh_rate;
    }
    if (!VYN_FillDisplayModes(display)) {
        return VYN_SetError("Couldn't find any matching video modes");
    }
    const VYN_DisplayMode *best = nullptr;
    for (int i = 0; i < display->num_fullscreen_modes; ++i) {
        const VYN_DisplayMode *mode = &display->fullscreen_modes[i];
        if (mode->w < w) {
            break; // widest first: nothing after this is wide enough
        }
        if (mode->h < h) {
            continue;
        }
        if (mode->pixel_density > 1.0f && !include_high_density_modes) {
            continue;
        }
        if (!best) {
            best = mode;
            continue;
        }
        const float best_aspect = float(best->w) / float(best->h);
        const float mode_aspect = float(mode->w) / float(mode->h);
        if (VYN_fabsf(aspect - best_aspect) < VYN_fabsf(aspect - mode_aspect)) {
            continue;
        }
        // The aspect is at least as close here, so a different size wins outright. As sizes only
        // shrink along the list at equal aspect, this moves towards the smallest mode that still
        // fits.
        if (mode->w != best->w || mode->h != best->h) {
            best = mode;
            continue;
        }
        if (VYN_fabsf(best->refresh_rate - refresh_rate) < VYN_fabsf(mode->refresh_rate - refresh_rate)) {
            continue;
        }
        if (ModeBytesPerPixel(best->format) > ModeBytesPerPixel(mode->format)) {
            continue;
        }
        // Full ties go to the later entry, which among modes differing only in density is the
        // denser one.
        best = mode;
    }
    if (!best) {
        return VYN_SetError("Couldn't find any matching video modes");
    }
    *closest = *best;
    return true;
}

// Returns a pointer into the display's list, not a copy, so it holds only until the list is
// changed or reset. Display ID 0 stands for the primary display.
const VYN_DisplayMode *VYN_GetFullscreenModeMatch(const VYN_DisplayMode *mode)
{
    if (!mode || mode->w <= 0 || mode->h <= 0) {
        return nullptr;
    }
    VYN_DisplayMode copy = *mode;
    if (copy.displayID == 0) {
        VideoDisplay *primary = VYN_GetPrimaryVideoDisplay();
        copy.displayID = primary ? primary->id : 0;
    }
    VYN_FinalizeDisplayMode(&copy);
    VideoDisplay *display = VYN_GetVideoDisplay(copy.displayID);
    if (!display) {
        return nullptr;
    }
    VYN_FillDisplayModes(display);
    for (int i = 0; i < display->num_fullscreen_modes; ++i) {
        if (VYN_memcmp(&copy, &display->fullscreen_modes[i], sizeof(copy)) == 0) {
            return &display->fullscreen_modes[i];
        }
    }
    // No entry was identical byte for byte, internal pointer included, so one that is equal in
    // mode order is accepted.
    for (int i = 0; i < display->num_fullscreen_modes; ++i) {
        if (VYN_CompareDisplayModes(&copy, &display->fullscreen_modes[i]) == 0) {
            return &display->fullscreen_modes[i];
        }
    }
    return nullptr;
}

void VYN_SetDesktopDisplayMode(VideoDisplay *display, const VYN_DisplayMode *mode)
{
    if (display->exclusive_mode_active) {
        return; // the desktop comes back when the exclusive mode ends
    }
    // The old values are kept for the change test below, since the record is overwritten in place.
    // Fields that were zero count as unspecified, so the first fill of a zeroed record sends no
    // event.
    const VYN_DisplayMode previous = display->desktop_mode;
    if (display->desktop_mode.internal && display->desktop_mode.internal != mode->internal) {
        VYN_free(display->desktop_mode.internal);
    }
    display->desktop_mode = *mode;
    display->desktop_mode.displayID = display->id;
    VYN_FinalizeDisplayMode(&display->desktop_mode);
    if (VYN_DisplayModeChanged(&previous, &display->desktop_mode)) {
        VYN_SendDisplayEvent(display, VYN_EVENT_DISPLAY_DESKTOP_MODE_CHANGED, display->desktop_mode.w,
                             display->desktop_mode.h);
        // The current mode is this same record, so its pointer does not change and the event has
        // to be sent from here.
        if (display->current_mode == &display->desktop_mode) {
            VYN_SendDisplayEvent(display, VYN_EVENT_DISPLAY_CURRENT_MODE_CHANGED, display->desktop_mode.w,
                                 display->desktop_mode.h);
        }
    }
}

// Stores the pointer itself, so the mode must not be null and must outlive its use as current
// mode.
void VYN_SetCurrentDisplayMode(VideoDisplay *display, const VYN_DisplayMode *mode)
{
    const VYN_DisplayMode *previous = display->current_mode;
    display->current_mode = mode;
    if (previous != mode && (!previous || VYN_DisplayModeChanged(previous, mode))) {
        VYN_SendDisplayEvent(display, VYN_EVENT_DISPLAY_CURRENT_MODE_CHANGED, mode->w, mode->h);
    }
}

// A null mode means the desktop mode. If the driver refuses, the current mode stays as it was; a
// driver without the operation still has the new mode recorded.
bool VYN_SetDisplayModeForDisplay(VideoDisplay *display, VYN_DisplayMode *mode)
{
    VideoDevice *device = display->device;
    // With emulated switching nothing is changed, not even the current mode, except on the driver
    // named "x11", which goes on to a real switch.
    if ((device->device_caps & VIDEO_DEVICE_CAP_EMULATED_MODE_SWITCHING) && VYN_strcmp(device->name, "x11") != 0) {
        return true;
    }
    if (!mode) {
        mode = &display->desktop_mode;
    }
    if (mode == display->current_mode) {
        return true;
    }
    if (device->SetDisplayMode) {
        device->setting_display_mode = true;
        const bool ok = device->SetDisplayMode(device, display, mode);
        // Cleared before the result is checked, so a failed switch does not leave the flag set.
        device->setting_display_mode = false;
        if (!ok) {
            return false;
        }
    }
    VYN_SetCurrentDisplayMode(display, mode);
    return true;
}

// ---- Exported mode queries ----

VYN_DisplayMode **VYN_GetFullscreenDisplayModes(VYN_DisplayID displayID, int *count)
{
    if (count) {
        *count = 0;
    }
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    if (!display) {
        return nullptr;
    }
    VYN_FillDisplayModes(display);
    const int n = display->num_fullscreen_modes;
    // One block: n + 1 pointers, then the copies they point at.
    const size_t size = sizeof(VYN_DisplayMode *) * size_t(n + 1) + sizeof(VYN_DisplayMode) * size_t(n);
    auto *result = static_cast<VYN_DisplayMode **>(VYN_malloc(size));
    if (!result) {
        return nullptr;
    }
    // The copies start right after the null terminator slot, so a single free of the result
    // releases everything. Their internal pointers are still those of the display's list.
    auto *copies = reinterpret_cast<VYN_DisplayMode *>(result + n + 1);
    for (int i = 0; i < n; ++i) {
        copies[i] = display->fullscreen_modes[i];
        result[i] = &copies[i];
    }
    result[n] = nullptr;
    if (count) {
        *count = n;
    }
    return result;
}

bool VYN_GetClosestFullscreenDisplayMode(VYN_DisplayID displayID, int w, int h, float refresh_rate,
                                         bool include_high_density_modes, VYN_DisplayMode *closest)
{
    if (!closest) {
        return VYN_SetInvalidParamError("closest");
    }
    // Zeroed before the display lookup, so an unknown display also leaves the caller with an empty
    // mode.
    VYN_zerop(closest);
    VideoDisplay *display = VYN_GetVideoDisplay(displayID);
    if (!display) {
        return false;
    }
    return VYN_GetClosestFullscreenDisplayModeOf(display, w, h, refresh_rate, include_high_density_modes, closest);
}
