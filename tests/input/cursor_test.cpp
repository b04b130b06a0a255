// Cursors: creation paths and their errors, selection, the default cursor, visibility and
// animation.
#include "input_fixture.h"

namespace {

// Exercises cursor creation, selection, visibility and animation against a fake driver that
// records what the library hands it. The fixture plugs the static functions into the current
// mouse, and the cases then read the last created pixels, the sequence of shown cursors and the
// count of freed ones. That record is static because the hooks carry no user data, so SetUp resets
// it before each case. Only cursors created after InstallDriver pass through the fake Create.
struct CursorDriver {
    static inline std::vector<uint32_t> pixels;
    static inline std::vector<VYN_Cursor *> shown;
    static inline int freed = 0;
    static VYN_Cursor *Create(VYN_Surface *surface, int, int)
    {
        // Keeps the pixels of the latest creation only, so a case must look at them before it
        // creates another cursor.
        pixels.clear();
        for (int y = 0; y < surface->h; ++y) {
            // Rows are found by pitch, which counts bytes and may exceed the width times 4, and
            // are packed without padding. An 8 by 1 surface thus leaves exactly 8 entries.
            auto *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(surface->pixels) +
                                                           y * surface->pitch);
            pixels.insert(pixels.end(), row, row + surface->w);
        }
        auto *cursor = static_cast<VYN_Cursor *>(VYN_calloc(1, sizeof(VYN_Cursor)));
        cursor->internal = cursor; // marks a driver cursor
        return cursor;
    }
    static bool Show(VYN_Cursor *cursor)
    {
        shown.push_back(cursor);
        return true;
    }
    static void Free(VYN_Cursor *cursor)
    {
        ++freed;
        // The internal pointer refers to the cursor itself, so this single free releases
        // everything Create allocated.
        VYN_free(cursor);
    }
};

class CursorTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        CursorDriver::pixels.clear();
        CursorDriver::shown.clear();
        CursorDriver::freed = 0;
    }
    void InstallDriver()
    {
        VYN_Mouse *mouse = VYN_GetMouse();
        mouse->CreateCursor = CursorDriver::Create;
        mouse->ShowCursor = CursorDriver::Show;
        mouse->FreeCursor = CursorDriver::Free;
    }
    VYN_Surface *Surface(int w, int h)
    {
        VYN_Surface *s = VYN_CreateSurface(w, h, VYN_PIXELFORMAT_ARGB8888);
        // A non-fatal check, since the ASSERT macros return without a value and cannot be used in
        // a function that returns one.
        EXPECT_NE(s, nullptr);
        return s;
    }
};

TEST_F(CursorTest, DefaultCursorExistsAndSurvivesDestroy)
{
    VYN_Cursor *def = VYN_GetDefaultCursor();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(VYN_GetCursor(), def);
    // Destroying the default cursor or null must change nothing; the same pointer is still handed
    // out and can still be selected below.
    VYN_DestroyCursor(def);
    VYN_DestroyCursor(nullptr);
    EXPECT_EQ(VYN_GetDefaultCursor(), def);
    EXPECT_TRUE(VYN_SetCursor(def));
}

