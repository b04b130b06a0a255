// Cursors: creation (colour, monochrome, animated, system), selection, visibility, animation.
#include "VYN_internal.h"

#include "input/mouse_state.h"

namespace {

VYN_MouseState &M() { return VYN_GetMouseState_(); }

// Pushes the cursor at the head of the shared list. Being on that list is what lets VYN_SetCursor
// accept a cursor and VYN_DestroyCursor and VYN_FreeAllCursors free it, so each public creation
// function links its result once, as its last step.
void LinkCursor(VYN_Cursor *cursor)
{
    cursor->next = M().cursors;
    M().cursors = cursor;
}

// Compares pointers only and never reads through the argument, so a cursor that is not on the list
// is left untouched and reported as false.
bool UnlinkCursor(VYN_Cursor *cursor)
{
    // Walks the links rather than the nodes, so removing the head needs no special case: the link
    // is then the list head itself.
    for (VYN_Cursor **link = &M().cursors; *link; link = &(*link)->next) {
        if (*link == cursor) {
            *link = cursor->next;
            cursor->next = nullptr;
            return true;
        }
    }
    return false;
}

// The surface's hot spot properties, when set, replace the caller's values; the result must then
// lie inside the surface. On a 32x32 surface 31 is the largest valid coordinate and 32 fails.
bool GetHotSpot(VYN_Surface *surface, int *hot_x, int *hot_y)
{
    const VYN_PropertiesID props = VYN_GetSurfaceProperties(surface);
    if (props) {
        *hot_x = int(VYN_GetNumberProperty(props, VYN_PROP_SURFACE_HOTSPOT_X_NUMBER, *hot_x));
        *hot_y = int(VYN_GetNumberProperty(props, VYN_PROP_SURFACE_HOTSPOT_Y_NUMBER, *hot_y));
    }
    if (*hot_x < 0 || *hot_y < 0 || *hot_x >= surface->w || *hot_y >= surface->h) {
        VYN_SetError("Cursor hot spot doesn't lie within cursor");
        return false;
    }
    return true;
}

// Returns the same pointer when no conversion is needed, so a caller must compare the result with
// its input and destroy it only when the two differ.
VYN_Surface *AsARGB8888(VYN_Surface *surface)
{
    if (surface->format == VYN_PIXELFORMAT_ARGB8888) {
        return surface;
    }
    return VYN_ConvertSurface(surface, VYN_PIXELFORMAT_ARGB8888);
}

// A colour cursor that is not yet linked into the list.
VYN_Cursor *MakeColorCursor(VYN_Surface *surface, int hot_x, int hot_y)
{
    VYN_Surface *temp = AsARGB8888(surface);
    if (!temp) {
        return nullptr;
    }
    // Without a driver hook the cursor is a zeroed record: it can be listed, selected and freed,
    // but holds no image.
    VYN_Mouse *hooks = VYN_GetMouse();
    VYN_Cursor *cursor = hooks->CreateCursor ? hooks->CreateCursor(temp, hot_x, hot_y)
                                             : static_cast<VYN_Cursor *>(VYN_calloc(1, sizeof(VYN_Cursor)));
    if (temp != surface) {
        VYN_DestroySurface(temp);
    }
    return cursor;
}

} // namespace

// Frees the record without touching the list or the current and default pointers; callers unlink
// it and clear those first. Frames of an animated cursor are cursors themselves and are freed by
// recursion.
void VYN_FreeCursorRecord(VYN_Cursor *cursor)
{
    if (!cursor) {
        return;
    }
    if (VYN_CursorAnimation *animation = cursor->animation) {
        for (int i = 0; i < animation->num_frames; ++i) {
            VYN_FreeCursorRecord(animation->frames[i]);
        }
        VYN_free(animation->frames);
        VYN_free(animation->durations);
        VYN_free(animation);
        // Cleared because the record may still go to the driver's FreeCursor below, which must not
        // see the freed animation.
        cursor->animation = nullptr;
    }
    VYN_Mouse *hooks = VYN_GetMouse();
    // Only records carrying driver data go to the driver; a plain record came from VYN_calloc and
    // is released here.
    if (cursor->internal && hooks->FreeCursor) {
        hooks->FreeCursor(cursor);
    } else {
        VYN_free(cursor);
    }
}

