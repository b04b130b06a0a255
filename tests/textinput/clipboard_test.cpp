// The clipboard: MIME-typed data with owner callbacks, exactly-once cleanup, the update events,
// text and the primary selection, and the hand-over to text-only drivers.
#include "textinput_fixture.h"

#include "events/events_internal.h"
#include "video/clipboard_internal.h"
#include "video/clipboard_state.h"

using textinput_test::Device;
using textinput_test::DrainTypes;

namespace {

// An owner's data: bytes per MIME type, and how often its cleanup ran.
struct Owner {
    // Four bytes; the escape ends before 'P', which is no hex digit.
    std::string png = "\x89PNG";
    std::string text = "hello";
    int cleanups = 0;
    int requests = 0;
    // The clipboard may still hold this owner when the test ends: give the data back while
    // the owner exists, not at shut-down after it is gone.
    ~Owner()
    {
        // A test may have shut video down already, which ran the cleanup. The destructor body is
        // the last point where OwnerCleanup can still count into a live object.
        if (VYN_WasInit(VYN_INIT_VIDEO)) {
            VYN_ClearClipboardData();
        }
    }
};

// Hands out a pointer into the owner's own strings, so the owner must outlive its stay on the
// clipboard. Callers of VYN_GetClipboardData free what they get, so that result has to be a
// separate block. Null means the type cannot be produced.
const void *VYNCALL OwnerData(void *userdata, const char *mime_type, size_t *size)
{
    auto *owner = static_cast<Owner *>(userdata);
    ++owner->requests;
    const std::string *bytes = nullptr;
    if (std::strcmp(mime_type, "image/png") == 0) {
        bytes = &owner->png;
    } else if (std::strncmp(mime_type, "text/", 5) == 0) {
        // Only the prefix is compared, so "text/plain" and a text type with a charset both give
        // the same bytes.
        bytes = &owner->text;
    }
    if (!bytes) {
        return nullptr;
    }
    *size = bytes->size();
    return bytes->data();
}

// Counts instead of freeing, so a missed or repeated cleanup shows up as a wrong number.
void VYNCALL OwnerCleanup(void *userdata)
{
    ++static_cast<Owner *>(userdata)->cleanups;
}

// Passing a count of 1 offers the image alone. The plain text type is not the one with a charset
// that the text functions use on the dummy driver.
const char *kMixed[] = {"image/png", "text/plain"};

// A copy of one update event, kept as strings so that it can be compared after the queue has been
// emptied.
struct SeenClipboard {
    bool owner;
    std::vector<std::string> mime_types;
};

// Takes everything off the queue and keeps only the clipboard updates. Tests also call it just to
// discard earlier events before counting new ones.
std::vector<SeenClipboard> DrainClipboardEvents()
{
    std::vector<SeenClipboard> seen;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        if (event.type == VYN_EVENT_CLIPBOARD_UPDATE) {
            SeenClipboard s{event.clipboard.owner, {}};
            for (int i = 0; i < event.clipboard.num_mime_types; ++i) {
                s.mime_types.emplace_back(event.clipboard.mime_types[i]);
            }
            seen.push_back(s);
        }
    }
    return seen;
}

std::string Take(char *text)
{
    EXPECT_NE(text, nullptr);
    std::string result = text ? text : "<null>";
    VYN_free(text);
    return result;
}

using Clipboard = DummyVideo;

