// Posting helpers and temporary memory, with a stand-in video layer behind the event hooks.
#include "events_fixture.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "events/events_internal.h"

namespace {

// A stand-in window: the real record belongs to the video layer.
struct FakeWindow {
    uint32_t id;
    // The size FakeUpdate last accepted. It starts at 0 x 0, so a first resize to 100 x 100 counts
    // as a change.
    int w = 0;
    int h = 0;
    bool last_visible = false;
};

// The cast is valid only for handles made by AsWindow, which really point to a FakeWindow. The
// same holds for the other hooks that cast back.
uint32_t VYNCALL FakeWindowID(VYN_Window *window)
{
    return reinterpret_cast<FakeWindow *>(window)->id;
}

// Resizes to the current size change nothing and are dropped, as the window layer does.
bool FakeUpdate(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2)
{
    FakeWindow *fake = reinterpret_cast<FakeWindow *>(window);
    if (type == VYN_EVENT_WINDOW_RESIZED) {
        if (fake->w == data1 && fake->h == data2) {
            return false;
        }
        // Remembered at once, so the next resize is compared with the last accepted size. After
        // 300 x 100, a second 300 x 100 returns false and nothing is queued.
        fake->w = data1;
        fake->h = data2;
    }
    return true;
}

bool FakeCloseQuits(VYN_Window *window)
{
    return reinterpret_cast<FakeWindow *>(window)->last_visible;
}

// Counts live blocks of the library's allocator, so a test can see what is kept or freed.
std::atomic<int> g_live_blocks{0};
// The counter is atomic because tests also allocate from threads other than the main one. Requests
// go on to the C library, so CountingFree can hand the blocks to std::free.
void *VYNCALL CountingMalloc(size_t size)
{
    ++g_live_blocks;
    return std::malloc(size);
}
void *VYNCALL CountingCalloc(size_t n, size_t size)
{
    ++g_live_blocks;
    return std::calloc(n, size);
}
void *VYNCALL CountingRealloc(void *mem, size_t size)
{
    // realloc on null acts as malloc and makes a new block. Resizing an existing one keeps the
    // count: a list grown twice is still one block.
    if (!mem) {
        ++g_live_blocks;
    }
    return std::realloc(mem, size);
}
void VYNCALL CountingFree(void *mem)
{
    // Freeing null is allowed and releases nothing, so counting it would push the counter below
    // the number of live blocks.
    if (mem) {
        --g_live_blocks;
    }
    std::free(mem);
}

class EventPosting : public EventsTest {
protected:
    void SetUp() override
    {
        VYN_GetMemoryFunctions(&saved_malloc_, &saved_calloc_, &saved_realloc_, &saved_free_);
        // The allocator is swapped before the base SetUp starts the events subsystem, so blocks
        // made by that start are counted. The old functions must be saved first, or TearDown would
        // have nothing to put back.
        VYN_SetMemoryFunctions(CountingMalloc, CountingCalloc, CountingRealloc, CountingFree);
        EventsTest::SetUp();
        VYN_event_hooks.window_id.store(FakeWindowID);
        VYN_event_hooks.window_event_update.store(FakeUpdate);
        VYN_event_hooks.window_close_quits.store(FakeCloseQuits);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: these hooks go first, so quitting cannot call the fakes. Other
        // hooks are not cleared here; a test that sets one must reset it itself.
        VYN_event_hooks.window_id.store(nullptr);
        VYN_event_hooks.window_event_update.store(nullptr);
        VYN_event_hooks.window_close_quits.store(nullptr);
        EventsTest::TearDown();
        // Done only after VYN_Quit, since blocks made through the counting functions have to be
        // given back through them for the count to stay true.
        VYN_SetMemoryFunctions(saved_malloc_, saved_calloc_, saved_realloc_, saved_free_);
    }
    VYN_malloc_func saved_malloc_ = nullptr;
    VYN_calloc_func saved_calloc_ = nullptr;
    VYN_realloc_func saved_realloc_ = nullptr;
    VYN_free_func saved_free_ = nullptr;
    // The library gets an opaque handle that is not a real window, so the fields can be reached
    // only through the hooks.
    static VYN_Window *AsWindow(FakeWindow &fake) { return reinterpret_cast<VYN_Window *>(&fake); }

