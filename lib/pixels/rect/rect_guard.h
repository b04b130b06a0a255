// Range checks that keep rectangle arithmetic from overflowing.
#pragma once

#include "VYN_rect.h"

namespace vyn::rect {

constexpr int kMinCoord = -1073741823;
constexpr int kMaxCoord = 1073741822;
constexpr int kMaxSize = 1073741822;
constexpr float kFloatLimit = 1073741824.0f; // 2^30

inline bool IntRectInRange(const VYN_Rect *r)
{
    return r->x >= kMinCoord && r->x <= kMaxCoord && r->y >= kMinCoord && r->y <= kMaxCoord &&
           r->w <= kMaxSize && r->h <= kMaxSize;
}

inline bool FloatRectInRange(const VYN_FRect *r)
{
    return VYN_fabsf(r->x) < kFloatLimit && VYN_fabsf(r->y) < kFloatLimit && r->w < kFloatLimit &&
           r->h < kFloatLimit;
}

// Sets "Potential rect math overflow" and returns false when a rectangle is out of range.
bool CheckIntRect(const VYN_Rect *r);
bool CheckFloatRect(const VYN_FRect *r);

// Outcode bits of line clipping.
constexpr int kCodeBottom = 1;
constexpr int kCodeTop = 2;
constexpr int kCodeLeft = 4;
constexpr int kCodeRight = 8;

} // namespace vyn::rect
