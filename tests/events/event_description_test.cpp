// Descriptions, event logging, the window named by an event, lifecycle posting and signals.
#include "events_fixture.h"

#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

using EventDescription = EventsTest;

// Checks how events are turned into text, written to the log, matched to a window, and produced by
// lifecycle calls and process signals. Make builds a zeroed event, the test fills in the fields it
// needs, and Describe formats it while checking that the returned length equals the length of the
// text written. The logging and lifecycle tests hand the library pointers to local objects, so
// they unregister their callbacks before returning. The signal tests use a fixture of their own,
// because signal dispositions have to be in place before VYN_Init runs.
std::string Describe(const VYN_Event &event)
{
    char buf[512];
    const int len = VYN_GetEventDescription(&event, buf, sizeof(buf));
    EXPECT_EQ(len, static_cast<int>(std::strlen(buf)));
    return buf;
}

// Zeroing comes first because the expected texts count on it: fields a test doesn't set must print
// as 0, as in "windowid=0". The default timestamp gives the "timestamp=5" seen throughout.
VYN_Event Make(uint32_t type, uint64_t timestamp = 5)
{
    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    event.common.timestamp = timestamp;
    return event;
}

TEST_F(EventDescription, FormatsPerKind)
{
    // The event is held by value, so a local can be changed and pushed again, as the pen axis and
    // user events below are, without altering the row already stored.
    struct Row {
        VYN_Event event;
        const char *expected;
    };
    std::vector<Row> rows;

    rows.push_back({ Make(VYN_EVENT_QUIT), "VYN_EVENT_QUIT (timestamp=5)" });
    // The range marker and the two types after it print no timestamp, unlike the quit event.
    rows.push_back({ Make(VYN_EVENT_FIRST), "VYN_EVENT_FIRST (THIS IS PROBABLY A BUG!)" });
    rows.push_back({ Make(VYN_EVENT_LOW_MEMORY), "VYN_EVENT_LOW_MEMORY" });
    rows.push_back({ Make(VYN_EVENT_CLIPBOARD_UPDATE), "VYN_EVENT_CLIPBOARD_UPDATE" });

    VYN_Event display = Make(VYN_EVENT_DISPLAY_ORIENTATION);
    display.display.displayID = 3;
    display.display.data1 = 1;
    // A negative value shows that the data fields print as signed numbers.
    display.display.data2 = -2;
    rows.push_back({ display, "VYN_EVENT_DISPLAY_ORIENTATION (timestamp=5 display=3 "
                              "event=VYN_EVENT_DISPLAY_ORIENTATION data1=1, data2=-2)" });

    VYN_Event window = Make(VYN_EVENT_WINDOW_RESIZED);
    window.window.windowID = 9;
    window.window.data1 = 640;
    window.window.data2 = 480;
    rows.push_back({ window, "VYN_EVENT_WINDOW_RESIZED (timestamp=5 windowid=9 event=VYN_EVENT_WINDOW_RESIZED "
                             "data1=640 data2=480)" });

    VYN_Event key = Make(VYN_EVENT_KEY_DOWN);
    key.key.windowID = 1;
    key.key.which = 2;
    key.key.scancode = 4;
    // The key code prints in decimal, so 'a' becomes 97, while the modifiers print in hexadecimal.
    key.key.key = 'a';
    key.key.mod = 0x41;
    key.key.down = true;
    rows.push_back({ key, "VYN_EVENT_KEY_DOWN (timestamp=5 windowid=1 which=2 state=pressed repeat=false "
                          "scancode=4 keycode=97 mod=0x41)" });

    VYN_Event text = Make(VYN_EVENT_TEXT_INPUT);
    text.text.windowID = 1;
    text.text.text = "hi";
    rows.push_back({ text, "VYN_EVENT_TEXT_INPUT (timestamp=5 windowid=1 text='hi')" });

    VYN_Event joy = Make(VYN_EVENT_JOYSTICK_ADDED);
    // The same all-ones id prints as -1 for a joystick but as 4294967295 for the mouse below, so
    // the two kinds of id must keep their different signedness in the format.
    joy.jdevice.which = 0xFFFFFFFFu;
    rows.push_back({ joy, "VYN_EVENT_JOYSTICK_ADDED (timestamp=5 which=-1)" });

    VYN_Event mouse = Make(VYN_EVENT_MOUSE_ADDED);
    mouse.mdevice.which = 0xFFFFFFFFu;
    rows.push_back({ mouse, "VYN_EVENT_MOUSE_ADDED (timestamp=5 which=4294967295)" });

    VYN_Event wheel = Make(VYN_EVENT_MOUSE_WHEEL);
    // Wheel amounts print in short form (0.5, -1), whereas the pinch scale and drop position below
    // always carry six decimals.
    wheel.wheel.x = 0.5f;
    wheel.wheel.y = -1;
    wheel.wheel.integer_y = -1;
    wheel.wheel.direction = 1;
    rows.push_back({ wheel, "VYN_EVENT_MOUSE_WHEEL (timestamp=5 windowid=0 which=0 x=0.5 y=-1 integer_x=0 "
                            "integer_y=-1 direction=flipped)" });

    VYN_Event pinch = Make(VYN_EVENT_PINCH_UPDATE);
    pinch.pinch.scale = 1.5f;
    rows.push_back({ pinch, "VYN_EVENT_PINCH_UPDATE (timestamp=5 scale=1.500000)" });

    VYN_Event drop = Make(VYN_EVENT_DROP_FILE);
    drop.drop.data = "/a";
    drop.drop.windowID = 2;
    rows.push_back({ drop, "VYN_EVENT_DROP_FILE (data='/a' timestamp=5 windowid=2 x=0.000000 y=0.000000)" });

    VYN_Event audio = Make(VYN_EVENT_AUDIO_DEVICE_ADDED);
    audio.adevice.which = 2;
    audio.adevice.recording = true;
    rows.push_back({ audio, "VYN_EVENT_AUDIO_DEVICE_ADDED (timestamp=5 which=2 recording=true)" });

    VYN_Event pen = Make(VYN_EVENT_PEN_DOWN);
    pen.ptouch.eraser = true;
    pen.ptouch.down = true;
    rows.push_back({ pen, "VYN_EVENT_PEN_DOWN (timestamp=5 windowid=0 which=0 pen_state=0 x=0 y=0 eraser=yes "
                          "state=down)" });

    VYN_Event axis = Make(VYN_EVENT_PEN_AXIS);
    axis.paxis.axis = 6;
    axis.paxis.value = 0.25f;
    rows.push_back({ axis, "VYN_EVENT_PEN_AXIS (timestamp=5 windowid=0 which=0 pen_state=0 x=0 y=0 "
                           "axis=TANGENTIAL_PRESSURE value=0.25)" });
    // 6 is an axis with a name and 7 has none, so the text must fall back to a placeholder.
    axis.paxis.axis = 7;
    rows.push_back({ axis, "VYN_EVENT_PEN_AXIS (timestamp=5 windowid=0 which=0 pen_state=0 x=0 y=0 "
                           "axis=[UNKNOWN] value=0.25)" });

    VYN_Event render = Make(VYN_EVENT_RENDER_DEVICE_RESET);
    render.render.windowID = 4;
    rows.push_back({ render, "VYN_EVENT_RENDER_DEVICE_RESET (timestamp=5 event=VYN_EVENT_RENDER_DEVICE_RESET "
                             "windowid=4)" });

    VYN_Event user = Make(VYN_EVENT_USER);
    user.user.code = 7;
    user.user.data1 = reinterpret_cast<void *>(0x10);
    user.user.data2 = reinterpret_cast<void *>(0x20);
    rows.push_back({ user, "VYN_EVENT_USER (timestamp=5 windowid=0 code=7 data1=0x10 data2=0x20)" });
    // Types above the first user type are shown as an offset from it, here +3, with the same
    // fields after the name.
    user.type = VYN_EVENT_USER + 3;
    rows.push_back({ user, "VYN_EVENT_USER+3 (timestamp=5 windowid=0 code=7 data1=0x10 data2=0x20)" });

    // A type without a description of its own still yields its code in hexadecimal, but no
    // timestamp.
    rows.push_back({ Make(0x1234), "UNKNOWN 0x1234" });

    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong row.
    for (const Row &row : rows) {
        EXPECT_EQ(Describe(row.event), row.expected);
    }
}

