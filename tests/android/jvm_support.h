// One Java VM per test process, created in-process with CheckJNI, with helpers that call
// Java the way the host does and fail the test on any pending exception or JNI warning.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <string>

namespace jvmtest {

extern JavaVM *vm;
extern JNIEnv *env; // of the thread that created the VM

// Creates the VM with this class path (once per process). False, with a reason, when a VM of
// another class path already exists (run such cases one per process, as ctest does).
bool StartVm(const std::string &class_path, std::string *why);
// Everything the VM printed so far, and whether it contains a CheckJNI warning.
std::string VmOutput();
bool VmWarned();
// DestroyJavaVM: returns only when every attached thread is gone.
void StopVm();

// Static calls on the VM's thread; an exception fails the test and is cleared.
void CallVoid(const char *cls, const char *name, const char *sig, ...);
jint CallInt(const char *cls, const char *name, const char *sig, ...);
bool CallBool(const char *cls, const char *name, const char *sig, ...);
// A String result as text; "<null>" for null.
std::string CallString(const char *cls, const char *name, const char *sig, ...);
jobject CallObject(const char *cls, const char *name, const char *sig, ...); // local reference

// A local reference to a new Java string (NULL for NULL).
jstring Str(const char *text);
// String[] from the texts; entries may be NULL.
jobjectArray Strings(std::initializer_list<const char *> texts);

// The Java host's record of calls (org.libvyn.test.Host).
std::string HostCalls();
int HostCount(const char *prefix);
void HostClear();

// The liblog stand-in: whether a line with exactly this text was logged since the last clear.
bool Logged(const char *text);
void ClearLog();

// The Android test environment: the VM with the stand-in host classes and JNI_OnLoad run.
class HostEnvironment : public ::testing::Environment {
public:
    explicit HostEnvironment(std::string class_path) : class_path_(std::move(class_path)) {}
    void SetUp() override;
    void TearDown() override;
    static jint onload_result;
private:
    std::string class_path_;
};

} // namespace jvmtest
