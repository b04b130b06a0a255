// Log thresholds, the "VYN_LOGGING" grammar, message formatting and the logging lifecycle.
#include "VYN_internal.h"

#include <atomic>
#include <cstring>

#include "core/log_state.h"

namespace {

constexpr int kTableSize = 19; // categories 0-18 have a table entry; the rest use the list
constexpr int kNamedCategories = 10;
constexpr int kPriorityOff = VYN_LOG_PRIORITY_COUNT;

const char *const kCategoryNames[kNamedCategories] = {
    "APP", "ERROR", "ASSERT", "SYSTEM", "AUDIO", "VIDEO", "RENDER", "INPUT", "TEST", "GPU",
};
const char *const kPriorityNames[VYN_LOG_PRIORITY_COUNT] = {
    nullptr, "TRACE", "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL",
};

// Custom categories (and negative ones, which are plain ints too) live in a list; a
// threshold of 0 there means "use the default".
struct CustomThreshold {
    int category;
    int priority;
    CustomThreshold *next;
};

VYN_InitState g_init;
VYN_Mutex *g_threshold_lock;
VYN_Mutex *g_output_lock;

// Read without the lock on every message, written under it.
std::atomic<int> g_thresholds[kTableSize];
std::atomic<int> g_default_threshold;
CustomThreshold *g_custom; // under g_threshold_lock

bool InTable(int category)
{
    return category >= 0 && category < kTableSize;
}

void FreeCustomList()
{
    CustomThreshold *entry = g_custom;
    g_custom = nullptr;
    while (entry) {
        CustomThreshold *next = entry->next;
        VYN_free(entry);
        entry = next;
    }
}

void ClearThresholds()
{
    FreeCustomList();
    g_default_threshold.store(0, std::memory_order_relaxed);
    for (auto &threshold : g_thresholds) {
        threshold.store(0, std::memory_order_relaxed);
    }
}

void SetAllThresholds(int priority)
{
    FreeCustomList();
    g_default_threshold.store(priority, std::memory_order_relaxed);
    for (auto &threshold : g_thresholds) {
        threshold.store(priority, std::memory_order_relaxed);
    }
}

// Under the threshold lock.
void SetCategoryThreshold(int category, int priority)
{
    if (InTable(category)) {
        g_thresholds[category].store(priority, std::memory_order_relaxed);
        return;
    }
    for (CustomThreshold *entry = g_custom; entry; entry = entry->next) {
        if (entry->category == category) {
            entry->priority = priority;
            return;
        }
    }
    auto *entry = static_cast<CustomThreshold *>(VYN_malloc(sizeof(CustomThreshold)));
    if (!entry) {
        return; // the category keeps following the default
    }
    entry->category = category;
    entry->priority = priority;
    entry->next = g_custom;
    g_custom = entry;
}

// Decimal digits of text[0..len) into *value; false when empty, not all digits or too big.
bool ParseNumber(const char *text, size_t len, int *value)
{
    if (len == 0) {
        return false;
    }
    int result = 0;
    for (size_t i = 0; i < len; ++i) {
        if (!VYN_isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        const int digit = text[i] - '0';
        if (result > (INT32_MAX - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

// Category part of a "VYN_LOGGING" item; *category is -1 for "*".
bool ParseCategory(const char *text, size_t len, int *category)
{
    if (len > 0 && VYN_isdigit(static_cast<unsigned char>(text[0]))) {
        return ParseNumber(text, len, category);
    }
    if (len == 1 && text[0] == '*') {
        *category = -1;
        return true;
    }
    if (len == 0) {
        return false;
    }
    for (int i = 0; i < kNamedCategories; ++i) {
        if (VYN_strncasecmp(text, kCategoryNames[i], len) == 0) {
            *category = i;
            return true;
        }
    }
    return false;
}

// Priority part of a "VYN_LOGGING" item (or the whole value when it holds no '=').
bool ParsePriority(const char *text, size_t len, int *priority)
{
    if (len == 0) {
        return false; // an empty priority would otherwise match every name prefix
    }
    if (VYN_isdigit(static_cast<unsigned char>(text[0]))) {
        int value;
        if (!ParseNumber(text, len, &value) || value >= kPriorityOff) {
            return false;
        }
        *priority = value == 0 ? kPriorityOff : value;
        return true;
    }
    if (VYN_strncasecmp(text, "quiet", len) == 0) {
        *priority = kPriorityOff;
        return true;
    }
    for (int i = VYN_LOG_PRIORITY_TRACE; i <= VYN_LOG_PRIORITY_CRITICAL; ++i) {
        if (VYN_strncasecmp(text, kPriorityNames[i], len) == 0) {
            *priority = i;
            return true;
        }
    }
    return false;
}

// One "category=priority" item; invalid items are skipped.
void ApplyItem(const char *item, size_t len)
{
    const char *eq = static_cast<const char *>(memchr(item, '=', len));
    if (!eq) {
        return;
    }
    const size_t category_len = static_cast<size_t>(eq - item);
    int category;
    int priority;
    if (!ParseCategory(item, category_len, &category) ||
        !ParsePriority(eq + 1, len - category_len - 1, &priority)) {
        return;
    }
    if (category < 0) { // "*": only what no earlier item set, and the default
        for (auto &threshold : g_thresholds) {
            if (threshold.load(std::memory_order_relaxed) == 0) {
                threshold.store(priority, std::memory_order_relaxed);
            }
        }
        g_default_threshold.store(priority, std::memory_order_relaxed);
    } else {
        SetCategoryThreshold(category, priority);
    }
}

void ApplyLoggingHint(const char *hint)
{
    if (!hint || !*hint) {
        return;
    }
    if (!VYN_strchr(hint, '=')) {
        int priority;
        if (ParsePriority(hint, VYN_strlen(hint), &priority)) {
            SetAllThresholds(priority);
        }
        return;
    }
    const char *item = hint;
    for (;;) {
        const char *comma = VYN_strchr(item, ',');
        const size_t len = comma ? static_cast<size_t>(comma - item) : VYN_strlen(item);
        ApplyItem(item, len);
        if (!comma) {
            break;
        }
        item = comma + 1;
    }
}

void FillDefault(std::atomic<int> &threshold, int priority)
{
    if (threshold.load(std::memory_order_relaxed) == 0) {
        threshold.store(priority, std::memory_order_relaxed);
    }
}

bool DebugInvocation()
{
    const char *value = VYN_getenv("DEBUG_INVOCATION");
    return value && *value && *value != '0';
}

// The reset proper. The hint text and debug flag are read by the caller before the
// threshold lock is taken: the hint store calls us with its own lock held, so reading hints
// under the threshold lock would take the two locks in opposite orders.
void ResetThresholds(const char *hint, bool debug)
{
    VYN_LockMutex(g_threshold_lock);
    ClearThresholds();
    ApplyLoggingHint(hint);

    FillDefault(g_default_threshold, VYN_LOG_PRIORITY_ERROR);
    for (int category = 0; category < kTableSize; ++category) {
        int priority;
        switch (category) {
        case VYN_LOG_CATEGORY_APPLICATION:
            priority = debug ? VYN_LOG_PRIORITY_DEBUG : VYN_LOG_PRIORITY_INFO;
            break;
        case VYN_LOG_CATEGORY_ASSERT:
            priority = VYN_LOG_PRIORITY_WARN;
            break;
        case VYN_LOG_CATEGORY_TEST:
            priority = VYN_LOG_PRIORITY_VERBOSE;
            break;
        default:
            priority = debug ? VYN_LOG_PRIORITY_DEBUG : VYN_LOG_PRIORITY_ERROR;
            break;
        }
        FillDefault(g_thresholds[category], priority);
    }
    VYN_UnlockMutex(g_threshold_lock);
}

// The hint's new value comes with the call: during a hint reset the store still holds the
// old value while callbacks run.
void VYNCALL LoggingHintChanged(void *, const char *, const char *, const char *new_value)
{
    ResetThresholds(new_value, DebugInvocation());
}

// The thread doing the start-up (or shutdown) of the logging layer may log on the way; it
// must not wait for itself.
bool StartingOrStoppingOnThisThread()
{
    const int status = VYN_GetAtomicInt(&g_init.status);
    if (status != VYN_INIT_STATUS_INITIALIZING && status != VYN_INIT_STATUS_UNINITIALIZING) {
        return false;
    }
    return __atomic_load_n(&g_init.thread, __ATOMIC_SEQ_CST) == VYN_GetCurrentThreadID();
}

bool IsValidPriority(int priority)
{
    return priority >= VYN_LOG_PRIORITY_TRACE && priority <= VYN_LOG_PRIORITY_CRITICAL;
}

void LogWithPriority(int category, VYN_LogPriority priority, const char *fmt, va_list ap)
{
    VYN_LogMessageV(category, priority, fmt, ap);
}

} // namespace

namespace vyn::logging {

void EnsureStarted()
{
    if (VYN_GetAtomicInt(&g_init.status) == VYN_INIT_STATUS_INITIALIZED ||
        StartingOrStoppingOnThisThread()) {
        return;
    }
    if (!VYN_ShouldInit(&g_init)) {
        return;
    }
    g_threshold_lock = VYN_CreateMutex();
    g_output_lock = VYN_CreateMutex();
    // Runs the reset at once and again on every change of the hint.
    VYN_AddHintCallback(VYN_HINT_LOGGING, LoggingHintChanged, nullptr);
    VYN_SetInitialized(&g_init, true);
}

VYN_Mutex *OutputLock()
{
    return g_output_lock;
}

const char *CategoryTagName(int category)
{
    if (category >= 0 && category < kNamedCategories) {
        return kCategoryNames[category];
    }
    if (category >= kNamedCategories && category < kTableSize) {
        return "RESERVED";
    }
    return "CUSTOM";
}

} // namespace vyn::logging

using vyn::logging::EnsureStarted;

void VYN_QuitLog(void)
{
    if (!VYN_ShouldQuit(&g_init)) {
        return;
    }
    VYN_RemoveHintCallback(VYN_HINT_LOGGING, LoggingHintChanged, nullptr);

    VYN_Mutex *threshold_lock = g_threshold_lock;
    VYN_LockMutex(threshold_lock);
    FreeCustomList();
    VYN_UnlockMutex(threshold_lock);
    vyn::logging::FreePrefixes();

    VYN_Mutex *output_lock = g_output_lock;
    g_threshold_lock = nullptr;
    g_output_lock = nullptr;
    VYN_DestroyMutex(threshold_lock);
    VYN_DestroyMutex(output_lock);
    VYN_SetInitialized(&g_init, false);
}

void VYN_SetLogPriorities(VYN_LogPriority priority)
{
    EnsureStarted();
    VYN_LockMutex(g_threshold_lock);
    SetAllThresholds(priority);
    VYN_UnlockMutex(g_threshold_lock);
}

void VYN_SetLogPriority(int category, VYN_LogPriority priority)
{
    EnsureStarted();
    VYN_LockMutex(g_threshold_lock);
    SetCategoryThreshold(category, priority);
    VYN_UnlockMutex(g_threshold_lock);
}

VYN_LogPriority VYN_GetLogPriority(int category)
{
    EnsureStarted();
    if (InTable(category)) {
        return static_cast<VYN_LogPriority>(g_thresholds[category].load(std::memory_order_relaxed));
    }
    VYN_LockMutex(g_threshold_lock);
    int priority = 0;
    for (const CustomThreshold *entry = g_custom; entry; entry = entry->next) {
        if (entry->category == category) {
            priority = entry->priority;
            break;
        }
    }
    if (priority == 0) {
        priority = g_default_threshold.load(std::memory_order_relaxed);
    }
    VYN_UnlockMutex(g_threshold_lock);
    return static_cast<VYN_LogPriority>(priority);
}

void VYN_ResetLogPriorities(void)
{
    EnsureStarted();
    const bool debug = DebugInvocation();
    // VYN_GetHint hands out a per-thread copy, which stays valid for this call.
    ResetThresholds(VYN_GetHint(VYN_HINT_LOGGING), debug);
}

void VYN_LogMessageV(int category, VYN_LogPriority priority, const char *fmt, va_list ap)
{
    // Priorities outside TRACE..CRITICAL name no level: they are dropped here, before the
    // filter, so that no output ever sees them (a threshold of "off" could not stop them).
    if (!fmt || !IsValidPriority(priority) || !vyn::logging::HasOutput()) {
        return;
    }
    if (priority < VYN_GetLogPriority(category)) {
        return;
    }

    char stack_buffer[256];
    char *message = stack_buffer;
    va_list copy;
    va_copy(copy, ap);
    const int length = VYN_vsnprintf(stack_buffer, sizeof(stack_buffer), fmt, copy);
    va_end(copy);
    if (length < 0) {
        return;
    }
    vyn::MallocPtr<char> heap_buffer;
    if (static_cast<size_t>(length) >= sizeof(stack_buffer)) {
        heap_buffer.reset(static_cast<char *>(VYN_malloc(static_cast<size_t>(length) + 1)));
        if (!heap_buffer) {
            return;
        }
        va_copy(copy, ap);
        const int again = VYN_vsnprintf(heap_buffer.get(), static_cast<size_t>(length) + 1, fmt, copy);
        va_end(copy);
        if (again < 0) {
            return;
        }
        message = heap_buffer.get();
    }

    size_t end = VYN_strlen(message);
    if (end > 0 && message[end - 1] == '\n') {
        message[--end] = '\0';
    }
    if (end > 0 && message[end - 1] == '\r') {
        message[--end] = '\0';
    }

    vyn::logging::Deliver(category, priority, message);
}

void VYN_LogMessage(int category, VYN_LogPriority priority, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    LogWithPriority(category, priority, fmt, ap);
    va_end(ap);
}

void VYN_Log(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    LogWithPriority(VYN_LOG_CATEGORY_APPLICATION, VYN_LOG_PRIORITY_INFO, fmt, ap);
    va_end(ap);
}

#define VYN_DEFINE_LOG_AT(name, priority)                    \
    void name(int category, const char *fmt, ...)            \
    {                                                        \
        va_list ap;                                          \
        va_start(ap, fmt);                                   \
        LogWithPriority(category, priority, fmt, ap);        \
        va_end(ap);                                          \
    }

VYN_DEFINE_LOG_AT(VYN_LogTrace, VYN_LOG_PRIORITY_TRACE)
VYN_DEFINE_LOG_AT(VYN_LogVerbose, VYN_LOG_PRIORITY_VERBOSE)
VYN_DEFINE_LOG_AT(VYN_LogDebug, VYN_LOG_PRIORITY_DEBUG)
VYN_DEFINE_LOG_AT(VYN_LogInfo, VYN_LOG_PRIORITY_INFO)
VYN_DEFINE_LOG_AT(VYN_LogWarn, VYN_LOG_PRIORITY_WARN)
VYN_DEFINE_LOG_AT(VYN_LogError, VYN_LOG_PRIORITY_ERROR)
VYN_DEFINE_LOG_AT(VYN_LogCritical, VYN_LOG_PRIORITY_CRITICAL)

#undef VYN_DEFINE_LOG_AT
