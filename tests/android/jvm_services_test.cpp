// The services reached through the Java host: permissions, toasts, messages, the back
// button, URLs, power state, preferred locales and file dialogs.
#include <pthread.h>

#include <string>
#include <vector>

#include "VYN.h"
#include "jvm_support.h"

using namespace jvmtest;

namespace {

// Exercises library services that are carried out by Java code, against a host that records its
// calls. A test calls the public function, compares HostCalls with the expected text and, for
// permissions and dialogs, plays the host's reply back under a request code. Those codes are
// expected to start at 0 in each test, so the order of requests matters. TearDown resets the
// host's answer and locales, which would otherwise carry over to the next test.
const char kActivity[] = "org/libvyn/app/VYNActivity";

class Services : public ::testing::Test {
protected:
    void SetUp() override
    {
        CallVoid(kActivity, "nativeSetupJNI", "()V");
        HostClear();
    }
    void TearDown() override
    {
        VYN_Quit();
        CallVoid(kActivity, "setAnswer", "(Z)V", JNI_TRUE);
        CallVoid(kActivity, "setPreferredLocales", "(Ljava/lang/String;)V", nullptr);
        EXPECT_FALSE(VmWarned()) << VmOutput();
    }
};

// ---- permissions

struct Answer {
    std::string permission;
    bool granted = false;
    std::string java_thread;
    int calls = 0;
};

// A JNIEnv belongs to one thread, and this runs inside the callback on whichever thread delivered
// the answer, so the env is fetched afresh instead of using the test's own. A Java exception is
// cleared and turned into a marker text, which then fails the name comparison.
std::string JavaThreadName()
{
    JNIEnv *e = static_cast<JNIEnv *>(VYN_GetAndroidJNIEnv());
    jclass cls = e->FindClass("java/lang/Thread");
    jobject thread = e->CallStaticObjectMethod(cls, e->GetStaticMethodID(cls, "currentThread", "()Ljava/lang/Thread;"));
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return "<exception>";
    }
    jstring name = static_cast<jstring>(e->CallObjectMethod(thread, e->GetMethodID(cls, "getName", "()Ljava/lang/String;")));
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return "<exception>";
    }
    const char *chars = e->GetStringUTFChars(name, nullptr);
    std::string text = chars;
    e->ReleaseStringUTFChars(name, chars);
    e->DeleteLocalRef(name);
    e->DeleteLocalRef(thread);
    e->DeleteLocalRef(cls);
    return text;
}

// Copies the outcome into the struct behind userdata. There is no lock: the tests read it once
// AnswerOnJavaThread returns and rely on delivery being finished by then.
void VYNCALL OnPermission(void *userdata, const char *permission, bool granted)
{
    Answer *answer = static_cast<Answer *>(userdata);
    answer->permission = permission;
    answer->granted = granted;
    answer->java_thread = JavaThreadName();
    ++answer->calls;
}

// Has the host answer from another Java thread, which the tests expect to be named after the code,
// such as answer-1 for code 1.
void AnswerOnJavaThread(int code, bool granted)
{
    CallString("org/libvyn/test/Host", "answerPermissionOnThread", "(IZ)Ljava/lang/String;", code, jboolean(granted));
}

TEST_F(Services, PermissionAnswersReachTheirOwnRequestOnTheAnsweringThread)
{
    Answer camera, audio;
    ASSERT_TRUE(VYN_RequestAndroidPermission("android.permission.CAMERA", OnPermission, &camera)) << VYN_GetError();
    ASSERT_TRUE(VYN_RequestAndroidPermission("android.permission.RECORD_AUDIO", OnPermission, &audio));
    EXPECT_EQ(HostCalls(), "requestPermission(android.permission.CAMERA,0)\n"
                           "requestPermission(android.permission.RECORD_AUDIO,1)");
    AnswerOnJavaThread(99, true); // unknown: nothing happens
    // Code 1 is answered before code 0, so matching answers by arrival order would hand camera the
    // refusal.
    AnswerOnJavaThread(1, false);
    AnswerOnJavaThread(0, true);
    AnswerOnJavaThread(0, false); // answered already
    EXPECT_EQ(camera.calls, 1);
    EXPECT_EQ(camera.permission, "android.permission.CAMERA");
    EXPECT_TRUE(camera.granted);
    EXPECT_EQ(camera.java_thread, "answer-0");
    EXPECT_EQ(audio.calls, 1);
    EXPECT_EQ(audio.permission, "android.permission.RECORD_AUDIO");
    EXPECT_FALSE(audio.granted);
    EXPECT_EQ(audio.java_thread, "answer-1");
}

