// The Android host for the video driver's tests: an X server (Xvfb) whose windows play the
// native windows, an in-process Java VM with the stand-in host classes, and helpers that call
// the host's natives from a Java thread of their own, as its UI thread does.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "VYN.h"

namespace androidtest {

extern JavaVM *vm;
extern JNIEnv *env; // of the main thread

// Static calls into the host's classes on the main thread; an exception fails the test.
void CallVoid(const char *cls, const char *name, const char *sig, ...);
jint CallInt(const char *cls, const char *name, const char *sig, ...);
std::string CallString(const char *cls, const char *name, const char *sig, ...);

// The activity stand-in: its record of calls, and its answers.
std::string HostCalls();
int HostCount(const char *prefix);
void HostClear();
void SetSurfaceHandle(int64_t handle);

// Runs `work` on a new thread attached to the VM (the host's UI thread) and waits for it.
void OnUiThread(const std::function<void(JNIEnv *)> &work);
// A static void native of VYNActivity called with these arguments on the UI thread.
void UiNative(const char *name, const char *sig, std::initializer_list<jvalue> args = {});
inline jvalue I(jint v) { jvalue j; j.i = v; return j; }
inline jvalue F(jfloat v) { jvalue j; j.f = v; return j; }
inline jvalue Z(bool v) { jvalue j; j.z = v ? JNI_TRUE : JNI_FALSE; return j; }

// True when the liblog stand-in recorded exactly this text, with this priority and tag.
bool Logged(int priority, const char *tag, const char *text);

// Every event in the queue, in order (the queue is emptied).
std::vector<VYN_Event> DrainEvents();
int CountEvents(const std::vector<VYN_Event> &events, uint32_t type);

// The X server and the VM, once per process.
class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

} // namespace androidtest
