// Windows FILETIME conversion: 100-nanosecond units since 1601-01-01.
#include "VYN_internal.h"

namespace {

// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDelta = 116444736000000000LL;
// The FILETIME values that map onto the VYN_Time range.
constexpr uint64_t kMinFileTime = 24211015631452242ull;   // VYN_MIN_TIME / 100 + delta
constexpr uint64_t kMaxFileTime = 208678456368547758ull;  // VYN_MAX_TIME / 100 + delta

} // namespace

void VYN_TimeToWindows(VYN_Time ticks, uint32_t *dwLowDateTime, uint32_t *dwHighDateTime)
{
    const uint64_t value = static_cast<uint64_t>(ticks / 100 + kEpochDelta);  // always positive
    if (dwLowDateTime) {
        *dwLowDateTime = static_cast<uint32_t>(value);
    }
    if (dwHighDateTime) {
        *dwHighDateTime = static_cast<uint32_t>(value >> 32);
    }
}

VYN_Time VYN_TimeFromWindows(uint32_t dwLowDateTime, uint32_t dwHighDateTime)
{
    uint64_t value = (static_cast<uint64_t>(dwHighDateTime) << 32) | dwLowDateTime;
    // Clamp first so that neither the subtraction nor the scaling can overflow.
    if (value < kMinFileTime) {
        value = kMinFileTime;
    } else if (value > kMaxFileTime) {
        value = kMaxFileTime;
    }
    return (static_cast<int64_t>(value) - kEpochDelta) * 100;
}
