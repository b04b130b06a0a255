// Assertion reports: the report chain, trigger counts, handlers and the shutdown summary.
#include "VYN_internal.h"

#include <atomic>
#include <cstdlib>

#include "core/assert_prompt.h"

namespace {

VYN_SpinLock g_mutex_spinlock;
std::atomic<VYN_Mutex *> g_mutex;

// Everything below is guarded by g_mutex.
VYN_AssertData *g_report;
VYN_AssertionHandler g_handler = vyn::assert_prompt::DefaultAssertionHandler;
void *g_handler_userdata;
int g_depth;

VYN_Mutex *AssertionMutex()
{
    VYN_Mutex *mutex = g_mutex.load();
    if (!mutex) {
        // Only one thread may create it; the spinlock covers the tiny window.
        VYN_LockSpinlock(&g_mutex_spinlock);
        mutex = g_mutex.load();
        if (!mutex) {
            mutex = VYN_CreateMutex();
            g_mutex.store(mutex);
        }
        VYN_UnlockSpinlock(&g_mutex_spinlock);
    }
    return mutex;
}

[[noreturn]] void QuitAndAbort()
{
    VYN_Quit();
    std::abort();
}

void ResetReportLocked()
{
    VYN_AssertData *item = g_report;
    while (item) {
        // The records belong to the application and were handed in writable; only the
        // chain link is declared const.
        auto *next = const_cast<VYN_AssertData *>(item->next);
        item->always_ignore = false;
        item->trigger_count = 0;
        item->next = nullptr;
        item = next;
    }
    g_report = nullptr;
}

void LogReportLocked()
{
    VYN_LogMessage(VYN_LOG_CATEGORY_ASSERT, VYN_LOG_PRIORITY_WARN, "\n\nVYN assertion report.\n");
    VYN_LogMessage(VYN_LOG_CATEGORY_ASSERT, VYN_LOG_PRIORITY_WARN, "All VYN assertions between last init/quit:\n\n");
    for (const VYN_AssertData *item = g_report; item; item = item->next) {
        VYN_LogMessage(VYN_LOG_CATEGORY_ASSERT, VYN_LOG_PRIORITY_WARN,
                       "'%s'\n    * %s (%s:%d)\n    * triggered %u time%s.\n    * always ignore: %s.\n",
                       item->condition, item->function, item->filename, item->linenum,
                       item->trigger_count, item->trigger_count == 1 ? "" : "s",
                       item->always_ignore ? "yes" : "no");
    }
    VYN_LogMessage(VYN_LOG_CATEGORY_ASSERT, VYN_LOG_PRIORITY_WARN, "\n");
}

} // namespace

void VYN_AssertionsQuit(void)
{
    VYN_Mutex *mutex = g_mutex.load();
    VYN_LockMutex(mutex);
    // The summary is for the default handler's user; an application handler has already
    // seen every failure.
    if (g_report && g_handler == vyn::assert_prompt::DefaultAssertionHandler) {
        LogReportLocked();
    }
    ResetReportLocked();
    const bool reporting = g_depth > 0;
    VYN_UnlockMutex(mutex);

    // While a report is being handled (VYN_Quit called from the abort path) the mutex is
    // held by this thread: it stays, the process is about to end anyway.
    if (mutex && !reporting) {
        g_mutex.store(nullptr);
        VYN_DestroyMutex(mutex);
    }
}

VYN_AssertState VYN_ReportAssertion(VYN_AssertData *data, const char *func, const char *file, int line)
{
    VYN_Mutex *mutex = AssertionMutex();
    if (!mutex) {
        return VYN_ASSERTION_IGNORE;
    }
    if (!data) {
        return VYN_ASSERTION_IGNORE;
    }

    VYN_LockMutex(mutex);
    if (data->trigger_count == 0) {
        data->function = func;
        data->filename = file;
        data->linenum = line;
        data->next = g_report;
        g_report = data;
    }
    ++data->trigger_count;

    // A report while this thread is handling one means the handler itself failed.
    ++g_depth;
    if (g_depth == 2) {
        QuitAndAbort();
    } else if (g_depth > 2) {
        std::abort();
    }

    VYN_AssertState state = VYN_ASSERTION_IGNORE;
    if (!data->always_ignore) {
        state = g_handler(data, g_handler_userdata);
        if (state == VYN_ASSERTION_ALWAYS_IGNORE) {
            data->always_ignore = true;
            state = VYN_ASSERTION_IGNORE;
        } else if (state == VYN_ASSERTION_ABORT) {
            QuitAndAbort();
        }
    }

    --g_depth;
    VYN_UnlockMutex(mutex);
    return state;
}

void VYN_SetAssertionHandler(VYN_AssertionHandler handler, void *userdata)
{
    VYN_Mutex *mutex = AssertionMutex();
    VYN_LockMutex(mutex);
    if (handler) {
        g_handler = handler;
        g_handler_userdata = userdata;
    } else {
        g_handler = vyn::assert_prompt::DefaultAssertionHandler;
        g_handler_userdata = nullptr;
    }
    VYN_UnlockMutex(mutex);
}

VYN_AssertionHandler VYN_GetDefaultAssertionHandler(void)
{
    return vyn::assert_prompt::DefaultAssertionHandler;
}

VYN_AssertionHandler VYN_GetAssertionHandler(void **puserdata)
{
    VYN_Mutex *mutex = AssertionMutex();
    VYN_LockMutex(mutex);
    VYN_AssertionHandler handler = g_handler;
    if (puserdata) {
        *puserdata = g_handler_userdata;
    }
    VYN_UnlockMutex(mutex);
    return handler;
}

const VYN_AssertData *VYN_GetAssertionReport(void)
{
    VYN_Mutex *mutex = AssertionMutex();
    VYN_LockMutex(mutex);
    const VYN_AssertData *first = g_report;
    VYN_UnlockMutex(mutex);
    return first;
}

void VYN_ResetAssertionReport(void)
{
    VYN_Mutex *mutex = AssertionMutex();
    VYN_LockMutex(mutex);
    ResetReportLocked();
    VYN_UnlockMutex(mutex);
}