    // Empties the queue in order without polling. The copies are shallow: string pointers inside
    // an event still refer to the same text.
    static std::vector<VYN_Event> TakeAll()
    {
        std::vector<VYN_Event> events;
        VYN_Event event;
        while (VYN_PeepEvents(&event, 1, VYN_GETEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST) == 1) {
            events.push_back(event);
        }
        return events;
    }
};

TEST_F(EventPosting, OnlyTheNewestResizeOfAWindowStaysQueued)
{
    FakeWindow a{ 1 };
    FakeWindow b{ 2 };
    EXPECT_TRUE(VYN_PostWindowEvent(AsWindow(a), VYN_EVENT_WINDOW_RESIZED, 100, 100));
    EXPECT_TRUE(VYN_PostWindowEvent(AsWindow(b), VYN_EVENT_WINDOW_RESIZED, 50, 50));
    EXPECT_TRUE(VYN_PostWindowEvent(AsWindow(a), VYN_EVENT_WINDOW_RESIZED, 200, 100));
    EXPECT_TRUE(VYN_PostWindowEvent(AsWindow(a), VYN_EVENT_WINDOW_SHOWN, 0, 0));
    // Takes out the 200 x 100 entry, as that one took out 100 x 100, and queues itself at the end,
    // behind SHOWN. Five accepted posts thus leave three events: b's resize, SHOWN, a's 300 x 100.
    EXPECT_TRUE(VYN_PostWindowEvent(AsWindow(a), VYN_EVENT_WINDOW_RESIZED, 300, 100));
    EXPECT_FALSE(VYN_PostWindowEvent(AsWindow(a), VYN_EVENT_WINDOW_RESIZED, 300, 100)); // unchanged

    const std::vector<VYN_Event> events = TakeAll();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].window.windowID, 2u);
    EXPECT_EQ(events[1].type, static_cast<uint32_t>(VYN_EVENT_WINDOW_SHOWN));
    EXPECT_EQ(events[2].type, static_cast<uint32_t>(VYN_EVENT_WINDOW_RESIZED));
    EXPECT_EQ(events[2].window.windowID, 1u);
    EXPECT_EQ(events[2].window.data1, 300);
}

TEST_F(EventPosting, WindowWatchListsSeeEventsEvenWhenTheTypeIsDisabled)
{
    std::vector<uint32_t> lists;
    auto watch0 = [](void *userdata, VYN_Event *event) {
        static_cast<std::vector<uint32_t> *>(userdata)->push_back(0);
        return true;
    };
    auto watch1 = [](void *userdata, VYN_Event *event) {
        static_cast<std::vector<uint32_t> *>(userdata)->push_back(1);
        return true;
    };
    // List 1 is filled first, yet the expected order is 0, 1: the list number decides who is
    // called first, not the time of registration.
    ASSERT_TRUE(VYN_AddWindowEventWatch(1, watch1, &lists));
    ASSERT_TRUE(VYN_AddWindowEventWatch(0, watch0, &lists));
    EXPECT_FALSE(VYN_AddWindowEventWatch(2, watch0, &lists));
    VYN_SetEventEnabled(VYN_EVENT_WINDOW_MOVED, false);
    FakeWindow a{ 1 };
    EXPECT_FALSE(VYN_PostWindowEvent(AsWindow(a), VYN_EVENT_WINDOW_MOVED, 5, 5));
    EXPECT_EQ(lists, (std::vector<uint32_t>{ 0, 1 }));
    EXPECT_FALSE(VYN_HasEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST));
    // Removal repeats the list number, callback and userdata of the registration. It must happen
    // before `lists` goes out of scope, since the watchers write to it.
    VYN_RemoveWindowEventWatch(0, watch0, &lists);
    VYN_RemoveWindowEventWatch(1, watch1, &lists);
}

