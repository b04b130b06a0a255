// The object registry, handle validation, IDs, pooled strings and the standard messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "VYN_internal.h"

namespace {

// Exercises the internal registry that maps object addresses to kinds, together with the helpers
// for IDs, pooled strings and standard messages. The fixture sends log output into this record,
// which lets tests read the lines written about leaked objects and chosen backends. The registered
// objects are mostly plain addresses inside the fixture, since the tests need distinct pointers
// rather than real windows or joysticks. Each fixture test ends with VYN_Quit, so the next one
// starts without its objects.
struct CapturedLog {
    std::vector<std::string> lines;
};

void VYNCALL CaptureLog(void *userdata, int category, VYN_LogPriority priority, const char *message)
{
    // Other categories and priorities are dropped, so unrelated messages can't disturb a test that
    // counts lines.
    if (category == VYN_LOG_CATEGORY_SYSTEM && priority == VYN_LOG_PRIORITY_DEBUG) {
        static_cast<CapturedLog *>(userdata)->lines.emplace_back(message);
    }
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old output has to be read before it is replaced, or TearDown would have nothing to
        // put back.
        VYN_GetLogOutputFunction(&saved_output_, &saved_userdata_);
        VYN_SetLogOutputFunction(CaptureLog, &log_);
        // The messages under test have debug priority, so the category has to let that level
        // through to reach CaptureLog.
        VYN_SetLogPriority(VYN_LOG_CATEGORY_SYSTEM, VYN_LOG_PRIORITY_DEBUG);
    }
    void TearDown() override
    {
        // Quit runs while the capture is still installed, so what it logs lands in log_. The old
        // output is put back afterwards, because log_ ends with the fixture and must not be
        // written to later.
        VYN_Quit();
        VYN_SetLogOutputFunction(saved_output_, saved_userdata_);
    }

    // Distinct 16-byte aligned addresses, like the heap objects the registry holds.
    void *Object(int i) { return &objects_[i]; }

    CapturedLog log_;
    struct alignas(16) FakeObject {
        char bytes[16];
    };
    // Only the addresses matter; the contents are never read. Indexes passed to Object must stay
    // below 64.
    FakeObject objects_[64];

private:
    VYN_LogOutputFunction saved_output_ = nullptr;
    void *saved_userdata_ = nullptr;
};

TEST_F(RegistryTest, RegisteredObjectIsValidOnlyAsItsKind)
{
    ASSERT_TRUE(VYN_RegisterObject(Object(0), VYN_OBJECT_JOYSTICK, true));
    EXPECT_TRUE(VYN_IsObjectRegistered(Object(0), VYN_OBJECT_JOYSTICK));
    EXPECT_FALSE(VYN_IsObjectRegistered(Object(0), VYN_OBJECT_GAMEPAD));
    EXPECT_TRUE(VYN_ObjectValid(Object(0), VYN_OBJECT_JOYSTICK));
    EXPECT_FALSE(VYN_ObjectValid(Object(0), VYN_OBJECT_GAMEPAD));
    EXPECT_FALSE(VYN_IsObjectRegistered(Object(1), VYN_OBJECT_JOYSTICK));

    // Registering again replaces the kind.
    ASSERT_TRUE(VYN_RegisterObject(Object(0), VYN_OBJECT_GAMEPAD, true));
    EXPECT_TRUE(VYN_IsObjectRegistered(Object(0), VYN_OBJECT_GAMEPAD));
    EXPECT_FALSE(VYN_IsObjectRegistered(Object(0), VYN_OBJECT_JOYSTICK));

    // The last argument selects the action: true registers, false removes.
    ASSERT_TRUE(VYN_RegisterObject(Object(0), VYN_OBJECT_GAMEPAD, false));
    EXPECT_FALSE(VYN_IsObjectRegistered(Object(0), VYN_OBJECT_GAMEPAD));
    EXPECT_FALSE(VYN_ObjectValid(Object(0), VYN_OBJECT_GAMEPAD));
    // Unregistering an unknown object is harmless.
    EXPECT_TRUE(VYN_RegisterObject(Object(2), VYN_OBJECT_WINDOW, false));
}

TEST_F(RegistryTest, NullIsNeverValid)
{
    EXPECT_FALSE(VYN_ObjectValid(nullptr, VYN_OBJECT_WINDOW));
    EXPECT_FALSE(VYN_IsObjectRegistered(nullptr, VYN_OBJECT_WINDOW));
    // This value selects the light checks, under which an unregistered pointer passes. Null still
    // has to be refused.
    ASSERT_TRUE(VYN_SetHint("VYN_INVALID_PARAM_CHECKS", "1"));
    EXPECT_FALSE(VYN_ObjectValid(nullptr, VYN_OBJECT_WINDOW));
    VYN_ResetHint("VYN_INVALID_PARAM_CHECKS");
}

struct ChecksCase {
    const char *hint;  // NULL: unset
    // True when a handle that is no longer registered has to be refused.
    bool full_checks;
};

