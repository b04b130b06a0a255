// Integer rectangles: intersection, union, enclosing points, argument and overflow checks.
#include <gtest/gtest.h>

#include <climits>

#include "VYN.h"

namespace {

::testing::AssertionResult RectIs(const VYN_Rect &r, int x, int y, int w, int h)
{
    if (r.x == x && r.y == y && r.w == w && r.h == h) {
        return ::testing::AssertionSuccess();
    }
    // The message carries the rectangle that was actually stored. The expected values show up in
    // the expression text that gtest prints for a failing EXPECT_TRUE.
    return ::testing::AssertionFailure() << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// `expected` is the answer of both intersection functions, while `result` is what
// VYN_GetRectIntersection has to store, even when that answer is false.
struct IntersectCase {
    VYN_Rect a, b;
    bool expected;
    VYN_Rect result;
};

TEST(RectIntersection, Table)
{
    // Each stored side is the smaller far edge minus the larger near edge, and it may be zero or
    // negative. In the first row x gives min(10, 15) - max(0, 10) = 0 and y gives min(10, 5) - 0 =
    // 5; in the fifth, both axes give min(10, 25) - 20 = -10.
    const IntersectCase cases[] = {
        { { 0, 0, 10, 10 }, { 10, 0, 5, 5 }, false, { 10, 0, 0, 5 } },   // touching edges share no pixel
        { { 0, 0, 10, 10 }, { 9, 9, 5, 5 }, true, { 9, 9, 1, 1 } },
        { { 0, 0, 10, 10 }, { 2, 3, 4, 5 }, true, { 2, 3, 4, 5 } },      // contained
        { { -5, -5, 10, 10 }, { 0, 0, 10, 10 }, true, { 0, 0, 5, 5 } },
        { { 0, 0, 10, 10 }, { 20, 20, 5, 5 }, false, { 20, 20, -10, -10 } }, // stored even when empty
        { { 0, 0, 0, 10 }, { 0, 0, 10, 10 }, false, { 0, 0, 0, 10 } },    // empty input
        { { 0, 0, -3, 10 }, { -10, 0, 20, 10 }, false, { 0, 0, -3, 10 } },
    };
    for (const IntersectCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.w << "," << c.a.h << " / " << c.b.x
                                        << "," << c.b.y << "," << c.b.w << "," << c.b.h);
        // The yes/no answer must not depend on the argument order, so both orders are asked.
        EXPECT_EQ(VYN_HasRectIntersection(&c.a, &c.b), c.expected);
        EXPECT_EQ(VYN_HasRectIntersection(&c.b, &c.a), c.expected);
        // No row expects a 99, so a call that returns false without storing its rectangle is
        // caught here.
        VYN_Rect r = { 99, 99, 99, 99 };
        EXPECT_EQ(VYN_GetRectIntersection(&c.a, &c.b, &r), c.expected);
        EXPECT_TRUE(RectIs(r, c.result.x, c.result.y, c.result.w, c.result.h));
    }
}

TEST(RectIntersection, ArgumentErrorsInOrder)
{
    const VYN_Rect a = { 0, 0, 1, 1 };
    // One past the largest accepted x, which is 1073741822 according to RectGuard.Limits.
    const VYN_Rect huge = { 1073741823, 0, 1, 1 };
    VYN_Rect r;
    EXPECT_FALSE(VYN_HasRectIntersection(nullptr, &a));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'A' is invalid");
    EXPECT_FALSE(VYN_HasRectIntersection(&a, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'B' is invalid");
    // Both inputs must be valid here, because they are checked before the result pointer.
    EXPECT_FALSE(VYN_GetRectIntersection(&a, &a, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'result' is invalid");
    // The overflow guard runs before the result check.
    EXPECT_FALSE(VYN_GetRectIntersection(&huge, &a, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Potential rect math overflow");
    EXPECT_FALSE(VYN_GetRectUnion(nullptr, &a, &r));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'A' is invalid");
    // The result is null as well, yet the overflow message is the one reported, so the union keeps
    // the same order of checks as the intersection.
    EXPECT_FALSE(VYN_GetRectUnion(&a, &huge, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Potential rect math overflow");
}

TEST(RectGuard, Limits)
{
    struct Case {
        VYN_Rect r;
        // Tells whether the guard lets the rectangle through, not whether it intersects. {
        // 1073741822, 0, 1, 1 } is accepted although it lies far away from `other`.
        bool accepted;
    } cases[] = {
        { { 1073741823, 0, 1, 1 }, false },
        { { 1073741822, 0, 1, 1 }, true },
        { { -1073741823, 0, 1, 1 }, true },
        { { -1073741824, 0, 1, 1 }, false },
        { { 0, 1073741823, 1, 1 }, false },
        { { 0, -1073741824, 1, 1 }, false },
        { { 0, 0, 1073741822, 1 }, true },
        { { 0, 0, 1073741823, 1 }, false },
        { { 0, 0, 1, 1073741823 }, false },
        { { 0, 0, INT_MIN, 1 }, true },   // only the size's upper bound is guarded
    };
    // Well inside the limits, so the verdict depends on the table's rectangle alone.
    const VYN_Rect other = { 0, 0, 1, 1 };
    for (const Case &c : cases) {
        // The error text outlives the call that set it. Without clearing, an accepted row that
        // follows a refused one would still show the old overflow message.
        VYN_ClearError();
        // The return value is ignored because false means either "refused" or "no overlap"; the
        // error text tells the two apart.
        VYN_HasRectIntersection(&c.r, &other);
        EXPECT_EQ(std::string(VYN_GetError()) != "Potential rect math overflow", c.accepted)
            << c.r.x << "," << c.r.y << "," << c.r.w << "," << c.r.h;
    }
}

TEST(RectIntersection, HugeNegativeSizesDoNotOverflow)
{
    // The far edge of `a` would be -1073741823 + INT_MIN = -3221225471, which does not fit an int.
    // The exact stored sizes are left open; they just have to stay negative instead of wrapping to
    // positive.
    const VYN_Rect a = { -1073741823, -1073741823, INT_MIN, INT_MIN };
    const VYN_Rect b = { 1073741822, 1073741822, 1073741822, 1073741822 };
    VYN_Rect r;
    EXPECT_FALSE(VYN_HasRectIntersection(&a, &b));
    EXPECT_FALSE(VYN_GetRectIntersection(&a, &b, &r));
    EXPECT_LT(r.w, 0);
    EXPECT_LT(r.h, 0);
}

TEST(RectUnion, Cases)
{
    // An empty input adds nothing to a union wherever it lies, so (5, 5) must not stretch the
    // result towards it.
    const VYN_Rect empty = { 5, 5, 0, 3 };
    const VYN_Rect empty2 = { 7, 7, -2, -2 };
    const VYN_Rect a = { 1, 2, 3, 4 };
    const VYN_Rect b = { -2, 5, 2, 10 };
    VYN_Rect r;
    ASSERT_TRUE(VYN_GetRectUnion(&empty, &a, &r));
    EXPECT_TRUE(RectIs(r, 1, 2, 3, 4));
    ASSERT_TRUE(VYN_GetRectUnion(&a, &empty, &r));
    EXPECT_TRUE(RectIs(r, 1, 2, 3, 4));
    // With two empty inputs the call still succeeds and stores zeros, not the position of either
    // one.
    ASSERT_TRUE(VYN_GetRectUnion(&empty, &empty2, &r));
    EXPECT_TRUE(RectIs(r, 0, 0, 0, 0));
    // `a` covers x 1..4 and y 2..6, `b` covers x -2..0 and y 5..15. The union runs from -2 to 4
    // and from 2 to 15, hence 6 by 13.
    ASSERT_TRUE(VYN_GetRectUnion(&a, &b, &r));
    EXPECT_TRUE(RectIs(r, -2, 2, 6, 13));
}

TEST(RectUnion, SpanBeyondIntFails)
{
    // Both inputs pass the guard, yet the union would be wider than an int.
    const VYN_Rect a = { -1073741823, 0, 1, 1 };
    // The far edge is 1073741822 + 1073741822 = 2147483644, which still fits an int. Measured from
    // the left edge of `a`, the width would be 3221225467, which does not.
    const VYN_Rect b = { 1073741822, 0, 1073741822, 1 };
    VYN_Rect r = { 1, 1, 1, 1 };
    VYN_ClearError();
    EXPECT_FALSE(VYN_GetRectUnion(&a, &b, &r));
    EXPECT_STREQ(VYN_GetError(), "Potential rect math overflow");
}

TEST(RectEnclosingPoints, NoClip)
{
    // Points count as whole pixels, so a side is max - min + 1 and a single point gives a 1 by 1
    // rectangle.
    const VYN_Point one = { 3, 4 };
    VYN_Rect r;
    ASSERT_TRUE(VYN_GetRectEnclosingPoints(&one, 1, nullptr, &r));
    EXPECT_TRUE(RectIs(r, 3, 4, 1, 1));
    // x spans -2..5 and y spans -1..7, which gives 8 by 9 with both end pixels included.
    const VYN_Point pts[] = { { 5, -1 }, { -2, 7 }, { 0, 0 } };
    ASSERT_TRUE(VYN_GetRectEnclosingPoints(pts, 3, nullptr, &r));
    EXPECT_TRUE(RectIs(r, -2, -1, 8, 9));
    // A null result is allowed here, unlike in the intersection call; the return value still
    // answers.
    EXPECT_TRUE(VYN_GetRectEnclosingPoints(pts, 3, nullptr, nullptr));
}

TEST(RectEnclosingPoints, WithClip)
{
    const VYN_Point pts[] = { { 10, 10 }, { 0, 0 }, { 9, 9 }, { -1, 5 }, { 4, 2 } };
    const VYN_Rect clip = { 0, 0, 10, 10 };
    VYN_Rect r;
    ASSERT_TRUE(VYN_GetRectEnclosingPoints(pts, 5, &clip, &r));
    EXPECT_TRUE(RectIs(r, 0, 0, 10, 10)); // (10, 10) and (-1, 5) are outside
    const VYN_Rect small = { 20, 20, 5, 5 };
    EXPECT_FALSE(VYN_GetRectEnclosingPoints(pts, 5, &small, &r));
    // A clip without width contains no point, not even (0, 0), which lies on its corner.
    const VYN_Rect empty = { 0, 0, 0, 10 };
    EXPECT_FALSE(VYN_GetRectEnclosingPoints(pts, 5, &empty, &r));
    EXPECT_TRUE(VYN_GetRectEnclosingPoints(pts, 5, &clip, nullptr));
    EXPECT_FALSE(VYN_GetRectEnclosingPoints(pts, 5, &small, nullptr));
}

TEST(RectEnclosingPoints, Errors)
{
    const VYN_Point p = { 0, 0 };
    VYN_Rect r;
    EXPECT_FALSE(VYN_GetRectEnclosingPoints(nullptr, 1, nullptr, &r));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'points' is invalid");
    EXPECT_FALSE(VYN_GetRectEnclosingPoints(&p, 0, nullptr, &r));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'count' is invalid");
    // The width is one past the limit. The point itself lies inside this clip, so the false answer
    // comes from the guard.
    const VYN_Rect huge = { 0, 0, 1073741823, 1 };
    EXPECT_FALSE(VYN_GetRectEnclosingPoints(&p, 1, &huge, &r));
    EXPECT_STREQ(VYN_GetError(), "Potential rect math overflow");
}

TEST(RectEnclosingPoints, ExtremePointsDoNotWrap)
{
    // Enclosing both points takes a width of 2^32, so the call has to fail rather than wrap.
    const VYN_Point pts[] = { { INT_MIN, 0 }, { INT_MAX, 0 } };
    VYN_Rect r = { 1, 2, 3, 4 };
    VYN_ClearError();
    EXPECT_FALSE(VYN_GetRectEnclosingPoints(pts, 2, nullptr, &r));
    EXPECT_STREQ(VYN_GetError(), "Potential rect math overflow");
    // The width is (INT_MAX - 1001) + 1000 + 1 = INT_MAX, the largest that fits. y + h would
    // already be INT_MAX + 1, so the size has to fit an int but the far edge does not.
    const VYN_Point fits[] = { { -1000, INT_MAX - 5 }, { INT_MAX - 1001, INT_MAX } };
    ASSERT_TRUE(VYN_GetRectEnclosingPoints(fits, 2, nullptr, &r));
    EXPECT_TRUE(RectIs(r, -1000, INT_MAX - 5, INT_MAX, 6));
}

TEST(RectInlineHelpers, Basics)
{
    const VYN_Rect a = { 0, 0, 10, 10 };
    // Integer rectangles are half-open: x 0 with width 10 ends at pixel 9, so x 10 is outside.
    const VYN_Point in = { 9, 9 }, out = { 10, 9 };
    EXPECT_TRUE(VYN_PointInRect(&in, &a));
    EXPECT_FALSE(VYN_PointInRect(&out, &a));
    const VYN_Rect e = { 0, 0, 0, 5 };
    EXPECT_TRUE(VYN_RectEmpty(&e));
    EXPECT_FALSE(VYN_RectEmpty(&a));
    EXPECT_TRUE(VYN_RectsEqual(&a, &a));
    VYN_FRect f;
    VYN_RectToFRect(&a, &f);
    EXPECT_EQ(f.w, 10.0f);
    // A float rectangle of zero width is not empty, whereas the integer one above is.
    const VYN_FRect line = { 0, 0, 0, 5 };
    EXPECT_FALSE(VYN_RectEmptyFloat(&line));
    // Float rectangles include their far edge, so (10, 10) is inside although the integer test
    // leaves x 10 out.
    const VYN_FPoint edge = { 10.0f, 10.0f };
    EXPECT_TRUE(VYN_PointInRectFloat(&edge, &f));
    EXPECT_TRUE(VYN_RectsEqualFloat(&f, &f));
}

} // namespace
