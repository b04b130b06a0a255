// The bridge in a process without a Java VM: the lifecycle queue's rules, and the clean
// answers every service gives when there is no host.
#include <gtest/gtest.h>
#include <vyn_standin/log_capture.h>

#include <string>
#include <vector>

#include "VYN_internal.h"
#include "android/jni_bridge.h"
#include "android/jni_internal.h"

namespace {

// ---- lifecycle queue

class LifecycleQueue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Android_SetupLifecycle()); }
    // Also runs after a test that has already shut the queue down, so two shutdowns in a row must
    // work.
    void TearDown() override { Android_QuitLifecycle(); }
    std::vector<uint32_t> Pending()
    {
        uint32_t commands[8];
        const int n = Android_GetPendingLifecycleCommands(commands, 8);
        // The count is capped at 8 so that the vector can't read past the array, whatever number
        // the call reports.
        return std::vector<uint32_t>(commands, commands + (n < 8 ? n : 8));
    }
};

constexpr uint32_t W = VYN_ANDROID_LIFECYCLE_WAKE, P = VYN_ANDROID_LIFECYCLE_PAUSE,
                   R = VYN_ANDROID_LIFECYCLE_RESUME, L = VYN_ANDROID_LIFECYCLE_LOWMEMORY,
                   D = VYN_ANDROID_LIFECYCLE_DESTROY;

TEST_F(LifecycleQueue, PostingRules)
{
    // A row gives the posts in order and what must remain. { W, P, L, D } leaves D alone while {
    // D, L } keeps both, so a destroy removes what came before it and not what follows. Seven
    // pauses fill the five slots because repeated pauses are not merged, unlike repeated wake-ups
    // and low-memory commands.
    const struct {
        std::vector<uint32_t> posted, pending;
    } cases[] = {
        { { P, R }, {} },                 // a pause and a resume cancel out
        { { R, P }, {} },
        { { L, P, R }, { L } },           // ... and leave the rest as it was
        { { W, W, W }, { W } },           // one wake-up at a time
        { { L, L }, { L } },
        { { W, P, L, D }, { D } },        // a destroy replaces everything pending
        { { D, L }, { D, L } },
        { { P, P, P, P, P, P, P }, { P, P, P, P, P } }, // five slots, never more
        { { 5, 99 }, {} },                // unknown commands are ignored
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(Android_SetupLifecycle()); // a new activity starts empty
        for (uint32_t command : c.posted) {
            Android_PostLifecycleCommand(command);
        }
        // Several rows have two posts, so the printed vectors, rather than the count, tell which
        // row failed.
        EXPECT_EQ(Pending(), c.pending) << "case with " << c.posted.size() << " posts";
    }
}

TEST_F(LifecycleQueue, TakeSkipsCancelledCommandsAndTimesOut)
{
    Android_PostLifecycleCommand(P);
    Android_PostLifecycleCommand(R); // the pause's signal stays behind
    uint32_t command = 77;
    // The queue is empty although a signal is left over. A take that trusted the signal would
    // return a command that is gone, so both the immediate and the timed call must report false.
    EXPECT_FALSE(Android_TakeLifecycleCommand(&command, 0));
    EXPECT_FALSE(Android_TakeLifecycleCommand(&command, 5 * VYN_NS_PER_MS));
    Android_PostLifecycleCommand(L);
    // The destroy drops the low-memory command posted just before it, and the wake-up is queued
    // behind the destroy. Three posts thus leave two commands, D and then W, and the last take
    // must fail even if signals remain.
    Android_PostLifecycleCommand(D);
    Android_PostLifecycleCommand(W);
    ASSERT_TRUE(Android_TakeLifecycleCommand(&command, -1));
    EXPECT_EQ(command, D);
    ASSERT_TRUE(Android_TakeLifecycleCommand(&command, 0));
    EXPECT_EQ(command, W);
    EXPECT_FALSE(Android_TakeLifecycleCommand(&command, 0));
}

