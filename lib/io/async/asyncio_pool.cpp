// The process-wide pool of worker threads that performs asynchronous transfers.
#include "VYN_internal.h"
#include "io/async/asyncio_internal.h"

#include <atomic>

namespace {

// Idle workers retire after this long, except the last idle one.
constexpr int32_t kIdleTimeoutMS = 30000;
constexpr int kMaxThreadsCap = 8;

struct Pool {
    VYN_InitState init;
    VYN_Mutex *lock;
    VYN_Condition *cond;        // wakes workers; also announces a worker's exit to shutdown
    VYN_AsyncIOTask *waiting;   // used as a stack: the newest task runs first
    int num_threads;
    int idle_threads;
    int max_threads;
    std::atomic<bool> shutting_down;
    int threadno;               // names threads with a running number
};

Pool g_pool;

int VYNCALL WorkerMain(void *)
{
    VYN_LockMutex(g_pool.lock);
    while (!g_pool.shutting_down.load(std::memory_order_relaxed)) {
        VYN_AsyncIOTask *task = g_pool.waiting;
        if (task) {
            g_pool.waiting = task->pool_next;
            task->pool_next = nullptr;
            VYN_UnlockMutex(g_pool.lock);
            VYN_ExecuteAsyncIOTask(task);
            VYN_CompleteAsyncIOTask(task);
            VYN_LockMutex(g_pool.lock);
            continue;
        }
        ++g_pool.idle_threads;
        const bool woken = VYN_WaitConditionTimeout(g_pool.cond, g_pool.lock, kIdleTimeoutMS);
        --g_pool.idle_threads;
        // Retire on idleness, but keep one idle worker so new work starts without delay.
        if (!woken && !g_pool.waiting && g_pool.idle_threads > 0 &&
            !g_pool.shutting_down.load(std::memory_order_relaxed)) {
            break;
        }
    }
    --g_pool.num_threads;
    VYN_BroadcastCondition(g_pool.cond);
    VYN_UnlockMutex(g_pool.lock);
    return 0;
}

// Called with the pool locked; the count is raised first because the worker lowers it on exit.
bool StartWorkerLocked()
{
    char name[32];
    VYN_snprintf(name, sizeof(name), "VYNasyncio%d", g_pool.threadno++);
    ++g_pool.num_threads;
    VYN_Thread *thread = VYN_CreateThread(WorkerMain, name, nullptr);
    if (!thread) {
        --g_pool.num_threads;
        return false;
    }
    VYN_DetachThread(thread);
    return true;
}

void CancelTasks(VYN_AsyncIOTask *task)
{
    while (task) {
        VYN_AsyncIOTask *next = task->pool_next;
        task->pool_next = nullptr;
        task->result = VYN_ASYNCIO_CANCELED;
        VYN_CompleteAsyncIOTask(task);
        task = next;
    }
}

} // namespace

int VYN_AsyncIOMaxThreadsForCores(int cores)
{
    if (cores <= 0) {
        return 1;
    }
    return VYN_min(cores * 2 + 1, kMaxThreadsCap);
}

bool VYN_StartAsyncIOPool(void)
{
    if (!VYN_ShouldInit(&g_pool.init)) {
        return true;
    }
    g_pool.lock = VYN_CreateMutex();
    g_pool.cond = VYN_CreateCondition();
    bool ok = g_pool.lock && g_pool.cond;
    if (ok) {
        g_pool.waiting = nullptr;
        g_pool.num_threads = 0;
        g_pool.idle_threads = 0;
        g_pool.max_threads = VYN_AsyncIOMaxThreadsForCores(VYN_GetNumLogicalCPUCores());
        g_pool.shutting_down.store(false, std::memory_order_relaxed);
        VYN_LockMutex(g_pool.lock);
        ok = StartWorkerLocked();
        VYN_UnlockMutex(g_pool.lock);
    }
    if (!ok) {
        VYN_DestroyCondition(g_pool.cond);
        VYN_DestroyMutex(g_pool.lock);
        g_pool.cond = nullptr;
        g_pool.lock = nullptr;
    }
    VYN_SetInitialized(&g_pool.init, ok);
    return ok;
}

bool VYN_QueueAsyncIOPoolTask(VYN_AsyncIOTask *task)
{
    task->pool_next = nullptr;
    if (g_pool.shutting_down.load(std::memory_order_acquire)) {
        CancelTasks(task);
        return true;
    }
    if (!VYN_StartAsyncIOPool()) {
        return false;
    }
    VYN_LockMutex(g_pool.lock);
    if (g_pool.shutting_down.load(std::memory_order_relaxed)) {
        VYN_UnlockMutex(g_pool.lock);
        CancelTasks(task);
        return true;
    }
    task->pool_next = g_pool.waiting;
    g_pool.waiting = task;
    if (g_pool.idle_threads == 0 && g_pool.num_threads < g_pool.max_threads) {
        // Best effort: at least one worker always exists to pick the task up.
        StartWorkerLocked();
    }
    VYN_BroadcastCondition(g_pool.cond);
    VYN_UnlockMutex(g_pool.lock);
    return true;
}

void VYN_QuitAsyncIO(void)
{
    if (!VYN_ShouldQuit(&g_pool.init)) {
        return;
    }
    VYN_LockMutex(g_pool.lock);
    VYN_AsyncIOTask *waiting = g_pool.waiting;
    g_pool.waiting = nullptr;
    g_pool.shutting_down.store(true, std::memory_order_release);
    VYN_UnlockMutex(g_pool.lock);

    CancelTasks(waiting);

    // The workers are detached: their exit is known only through the count.
    VYN_LockMutex(g_pool.lock);
    VYN_BroadcastCondition(g_pool.cond);
    while (g_pool.num_threads > 0) {
        VYN_WaitCondition(g_pool.cond, g_pool.lock);
    }
    VYN_UnlockMutex(g_pool.lock);

    VYN_DestroyCondition(g_pool.cond);
    VYN_DestroyMutex(g_pool.lock);
    g_pool.cond = nullptr;
    g_pool.lock = nullptr;
    g_pool.num_threads = 0;
    g_pool.idle_threads = 0;
    g_pool.max_threads = 0;
    g_pool.threadno = 0;
    g_pool.shutting_down.store(false, std::memory_order_release);
    VYN_SetInitialized(&g_pool.init, false);
}

void VYN_GetAsyncIOPoolStats(VYN_AsyncIOPoolStats *stats)
{
    VYN_zerop(stats);
    if (VYN_GetAtomicInt(&g_pool.init.status) != VYN_INIT_STATUS_INITIALIZED) {
        return;
    }
    VYN_LockMutex(g_pool.lock);
    stats->threads = g_pool.num_threads;
    stats->idle = g_pool.idle_threads;
    stats->max_threads = g_pool.max_threads;
    for (const VYN_AsyncIOTask *task = g_pool.waiting; task; task = task->pool_next) {
        ++stats->waiting;
    }
    VYN_UnlockMutex(g_pool.lock);
}