TEST_F(Services, APermissionRequestTheHostRefusesFailsAndIsForgotten)
{
    Answer answer;
    EXPECT_FALSE(VYN_RequestAndroidPermission("throw", OnPermission, &answer));
    EXPECT_STREQ(VYN_GetError(), "java.lang.SecurityException: refused");
    // As the first request of this test, the refused one should carry code 0. Answering that code
    // shows the entry was dropped; a call count other than 1 gives -1 and stops at the assertion.
    const int code = HostCount("requestPermission(throw,") == 1 ? 0 : -1;
    ASSERT_EQ(code, 0);
    AnswerOnJavaThread(code, true);
    EXPECT_EQ(answer.calls, 0) << "a failed request never calls back";

    EXPECT_FALSE(VYN_RequestAndroidPermission(nullptr, OnPermission, &answer));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'permission' is invalid");
    EXPECT_FALSE(VYN_RequestAndroidPermission("p", nullptr, &answer));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'cb' is invalid");
}

// ---- pass-through services

TEST_F(Services, ToastMessageBackButtonAndURLPassThrough)
{
    // Running with both host answers shows that the boolean results come from Java and are not a
    // fixed success.
    for (bool host_answer : { true, false }) {
        CallVoid(kActivity, "setAnswer", "(Z)V", jboolean(host_answer));
        HostClear();
        EXPECT_EQ(VYN_ShowAndroidToast("hello", 1, 17, -3, 40), host_answer);
        // 0x8000 is accepted and arrives as 32768; 0x7FFF, one less, is refused further down,
        // which pins the lower limit.
        EXPECT_EQ(VYN_SendAndroidMessage(0x8000, 7), host_answer);
        EXPECT_EQ(VYN_OpenURL("https://example.org/"), host_answer);
        VYN_SendAndroidBackButton();
        EXPECT_EQ(HostCalls(), "showToast(hello,1,17,-3,40)\nsendMessage(32768,7)\n"
                               "openURL(https://example.org/)\nmanualBackButton");
    }
    HostClear();
    EXPECT_FALSE(VYN_SendAndroidMessage(0x7FFF, 7));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'command' is invalid");
    EXPECT_FALSE(VYN_OpenURL(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'url' is invalid");
    EXPECT_EQ(HostCalls(), "") << "refused before reaching the host";
}

// ---- power

TEST_F(Services, PowerStateFromTheBatteryBroadcast)
{
    // Percent is level * 100 / scale, so 50 of 200 gives 25, and a scale of 0 gives 0 rather than
    // a division by zero. Plugged 0 means on battery even with status 2, which reads as charging
    // in the fourth row, where plugged is 2. An absent battery overrides the charging state and
    // leaves percent at -1.
    const struct {
        int plugged, status;
        bool present;
        int level, scale;
        VYN_PowerState state;
        int percent;
    } cases[] = {
        { 0, 2, true, 50, 200, VYN_POWERSTATE_ON_BATTERY, 25 },
        { 0, 2, true, 50, 0, VYN_POWERSTATE_ON_BATTERY, 0 },
        { 1, 5, true, 100, 100, VYN_POWERSTATE_CHARGED, 100 },
        { 2, 2, true, 30, 100, VYN_POWERSTATE_CHARGING, 30 },
        { 1, 2, false, 30, 100, VYN_POWERSTATE_NO_BATTERY, -1 },
        { -1, 2, true, 30, 100, VYN_POWERSTATE_UNKNOWN, -1 }, // no "plugged"
        { 0, -1, true, 30, 100, VYN_POWERSTATE_UNKNOWN, -1 }, // no "status"
        { 0, 2, true, 30, -1, VYN_POWERSTATE_UNKNOWN, -1 },   // no "scale"
    };
    for (const auto &c : cases) {
        CallVoid("android/content/Intent", "setBattery", "(IIZII)V", c.plugged, c.status, jboolean(c.present), c.level,
                 c.scale);
        int seconds = 0, percent = 0;
        EXPECT_EQ(VYN_GetPowerInfo(&seconds, &percent), c.state) << c.plugged << "/" << c.status;
        EXPECT_EQ(seconds, -1);
        EXPECT_EQ(percent, c.percent) << c.plugged << "/" << c.status;
        // Both outputs are optional. This call also counts below: 8 cases times 2 queries is 16
        // registrations, so the state is not cached.
        EXPECT_EQ(VYN_GetPowerInfo(nullptr, nullptr), c.state);
    }
    EXPECT_EQ(HostCount("registerReceiver(null,android.intent.action.BATTERY_CHANGED)"), 16);
    // Without a sticky intent there is no battery data to read. It is switched back on below
    // because TearDown does not restore it.
    CallVoid("android/content/Intent", "setSticky", "(Z)V", JNI_FALSE);
    EXPECT_EQ(VYN_GetPowerInfo(nullptr, nullptr), VYN_POWERSTATE_UNKNOWN);
    CallVoid("android/content/Intent", "setSticky", "(Z)V", JNI_TRUE);
}

// ---- locales

TEST_F(Services, LocalesComeFromTheHostWhenTheHintIsUnset)
{
    jstring list = Str("en_US,de");
    CallVoid(kActivity, "setPreferredLocales", "(Ljava/lang/String;)V", list);
    env->DeleteLocalRef(list);
    int count = 0;
    VYN_Locale **locales = VYN_GetPreferredLocales(&count);
    ASSERT_NE(locales, nullptr);
    // The count leaves out the null entry that ends the array.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(locales[0]->language, "en");
    EXPECT_STREQ(locales[0]->country, "US");
    EXPECT_STREQ(locales[1]->language, "de");
    EXPECT_EQ(locales[1]->country, nullptr);
    EXPECT_EQ(locales[2], nullptr);
    VYN_free(locales);

    CallVoid(kActivity, "setPreferredLocales", "(Ljava/lang/String;)V", nullptr);
    // count still holds 2 here, so the next check shows it is written even when no list is
    // returned.
    EXPECT_EQ(VYN_GetPreferredLocales(&count), nullptr);
    EXPECT_EQ(count, 0);
}

// ---- file dialogs

struct DialogResult {
    int calls = 0;
    bool null_list = false;
    std::vector<std::string> files;
    // Starts at -2 because -1 is a real result, reported with an error.
    int filter = -2;
    std::string error;
};

// Records a result in the DialogResult behind userdata. A null list marks failure and is kept
// apart from an empty one; the loop accepts both. Names are copied and the error is read inside
// the callback, before later calls can replace them.
void VYNCALL OnDialog(void *userdata, const char *const *filelist, int filter)
{
    DialogResult *r = static_cast<DialogResult *>(userdata);
    ++r->calls;
    r->null_list = filelist == nullptr;
    r->files.clear();
    for (const char *const *f = filelist; f && *f; ++f) {
        r->files.push_back(*f);
    }
    r->filter = filter;
    r->error = VYN_GetError();
}

// Plays the host's reply to the dialog with this code; null_files sends a null array instead of an
// empty one. From here on the plain name Answer means this function and hides the struct, which
// must then be written as struct Answer.
void Answer(int code, std::initializer_list<const char *> files, bool null_files, int filter)
{
    jobjectArray array = null_files ? nullptr : Strings(files);
    CallVoid(kActivity, "onNativeFileDialog", "(I[Ljava/lang/String;I)V", code, array, filter);
    env->DeleteLocalRef(array);
}

const VYN_DialogFileFilter kFilters[] = { { "Images", "png;jpg" }, { "All", "*" } };

TEST_F(Services, FileDialogRoundTripThroughTheHost)
{
    DialogResult first;
    VYN_ShowOpenFileDialog(OnDialog, &first, nullptr, kFilters, 2, nullptr, true);
    EXPECT_EQ(first.calls, 0) << first.error;
    // The patterns cross to Java without the names Images and All. The flags are allow-many and
    // save, and the last number is the request code.
    EXPECT_EQ(HostCalls(), "showFileDialog([png;jpg|*],true,false,0)");

    // A second dialog while one is pending fails at once; the first stays pending.
    DialogResult second;
    VYN_ShowOpenFileDialog(OnDialog, &second, nullptr, nullptr, 0, nullptr, false);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(second.null_list);
    EXPECT_EQ(second.filter, -1);
    EXPECT_EQ(second.error, "Only one file dialog can be run at a time.");

    Answer(7, { "/x" }, false, 0); // another code: ignored
    EXPECT_EQ(first.calls, 0);
    // The null entry is skipped and does not cut the list short.
    Answer(0, { "/a", nullptr, "/b" }, false, 1);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.files, (std::vector<std::string>{ "/a", "/b" }));
    EXPECT_EQ(first.filter, 1);
    EXPECT_EQ(first.error, "");
    Answer(0, { "/again" }, false, 0); // no longer pending
    EXPECT_EQ(first.calls, 1);

    // A save dialog never allows many; null files are an error.
    HostClear();
    DialogResult save;
    VYN_ShowSaveFileDialog(OnDialog, &save, nullptr, nullptr, 0, nullptr);
    // Code 1 follows the first dialog's 0, so the rejected second dialog used up no code.
    EXPECT_EQ(HostCalls(), "showFileDialog(null,false,true,1)");
    Answer(1, {}, true, 0);
    EXPECT_EQ(save.calls, 1);
    EXPECT_TRUE(save.null_list);
    EXPECT_EQ(save.filter, -1);
    EXPECT_EQ(save.error, "Unspecified error in JNI");
}

TEST_F(Services, ARefusedDialogFailsAndItsCodeIsReused)
{
    CallVoid(kActivity, "setAnswer", "(Z)V", JNI_FALSE);
    DialogResult refused;
    VYN_ShowOpenFileDialog(OnDialog, &refused, nullptr, kFilters, 1, nullptr, false);
    EXPECT_EQ(refused.calls, 1);
    EXPECT_TRUE(refused.null_list);
    EXPECT_EQ(refused.error, "Unspecified error in JNI");
    CallVoid(kActivity, "setAnswer", "(Z)V", JNI_TRUE);
    DialogResult next;
    VYN_ShowOpenFileDialog(OnDialog, &next, nullptr, kFilters, 1, nullptr, false);
    // Both calls carry code 0: a refused dialog gives its code back and no longer counts as
    // pending, or the second would have been rejected before reaching the host.
    EXPECT_EQ(HostCalls(), "showFileDialog([png;jpg],false,false,0)\nshowFileDialog([png;jpg],false,false,0)");
    Answer(0, { "/n" }, false, 0);
    EXPECT_EQ(next.files, (std::vector<std::string>{ "/n" }));
}

struct Chain {
    DialogResult first, second;
};

// Opens another dialog while still inside the first one's callback, which works only if the
// library releases the pending request before calling back. The first result is recorded
// beforehand, so the new dialog cannot alter its error text.
void VYNCALL OpenNextFromCallback(void *userdata, const char *const *filelist, int filter)
{
    Chain *chain = static_cast<Chain *>(userdata);
    OnDialog(&chain->first, filelist, filter);
    VYN_ShowOpenFileDialog(OnDialog, &chain->second, nullptr, nullptr, 0, nullptr, false);
}

TEST_F(Services, ADialogOpenedByTheCallbackSurvives)
{
    Chain chain;
    VYN_ShowOpenFileDialog(OpenNextFromCallback, &chain, nullptr, nullptr, 0, nullptr, false);
    Answer(0, { "/first" }, false, 0);
    EXPECT_EQ(chain.first.calls, 1);
    EXPECT_EQ(chain.second.calls, 0) << chain.second.error;
    // The second dialog holds code 1; clearing the pending state after the callback would lose it,
    // and this reply would be ignored.
    Answer(1, { "/second" }, false, 0);
    EXPECT_EQ(chain.second.calls, 1);
    EXPECT_EQ(chain.second.files, (std::vector<std::string>{ "/second" }));
}

TEST_F(Services, FolderDialogsAndTheDriverHintFailAtOnce)
{
    DialogResult folder;
    VYN_ShowOpenFolderDialog(OnDialog, &folder, nullptr, nullptr, false);
    EXPECT_EQ(folder.calls, 1);
    EXPECT_EQ(folder.error, "That operation is not supported");
    ASSERT_TRUE(VYN_SetHint("VYN_FILE_DIALOG_DRIVER", "zenity"));
    DialogResult hinted;
    VYN_ShowOpenFileDialog(OnDialog, &hinted, nullptr, nullptr, 0, nullptr, false);
    EXPECT_EQ(hinted.calls, 1);
    EXPECT_EQ(hinted.error, "File dialog driver unsupported (don't set VYN_HINT_FILE_DIALOG_DRIVER)");
    // Put back so that later dialogs in the same process are not turned away by the hint.
    VYN_ResetHint("VYN_FILE_DIALOG_DRIVER");
    EXPECT_EQ(HostCalls(), "");
}

} // namespace