// Combines the log-capturing fixture with a parameter, so SetUp and TearDown run for each hint
// value.
class RegistryParamChecksTest : public RegistryTest, public ::testing::WithParamInterface<ChecksCase> {};

// A destroyed (unregistered) handle passes validation only when the hint asks for light checks.
TEST_P(RegistryParamChecksTest, HintSelectsFullOrNullOnlyChecks)
{
    ASSERT_TRUE(VYN_RegisterObject(Object(3), VYN_OBJECT_WINDOW, true));
    // Registering and then removing leaves an address that is not null but no longer known, the
    // one input on which the two kinds of check differ.
    ASSERT_TRUE(VYN_RegisterObject(Object(3), VYN_OBJECT_WINDOW, false));
    if (GetParam().hint) {
        ASSERT_TRUE(VYN_SetHint("VYN_INVALID_PARAM_CHECKS", GetParam().hint));
    } else {
        VYN_ResetHint("VYN_INVALID_PARAM_CHECKS");
    }
    EXPECT_EQ(VYN_ObjectValid(Object(3), VYN_OBJECT_WINDOW), !GetParam().full_checks);
    VYN_ResetHint("VYN_INVALID_PARAM_CHECKS");
    // With the hint reset, the same handle is refused at once. The setting takes effect without a
    // restart, unlike a value cached until quit.
    EXPECT_FALSE(VYN_ObjectValid(Object(3), VYN_OBJECT_WINDOW));
}

// "1", "0" and "10" select the light checks. "2", an empty text and a word behave as if the hint
// were unset.
INSTANTIATE_TEST_SUITE_P(HintValues, RegistryParamChecksTest,
                         ::testing::Values(ChecksCase{ nullptr, true }, ChecksCase{ "1", false },
                                           ChecksCase{ "0", false }, ChecksCase{ "10", false },
                                           ChecksCase{ "2", true }, ChecksCase{ "", true },
                                           ChecksCase{ "full", true }),
                         [](const auto &info) {
                             const char *hint = info.param.hint;
                             if (!hint) {
                                 return std::string("Unset");
                             }
                             // Unset and empty are separate cases and need separate names, because
                             // test names within a suite must be unique.
                             return *hint ? "Value" + std::string(hint) : std::string("Empty");
                         });

TEST_F(RegistryTest, ListObjectsCountsAllButStoresUpToCapacity)
{
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(VYN_RegisterObject(Object(i), VYN_OBJECT_TRAY, true));
    }
    // An object of another kind, which the tray count below must leave out.
    ASSERT_TRUE(VYN_RegisterObject(Object(10), VYN_OBJECT_WINDOW, true));
    void *found[8] = {};
    // The result is the full count of 5 although 3 pointers fit, so a caller can tell that its
    // array was too small.
    EXPECT_EQ(VYN_ListObjects(VYN_OBJECT_TRAY, found, 3), 5);
    // A set merges duplicates, so a size of 3 shows that three different objects were stored.
    std::set<void *> listed(found, found + 3);
    EXPECT_EQ(listed.size(), 3u);
    for (void *p : listed) {
        EXPECT_TRUE(VYN_IsObjectRegistered(p, VYN_OBJECT_TRAY));
    }
    // Still null from the initialisation: nothing was written past the given capacity.
    EXPECT_EQ(found[3], nullptr);
    EXPECT_EQ(VYN_ListObjects(VYN_OBJECT_TRAY, found, 8), 5);
    EXPECT_EQ(std::set<void *>(found, found + 5).size(), 5u);
    EXPECT_EQ(VYN_ListObjects(VYN_OBJECT_WINDOW, found, 8), 1);
    EXPECT_EQ(found[0], Object(10));
    EXPECT_EQ(VYN_ListObjects(VYN_OBJECT_SENSOR, found, 8), 0);
}

TEST_F(RegistryTest, ManyObjectsStayDistinct)
{
    // Keeps the blocks allocated for the whole test. A freed block could be handed out again at
    // the same address, and registering it would replace an entry instead of adding one.
    std::vector<std::unique_ptr<char[]>> heap;
    for (int i = 0; i < 2000; ++i) {
        heap.emplace_back(new char[32]);
        ASSERT_TRUE(VYN_RegisterObject(heap.back().get(), i % 2 ? VYN_OBJECT_TEXTURE : VYN_OBJECT_RENDERER, true));
    }
    for (int i = 0; i < 2000; ++i) {
        EXPECT_TRUE(VYN_IsObjectRegistered(heap[i].get(), i % 2 ? VYN_OBJECT_TEXTURE : VYN_OBJECT_RENDERER)) << i;
    }
    // Odd indexes are textures, so half of the 2000 objects count.
    EXPECT_EQ(VYN_ListObjects(VYN_OBJECT_TEXTURE, nullptr, 0), 1000);
    for (int i = 0; i < 2000; ++i) {
        // Even objects were registered as renderers, yet removal is expected to succeed for them
        // with the texture kind too.
        ASSERT_TRUE(VYN_RegisterObject(heap[i].get(), VYN_OBJECT_TEXTURE, false));
    }
    EXPECT_EQ(VYN_ListObjects(VYN_OBJECT_TEXTURE, nullptr, 0), 0);
}