void VYN_FreeAllCursors(void)
{
    VYN_MouseState &m = M();
    VYN_Cursor *def = m.def_cursor;
    m.cur_cursor = nullptr;
    m.def_cursor = nullptr;
    // The default cursor may or may not be on the list. Unlinking it before it is freed keeps the
    // loop below from freeing it a second time.
    if (def) {
        UnlinkCursor(def);
        VYN_FreeCursorRecord(def);
    }
    while (VYN_Cursor *cursor = m.cursors) {
        m.cursors = cursor->next;
        VYN_FreeCursorRecord(cursor);
    }
}

// Picks what the driver should show from the focus, visibility and relative mode state. A null
// cursor passed to the hook means that nothing is to be shown.
void VYN_RedrawCursor(void)
{
    VYN_MouseState &m = M();
    VYN_Mouse *hooks = VYN_GetMouse();
    if (!hooks->ShowCursor) {
        return;
    }
    VYN_Cursor *cursor = nullptr;
    // With no focused window the default cursor is shown, even if the application has hidden its
    // own cursor.
    if (!m.focus) {
        cursor = m.def_cursor;
    } else if (m.cursor_visible && !(m.relative_mode && !m.relative_cursor_visible)) {
        cursor = m.cur_cursor;
    }
    // The driver gets the single frame now due, since an animation kept here is only a container
    // without an image of its own.
    if (cursor && cursor->animation) {
        cursor = cursor->animation->frames[cursor->animation->current_frame];
    }
    hooks->ShowCursor(cursor);
}

void VYN_PostInitMouse(void)
{
    if (M().def_cursor) {
        return;
    }
    // Without a driver cursor, a transparent one keeps the cursor calls meaningful.
    VYN_Surface *surface = VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_ARGB8888);
    if (!surface) {
        return;
    }
    // Clearing one pitch covers the whole image because the surface has a single row.
    VYN_memset(surface->pixels, 0, size_t(surface->pitch));
    VYN_Cursor *cursor = VYN_CreateColorCursor(surface, 0, 0);
    VYN_DestroySurface(surface);
    if (cursor) {
        VYN_SetDefaultCursor(cursor);
    }
}

// Replaces the default cursor and frees the old one, so the caller must not use the old pointer
// afterwards. Passing the present default again changes nothing.
void VYN_SetDefaultCursor(VYN_Cursor *cursor)
{
    VYN_MouseState &m = M();
    if (cursor == m.def_cursor) {
        return;
    }
    if (VYN_Cursor *old = m.def_cursor) {
        m.def_cursor = nullptr;
        // An application that was using the old default would be left with a dangling pointer;
        // clearing it also makes the new default be selected below.
        if (m.cur_cursor == old) {
            m.cur_cursor = nullptr;
        }
        UnlinkCursor(old);
        VYN_FreeCursorRecord(old);
    }
    // Stored before VYN_SetCursor runs, because that function accepts the default cursor without
    // looking for it on the list.
    m.def_cursor = cursor;
    if (!m.cur_cursor) {
        VYN_SetCursor(cursor);
    }
}

// Advances at most one frame per call, so it has to be called regularly for an animation to move.
// Cursors animated by the driver have no animation record and are skipped.
void VYN_UpdateMouseAnimation(void)
{
    VYN_MouseState &m = M();
    VYN_Cursor *cursor = m.cur_cursor;
    if (!cursor || !cursor->animation || !m.focus) {
        return;
    }
    VYN_CursorAnimation *animation = cursor->animation;
    const uint32_t duration = animation->durations[animation->current_frame];
    const uint64_t now = VYN_GetTicks();
    // A duration of 0 holds the frame for good. With three frames, frame 2 is followed by (2 + 1)
    // % 3 = 0. The next frame is timed from now, so a late call delays the animation rather than
    // skipping frames.
    if (duration != 0 && now - animation->frame_start_ms >= duration) {
        animation->current_frame = (animation->current_frame + 1) % animation->num_frames;
        animation->frame_start_ms = now;
        VYN_RedrawCursor();
    }
}

VYN_Cursor *VYN_CreateColorCursor(VYN_Surface *surface, int hot_x, int hot_y)
{
    if (!surface) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    if (!GetHotSpot(surface, &hot_x, &hot_y)) {
        return nullptr;
    }
    VYN_Cursor *cursor = MakeColorCursor(surface, hot_x, hot_y);
    if (cursor) {
        LinkCursor(cursor);
    }
    return cursor;
}