TEST_F(CursorTest, ColorCursorChecksAndSelection)
{
    EXPECT_EQ(VYN_CreateColorCursor(nullptr, 0, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'surface' is invalid");
    VYN_Surface *surface = Surface(16, 8);
    // The hot spot must satisfy 0 <= x < width and 0 <= y < height, so x = 16 is just outside a
    // surface 16 wide, and y = -1 fails below.
    EXPECT_EQ(VYN_CreateColorCursor(surface, 16, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Cursor hot spot doesn't lie within cursor");
    EXPECT_EQ(VYN_CreateColorCursor(surface, 0, -1), nullptr);
    // The surface's own hot spot wins over the arguments.
    VYN_SetNumberProperty(VYN_GetSurfaceProperties(surface), VYN_PROP_SURFACE_HOTSPOT_X_NUMBER, 20);
    // The arguments 1, 1 would fit, but the property's x of 20 replaces the first and lies beyond
    // the width of 16.
    EXPECT_EQ(VYN_CreateColorCursor(surface, 1, 1), nullptr);
    VYN_SetNumberProperty(VYN_GetSurfaceProperties(surface), VYN_PROP_SURFACE_HOTSPOT_X_NUMBER, 3);
    // The reverse case: 99 would be refused, but the property's 3 is used instead. No y property
    // is set, so y stays the argument's 1.
    VYN_Cursor *cursor = VYN_CreateColorCursor(surface, 99, 1);
    ASSERT_NE(cursor, nullptr);
    // The surface goes before the cursor is selected, so the cursor must not depend on it any
    // longer.
    VYN_DestroySurface(surface);

    ASSERT_TRUE(VYN_SetCursor(cursor));
    EXPECT_EQ(VYN_GetCursor(), cursor);
    EXPECT_TRUE(VYN_SetCursor(nullptr)); // only refreshes
    EXPECT_EQ(VYN_GetCursor(), cursor);
    // A zeroed cursor that no creation function returned, so the mouse does not know it and
    // selecting it must fail.
    VYN_Cursor stranger = {};
    EXPECT_FALSE(VYN_SetCursor(&stranger));
    EXPECT_STREQ(VYN_GetError(), "Cursor not associated with the current mouse");

    // Destroys the cursor while it is selected; the selection has to move to the default cursor
    // and not keep a dangling pointer.
    VYN_DestroyCursor(cursor);
    EXPECT_EQ(VYN_GetCursor(), VYN_GetDefaultCursor());
}

TEST_F(CursorTest, MonochromeBitsBecomeColours)
{
    InstallDriver();
    // Pixels 0-3: data/mask 1/1, 0/1, 1/0, 0/0; width 3 is widened to 8.
    const uint8_t data[] = {0xA0};
    // Read from the highest bit, data 0xA0 is 1010 and mask 0xC0 is 1100. Pixel 0 becomes opaque
    // black, pixel 1 opaque white, pixel 2 opaque black again, and pixel 3 transparent.
    const uint8_t mask[] = {0xC0};
    VYN_Cursor *cursor = VYN_CreateCursor(data, mask, 4, 1, 0, 0);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(CursorDriver::pixels.size(), 8u);
    EXPECT_EQ(CursorDriver::pixels[0], 0xFF000000u);
    EXPECT_EQ(CursorDriver::pixels[1], 0xFFFFFFFFu);
    EXPECT_EQ(CursorDriver::pixels[2], 0xFF000000u);
    EXPECT_EQ(CursorDriver::pixels[3], 0x00000000u);
    VYN_DestroyCursor(cursor);
    EXPECT_EQ(CursorDriver::freed, 1);
}

TEST_F(CursorTest, ColourCursorIsConvertedToARGB8888)
{
    InstallDriver();
    VYN_Surface *surface = VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_ABGR8888);
    ASSERT_NE(surface, nullptr);
    *static_cast<uint32_t *>(surface->pixels) = 0xFF0000FFu; // opaque red in ABGR
    VYN_Cursor *cursor = VYN_CreateColorCursor(surface, 0, 0);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(CursorDriver::pixels.size(), 1u);
    // The bytes A, B, G, R = FF, 00, 00, FF are reordered to A, R, G, B = FF, FF, 00, 00, so red
    // stays red.
    EXPECT_EQ(CursorDriver::pixels[0], 0xFFFF0000u);
    VYN_DestroySurface(surface);
}

TEST_F(CursorTest, AnimatedCursorChecksAndFrames)
{
    VYN_Surface *a = Surface(8, 8);
    VYN_Surface *b = Surface(8, 8);
    VYN_Surface *c = Surface(4, 8);
    VYN_CursorFrameInfo frames[] = {{a, 0}, {b, 1}};
    EXPECT_EQ(VYN_CreateAnimatedCursor(nullptr, 2, 0, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'frames' is invalid");
    VYN_CursorFrameInfo first_null[] = {{nullptr, 0}, {a, 0}};
    EXPECT_EQ(VYN_CreateAnimatedCursor(first_null, 2, 0, 0), nullptr);
    // The first frame's message is spelt "NULL" and a later frame's "Null"; the comparisons are
    // exact, so the two texts are not interchangeable.
    EXPECT_STREQ(VYN_GetError(), "NULL surface in frame 0");
    EXPECT_EQ(VYN_CreateAnimatedCursor(frames, 0, 0, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'frame_count' is invalid");
    VYN_CursorFrameInfo later_null[] = {{a, 0}, {b, 0}, {nullptr, 0}};
    EXPECT_EQ(VYN_CreateAnimatedCursor(later_null, 3, 0, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Null surface in frame 2");
    VYN_CursorFrameInfo mixed[] = {{a, 0}, {c, 0}};
    EXPECT_EQ(VYN_CreateAnimatedCursor(mixed, 2, 0, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "All frames in an animated sequence must have the same dimensions");

    VYN_Mouse *mouse = VYN_GetMouse();
    // Only the show hook is replaced, as this case checks which cursor is displayed and not how
    // its pixels arrive.
    mouse->ShowCursor = CursorDriver::Show;
    VYN_Cursor *cursor = VYN_CreateAnimatedCursor(frames, 2, 0, 0);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->animation, nullptr);
    ASSERT_EQ(cursor->animation->num_frames, 2);
    // Focus comes before the selection, because without mouse focus the default cursor would be
    // shown in place of a frame.
    FocusWindow();
    ASSERT_TRUE(VYN_SetCursor(cursor));
    ASSERT_FALSE(CursorDriver::shown.empty());
    EXPECT_EQ(CursorDriver::shown.back(), cursor->animation->frames[0]); // frames are shown, not the record
    // Frame 0 has no duration: the pump keeps it.
    VYN_Delay(5);
    VYN_PumpEvents();
    EXPECT_EQ(cursor->animation->current_frame, 0);
    // Frame 1 lasts 1 ms: after a longer pause the pump moves on, wrapping to frame 0.
    cursor->animation->current_frame = 1;
    VYN_Delay(5);
    VYN_PumpEvents();
    // From frame 1 the next index is 2, which equals num_frames and wraps to 0. Frame 0 has no
    // duration, so the animation then rests there.
    EXPECT_EQ(cursor->animation->current_frame, 0);
    EXPECT_EQ(CursorDriver::shown.back(), cursor->animation->frames[0]);
    // The source surfaces are released while the animated cursor is still selected; the cursor is
    // destroyed last.
    VYN_DestroySurface(a);
    VYN_DestroySurface(b);
    VYN_DestroySurface(c);
    VYN_DestroyCursor(cursor);
}

TEST_F(CursorTest, HiddenAndRelativeCursorsAreNotShown)
{
    InstallDriver();
    FocusWindow();
    VYN_Cursor *current = VYN_GetCursor();
    ASSERT_TRUE(VYN_HideCursor());
    // Hiding reaches the driver as a show call with null, so the last recorded entry is nullptr.
    EXPECT_EQ(CursorDriver::shown.back(), nullptr);
    ASSERT_TRUE(VYN_ShowCursor());
    EXPECT_EQ(CursorDriver::shown.back(), current);
    // Without mouse focus the default cursor is shown whatever the state.
    VYN_SetMouseFocus(nullptr);
    VYN_HideCursor();
    // The cursor is hidden at this point, yet the driver gets the default one and not null:
    // missing focus outranks the hidden state.
    EXPECT_EQ(CursorDriver::shown.back(), VYN_GetDefaultCursor());
    VYN_ShowCursor();

    // InstallDriver sets no hook for system cursors, so the request is refused with a message
    // naming the operation.
    EXPECT_EQ(VYN_CreateSystemCursor(VYN_SYSTEM_CURSOR_WAIT), nullptr);
    EXPECT_STREQ(VYN_GetError(), "CreateSystemCursor is not currently supported");
}

} // namespace