// A plain test without the fixture, so no video device exists. The text getters still return an
// allocated empty string that must be freed, next to the error they set.
TEST(ClipboardWithoutVideo, FailsButTextIsNeverNull)
{
    EXPECT_FALSE(VYN_SetClipboardText("x"));
    EXPECT_STREQ(VYN_GetError(), "Video subsystem has not been initialized");
    EXPECT_EQ(Take(VYN_GetClipboardText()), "");
    EXPECT_STREQ(VYN_GetError(), "Video subsystem has not been initialized");
    EXPECT_EQ(Take(VYN_GetPrimarySelectionText()), "");
    EXPECT_FALSE(VYN_HasClipboardText());
    EXPECT_FALSE(VYN_HasPrimarySelectionText());
    EXPECT_FALSE(VYN_SetPrimarySelectionText("x"));
    EXPECT_FALSE(VYN_ClearClipboardData());
    // Starts non-zero so that the 0 below proves the call wrote the size on failure; the counts
    // and sizes further down start at 7 or 9 for the same reason.
    size_t size = 7;
    EXPECT_EQ(VYN_GetClipboardData("text/plain", &size), nullptr);
    EXPECT_EQ(size, 0u);
    size_t count = 7;
    EXPECT_EQ(VYN_GetClipboardMimeTypes(&count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(VYN_GetClipboardSequence(), 0u);
}

TEST_F(Clipboard, DataByMimeTypeWithZeroPadding)
{
    Owner owner;
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &owner, kMixed, 2));
    size_t size = 0;
    auto *bytes = static_cast<unsigned char *>(VYN_GetClipboardData("image/png", &size));
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(bytes, "\x89PNG", 4), 0);
    // Reads bytes 4 to 7, past the reported size of 4. This is allowed only because the returned
    // block carries zero padding that the size leaves out.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bytes[4 + i], 0) << "padding byte " << i;
    }
    VYN_free(bytes);

    EXPECT_TRUE(VYN_HasClipboardData("image/png"));
    // Text means "text/plain;charset=utf-8", which this owner does not offer.
    EXPECT_FALSE(VYN_HasClipboardText());
    EXPECT_EQ(Take(VYN_GetClipboardText()), "");
    EXPECT_FALSE(VYN_HasClipboardData("image/PNG")); // exact comparison
    size = 9;
    EXPECT_EQ(VYN_GetClipboardData("image/gif", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(VYN_GetClipboardData(nullptr, &size), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'mime_type' is invalid");
    EXPECT_FALSE(VYN_HasClipboardData(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'mime_type' is invalid");
    EXPECT_EQ(owner.cleanups, 0);
}

TEST_F(Clipboard, MimeTypesComeInOneBlock)
{
    size_t count = 9;
    // An empty clipboard gives a list holding just the null terminator, not a null pointer. Null
    // is kept for failure, as in the test without video.
    char **none = VYN_GetClipboardMimeTypes(&count);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(none[0], nullptr);
    VYN_free(none);

    Owner owner;
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, nullptr, &owner, kMixed, 2));
    char **types = VYN_GetClipboardMimeTypes(&count);
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(types[0], "image/png");
    EXPECT_STREQ(types[1], "text/plain");
    EXPECT_EQ(types[2], nullptr);
    EXPECT_NE(types[0], kMixed[0]); // copies
    VYN_free(types);                // one block: one free, no leak
    char **again = VYN_GetClipboardMimeTypes(nullptr); // the count is optional
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again[1], "text/plain");
    VYN_free(again);
}

TEST_F(Clipboard, InvalidArgumentsLeaveThePreviousData)
{
    Owner owner;
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &owner, kMixed, 2));
    // Remembered to show that a refused call changes nothing: no cleanup runs, the sequence stands
    // still and the old types remain.
    const uint32_t sequence = VYN_GetClipboardSequence();
    // Types without a count are refused, and so are types without a data callback in the next
    // call.
    EXPECT_FALSE(VYN_SetClipboardData(OwnerData, nullptr, nullptr, kMixed, 0));
    EXPECT_STREQ(VYN_GetError(), "Invalid parameters");
    EXPECT_FALSE(VYN_SetClipboardData(nullptr, nullptr, nullptr, kMixed, 2));
    EXPECT_STREQ(VYN_GetError(), "Invalid parameters");
    EXPECT_EQ(owner.cleanups, 0);
    EXPECT_EQ(VYN_GetClipboardSequence(), sequence);
    EXPECT_TRUE(VYN_HasClipboardData("image/png"));
}

