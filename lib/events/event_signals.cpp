// SIGINT and SIGTERM become a QUIT event at the next pump.
#include "VYN_internal.h"

#include <csignal>

#include "events_private.h"

namespace vyn::events {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be usable in a handler");

std::atomic<int> signal_pending{0};
// The default wait's semaphore, so a waiting thread wakes up to see the signal
// (sem_post is async-signal-safe).
std::atomic<VYN_Semaphore *> signal_wake{nullptr};

void HandleSignal(int)
{
    signal_pending.store(1);
    if (VYN_Semaphore *sem = signal_wake.load()) {
        VYN_SignalSemaphore(sem);
    }
}

constexpr int kSignals[] = { SIGINT, SIGTERM };

} // namespace

void Signals_Install(void)
{
    if (VYN_GetHintBoolean("VYN_NO_SIGNAL_HANDLERS", false)) {
        return;
    }
    signal_wake.store(VYN_event_hooks.platform_wait.load() ? nullptr : VYN_GetEventWakeSemaphore());
    for (int sig : kSignals) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0) {
            continue;
        }
        // Anything but the default disposition (a handler, or SIG_IGN) is someone else's choice.
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = HandleSignal;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

void Signals_Remove(void)
{
    for (int sig : kSignals) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0) {
            continue;
        }
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == HandleSignal) {
            struct sigaction action {};
            action.sa_handler = SIG_DFL;
            sigemptyset(&action.sa_mask);
            sigaction(sig, &action, nullptr);
        }
    }
    signal_wake.store(nullptr);
}

bool Signals_TakePending(void)
{
    // Runs on every pump: look before taking.
    return signal_pending.load(std::memory_order_relaxed) != 0 && signal_pending.exchange(0) != 0;
}

void Signals_ClearPending(void)
{
    signal_pending.store(0);
}

} // namespace vyn::events