TEST_F(RegistryTest, QuitLogsLeakedObjectsAndForgetsThem)
{
    ASSERT_TRUE(VYN_RegisterObject(Object(4), VYN_OBJECT_RENDERER, true));
    ASSERT_TRUE(VYN_RegisterObject(Object(5), VYN_OBJECT_HIDAPI_DEVICE, true));
    // A number outside the named kinds, to reach the "unknown object" text.
    ASSERT_TRUE(VYN_RegisterObject(Object(6), static_cast<VYN_ObjectType>(99), true));
    VYN_QuitObjectRegistry();

    auto logged = [&](const char *name, void *object) {
        char line[128];
        // The pointer is printed with the same %p form as the log line, so the whole line can be
        // compared, address included.
        snprintf(line, sizeof(line), "Leaked %s (%p)", name, object);
        for (const std::string &l : log_.lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(logged("VYN_Renderer", Object(4)));
    EXPECT_TRUE(logged("hidapi device", Object(5)));
    EXPECT_TRUE(logged("unknown object", Object(6)));
    // The leaked entries are gone after the shutdown, so an address used again later doesn't
    // inherit an old kind.
    EXPECT_FALSE(VYN_IsObjectRegistered(Object(4), VYN_OBJECT_RENDERER));
    EXPECT_EQ(VYN_ListObjects(VYN_OBJECT_RENDERER, nullptr, 0), 0);

    // A later registration creates the registry again, empty.
    ASSERT_TRUE(VYN_RegisterObject(Object(7), VYN_OBJECT_SENSOR, true));
    EXPECT_TRUE(VYN_IsObjectRegistered(Object(7), VYN_OBJECT_SENSOR));
    EXPECT_FALSE(VYN_IsObjectRegistered(Object(5), VYN_OBJECT_HIDAPI_DEVICE));

    // Drops the three leak lines from above, so the count below covers just the next two
    // shutdowns.
    log_.lines.clear();
    VYN_QuitObjectRegistry();
    VYN_QuitObjectRegistry();  // a second shutdown finds nothing to do
    // The first shutdown reports the one remaining object, Object(7), and the second adds no line.
    EXPECT_EQ(log_.lines.size(), 1u);
}

TEST_F(RegistryTest, BackendChoiceIsLogged)
{
    VYN_LogBackendChoice("video", "offscreen");
    // A fatal check, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(log_.lines.empty());
    EXPECT_EQ(log_.lines.back(), "VYN chose video backend 'offscreen'");
}

TEST(StandardMessages, InvalidParamAndUnsupported)
{
    EXPECT_FALSE(VYN_SetInvalidParamError("url"));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'url' is invalid");
    EXPECT_FALSE(VYN_SetUnsupportedError());
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    VYN_Quit();
}

TEST(ObjectIDs, AreNonZeroAndIncreasing)
{
    uint32_t previous = VYN_NextObjectID();
    EXPECT_NE(previous, 0u);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t id = VYN_NextObjectID();
        // The exact step of one holds because no other thread takes IDs during this test.
        EXPECT_EQ(id, previous + 1);
        previous = id;
    }
}

TEST(InternThreadString, PoolsOneCopyPerTextAndThread)
{
    EXPECT_EQ(VYN_InternThreadString(nullptr), nullptr);
    const char *empty = VYN_InternThreadString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");

    // A writable array instead of a literal, so that the source can be changed after it has been
    // pooled.
    char source[] = "joystick name";
    const char *copy = VYN_InternThreadString(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_STREQ(copy, "joystick name");
    source[0] = 'J';  // the source changing does not touch the copy
    EXPECT_STREQ(copy, "joystick name");
    // Compares pointers: the same text from another address has to find the pooled copy instead of
    // adding one.
    EXPECT_EQ(VYN_InternThreadString("joystick name"), copy);
    // The source now reads "Joystick name", a different text, so it gets an entry of its own.
    const char *other = VYN_InternThreadString(source);
    EXPECT_STREQ(other, "Joystick name");
    EXPECT_NE(other, copy);

    const char *in_thread = nullptr;
    std::string in_thread_text;
    std::thread t([&] {
        in_thread = VYN_InternThreadString("joystick name");
        // The text is copied while the thread's pool still exists. After the cleanup in_thread is
        // used only for its address.
        in_thread_text = in_thread;
        VYN_CleanupTLS();  // frees that thread's pool
    });
    t.join();
    // The main thread's copy was still allocated when the other thread pooled the text, so equal
    // pointers would mean a shared pool.
    EXPECT_NE(in_thread, copy);
    EXPECT_EQ(in_thread_text, "joystick name");
    // Comes last, after the final use of the pooled pointers.
    VYN_Quit();
}

} // namespace