// Builds a colour cursor from two bitmaps with one bit per pixel, each row padded to whole bytes.
// Both must hold h rows of the rounded width divided by 8 bytes.
VYN_Cursor *VYN_CreateCursor(const uint8_t *data, const uint8_t *mask, int w, int h, int hot_x, int hot_y)
{
    if (!data) {
        VYN_SetInvalidParamError("data");
        return nullptr;
    }
    if (!mask) {
        VYN_SetInvalidParamError("mask");
        return nullptr;
    }
    // Rounds up to a multiple of 8, so a width of 12 becomes 16 and each row takes 2 bytes.
    const int width = (w + 7) & ~7;
    VYN_Surface *surface = VYN_CreateSurface(width, h, VYN_PIXELFORMAT_ARGB8888);
    if (!surface) {
        return nullptr;
    }
    const int bytes_per_row = width / 8;
    for (int y = 0; y < h; ++y) {
        // Rows are located by the surface pitch, which may be larger than the width times four.
        auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            const int byte = y * bytes_per_row + x / 8;
            // The leftmost pixel is the highest bit. For x = 10 with 2 bytes per row, the byte is
            // y * 2 + 1 and the bit is 0x80 >> 2 = 0x20.
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            const bool d = (data[byte] & bit) != 0;
            const bool m = (mask[byte] & bit) != 0;
            // A set data bit gives opaque black whatever the mask says; the mask alone gives
            // opaque white, and neither gives a transparent pixel.
            row[x] = d ? 0xFF000000u : (m ? 0xFFFFFFFFu : 0x00000000u);
        }
    }
    VYN_Cursor *cursor = VYN_CreateColorCursor(surface, hot_x, hot_y);
    VYN_DestroySurface(surface);
    return cursor;
}

// Uses the driver's animated cursors when it has them; otherwise builds one cursor per frame and
// lets VYN_UpdateMouseAnimation step through them. Frame 0 supplies the hot spot properties and
// the size all other frames must match.
VYN_Cursor *VYN_CreateAnimatedCursor(VYN_CursorFrameInfo *frames, int frame_count, int hot_x, int hot_y)
{
    if (!frames) {
        VYN_SetInvalidParamError("frames");
        return nullptr;
    }
    if (!frames[0].surface) {
        VYN_SetError("NULL surface in frame 0");
        return nullptr;
    }
    if (frame_count <= 0) {
        VYN_SetInvalidParamError("frame_count");
        return nullptr;
    }
    if (frame_count == 1) {
        return VYN_CreateColorCursor(frames[0].surface, hot_x, hot_y);
    }
    if (!GetHotSpot(frames[0].surface, &hot_x, &hot_y)) {
        return nullptr;
    }
    for (int i = 1; i < frame_count; ++i) {
        if (!frames[i].surface) {
            VYN_SetError("Null surface in frame %i", i);
            return nullptr;
        }
        if (frames[i].surface->w != frames[0].surface->w || frames[i].surface->h != frames[0].surface->h) {
            VYN_SetError("All frames in an animated sequence must have the same dimensions");
            return nullptr;
        }
    }
    // Zeroed, so that after a failed conversion the entries not reached hold null and the cleanup
    // at the end passes over them.
    auto *converted = static_cast<VYN_CursorFrameInfo *>(VYN_calloc(size_t(frame_count), sizeof(VYN_CursorFrameInfo)));
    if (!converted) {
        return nullptr;
    }
    bool ok = true;
    for (int i = 0; i < frame_count && ok; ++i) {
        converted[i].surface = AsARGB8888(frames[i].surface);
        converted[i].duration = frames[i].duration;
        ok = converted[i].surface != nullptr;
    }

    VYN_Cursor *cursor = nullptr;
    VYN_Mouse *hooks = VYN_GetMouse();
    if (ok && hooks->CreateAnimatedCursor) {
        cursor = hooks->CreateAnimatedCursor(converted, frame_count, hot_x, hot_y);
    } else if (ok) {
        cursor = static_cast<VYN_Cursor *>(VYN_calloc(1, sizeof(VYN_Cursor)));
        auto *animation = static_cast<VYN_CursorAnimation *>(VYN_calloc(1, sizeof(VYN_CursorAnimation)));
        auto **list = static_cast<VYN_Cursor **>(VYN_calloc(size_t(frame_count), sizeof(VYN_Cursor *)));
        auto *durations = static_cast<uint32_t *>(VYN_calloc(size_t(frame_count), sizeof(uint32_t)));
        // Ownership moves to the cursor only when all four blocks exist; until then each one has
        // to be freed separately, as the else branch does.
        if (cursor && animation && list && durations) {
            cursor->animation = animation;
            animation->frames = list;
            animation->durations = durations;
            for (int i = 0; i < frame_count; ++i) {
                // Frames are left off the shared list: they belong to the animation, and linking
                // them would get them freed twice at shutdown.
                list[i] = MakeColorCursor(converted[i].surface, hot_x, hot_y);
                if (!list[i]) {
                    ok = false;
                    break;
                }
                durations[i] = converted[i].duration;
                // Counts only the frames built so far, so if a later one fails
                // VYN_FreeCursorRecord frees exactly those.
                animation->num_frames = i + 1;
            }
            if (!ok) {
                VYN_FreeCursorRecord(cursor);
                cursor = nullptr;
            }
        } else {
            VYN_free(cursor);
            VYN_free(animation);
            VYN_free(list);
            VYN_free(durations);
            cursor = nullptr;
        }
    }
    for (int i = 0; i < frame_count; ++i) {
        // Frames already in the right format share the caller's surface, which must survive; only
        // the converted copies are destroyed.
        if (converted[i].surface && converted[i].surface != frames[i].surface) {
            VYN_DestroySurface(converted[i].surface);
        }
    }
    VYN_free(converted);
    if (cursor) {
        LinkCursor(cursor);
    }
    return cursor;
}

