/* Clocks, ticks, delays and callback timers. */
#ifndef VYN_timer_h_
#define VYN_timer_h_

#include "VYN_stdinc.h"

/* Unit conversions; the arguments are widened to 64 bits so that they cannot overflow. */
#define VYN_MS_PER_SECOND 1000
#define VYN_US_PER_SECOND 1000000
#define VYN_NS_PER_SECOND 1000000000LL
#define VYN_NS_PER_MS 1000000
#define VYN_NS_PER_US 1000
#define VYN_SECONDS_TO_NS(S) (((uint64_t)(S)) * VYN_NS_PER_SECOND)
#define VYN_NS_TO_SECONDS(NS) ((NS) / VYN_NS_PER_SECOND)
#define VYN_MS_TO_NS(MS) (((uint64_t)(MS)) * VYN_NS_PER_MS)
#define VYN_NS_TO_MS(NS) ((NS) / VYN_NS_PER_MS)
#define VYN_US_TO_NS(US) (((uint64_t)(US)) * VYN_NS_PER_US)
#define VYN_NS_TO_US(NS) ((NS) / VYN_NS_PER_US)

#include "VYN_begin_code.h"

/* Identifies a timer; 0 is never a valid ID. */
typedef uint32_t VYN_TimerID;

/* Returns the next interval in milliseconds; 0 ends the timer. Runs on the timer thread. */
typedef uint32_t (VYNCALL *VYN_TimerCallback)(void *userdata, VYN_TimerID timerID, uint32_t interval);
/* Returns the next interval in nanoseconds; 0 ends the timer. Runs on the timer thread. */
typedef uint64_t (VYNCALL *VYN_NSTimerCallback)(void *userdata, VYN_TimerID timerID, uint64_t interval);

/* Monotonic counter and its frequency in counts per second. */
extern VYN_DECLSPEC uint64_t VYNCALL VYN_GetPerformanceCounter(void);
extern VYN_DECLSPEC uint64_t VYNCALL VYN_GetPerformanceFrequency(void);

/* Time since the library started its clock. */
extern VYN_DECLSPEC uint64_t VYNCALL VYN_GetTicks(void);
extern VYN_DECLSPEC uint64_t VYNCALL VYN_GetTicksNS(void);

/* Sleeps at least the given time; VYN_DelayPrecise spins the last stretch for accuracy. */
extern VYN_DECLSPEC void VYNCALL VYN_Delay(uint32_t ms);
extern VYN_DECLSPEC void VYNCALL VYN_DelayNS(uint64_t ns);
extern VYN_DECLSPEC void VYNCALL VYN_DelayPrecise(uint64_t ns);

/* Timers run one at a time on one shared thread; a callback that blocks delays all others.
   Removing a timer does not wait for a callback that is running at that moment, so its
   userdata must stay valid until the callback has returned. */
extern VYN_DECLSPEC VYN_TimerID VYNCALL VYN_AddTimer(uint32_t interval, VYN_TimerCallback callback, void *userdata);
extern VYN_DECLSPEC VYN_TimerID VYNCALL VYN_AddTimerNS(uint64_t interval, VYN_NSTimerCallback callback, void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_RemoveTimer(VYN_TimerID id);

#include "VYN_end_code.h"

#endif /* VYN_timer_h_ */
