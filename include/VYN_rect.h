/* Points and rectangles, integer and floating point, and their maths. */
#ifndef VYN_rect_h_
#define VYN_rect_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"

#include "VYN_begin_code.h"

/* Provides integer and float geometry, with small tests inlined here and the heavier intersection,
   union and enclosing work declared as library calls. Integer rectangles leave out their far edge
   and float ones include it, so the two families give different answers for the same numbers.
   Inline tests accept NULL, whereas the conversion between the families does not. */
typedef struct VYN_Point {
    int x;
    int y;
} VYN_Point;

typedef struct VYN_FPoint {
    float x;
    float y;
} VYN_FPoint;

/* Covers the pixels x <= px < x + w, y <= py < y + h; empty when w <= 0 or h <= 0. */
typedef struct VYN_Rect {
    int x, y;
    int w, h;
} VYN_Rect;

/* Covers x <= px <= x + w, y <= py <= y + h; empty only when w < 0 or h < 0. */
typedef struct VYN_FRect {
    float x;
    float y;
    float w;
    float h;
} VYN_FRect;

/* Both pointers must be valid. Floats hold integers exactly only up to 16777216, and the copied
   numbers gain an edge: x 0, w 10 covers pixels 0 to 9 as integers but reaches 10.0 as floats. */
static inline void VYN_RectToFRect(const VYN_Rect *rect, VYN_FRect *frect)
{
    frect->x = (float)rect->x;
    frect->y = (float)rect->y;
    frect->w = (float)rect->w;
    frect->h = (float)rect->h;
}

/* With x 10 and w 5, px 14 is inside and 15 is not, so rectangles side by side never share a
   pixel. The sums x + w and y + h must fit in an int. */
static inline bool VYN_PointInRect(const VYN_Point *p, const VYN_Rect *r)
{
    return (p && r && (p->x >= r->x) && (p->x < (r->x + r->w)) && (p->y >= r->y) && (p->y < (r->y + r->h)))
               ? true : false;
}

static inline bool VYN_RectEmpty(const VYN_Rect *r)
{
    return ((!r) || (r->w <= 0) || (r->h <= 0)) ? true : false;
}

/* NULL equals nothing, not even another NULL. Fields are compared as they are, so two empty
   rectangles of different sizes are unequal. */
static inline bool VYN_RectsEqual(const VYN_Rect *a, const VYN_Rect *b)
{
    return (a && b && (a->x == b->x) && (a->y == b->y) && (a->w == b->w) && (a->h == b->h)) ? true : false;
}

/* With x 10 and w 5, 15.0 is still inside, so neighbours both contain their common edge, and a
   zero-sized rectangle contains exactly its own corner point. */
static inline bool VYN_PointInRectFloat(const VYN_FPoint *p, const VYN_FRect *r)
{
    return (p && r && (p->x >= r->x) && (p->x <= (r->x + r->w)) && (p->y >= r->y) && (p->y <= (r->y + r->h)))
               ? true : false;
}

/* The test is strictly below zero, so a rectangle of width 0 counts as non-empty here although
   VYN_RectEmpty would call its integer twin empty. */
static inline bool VYN_RectEmptyFloat(const VYN_FRect *r)
{
    return ((!r) || (r->w < 0.0f) || (r->h < 0.0f)) ? true : false;
}

/* The tolerance is absolute and applies to each field alone, so right edges, being x + w, may
   differ by up to twice epsilon. Comparing a rectangle with itself succeeds by address even if it
   holds NaN. */
static inline bool VYN_RectsEqualEpsilon(const VYN_FRect *a, const VYN_FRect *b, float epsilon)
{
    return (a && b &&
            ((a == b) || ((VYN_fabsf(a->x - b->x) <= epsilon) && (VYN_fabsf(a->y - b->y) <= epsilon) &&
                          (VYN_fabsf(a->w - b->w) <= epsilon) && (VYN_fabsf(a->h - b->h) <= epsilon))))
               ? true : false;
}

/* The tolerance is the gap between 1.0 and the next float. Neighbouring floats from 2.0 upwards
   lie further apart than this, so for larger values the test amounts to exact equality. */
static inline bool VYN_RectsEqualFloat(const VYN_FRect *a, const VYN_FRect *b)
{
    return VYN_RectsEqualEpsilon(a, b, 1.1920928955078125e-07f /* float epsilon */);
}

extern VYN_DECLSPEC bool VYNCALL VYN_HasRectIntersection(const VYN_Rect *A, const VYN_Rect *B);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRectIntersection(const VYN_Rect *A, const VYN_Rect *B, VYN_Rect *result);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRectUnion(const VYN_Rect *A, const VYN_Rect *B, VYN_Rect *result);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRectEnclosingPoints(const VYN_Point *points, int count, const VYN_Rect *clip,
                                                            VYN_Rect *result);
/* The end points are passed by address without const, so they serve as input and output; copy them
   first if the original line is still needed. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetRectAndLineIntersection(const VYN_Rect *rect, int *X1, int *Y1, int *X2,
                                                                int *Y2);

extern VYN_DECLSPEC bool VYNCALL VYN_HasRectIntersectionFloat(const VYN_FRect *A, const VYN_FRect *B);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRectIntersectionFloat(const VYN_FRect *A, const VYN_FRect *B,
                                                              VYN_FRect *result);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRectUnionFloat(const VYN_FRect *A, const VYN_FRect *B, VYN_FRect *result);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRectEnclosingPointsFloat(const VYN_FPoint *points, int count,
                                                                 const VYN_FRect *clip, VYN_FRect *result);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRectAndLineIntersectionFloat(const VYN_FRect *rect, float *X1, float *Y1,
                                                                     float *X2, float *Y2);

#include "VYN_end_code.h"

#endif /* VYN_rect_h_ */