TEST_F(EventPosting, ClosingTheLastWindowPostsQuitUnlessHinted)
{
    FakeWindow other{ 1 };
    FakeWindow last{ 2, 0, 0, true };
    VYN_PostWindowEvent(AsWindow(other), VYN_EVENT_WINDOW_CLOSE_REQUESTED, 0, 0);
    EXPECT_FALSE(VYN_HasEvent(VYN_EVENT_QUIT));
    VYN_PostWindowEvent(AsWindow(last), VYN_EVENT_WINDOW_CLOSE_REQUESTED, 0, 0);
    EXPECT_TRUE(VYN_HasEvent(VYN_EVENT_QUIT));
    VYN_FlushEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST);

    VYN_SetHint("VYN_QUIT_ON_LAST_WINDOW_CLOSE", "0");
    VYN_PostWindowEvent(AsWindow(last), VYN_EVENT_WINDOW_CLOSE_REQUESTED, 0, 0);
    EXPECT_TRUE(VYN_HasEvent(VYN_EVENT_WINDOW_CLOSE_REQUESTED));
    EXPECT_FALSE(VYN_HasEvent(VYN_EVENT_QUIT));
}

TEST_F(EventPosting, WindowEventsNeedAWindowLayer)
{
    FakeWindow a{ 1 };
    EXPECT_FALSE(VYN_PostWindowEvent(nullptr, VYN_EVENT_WINDOW_SHOWN, 0, 0));
    VYN_event_hooks.window_id.store(nullptr);
    EXPECT_FALSE(VYN_PostWindowEvent(AsWindow(a), VYN_EVENT_WINDOW_SHOWN, 0, 0));
    EXPECT_FALSE(VYN_HasEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST));
}

TEST_F(EventPosting, DropSequenceBeginsOnceAndCarriesThePosition)
{
    FakeWindow a{ 4 };
    // The first post of a drop adds DROP_BEGIN ahead of itself, so the four posts here give six
    // events: BEGIN, POSITION, FILE, COMPLETE, BEGIN, TEXT.
    EXPECT_TRUE(VYN_PostDropEvent(AsWindow(a), VYN_EVENT_DROP_POSITION, nullptr, nullptr, 3.0f, 4.0f));
    // The 0, 0 passed here is not what the event carries: it gets 3, 4 from the last position
    // event, as checked below.
    EXPECT_TRUE(VYN_PostDropEvent(AsWindow(a), VYN_EVENT_DROP_FILE, "src", "/tmp/a", 0, 0));
    EXPECT_TRUE(VYN_PostDropEvent(AsWindow(a), VYN_EVENT_DROP_COMPLETE, nullptr, nullptr, 0, 0));
    EXPECT_TRUE(VYN_PostDropEvent(nullptr, VYN_EVENT_DROP_TEXT, nullptr, "hello", 0, 0));

    const std::vector<VYN_Event> events = TakeAll();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, static_cast<uint32_t>(VYN_EVENT_DROP_BEGIN));
    EXPECT_EQ(events[0].drop.windowID, 4u);
    EXPECT_EQ(events[1].type, static_cast<uint32_t>(VYN_EVENT_DROP_POSITION));
    EXPECT_EQ(events[2].type, static_cast<uint32_t>(VYN_EVENT_DROP_FILE));
    EXPECT_FLOAT_EQ(events[2].drop.x, 3.0f);
    EXPECT_FLOAT_EQ(events[2].drop.y, 4.0f);
    EXPECT_STREQ(events[2].drop.source, "src");
    EXPECT_STREQ(events[2].drop.data, "/tmp/a");
    EXPECT_EQ(events[3].type, static_cast<uint32_t>(VYN_EVENT_DROP_COMPLETE));
    // After completion a new drop begins again, here without a window and at the origin.
    EXPECT_EQ(events[4].type, static_cast<uint32_t>(VYN_EVENT_DROP_BEGIN));
    EXPECT_EQ(events[4].drop.windowID, 0u);
    EXPECT_EQ(events[5].type, static_cast<uint32_t>(VYN_EVENT_DROP_TEXT));
    EXPECT_STREQ(events[5].drop.data, "hello");
    EXPECT_FLOAT_EQ(events[5].drop.x, 0.0f);

    VYN_SetEventEnabled(VYN_EVENT_DROP_FILE, false);
    EXPECT_FALSE(VYN_PostDropEvent(nullptr, VYN_EVENT_DROP_FILE, nullptr, "x", 0, 0));
}