TEST_F(LifecycleQueue, ASecondActivityKeepsTheSameLocks)
{
    // Kept to compare addresses later: a new mutex with equal behaviour would still fail this
    // test, since another thread could be using the old one.
    VYN_Mutex *activity_mutex = Android_ActivityMutex;
    ASSERT_NE(activity_mutex, nullptr);
    Android_PostLifecycleCommand(L);
    // The application thread may still sleep in the semaphore of the first activity: it
    // must see what the second activity posts.
    ASSERT_TRUE(Android_SetupLifecycle());
    EXPECT_EQ(Android_ActivityMutex, activity_mutex);
    // The low-memory command of the first activity must not reach the second.
    EXPECT_TRUE(Pending().empty());
    uint32_t command = 0;
    VYN_Thread *poster = VYN_CreateThread(
        [](void *) -> int {
            Android_PostLifecycleCommand(VYN_ANDROID_LIFECYCLE_RESUME);
            return 0;
        },
        "poster", nullptr);
    // The poster may run before or after this call begins. With -1 the take has to wait for the
    // command, so both orders must end with R.
    ASSERT_TRUE(Android_TakeLifecycleCommand(&command, -1));
    EXPECT_EQ(command, R);
    // Joining here ends the poster's work before the queue is shut down below.
    VYN_WaitThread(poster, nullptr);
    // Shutdown empties the queue but keeps the locks for natives that still arrive.
    Android_PostLifecycleCommand(L);
    Android_QuitLifecycle();
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(Android_ActivityMutex, activity_mutex);
    // A post after the shutdown is still accepted and can be read back, because the queue stays
    // usable without a new setup.
    Android_PostLifecycleCommand(P);
    EXPECT_EQ(Pending(), std::vector<uint32_t>{ P });
}

// ---- no Java VM: clean answers

class NoJava : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

TEST_F(NoJava, QueriesAnswerWithoutJavaOrLogSpam)
{
    // Starts the count at zero, so the final check covers the queries of this test alone.
    vyn_standin_log_clear();
    EXPECT_EQ(VYN_GetAndroidJNIEnv(), nullptr);
    EXPECT_EQ(VYN_GetAndroidActivity(), nullptr);
    EXPECT_FALSE(VYN_IsChromebook());
    EXPECT_FALSE(VYN_IsDeXMode());
    EXPECT_EQ(VYN_GetAndroidInternalStoragePath(), nullptr);
    EXPECT_EQ(VYN_GetAndroidExternalStoragePath(), nullptr);
    EXPECT_EQ(VYN_GetAndroidCachePath(), nullptr);
    EXPECT_EQ(VYN_GetAndroidExternalStorageState(), 0u);
    // Both start at 0, so the -1 expected below proves that the call wrote to them.
    int seconds = 0, percent = 0;
    EXPECT_EQ(VYN_GetPowerInfo(&seconds, &percent), VYN_POWERSTATE_UNKNOWN);
    EXPECT_EQ(seconds, -1);
    EXPECT_EQ(percent, -1);
    EXPECT_FALSE(VYN_ShowAndroidToast("t", 0, 0, 0, 0));
    EXPECT_FALSE(VYN_SendAndroidMessage(0x8000, 1));
    // Has no result to check; it must return without a host and leave the log empty.
    VYN_SendAndroidBackButton();
    EXPECT_FALSE(VYN_OpenURL("https://example.org/"));
    EXPECT_EQ(vyn_standin_log_count(), 0);
}

void VYNCALL NeverCalled(void *called, const char *, bool)
{
    *static_cast<bool *>(called) = true;
}