TEST_F(Clipboard, CleanupRunsExactlyOncePerSet)
{
    Owner first, second, third;
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &first, kMixed, 2));
    // Replacing the data cleans up the first owner at once. The count of 1 cuts the list after the
    // image, so the text type is gone too.
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &second, kMixed, 1));
    EXPECT_EQ(first.cleanups, 1);
    EXPECT_FALSE(VYN_HasClipboardData("text/plain"));
    ASSERT_TRUE(VYN_ClearClipboardData());
    EXPECT_EQ(second.cleanups, 1);
    EXPECT_FALSE(VYN_HasClipboardData("image/png"));
    // Clearing an empty clipboard succeeds but has no owner left to clean up, so the total stays
    // at 2.
    ASSERT_TRUE(VYN_ClearClipboardData());
    EXPECT_EQ(first.cleanups + second.cleanups, 2);

    // Offering the same user data again must not clean up the data being stored.
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &third, kMixed, 2));
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &third, kMixed, 2));
    EXPECT_EQ(third.cleanups, 0);

    // Video shut-down clears the clipboard.
    VYN_Quit();
    // Two sets with the same user data end in a single cleanup, run when the data finally leaves
    // the clipboard.
    EXPECT_EQ(third.cleanups, 1);
    EXPECT_EQ(first.cleanups + second.cleanups, 2);
}

TEST_F(Clipboard, SequenceAdvancesAndSkipsZero)
{
    // The checks are relative to this value, so they hold whatever the sequence starts at.
    const uint32_t before = VYN_GetClipboardSequence();
    ASSERT_TRUE(VYN_SetClipboardText("a"));
    EXPECT_EQ(VYN_GetClipboardSequence(), before + 1);
    ASSERT_TRUE(VYN_ClearClipboardData());
    EXPECT_EQ(VYN_GetClipboardSequence(), before + 2);

    // Puts the counter at its limit directly, since 2^32 changes are out of reach. 0xFFFFFFFF + 1
    // wraps to 0, which is skipped, so the next value is 1; 0 is what the getter returns without
    // video.
    static_cast<ClipboardState *>(Device()->clipboard_state)->sequence = 0xFFFFFFFFu;
    ASSERT_TRUE(VYN_SetClipboardText("b"));
    EXPECT_EQ(VYN_GetClipboardSequence(), 1u);
}

TEST_F(Clipboard, TextRoundTripAndEmptyTextClears)
{
    EXPECT_FALSE(VYN_HasClipboardText());
    char *empty = VYN_GetClipboardText();
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    VYN_free(empty);

    ASSERT_TRUE(VYN_SetClipboardText("h\xC3\xA9llo"));
    EXPECT_TRUE(VYN_HasClipboardText());
    EXPECT_TRUE(VYN_HasClipboardData("text/plain;charset=utf-8"));
    EXPECT_EQ(Take(VYN_GetClipboardText()), "h\xC3\xA9llo");

    Owner owner;
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &owner, kMixed, 2));
    // Empty text acts as a clear: it drops the image type along with the text and runs the owner's
    // cleanup.
    ASSERT_TRUE(VYN_SetClipboardText(""));
    EXPECT_EQ(owner.cleanups, 1);
    EXPECT_FALSE(VYN_HasClipboardText());
    EXPECT_FALSE(VYN_HasClipboardData("image/png"));
    // Null does the same as empty text, and the cleanup is not run a second time.
    ASSERT_TRUE(VYN_SetClipboardText(nullptr));
    EXPECT_EQ(owner.cleanups, 1);
}

