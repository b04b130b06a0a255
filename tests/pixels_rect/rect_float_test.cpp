// Float rectangles: edges included, empty only with negative sizes.
#include <gtest/gtest.h>

#include "VYN.h"

namespace {

::testing::AssertionResult RectIs(const VYN_FRect &r, float x, float y, float w, float h)
{
    // Exact comparison works because the expected numbers, such as 0.5 and 10.5, have exact float
    // values. A mismatch prints the actual rectangle.
    if (r.x == x && r.y == y && r.w == w && r.h == h) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

TEST(FRectIntersection, Table)
{
    // The result is checked for misses too. Its size is the smaller far edge minus the larger near
    // edge, so a gap comes out negative: for 0..10 and 10.5..15.5 the width is 10 - 10.5 = -0.5.
    struct Case {
        VYN_FRect a, b;
        bool expected;
        VYN_FRect result;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 10, 0, 5, 5 }, true, { 10, 0, 0, 5 } },  // shared edge counts
        { { 0, 0, 10, 10 }, { 10.5f, 0, 5, 5 }, false, { 10.5f, 0, -0.5f, 5 } },
        { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, true, { 0, 0, 0, 0 } },       // a point is not empty
        { { 0, 0, -1, 5 }, { -5, 0, 10, 5 }, false, { 0, 0, -1, 5 } },
        { { 1.5f, 1.5f, 2, 2 }, { 0, 0, 2, 2 }, true, { 1.5f, 1.5f, 0.5f, 0.5f } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.w << " / " << c.b.x << "," << c.b.w);
        EXPECT_EQ(VYN_HasRectIntersectionFloat(&c.a, &c.b), c.expected);
        // The 99s make sure that the values compared were written by the call, also when it
        // returns false.
        VYN_FRect r = { 99, 99, 99, 99 };
        EXPECT_EQ(VYN_GetRectIntersectionFloat(&c.a, &c.b, &r), c.expected);
        EXPECT_TRUE(RectIs(r, c.result.x, c.result.y, c.result.w, c.result.h));
    }
}

TEST(FRectGuard, Limits)
{
    const VYN_FRect ok = { 0, 0, 1, 1 };
    // 1073741824 is 2^30. The entries put it into each field in turn, and its negative into x.
    const VYN_FRect bad[] = {
        { 1073741824.0f, 0, 1, 1 }, { -1073741824.0f, 0, 1, 1 }, { 0, 1073741824.0f, 1, 1 },
        { 0, 0, 1073741824.0f, 1 }, { 0, 0, 1, 1073741824.0f },
    };
    for (const VYN_FRect &b : bad) {
        VYN_ClearError();
        EXPECT_FALSE(VYN_HasRectIntersectionFloat(&b, &ok));
        EXPECT_STREQ(VYN_GetError(), "Potential rect math overflow");
    }
    // 1073741760 is 2^30 - 64, the nearest float below the limit. Only the error text matters
    // here, not whether the rectangles meet.
    const VYN_FRect edge = { 1073741760.0f, -1073741760.0f, 1, 1 };
    VYN_ClearError();
    VYN_HasRectIntersectionFloat(&edge, &ok);
    EXPECT_STREQ(VYN_GetError(), "");
    VYN_FRect r;
    // With both a rectangle out of range and a null result, the range error is the one reported.
    EXPECT_FALSE(VYN_GetRectIntersectionFloat(&bad[0], &ok, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Potential rect math overflow");
    EXPECT_FALSE(VYN_GetRectIntersectionFloat(&ok, &ok, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'result' is invalid");
    EXPECT_FALSE(VYN_GetRectUnionFloat(&ok, nullptr, &r));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'B' is invalid");
}

TEST(FRectUnion, Cases)
{
    const VYN_FRect line = { 5, 5, 0, 3 };  // width 0 is a line, not empty
    const VYN_FRect empty = { 7, 7, -1, 2 };
    const VYN_FRect empty2 = { 7, 7, 1, -2 };
    const VYN_FRect a = { 1, 2, 3, 4 };
    VYN_FRect r;
    // An empty operand is ignored, and two empty ones give success with a zeroed result.
    ASSERT_TRUE(VYN_GetRectUnionFloat(&empty, &a, &r));
    EXPECT_TRUE(RectIs(r, 1, 2, 3, 4));
    ASSERT_TRUE(VYN_GetRectUnionFloat(&empty, &empty2, &r));
    EXPECT_TRUE(RectIs(r, 0, 0, 0, 0));
    // x spans 1..4 and 5..5, y spans 2..6 and 5..8, so the union runs from (1, 2) to (5, 8).
    ASSERT_TRUE(VYN_GetRectUnionFloat(&a, &line, &r));
    EXPECT_TRUE(RectIs(r, 1, 2, 4, 6));
}

TEST(FRectEnclosingPoints, Cases)
{
    const VYN_FPoint one = { 3, 4 };
    VYN_FRect r;
    ASSERT_TRUE(VYN_GetRectEnclosingPointsFloat(&one, 1, nullptr, &r));
    EXPECT_TRUE(RectIs(r, 3, 4, 0, 0));
    // Against the clip 0..10 below, the third point fails on x and the fourth on y, so the first
    // two alone set the box.
    const VYN_FPoint pts[] = { { 10, 10 }, { 0, 0 }, { 10.5f, 3 }, { 2, -0.5f } };
    const VYN_FRect clip = { 0, 0, 10, 10 };
    ASSERT_TRUE(VYN_GetRectEnclosingPointsFloat(pts, 4, &clip, &r));
    EXPECT_TRUE(RectIs(r, 0, 0, 10, 10)); // (10, 10) lies on the clip's edge: inside
    const VYN_FRect line_clip = { 10, 0, 0, 20 };
    ASSERT_TRUE(VYN_GetRectEnclosingPointsFloat(pts, 4, &line_clip, &r));
    EXPECT_TRUE(RectIs(r, 10, 10, 0, 0));
    const VYN_FRect empty = { 0, 0, -1, 10 };
    EXPECT_FALSE(VYN_GetRectEnclosingPointsFloat(pts, 4, &empty, &r));
    const VYN_FRect far = { 100, 100, 1, 1 };
    // Without a result the call still tells whether a point lies inside the clip.
    EXPECT_FALSE(VYN_GetRectEnclosingPointsFloat(pts, 4, &far, nullptr));
    EXPECT_TRUE(VYN_GetRectEnclosingPointsFloat(pts, 4, &clip, nullptr));
    EXPECT_FALSE(VYN_GetRectEnclosingPointsFloat(pts, -3, nullptr, &r));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'count' is invalid");
}

} // namespace