TEST_F(EventPosting, ClipboardUpdateCopiesTheMimeList)
{
    std::string a = "text/plain";
    std::string b = "image/png";
    char *types[] = { a.data(), b.data() };
    std::vector<std::string> seen_by_video;
    static std::vector<std::string> *video_log;
    // The hook lambda captures nothing and reaches the log through a static. The pointer is set on
    // each run, since the vector it points to is local.
    video_log = &seen_by_video;
    VYN_event_hooks.clipboard_mime_types_changed.store([](char **mime, int n) {
        for (int i = 0; i < n; ++i) {
            video_log->push_back(mime[i]);
        }
    });
    ASSERT_TRUE(VYN_PostClipboardUpdate(false, types, 2));
    // Count 1 posts only the first of the two strings. With owner true the hook is not called, so
    // the video log below holds just the two names of the first post.
    ASSERT_TRUE(VYN_PostClipboardUpdate(true, types, 1));
    VYN_event_hooks.clipboard_mime_types_changed.store(nullptr);
    // Changes the caller's string while both events are still queued. The first must still read
    // "text/plain", which shows that posting copied the list.
    a = "overwritten";

    EXPECT_EQ(seen_by_video, (std::vector<std::string>{ "text/plain", "image/png" }));
    const std::vector<VYN_Event> events = TakeAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].clipboard.owner);
    ASSERT_EQ(events[0].clipboard.num_mime_types, 2);
    EXPECT_STREQ(events[0].clipboard.mime_types[0], "text/plain");
    EXPECT_STREQ(events[0].clipboard.mime_types[1], "image/png");
    EXPECT_TRUE(events[1].clipboard.owner);
    EXPECT_EQ(events[1].clipboard.num_mime_types, 1);
}

TEST_F(EventPosting, PinchKeepsItsTimestampAndWindow)
{
    FakeWindow a{ 6 };
    ASSERT_TRUE(VYN_PostPinchEvent(VYN_EVENT_PINCH_BEGIN, 1234, AsWindow(a), 2.0f));
    ASSERT_TRUE(VYN_PostPinchEvent(VYN_EVENT_PINCH_END, 1240, nullptr, 1.0f));
    const std::vector<VYN_Event> events = TakeAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].common.timestamp, 1234u);
    EXPECT_EQ(events[0].pinch.windowID, 6u);
    EXPECT_FLOAT_EQ(events[0].pinch.scale, 2.0f);
    EXPECT_EQ(events[1].pinch.windowID, 0u);
}

TEST_F(EventPosting, WindowFromEventUsesTheWindowLayer)
{
    static FakeWindow window{ 8 };
    VYN_event_hooks.window_from_id.store([](uint32_t id) {
        return id == 8 ? reinterpret_cast<VYN_Window *>(&window) : static_cast<VYN_Window *>(nullptr);
    });
    // Each row gives an event type and the byte offset of its window id: 16 for most types listed,
    // 20 for pinch and 52 for fingers. VYN_EVENT_USER + 9 stands for user types beyond the first.
    struct { uint32_t type; size_t offset; } table[] = {
        { VYN_EVENT_WINDOW_SHOWN, 16 }, { VYN_EVENT_KEY_DOWN, 16 }, { VYN_EVENT_TEXT_INPUT, 16 },
        { VYN_EVENT_MOUSE_WHEEL, 16 }, { VYN_EVENT_PEN_AXIS, 16 }, { VYN_EVENT_DROP_FILE, 16 },
        { VYN_EVENT_RENDER_DEVICE_LOST, 16 }, { VYN_EVENT_USER + 9, 16 }, { VYN_EVENT_FINGER_UP, 52 },
        { VYN_EVENT_PINCH_UPDATE, 20 },
    };
    for (const auto &row : table) {
        VYN_Event event;
        VYN_zero(event);
        event.type = row.type;
        const uint32_t id = 8;
        // Written by raw offset rather than through a member, so the test also pins down the
        // layout of the event.
        std::memcpy(reinterpret_cast<uint8_t *>(&event) + row.offset, &id, sizeof(id));
        EXPECT_EQ(VYN_GetWindowFromEvent(&event), reinterpret_cast<VYN_Window *>(&window)) << std::hex << row.type;
    }
    VYN_Event joystick;
    VYN_zero(joystick);
    joystick.type = VYN_EVENT_JOYSTICK_ADDED;
    joystick.jdevice.which = 8;
    EXPECT_EQ(VYN_GetWindowFromEvent(&joystick), nullptr);
    VYN_event_hooks.window_from_id.store(nullptr);
}