TEST_F(Clipboard, UpdatesCarryTheOwnerAndACopyOfTheTypes)
{
    Owner owner;
    // Without a cleanup callback the same owner can be offered again later in the test.
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, nullptr, &owner, kMixed, 2));
    ASSERT_TRUE(VYN_ClearClipboardData());
    ASSERT_TRUE(VYN_SetPrimarySelectionText("sel"));
    const std::vector<SeenClipboard> seen = DrainClipboardEvents();
    // One event each for the set, the clear and the primary selection. All three are the
    // application's own changes; the last two carry no types.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].owner);
    EXPECT_EQ(seen[0].mime_types, (std::vector<std::string>{"image/png", "text/plain"}));
    EXPECT_TRUE(seen[1].owner);
    EXPECT_TRUE(seen[1].mime_types.empty());
    EXPECT_TRUE(seen[2].owner);
    EXPECT_TRUE(seen[2].mime_types.empty());

    // Disabled: nothing is queued and the calls still succeed.
    VYN_SetEventEnabled(VYN_EVENT_CLIPBOARD_UPDATE, false);
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, nullptr, &owner, kMixed, 2));
    EXPECT_TRUE(DrainClipboardEvents().empty());
}

TEST_F(Clipboard, ChangeElsewhereCancelsTheApplicationsData)
{
    Owner owner;
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &owner, kMixed, 2));
    // Discards the event of the set above, so that the single event expected below is the one from
    // the outside change.
    DrainClipboardEvents();
    // Writable arrays, because the update takes a char ** and string literals are const.
    char text_type[] = "text/html";
    char *types[] = {text_type};
    // False marks the change as not the application's own: its data is dropped with one cleanup
    // and the offered types are replaced by this list.
    VYN_PostClipboardUpdate(false, types, 1);
    EXPECT_EQ(owner.cleanups, 1);
    EXPECT_FALSE(VYN_HasClipboardData("image/png"));
    EXPECT_TRUE(VYN_HasClipboardData("text/html")); // offered elsewhere, not by the application
    size_t size = 5;
    // Being listed does not make a type readable. The callback went with the cancelled data, so
    // the call gives null and a size of 0.
    EXPECT_EQ(VYN_GetClipboardData("text/html", &size), nullptr);
    EXPECT_EQ(size, 0u);
    const std::vector<SeenClipboard> seen = DrainClipboardEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].owner);
    EXPECT_EQ(seen[0].mime_types, (std::vector<std::string>{"text/html"}));

    VYN_PostClipboardUpdate(false, nullptr, 0); // as the Android host reports it
    size_t count = 9;
    VYN_free(VYN_GetClipboardMimeTypes(&count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(owner.cleanups, 1);
}

TEST_F(Clipboard, TypesOfferedElsewhereBeforeAnyUseAreKnown)
{
    // The platform can report a change before the application ever touched the clipboard.
    char text_type[] = "text/plain";
    char *types[] = {text_type};
    // This is the first clipboard call of the test, so the types have to be kept even though
    // nothing was set or read before.
    VYN_PostClipboardUpdate(false, types, 1);
    EXPECT_TRUE(VYN_HasClipboardData("text/plain"));
    size_t count = 0;
    char **listed = VYN_GetClipboardMimeTypes(&count);
    ASSERT_NE(listed, nullptr);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(listed[0], "text/plain");
    VYN_free(listed);
}

TEST_F(Clipboard, PrimarySelectionIsKeptByTheLibrary)
{
    EXPECT_FALSE(VYN_HasPrimarySelectionText());
    EXPECT_EQ(Take(VYN_GetPrimarySelectionText()), "");
    ASSERT_TRUE(VYN_SetPrimarySelectionText("picked"));
    EXPECT_TRUE(VYN_HasPrimarySelectionText());
    EXPECT_EQ(Take(VYN_GetPrimarySelectionText()), "picked");
    EXPECT_FALSE(VYN_HasClipboardText()); // apart from the clipboard
    // Null empties the selection, after which reading gives an empty string again, not null.
    ASSERT_TRUE(VYN_SetPrimarySelectionText(nullptr));
    EXPECT_FALSE(VYN_HasPrimarySelectionText());
    EXPECT_EQ(Take(VYN_GetPrimarySelectionText()), "");
}

// ---- a driver that only handles text

std::vector<std::string> g_published;
// When false, TextOnlySet still records the text and then fails with "host refused".
bool g_publish_result = true;
// Stands for the platform's clipboard. TextOnlySet does not write it, so a text set through the
// library does not read back unless a test stores it here.
std::string g_driver_text;
// Lets a test prove that a read never reached the driver.
int g_driver_gets = 0;

bool TextOnlySet(VideoDevice *, const char *text)
{
    g_published.emplace_back(text);
    if (!g_publish_result) {
        VYN_SetError("host refused");
    }
    return g_publish_result;
}
// Returns a fresh copy on each call, because the caller takes it over. An empty text still gives
// an allocated block holding only the terminator.
char *TextOnlyGet(VideoDevice *)
{
    ++g_driver_gets;
    return VYN_strdup(g_driver_text.c_str());
}
bool TextOnlyHas(VideoDevice *)
{
    return !g_driver_text.empty();
}

// Turns the dummy device into a driver that knows only text. The globals outlive each test, so
// they are reset here.
class TextOnlyDriver : public DummyVideo {
protected:
    void SetUp() override
    {
        // Must come first: the callbacks below are written into the device that this creates.
        DummyVideo::SetUp();
        g_published.clear();
        g_publish_result = true;
        g_driver_text.clear();
        g_driver_gets = 0;
        Device()->SetClipboardText = TextOnlySet;
        Device()->GetClipboardText = TextOnlyGet;
        Device()->HasClipboardText = TextOnlyHas;
    }
};

TEST_F(TextOnlyDriver, PublishesTheTextTypeOfAMixedList)
{
    Owner owner;
    owner.text = "from owner";
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &owner, kMixed, 2));
    // The image comes first in the list, yet the driver gets the text, and one set publishes it
    // once.
    ASSERT_EQ(g_published.size(), 1u);
    EXPECT_EQ(g_published[0], "from owner");

    // No text type the owner can produce, or no types at all: an empty text.
    const char *images[] = {"image/png", "text/unknown-to-owner"};
    owner.text.clear();
    Owner silent;
    // The callback returns null for both types, so an empty text is published. The clear below
    // publishes another, which makes three entries with the first.
    ASSERT_TRUE(VYN_SetClipboardData(
        [](void *, const char *, size_t *) -> const void * { return nullptr; }, nullptr, &silent, images, 2));
    ASSERT_TRUE(VYN_ClearClipboardData());
    EXPECT_EQ(g_published, (std::vector<std::string>{"from owner", "", ""}));
}

