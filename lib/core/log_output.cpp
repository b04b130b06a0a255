// Log output: the output function setting, per-priority prefixes and the default output
// (the Android system log plus standard error).
#include "VYN_internal.h"

#include <android/log.h>

#include <atomic>
#include <cstdio>

#include "core/log_state.h"

namespace {

void VYNCALL DefaultLogOutput(void *userdata, int category, VYN_LogPriority priority, const char *message);

// The setting survives VYN_Quit, so it is not tied to the logging start-up. The function
// pointer is atomic so that a message can skip formatting when no output is set.
std::atomic<VYN_LogOutputFunction> g_output{DefaultLogOutput};
void *g_output_userdata; // under the output lock

char *g_prefixes[VYN_LOG_PRIORITY_COUNT]; // owned copies, under the output lock

bool IsValidPriority(int priority)
{
    return priority >= VYN_LOG_PRIORITY_TRACE && priority <= VYN_LOG_PRIORITY_CRITICAL;
}

// Under the output lock.
const char *PrefixFor(int priority)
{
    if (!IsValidPriority(priority)) {
        return "";
    }
    if (g_prefixes[priority]) {
        return g_prefixes[priority];
    }
    switch (priority) {
    case VYN_LOG_PRIORITY_WARN:
        return "WARNING: ";
    case VYN_LOG_PRIORITY_ERROR:
    case VYN_LOG_PRIORITY_CRITICAL:
        return "ERROR: ";
    default:
        return "";
    }
}

int AndroidPriorityFor(int priority)
{
    // Messages of other priorities never get here from VYN_LogMessageV; a direct call of
    // the default output is clamped to the nearest level instead of indexing past a table.
    if (priority <= VYN_LOG_PRIORITY_VERBOSE) {
        return ANDROID_LOG_VERBOSE;
    }
    switch (priority) {
    case VYN_LOG_PRIORITY_DEBUG:
        return ANDROID_LOG_DEBUG;
    case VYN_LOG_PRIORITY_INFO:
        return ANDROID_LOG_INFO;
    case VYN_LOG_PRIORITY_WARN:
        return ANDROID_LOG_WARN;
    case VYN_LOG_PRIORITY_ERROR:
        return ANDROID_LOG_ERROR;
    default:
        return ANDROID_LOG_FATAL;
    }
}

void VYNCALL DefaultLogOutput(void *, int category, VYN_LogPriority priority, const char *message)
{
    if (!message) {
        return;
    }
    char tag[32];
    VYN_snprintf(tag, sizeof(tag), "VYN/%s", vyn::logging::CategoryTagName(category));
    __android_log_write(AndroidPriorityFor(priority), tag, message);

    // The lock is recursive: taken again here when the call comes from VYN_LogMessageV,
    // and needed when an application calls the default output itself.
    VYN_Mutex *lock = vyn::logging::OutputLock();
    VYN_LockMutex(lock);
    fprintf(stderr, "%s%s\n", PrefixFor(priority), message);
    VYN_UnlockMutex(lock);
}

} // namespace

namespace vyn::logging {

void FreePrefixes()
{
    VYN_Mutex *lock = OutputLock();
    VYN_LockMutex(lock);
    for (char *&prefix : g_prefixes) {
        VYN_free(prefix);
        prefix = nullptr;
    }
    VYN_UnlockMutex(lock);
}

bool HasOutput()
{
    return g_output.load() != nullptr;
}

void Deliver(int category, VYN_LogPriority priority, const char *message)
{
    VYN_Mutex *lock = OutputLock();
    VYN_LockMutex(lock);
    VYN_LogOutputFunction output = g_output.load();
    void *userdata = g_output_userdata;
    if (output) {
        output(userdata, category, priority, message);
    }
    VYN_UnlockMutex(lock);
}

} // namespace vyn::logging

using vyn::logging::EnsureStarted;
using vyn::logging::OutputLock;

bool VYN_SetLogPriorityPrefix(VYN_LogPriority priority, const char *prefix)
{
    if (!IsValidPriority(priority)) {
        return VYN_SetInvalidParamError("priority");
    }
    char *copy = VYN_strdup(prefix ? prefix : "");
    if (!copy) {
        return false;
    }
    EnsureStarted();
    VYN_Mutex *lock = OutputLock();
    VYN_LockMutex(lock);
    char *old = g_prefixes[priority];
    g_prefixes[priority] = copy;
    VYN_UnlockMutex(lock);
    VYN_free(old);
    return true;
}

VYN_LogOutputFunction VYN_GetDefaultLogOutputFunction(void)
{
    return DefaultLogOutput;
}

void VYN_GetLogOutputFunction(VYN_LogOutputFunction *callback, void **userdata)
{
    EnsureStarted();
    VYN_Mutex *lock = OutputLock();
    VYN_LockMutex(lock);
    if (callback) {
        *callback = g_output.load();
    }
    if (userdata) {
        *userdata = g_output_userdata;
    }
    VYN_UnlockMutex(lock);
}

void VYN_SetLogOutputFunction(VYN_LogOutputFunction callback, void *userdata)
{
    EnsureStarted();
    VYN_Mutex *lock = OutputLock();
    VYN_LockMutex(lock);
    g_output.store(callback);
    g_output_userdata = userdata;
    VYN_UnlockMutex(lock);
}
