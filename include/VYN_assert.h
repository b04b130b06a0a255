/* Assertions and the assertion report. */
#ifndef VYN_assert_h_
#define VYN_assert_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* What to do about a failed assertion. */
typedef enum VYN_AssertState {
    VYN_ASSERTION_RETRY = 0,         /* evaluate the condition again */
    VYN_ASSERTION_BREAK = 1,         /* break into the debugger */
    VYN_ASSERTION_ABORT = 2,         /* shut the library down and end the process */
    VYN_ASSERTION_IGNORE = 3,        /* carry on */
    VYN_ASSERTION_ALWAYS_IGNORE = 4  /* carry on, and never report this site again */
} VYN_AssertState;

/* One per assertion site, owned by the application (a static in the assertion macros). */
typedef struct VYN_AssertData {
    bool always_ignore;
    uint32_t trigger_count;
    const char *condition;
    const char *filename;
    int linenum;
    const char *function;
    const struct VYN_AssertData *next;  /* the report chain */
} VYN_AssertData;

typedef VYN_AssertState (VYNCALL *VYN_AssertionHandler)(const VYN_AssertData *data, void *userdata);

extern VYN_DECLSPEC VYN_AssertState VYNCALL VYN_ReportAssertion(VYN_AssertData *data, const char *func,
                                                                const char *file, int line);
/* NULL installs the default handler. */
extern VYN_DECLSPEC void VYNCALL VYN_SetAssertionHandler(VYN_AssertionHandler handler, void *userdata);
extern VYN_DECLSPEC VYN_AssertionHandler VYNCALL VYN_GetDefaultAssertionHandler(void);
extern VYN_DECLSPEC VYN_AssertionHandler VYNCALL VYN_GetAssertionHandler(void **puserdata);
/* Every site that failed since the last reset, most recently first-failed first. */
extern VYN_DECLSPEC const VYN_AssertData *VYNCALL VYN_GetAssertionReport(void);
extern VYN_DECLSPEC void VYNCALL VYN_ResetAssertionReport(void);

#include "VYN_end_code.h"

/* Which macros are live: 0 none (VYN_assert_always excepted), 1 VYN_assert_release,
   2 also VYN_assert (the default unless NDEBUG), 3 also VYN_assert_paranoid. */
#ifndef VYN_ASSERT_LEVEL
#  ifdef NDEBUG
#    define VYN_ASSERT_LEVEL 1
#  else
#    define VYN_ASSERT_LEVEL 2
#  endif
#endif

#if defined(__clang__) && defined(__has_builtin)
#  if __has_builtin(__builtin_debugtrap)
#    define VYN_HAS_BUILTIN_DEBUGTRAP 1
#  endif
#endif
#if defined(VYN_HAS_BUILTIN_DEBUGTRAP)
#  define VYN_TriggerBreakpoint() __builtin_debugtrap()
#elif (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
#  define VYN_TriggerBreakpoint() __asm__ __volatile__("int $3\n\t")
#elif (defined(__GNUC__) || defined(__clang__)) && defined(__aarch64__)
#  define VYN_TriggerBreakpoint() __asm__ __volatile__("brk #0xf000\n\t")
#elif (defined(__GNUC__) || defined(__clang__)) && defined(__arm__)
#  define VYN_TriggerBreakpoint() __asm__ __volatile__("bkpt #22\n\t")
#else
#  include <signal.h>
#  define VYN_TriggerBreakpoint() raise(SIGTRAP)
#endif

#define VYN_ASSERT_FUNCTION __func__
#define VYN_ASSERT_FILE __FILE__
#define VYN_ASSERT_LINE __LINE__

/* Compiles the condition (so it stays valid code) without evaluating it. */
#define VYN_disabled_assert(condition) \
    do { (void)sizeof(condition); } while (0)

#define VYN_enabled_assert(condition) \
    do { \
        while (!(condition)) { \
            static VYN_AssertData vyn_assert_data = { false, 0, #condition, NULL, 0, NULL, NULL }; \
            const VYN_AssertState vyn_assert_state = VYN_ReportAssertion( \
                &vyn_assert_data, VYN_ASSERT_FUNCTION, VYN_ASSERT_FILE, VYN_ASSERT_LINE); \
            if (vyn_assert_state == VYN_ASSERTION_RETRY) { \
                continue; \
            } else if (vyn_assert_state == VYN_ASSERTION_BREAK) { \
                VYN_TriggerBreakpoint(); \
            } \
            break; \
        } \
    } while (0)

#if VYN_ASSERT_LEVEL >= 1
#  define VYN_assert_release(condition) VYN_enabled_assert(condition)
#else
#  define VYN_assert_release(condition) VYN_disabled_assert(condition)
#endif
#if VYN_ASSERT_LEVEL >= 2
#  define VYN_assert(condition) VYN_enabled_assert(condition)
#else
#  define VYN_assert(condition) VYN_disabled_assert(condition)
#endif
#if VYN_ASSERT_LEVEL >= 3
#  define VYN_assert_paranoid(condition) VYN_enabled_assert(condition)
#else
#  define VYN_assert_paranoid(condition) VYN_disabled_assert(condition)
#endif
#define VYN_assert_always(condition) VYN_enabled_assert(condition)

#endif /* VYN_assert_h_ */