TEST_F(TextOnlyDriver, ReadsTextFromTheDriverAndDropsEmptyText)
{
    size_t size = 9;
    EXPECT_EQ(VYN_GetClipboardData("text/plain", &size), nullptr); // empty text is freed (leak check)
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(VYN_HasClipboardText());
    EXPECT_EQ(Take(VYN_GetClipboardText()), "");

    g_driver_text = "platform";
    EXPECT_TRUE(VYN_HasClipboardText());
    auto *text = static_cast<char *>(VYN_GetClipboardData("text/plain", &size));
    ASSERT_NE(text, nullptr);
    // The size leaves out the terminator: "platform" has 8 letters.
    EXPECT_EQ(size, 8u);
    EXPECT_STREQ(text, "platform");
    VYN_free(text);
    EXPECT_EQ(Take(VYN_GetClipboardText()), "platform");

    // Other types still come from the application's own data.
    Owner owner;
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, nullptr, &owner, kMixed, 2));
    // Reset after the set, so that the count covers only the image read below.
    g_driver_gets = 0;
    void *png = VYN_GetClipboardData("image/png", &size);
    EXPECT_NE(png, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(g_driver_gets, 0);
    VYN_free(png);
}

TEST_F(TextOnlyDriver, RefusalFailsTheCallButTheDataStays)
{
    g_publish_result = false;
    Owner owner;
    // The false result does not undo the set: both types stay listed and the owner is not cleaned
    // up.
    EXPECT_FALSE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &owner, kMixed, 2));
    EXPECT_STREQ(VYN_GetError(), "host refused");
    size_t count = 0;
    VYN_free(VYN_GetClipboardMimeTypes(&count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(owner.cleanups, 0);

    // The text convenience owns its copy whatever the driver says (leak check).
    EXPECT_FALSE(VYN_SetClipboardText("kept"));
    EXPECT_EQ(owner.cleanups, 1);
}

TEST_F(Clipboard, DriverWithoutTextTypesHasNoText)
{
    // A lambda without captures converts to the driver's function pointer. With no text types from
    // the driver there is no name to look text up under or to offer it by.
    Device()->GetTextMimeTypes = [](VideoDevice *, size_t *count) -> char ** {
        *count = 0;
        return nullptr;
    };
    EXPECT_FALSE(VYN_HasClipboardText());
    EXPECT_EQ(Take(VYN_GetClipboardText()), "");
    EXPECT_FALSE(VYN_SetClipboardText("no types")); // nothing to offer it under (leak check)
    EXPECT_STREQ(VYN_GetError(), "Invalid parameters");
}

// ---- allocation failure while copying the MIME types

int g_allocations_left = -1; // < 0: no limit

// The three limited allocators share one counter: a positive value allows that many allocations,
// then each one fails until the counter is set again. A negative value is never counted down.
void *VYNCALL LimitedMalloc(size_t size)
{
    if (g_allocations_left == 0) {
        return nullptr;
    }
    if (g_allocations_left > 0) {
        --g_allocations_left;
    }
    return std::malloc(size);
}
void *VYNCALL LimitedCalloc(size_t n, size_t size)
{
    if (g_allocations_left == 0) {
        return nullptr;
    }
    if (g_allocations_left > 0) {
        --g_allocations_left;
    }
    return std::calloc(n, size);
}
void *VYNCALL LimitedRealloc(void *p, size_t size)
{
    if (g_allocations_left == 0) {
        return nullptr;
    }
    if (g_allocations_left > 0) {
        --g_allocations_left;
    }
    return std::realloc(p, size);
}

TEST(ClipboardOutOfMemory, CopyFailureClearsAndRunsTheNewCleanupOnce)
{
    VYN_malloc_func m;
    VYN_calloc_func c;
    VYN_realloc_func r;
    VYN_free_func f;
    // Saved for the end of the test. The limited functions are installed before video starts, so
    // the library's blocks come from std::malloc and its relatives and match std::free.
    VYN_GetMemoryFunctions(&m, &c, &r, &f);
    ASSERT_TRUE(VYN_SetMemoryFunctions(LimitedMalloc, LimitedCalloc, LimitedRealloc, std::free));
    ASSERT_TRUE(video_test::StartVideo("dummy"));
    Owner old_owner, new_owner;
    ASSERT_TRUE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &old_owner, kMixed, 2));
    DrainTypes();
    const char *many[] = {"a/1", "a/2", "a/3", "a/4"};
    g_allocations_left = 0; // the copy of the list is the first allocation
    // The old data is already gone when the copy fails, so both cleanups run: the old one because
    // it was replaced, the new one because its data could not be stored. The clipboard is left
    // empty.
    EXPECT_FALSE(VYN_SetClipboardData(OwnerData, OwnerCleanup, &new_owner, many, 4));
    // Lifted at once, since the list request below has to allocate again.
    g_allocations_left = -1;
    EXPECT_STREQ(VYN_GetError(), "Out of memory");
    EXPECT_EQ(old_owner.cleanups, 1);
    EXPECT_EQ(new_owner.cleanups, 1);
    size_t count = 9;
    VYN_free(VYN_GetClipboardMimeTypes(&count));
    EXPECT_EQ(count, 0u);
    DrainTypes();
    VYN_Quit();
    EXPECT_EQ(new_owner.cleanups, 1);
    // Restored only after shut-down, because blocks from the limited allocators must go back to
    // std::free.
    ASSERT_TRUE(VYN_SetMemoryFunctions(m, c, r, f));
}

} // namespace