TEST_F(EventPosting, TemporaryStringSurvivesUntilTheTakingThreadPumps)
{
    // The poster's thread ends right after pushing: the text must move with the event.
    std::thread poster([] {
        VYN_Event event;
        VYN_zero(event);
        event.type = VYN_EVENT_TEXT_INPUT;
        event.text.text = VYN_CreateTemporaryString("typed text");
        ASSERT_NE(event.text.text, nullptr);
        ASSERT_TRUE(VYN_PushEvent(&event));
        VYN_CleanupTLS(); // frees whatever this thread still holds
    });
    poster.join();

    VYN_Event got;
    ASSERT_TRUE(VYN_PollEvent(&got)); // pumps first, then takes the event
    ASSERT_EQ(got.type, static_cast<uint32_t>(VYN_EVENT_TEXT_INPUT));
    EXPECT_STREQ(got.text.text, "typed text");
    VYN_Event more;
    EXPECT_FALSE(VYN_PollEvent(&more)); // takes only the sentinel: no pump ran
    EXPECT_STREQ(got.text.text, "typed text");
    // Taken after both polls, so the pump below is the only thing between the two counts. The
    // difference of one is the string "typed text".
    const int held = g_live_blocks.load();
    VYN_PumpEvents(); // now the text is gone
    EXPECT_EQ(g_live_blocks.load(), held - 1);
}

bool VYNCALL RejectAll(void *, VYN_Event *)
{
    return false;
}

TEST_F(EventPosting, RefusedEventsDoNotKeepTheirTemporaryStrings)
{
    auto push_text = [] {
        VYN_Event event;
        VYN_zero(event);
        event.type = VYN_EVENT_TEXT_INPUT;
        event.text.text = VYN_CreateTemporaryString("dropped");
        return VYN_PushEvent(&event);
    };
    // The first temporary allocation of a thread also creates its list. If that happened after the
    // baseline, the lasting block would make the counts differ.
    VYN_AllocateTemporaryMemory(1); // the thread's list exists from here on
    VYN_SetEventFilter(RejectAll, nullptr);
    const int before = g_live_blocks.load();
    EXPECT_FALSE(push_text());
    // Equal counts mean the string was freed during the refused push, without waiting for a pump.
    EXPECT_EQ(g_live_blocks.load(), before);
    VYN_SetEventFilter(nullptr, nullptr);

    VYN_QuitSubSystem(VYN_INIT_EVENTS); // a refusing queue
    const int stopped = g_live_blocks.load();
    EXPECT_FALSE(push_text());
    EXPECT_EQ(g_live_blocks.load(), stopped);
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
}

TEST_F(EventPosting, TemporaryMemoryBasics)
{
    EXPECT_EQ(VYN_CreateTemporaryString(nullptr), nullptr);
    void *block = VYN_AllocateTemporaryMemory(64);
    ASSERT_NE(block, nullptr);
    // The address must be a multiple of 16: one ending in hex 40 passes, one ending in 48 does
    // not.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memset(block, 0xAB, 64);
    ASSERT_NE(VYN_CreateTemporaryString("two"), nullptr);
    const int held = g_live_blocks.load();
    VYN_PumpEvents();
    // Two blocks go, the 64 bytes and the string "two". The null string above made no block.
    EXPECT_EQ(g_live_blocks.load(), held - 2);
}