TEST_F(NoJava, APermissionRequestWithoutHostFails)
{
    bool called = false;
    EXPECT_FALSE(VYN_RequestAndroidPermission("android.permission.CAMERA", NeverCalled, &called));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    // One below the 0x8000 sent in the test above. This value is refused for itself, and the error
    // names the parameter instead of the missing host.
    EXPECT_FALSE(VYN_SendAndroidMessage(0x7FFF, 1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'command' is invalid");
}

TEST_F(NoJava, LocalesFromTheHint)
{
    struct Expect {
        const char *language, *country;
    };
    // Blanks around an entry are dropped, and a missing country is null. A trailing comma counts:
    // "en," gives two locales, the second with a null language.
    const struct {
        const char *hint;
        std::vector<Expect> locales;
    } cases[] = {
        { "en_US, fr", { { "en", "US" }, { "fr", nullptr } } },
        { "  de_DE", { { "de", "DE" } } },
        { "en,", { { "en", nullptr }, { nullptr, nullptr } } },
        { "ja ,pt_BR ", { { "ja", nullptr }, { "pt", "BR" } } },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(VYN_SetHint("VYN_PREFERRED_LOCALES", c.hint));
        int count = -1;
        VYN_Locale **locales = VYN_GetPreferredLocales(&count);
        ASSERT_NE(locales, nullptr) << c.hint;
        ASSERT_EQ(count, static_cast<int>(c.locales.size())) << c.hint;
        for (int i = 0; i < count; ++i) {
            // EXPECT_STREQ treats two null pointers as equal and null as different from "", so
            // absent parts are told apart from empty ones.
            EXPECT_STREQ(locales[i]->language, c.locales[i].language) << c.hint << " #" << i;
            EXPECT_STREQ(locales[i]->country, c.locales[i].country) << c.hint << " #" << i;
        }
        // The list ends with a null pointer in addition to the count, and a single VYN_free
        // releases it.
        EXPECT_EQ(locales[count], nullptr);
        VYN_free(locales);
    }
    // A hint with nothing but blanks gives no list at all, unlike "en,", whose empty second entry
    // is reported. The count starts at -1 to show that it is set to 0 even then.
    for (const char *empty : { "", "   \t" }) {
        ASSERT_TRUE(VYN_SetHint("VYN_PREFERRED_LOCALES", empty));
        int count = -1;
        EXPECT_EQ(VYN_GetPreferredLocales(&count), nullptr);
        EXPECT_EQ(count, 0);
    }
    // Longer than the 127 characters kept: cut, not overrun.
    const std::string longer = "aa_BB," + std::string(200, 'x');
    ASSERT_TRUE(VYN_SetHint("VYN_PREFERRED_LOCALES", longer.c_str()));
    int count = 0;
    VYN_Locale **locales = VYN_GetPreferredLocales(&count);
    ASSERT_NE(locales, nullptr);
    ASSERT_EQ(count, 2);
    // The hint has 206 characters and 127 are kept. "aa_BB," uses 6 of them, which leaves 121 of
    // the 200 x's for the second language.
    EXPECT_EQ(std::string(locales[1]->language), std::string(127 - 6, 'x'));
    VYN_free(locales);
}

// The starting values differ from what a failed dialog reports, a null list and filter -1, so a
// callback that didn't run can't pass for one that did.
struct DialogResult {
    int calls = 0;
    bool null_list = false;
    int filter = -2;
    std::string error;
};

void VYNCALL OnDialog(void *userdata, const char *const *filelist, int filter)
{
    DialogResult *r = static_cast<DialogResult *>(userdata);
    ++r->calls;
    r->null_list = filelist == nullptr;
    r->filter = filter;
    // Copied while the callback runs, because later library calls can replace the error text.
    r->error = VYN_GetError();
}

TEST_F(NoJava, FileDialogArgumentsAreCheckedBeforeTheHost)
{
    const char kBadChar[] = "Invalid dialog file filters: Invalid character in pattern (Only [a-zA-Z0-9_.-] allowed, or a single *)";
    const char kEmpty[] = "Invalid dialog file filters: Empty pattern not allowed";
    const char kNoHost[] = "That operation is not supported";
    // Well-formed patterns get as far as the missing host; malformed ones are refused first. "*"
    // passes alone but not inside "*.png". A leading, doubled or trailing semicolon leaves an
    // empty pattern, and a null pattern is treated as an empty one.
    const struct {
        const char *pattern;
        const char *error;
    } cases[] = {
        { "png;jpg", kNoHost }, { "*", kNoHost },       { "tar.gz;a-b_c", kNoHost },
        { "*.png", kBadChar },  { "png jpg", kBadChar }, { ";png", kEmpty },
        { "png;;jpg", kEmpty }, { "png;", kEmpty },      { "", kEmpty },
        { nullptr, kEmpty },
    };
    for (const auto &c : cases) {
        const VYN_DialogFileFilter filter = { "name", c.pattern };
        DialogResult r;
        // The result is read straight after this call, so on these failures the callback must have
        // run before it returns.
        VYN_ShowOpenFileDialog(OnDialog, &r, nullptr, &filter, 1, nullptr, false);
        EXPECT_EQ(r.calls, 1);
        EXPECT_TRUE(r.null_list);
        EXPECT_EQ(r.filter, -1);
        EXPECT_EQ(r.error, c.error) << (c.pattern ? c.pattern : "(null)");
    }

    const VYN_DialogFileFilter good = { "Images", "png" };
    const VYN_PropertiesID props = VYN_CreateProperties();
    ASSERT_NE(props, 0u);
    ASSERT_TRUE(VYN_SetPointerProperty(props, VYN_PROP_FILE_DIALOG_FILTERS_POINTER, const_cast<VYN_DialogFileFilter *>(&good)));
    // Shared by the remaining calls, so calls keeps adding up: three property dialogs reach 3, the
    // one without a callback leaves it there, and the folder dialog makes it 4.
    DialogResult r;
    VYN_ShowFileDialogWithProperties(VYN_FILEDIALOG_OPENFILE, OnDialog, &r, props);
    EXPECT_EQ(r.error, "Set filter pointers, but didn't set number of filters (VYN_PROP_FILE_DIALOG_NFILTERS_NUMBER)");
    // The errors appear one at a time: first the count is missing, then it is negative, and once
    // it is 1 the unknown dialog type is what remains to be reported.
    ASSERT_TRUE(VYN_SetNumberProperty(props, VYN_PROP_FILE_DIALOG_NFILTERS_NUMBER, -5));
    VYN_ShowFileDialogWithProperties(VYN_FILEDIALOG_OPENFILE, OnDialog, &r, props);
    EXPECT_EQ(r.error, "Parameter 'nfilters' is invalid");
    ASSERT_TRUE(VYN_SetNumberProperty(props, VYN_PROP_FILE_DIALOG_NFILTERS_NUMBER, 1));
    VYN_ShowFileDialogWithProperties(static_cast<VYN_FileDialogType>(7), OnDialog, &r, props);
    EXPECT_EQ(r.error, "Unsupported file dialog type: 7");
    VYN_ShowFileDialogWithProperties(VYN_FILEDIALOG_OPENFILE, nullptr, &r, props); // no callback: nothing
    EXPECT_EQ(r.calls, 3);
    VYN_DestroyProperties(props);

    VYN_ShowOpenFolderDialog(OnDialog, &r, nullptr, nullptr, true);
    EXPECT_EQ(r.calls, 4);
    EXPECT_EQ(r.error, "That operation is not supported");
    // The host is as absent as before, yet the error changes, which shows that the driver hint is
    // checked ahead of the host.
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_FILE_DIALOG_DRIVER, "any"));
    VYN_ShowSaveFileDialog(OnDialog, &r, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(r.error, "File dialog driver unsupported (don't set VYN_HINT_FILE_DIALOG_DRIVER)");
}

} // namespace
