// The overflow guard shared by the integer and float rectangle functions.
#include "VYN_internal.h"

#include "pixels/rect/rect_guard.h"

namespace vyn::rect {

bool CheckIntRect(const VYN_Rect *r)
{
    if (!IntRectInRange(r)) {
        return VYN_SetError("Potential rect math overflow");
    }
    return true;
}

bool CheckFloatRect(const VYN_FRect *r)
{
    if (!FloatRectInRange(r)) {
        return VYN_SetError("Potential rect math overflow");
    }
    return true;
}

} // namespace vyn::rect