VYN_Cursor *VYN_CreateSystemCursor(VYN_SystemCursor id)
{
    VYN_Mouse *hooks = VYN_GetMouse();
    if (!hooks->CreateSystemCursor) {
        VYN_SetError("CreateSystemCursor is not currently supported");
        return nullptr;
    }
    VYN_Cursor *cursor = hooks->CreateSystemCursor(id);
    if (cursor) {
        LinkCursor(cursor);
    }
    return cursor;
}

// Selects a cursor; null keeps the selection and merely forces a redraw. Selecting the current
// cursor again returns early, so its animation is not restarted.
bool VYN_SetCursor(VYN_Cursor *cursor)
{
    VYN_MouseState &m = M();
    if (cursor && cursor == m.cur_cursor) {
        return true;
    }
    if (cursor) {
        if (cursor != m.def_cursor) {
            bool known = false;
            for (VYN_Cursor *c = m.cursors; c; c = c->next) {
                known = known || c == cursor;
            }
            if (!known) {
                return VYN_SetError("Cursor not associated with the current mouse");
            }
        }
        m.cur_cursor = cursor;
        // A newly selected animation starts from its first frame, timed from now.
        if (cursor->animation) {
            cursor->animation->current_frame = 0;
            cursor->animation->frame_start_ms = VYN_GetTicks();
        }
    }
    VYN_RedrawCursor();
    return true;
}

VYN_Cursor *VYN_GetCursor(void)
{
    return M().cur_cursor;
}

VYN_Cursor *VYN_GetDefaultCursor(void)
{
    return M().def_cursor;
}

// Ignores null and the default cursor, which is freed only by VYN_SetDefaultCursor or
// VYN_FreeAllCursors.
void VYN_DestroyCursor(VYN_Cursor *cursor)
{
    VYN_MouseState &m = M();
    if (!cursor || cursor == m.def_cursor) {
        return;
    }
    if (cursor == m.cur_cursor) {
        VYN_SetCursor(m.def_cursor);
        // With no default cursor the call above receives null and leaves the selection alone, so
        // it is cleared here before the record is freed.
        if (m.cur_cursor == cursor) {
            m.cur_cursor = nullptr;
        }
    }
    if (UnlinkCursor(cursor)) {
        VYN_FreeCursorRecord(cursor);
    }
}

bool VYN_ShowCursor(void)
{
    VYN_MouseState &m = M();
    // Showing the cursor ends the relative mode that warp emulation turned on, since that mode
    // could otherwise keep the cursor hidden.
    if (m.warp_emulation_active) {
        VYN_SetRelativeMouseMode(false);
        m.warp_emulation_active = false;
    }
    if (!m.cursor_visible) {
        m.cursor_visible = true;
        VYN_RedrawCursor();
    }
    return true;
}

bool VYN_HideCursor(void)
{
    VYN_MouseState &m = M();
    if (m.cursor_visible) {
        m.cursor_visible = false;
        VYN_RedrawCursor();
    }
    return true;
}

bool VYN_CursorVisible(void)
{
    return M().cursor_visible;
}
