// The library's locks and TLS against the raw platform calls they wrap: uncontended
// lock/unlock, spinlock, semaphore post/wait and TLS reads. The wrappers should stay within
// a few nanoseconds of the raw calls.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <semaphore.h>

#include <mutex>

#include "VYN.h"

namespace {

// Objects are set up before the loop, so only the repeated operations are timed. Each benchmark
// body runs on one thread, and every lock or post is undone within the same iteration, so no
// acquire has to wait for another thread. The three TLS cases fetch the same pointer, the address
// of g_tls_value, by different routes.
void BM_VYNMutex(benchmark::State &state)
{
    VYN_Mutex *mutex = VYN_CreateMutex();
    for (auto _ : state) {
        VYN_LockMutex(mutex);
        VYN_UnlockMutex(mutex);
    }
    VYN_DestroyMutex(mutex);
}
BENCHMARK(BM_VYNMutex);

void BM_PthreadRecursiveMutex(benchmark::State &state)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // A recursive mutex has to track its owner and a lock depth, which a normal one need not, so
    // changing the type changes the cost being measured.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t mutex;
    pthread_mutex_init(&mutex, &attr);
    for (auto _ : state) {
        pthread_mutex_lock(&mutex);
        pthread_mutex_unlock(&mutex);
    }
    pthread_mutex_destroy(&mutex);
    pthread_mutexattr_destroy(&attr);
}
BENCHMARK(BM_PthreadRecursiveMutex);

void BM_StdRecursiveMutex(benchmark::State &state)
{
    std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(BM_StdRecursiveMutex);

void BM_VYNSpinlock(benchmark::State &state)
{
    // Zero is the unlocked state; the lock needs no create or destroy call.
    VYN_SpinLock lock = 0;
    for (auto _ : state) {
        VYN_LockSpinlock(&lock);
        VYN_UnlockSpinlock(&lock);
    }
}
BENCHMARK(BM_VYNSpinlock);

void BM_PthreadSpinlock(benchmark::State &state)
{
    pthread_spinlock_t lock;
    pthread_spin_init(&lock, PTHREAD_PROCESS_PRIVATE);
    for (auto _ : state) {
        pthread_spin_lock(&lock);
        pthread_spin_unlock(&lock);
    }
    pthread_spin_destroy(&lock);
}
BENCHMARK(BM_PthreadSpinlock);

void BM_VYNSemaphorePostWait(benchmark::State &state)
{
    VYN_Semaphore *sem = VYN_CreateSemaphore(0);
    for (auto _ : state) {
        // The count starts at 0, so the post must come first: it goes 0, 1, 0 in each pass. With
        // the order reversed, this lone thread would block forever.
        VYN_SignalSemaphore(sem);
        VYN_WaitSemaphore(sem);
    }
    VYN_DestroySemaphore(sem);
}
BENCHMARK(BM_VYNSemaphorePostWait);

void BM_SemPostWait(benchmark::State &state)
{
    sem_t sem;
    // The first 0 keeps the semaphore within this process; the second is the starting count, again
    // 0, so the post must precede the wait.
    sem_init(&sem, 0, 0);
    for (auto _ : state) {
        sem_post(&sem);
        sem_wait(&sem);
    }
    sem_destroy(&sem);
}
BENCHMARK(BM_SemPostWait);

// Static storage makes the id start zeroed, before VYN_SetTLS is first given its address.
VYN_TLSID g_tls_id;
int g_tls_value;

void BM_VYNGetTLS(benchmark::State &state)
{
    VYN_SetTLS(&g_tls_id, &g_tls_value, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VYN_GetTLS(&g_tls_id));
    }
    VYN_CleanupTLS();
}
BENCHMARK(BM_VYNGetTLS);

void BM_PthreadGetSpecific(benchmark::State &state)
{
    pthread_key_t key;
    // No destructor is registered, since the stored pointer refers to a global that nobody frees.
    pthread_key_create(&key, nullptr);
    pthread_setspecific(key, &g_tls_value);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pthread_getspecific(key));
    }
    pthread_key_delete(key);
}
BENCHMARK(BM_PthreadGetSpecific);

// The initialiser is a constant address, so each thread's copy is ready without any code run on
// first use.
thread_local int *t_value = &g_tls_value;

void BM_ThreadLocal(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(t_value);
    }
}
BENCHMARK(BM_ThreadLocal);

} // namespace

BENCHMARK_MAIN();