TEST_F(EventDescription, NullSentinelAndTruncation)
{
    char buf[64];
    // A null event is described rather than refused. The result 6 counts the characters of
    // "(null)" without the terminator.
    EXPECT_EQ(VYN_GetEventDescription(nullptr, buf, sizeof(buf)), 6);
    EXPECT_STREQ(buf, "(null)");

    VYN_Event sentinel = Make(0x7F00);
    // The old content proves that an empty description still writes a terminator. Without it the
    // buffer would already hold "(null)" from the call above, but a fresh buffer might be empty by
    // chance.
    std::strcpy(buf, "junk");
    EXPECT_EQ(VYN_GetEventDescription(&sentinel, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "");

    // The result is the full length even when the buffer cuts it, including long texts.
    const std::string expected = "VYN_EVENT_QUIT (timestamp=5)";
    VYN_Event quit = Make(VYN_EVENT_QUIT);
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the buffer gets "VYN_EVE" while the
    // result is still 28, the full length.
    EXPECT_EQ(VYN_GetEventDescription(&quit, small, sizeof(small)), static_cast<int>(expected.size()));
    EXPECT_STREQ(small, expected.substr(0, 7).c_str());
    // A null buffer of size 0 is a way to ask for the length only.
    EXPECT_EQ(VYN_GetEventDescription(&quit, nullptr, 0), static_cast<int>(expected.size()));

    const std::string long_text(1000, 'x');
    VYN_Event text = Make(VYN_EVENT_TEXT_INPUT);
    // The event only points at the characters, so long_text has to outlive the calls. The full
    // text is 51 characters of prefix, 1000 of content and 2 to close, 1053 in all; the 64-byte
    // buffer keeps the first 63.
    text.text.text = long_text.c_str();
    const std::string full = "VYN_EVENT_TEXT_INPUT (timestamp=5 windowid=0 text='" + long_text + "')";
    EXPECT_EQ(VYN_GetEventDescription(&text, buf, sizeof(buf)), static_cast<int>(full.size()));
    EXPECT_EQ(std::string(buf), full.substr(0, sizeof(buf) - 1));
}

TEST_F(EventDescription, WindowFromEvent)
{
    VYN_Event quit = Make(VYN_EVENT_QUIT);
    // A null window has two meanings, told apart by the error text: a known type without a window
    // leaves it empty, an unknown type sets it. Clearing first keeps an older message from
    // blurring that.
    VYN_ClearError();
    EXPECT_EQ(VYN_GetWindowFromEvent(&quit), nullptr);
    EXPECT_STREQ(VYN_GetError(), "");
    VYN_Event unknown = Make(0x1234);
    EXPECT_EQ(VYN_GetWindowFromEvent(&unknown), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Unknown event type");
}

// Collects log messages for searching. Output is static so that it can serve as a plain callback,
// and it finds its object through userdata.
struct LogCapture {
    std::vector<std::string> lines;
    static void VYNCALL Output(void *userdata, int, VYN_LogPriority, const char *message)
    {
        static_cast<LogCapture *>(userdata)->lines.push_back(message);
    }
    bool Has(const std::string &needle) const
    {
        for (const auto &line : lines) {
            if (line.find(needle) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Events are logged when they are pushed or dispatched, so the checks need no polling. Typed text
// appears only as its size: seven characters give "[7 bytes]".
TEST_F(EventDescription, LoggingLevelsAndTypedTextIsNotLogged)
{
    LogCapture capture;
    VYN_SetLogOutputFunction(LogCapture::Output, &capture);
    VYN_SetHint("VYN_EVENT_LOGGING", "1");

    VYN_Event text = Make(VYN_EVENT_TEXT_INPUT);
    text.text.text = "hunter2";
    ASSERT_TRUE(VYN_PushEvent(&text));
    VYN_Event edit = Make(VYN_EVENT_TEXT_EDITING);
    edit.edit.text = "secret";
    ASSERT_TRUE(VYN_PushEvent(&edit));
    VYN_Event motion = Make(VYN_EVENT_MOUSE_MOTION);
    ASSERT_TRUE(VYN_PushEvent(&motion));
    VYN_OnApplicationDidReceiveMemoryWarning();

    EXPECT_TRUE(capture.Has("VYN EVENT: VYN_EVENT_TEXT_INPUT (timestamp=5 windowid=0 text=[7 bytes])"));
    EXPECT_TRUE(capture.Has("VYN EVENT: VYN_EVENT_TEXT_EDITING"));
    EXPECT_FALSE(capture.Has("hunter2"));
    EXPECT_FALSE(capture.Has("secret"));
    EXPECT_FALSE(capture.Has("MOUSE_MOTION")); // frequent types wait for level 2
    EXPECT_TRUE(capture.Has("VYN EVENT: VYN_EVENT_LOW_MEMORY"));

    // The new level applies from the next push, without a restart of the event subsystem.
    VYN_SetHint("VYN_EVENT_LOGGING", "2");
    ASSERT_TRUE(VYN_PushEvent(&motion));
    EXPECT_TRUE(capture.Has("VYN EVENT: VYN_EVENT_MOUSE_MOTION"));

    // Emptying the list makes the final check cover only what follows the negative level, which
    // must silence even a user event.
    capture.lines.clear();
    VYN_SetHint("VYN_EVENT_LOGGING", "-3");
    ASSERT_TRUE(VYN_PushEvent(&motion));
    PushUser(1);
    EXPECT_TRUE(capture.lines.empty());
    // The capture is a local object, so the default output has to be back before it goes out of
    // scope, or later messages would be written through a dangling pointer.
    VYN_SetLogOutputFunction(VYN_GetDefaultLogOutputFunction(), nullptr);
}

struct Seen {
    std::vector<uint32_t> types;
};

bool VYNCALL RecordTypes(void *userdata, VYN_Event *event)
{
    static_cast<Seen *>(userdata)->types.push_back(event->type);
    return true;
}

TEST_F(EventDescription, LifecycleEventsAreDispatchedNotQueued)
{
    Seen seen;
    ASSERT_TRUE(VYN_AddEventWatch(RecordTypes, &seen));
    VYN_OnApplicationWillTerminate();
    VYN_OnApplicationDidReceiveMemoryWarning();
    VYN_OnApplicationWillEnterBackground();
    VYN_OnApplicationDidEnterBackground();
    VYN_OnApplicationWillEnterForeground();
    VYN_OnApplicationDidEnterForeground();
    // The codes run in the order of the calls above, so this checks both the mapping and that
    // dispatch happens at once.
    EXPECT_EQ(seen.types, (std::vector<uint32_t>{ 0x101, 0x102, 0x103, 0x104, 0x105, 0x106 }));
    EXPECT_FALSE(VYN_HasEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST));

    // A disabled lifecycle type reaches nobody.
    seen.types.clear();
    VYN_SetEventEnabled(VYN_EVENT_LOW_MEMORY, false);
    VYN_OnApplicationDidReceiveMemoryWarning();
    EXPECT_TRUE(seen.types.empty());
    VYN_RemoveEventWatch(RecordTypes, &seen);
}

// Drains the whole queue and discards the other events. Polling also pumps, which is what turns a
// pending signal into a quit event.
int CountQuits()
{
    int quits = 0;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        quits += event.type == VYN_EVENT_QUIT;
    }
    return quits;
}

// Starts from default dispositions and leaves VYN_Init to the test body, so that a test can first
// set a hint or a handler. TearDown resets both signals because a test may leave one ignored.
class EventSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        VYN_SetMainReady();
    }
    void TearDown() override
    {
        VYN_Quit();
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
};

TEST_F(EventSignals, InterruptBecomesOneQuitAtTheNextPump)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    std::raise(SIGINT);
    // Signals raised before a pump merge: two interrupts give one quit, and the second count finds
    // none left.
    std::raise(SIGINT);
    EXPECT_FALSE(VYN_HasEvent(VYN_EVENT_QUIT)); // only a pump turns it into an event
    EXPECT_EQ(CountQuits(), 1);
    EXPECT_EQ(CountQuits(), 0);
    std::raise(SIGTERM);
    EXPECT_EQ(CountQuits(), 1);
}

TEST_F(EventSignals, HandlersAreRemovedAtShutdownAndForeignOnesKept)
{
    // Ignoring the signal before initialisation stands for a handler the program chose itself,
    // which must survive both start and shutdown.
    std::signal(SIGTERM, SIG_IGN);
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    struct sigaction current {};
    // With a null new action, sigaction only reads the current one.
    sigaction(SIGINT, nullptr, &current);
    EXPECT_NE(current.sa_handler, SIG_DFL);
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
    sigaction(SIGINT, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
}

TEST_F(EventSignals, HintLeavesSignalsAlone)
{
    VYN_SetHint("VYN_NO_SIGNAL_HANDLERS", "1");
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST_F(EventSignals, SignalWakesAWaitingThread)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    // The signal is handled on another thread (this one blocks it) while this thread most
    // likely sleeps in the wait, which must wake up for it rather than sleep until its time-out.
    sigset_t block, saved;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    // The block must precede the thread's creation. The new thread inherits the mask and unblocks
    // the signal for itself, so the handler runs there and not in the waiting thread.
    pthread_sigmask(SIG_BLOCK, &block, &saved);
    std::thread sender([] {
        sigset_t open;
        sigemptyset(&open);
        sigaddset(&open, SIGINT);
        pthread_sigmask(SIG_UNBLOCK, &open, nullptr);
        VYN_Delay(50);
        // Aimed at the process, not at a thread, so the system picks one that doesn't block it.
        kill(getpid(), SIGINT);
    });
    VYN_Event event;
    const bool got = VYN_WaitEventTimeout(&event, 60000);
    // Join and mask restoration come before the ASSERT, whose early return would otherwise destroy
    // a joinable thread, ending the program, and leave SIGINT blocked for later tests.
    sender.join();
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(event.type, static_cast<uint32_t>(VYN_EVENT_QUIT));
}

} // namespace