struct PumpOrder {
    std::vector<std::string> steps;
};
PumpOrder *g_order = nullptr;

TEST_F(EventPosting, PumpRunsTheSubsystemStepsInOrder)
{
    PumpOrder order;
    g_order = &order;
    VYN_event_hooks.keyboard_auto_release.store([] { g_order->steps.push_back("keys"); });
    VYN_event_hooks.platform_pump.store([] { g_order->steps.push_back("platform"); });
    VYN_event_hooks.audio_device_notifications.store([] { g_order->steps.push_back("audio"); });
    VYN_event_hooks.camera_notifications.store([] { g_order->steps.push_back("camera"); });
    VYN_event_hooks.update_sensors.store([] { g_order->steps.push_back("sensors"); });
    VYN_event_hooks.update_joysticks.store([] { g_order->steps.push_back("joysticks"); });
    VYN_event_hooks.pen_pending_work.store([] { g_order->steps.push_back("pen"); });
    VYN_event_hooks.mouse_pending_work.store([] { g_order->steps.push_back("mouse"); });
    VYN_event_hooks.update_trays.store([] { g_order->steps.push_back("trays"); });

    VYN_PumpEvents();
    EXPECT_EQ(order.steps, (std::vector<std::string>{ "keys", "platform", "audio", "camera", "sensors",
                                                      "joysticks", "pen", "mouse", "trays" }));
    order.steps.clear();
    VYN_SetHint("VYN_AUTO_UPDATE_JOYSTICKS", "0");
    // Both spellings, "0" and "false", switch a step off. The other seven steps keep their order.
    VYN_SetHint("VYN_AUTO_UPDATE_SENSORS", "false");
    VYN_PumpEvents();
    EXPECT_EQ(order.steps, (std::vector<std::string>{ "keys", "platform", "audio", "camera", "pen", "mouse",
                                                      "trays" }));

    // TearDown does not clear these hooks. They must be null before `order` goes away, or a later
    // pump would still call lambdas that write through g_order.
    for (auto *hook : { &VYN_event_hooks.keyboard_auto_release, &VYN_event_hooks.platform_pump,
                        &VYN_event_hooks.audio_device_notifications, &VYN_event_hooks.camera_notifications,
                        &VYN_event_hooks.update_sensors, &VYN_event_hooks.update_joysticks,
                        &VYN_event_hooks.pen_pending_work, &VYN_event_hooks.mouse_pending_work,
                        &VYN_event_hooks.update_trays }) {
        hook->store(nullptr);
    }
    g_order = nullptr;
}

} // namespace

namespace {

int g_pumps = 0;

TEST_F(EventPosting, FlushingTheSentinelLetsTheNextPollPumpAgain)
{
    // Reset here because the counter is a global, which would keep its old value if the test were
    // repeated in one process.
    g_pumps = 0;
    VYN_event_hooks.platform_pump.store([] { ++g_pumps; });
    PushUser(1);
    VYN_Event event;
    ASSERT_TRUE(VYN_PollEvent(&event)); // pumps and leaves a sentinel queued
    EXPECT_EQ(g_pumps, 1);
    VYN_FlushEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST); // takes the sentinel with it
    PushUser(2);
    ASSERT_TRUE(VYN_PollEvent(&event));
    EXPECT_EQ(event.user.code, 2);
    EXPECT_EQ(g_pumps, 2); // no sentinel was left, so this poll pumped
    // The second poll left a new sentinel. This one takes it and returns false without pumping, so
    // the count stays at 2.
    EXPECT_FALSE(VYN_PollEvent(&event));
    EXPECT_EQ(g_pumps, 2);
    VYN_event_hooks.platform_pump.store(nullptr);
}

} // namespace
