// Cohen-Sutherland line clipping against integer and float rectangles.
#include <gtest/gtest.h>

#include "VYN.h"

namespace {

// Endpoints before the call, the expected verdict, and the endpoints after it; the last four are
// compared only when the line hits.
struct LineCase {
    int x1, y1, x2, y2;
    bool expected;
    int ex1, ey1, ex2, ey2;
};

TEST(LineClip, IntegerTable)
{
    const VYN_Rect rect = { 0, 0, 10, 10 }; // spans 0..9
    // Integer clipping truncates. For (-2, 0)-(4, 12) the left edge gives y = 12 * 2 / 6 = 4 and
    // the bottom edge x = -2 + 6 * 9 / 12 = 2.5, stored as 2. A line on x + y = 17 cuts the corner
    // (9, 9); one on x + y = 20 misses it.
    const LineCase cases[] = {
        { 2, 2, 7, 8, true, 2, 2, 7, 8 },           // inside: unchanged
        { -5, 5, 15, 5, true, 0, 5, 9, 5 },         // horizontal clamp
        { 5, -3, 5, 30, true, 5, 0, 5, 9 },         // vertical clamp
        { -5, -1, -1, 20, false, -5, -1, -1, 20 },  // both left
        { 10, 0, 12, 9, false, 10, 0, 12, 9 },      // both right of x2 = 9
        { 0, -2, 9, -1, false, 0, -2, 9, -1 },      // both above
        { 0, 10, 9, 11, false, 0, 10, 9, 11 },      // both below
        { -10, -10, 20, 20, true, 0, 0, 9, 9 },     // diagonal through
        { -1, 5, 5, -1, true, 0, 4, 4, 0 },         // clipped at the corner region
        { -2, 0, 4, 12, true, 0, 4, 2, 9 },         // left then below: 2.5 truncates to 2
        { 12, 5, 5, 12, true, 9, 8, 8, 9 },         // cuts the bottom-right corner
        { 12, 8, 8, 12, false, 12, 8, 8, 12 },      // misses it: codes end up sharing a bit
        { 4, 4, 20, 8, true, 4, 4, 9, 5 },          // only the second point moves
    };
    for (const LineCase &c : cases) {
        // The call rewrites the endpoints in place, so it works on copies and the trace below
        // still prints the case's own input.
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
        EXPECT_EQ(VYN_GetRectAndLineIntersection(&rect, &x1, &y1, &x2, &y2), c.expected);
        if (c.expected) {
            EXPECT_EQ(x1, c.ex1);
            EXPECT_EQ(y1, c.ey1);
            EXPECT_EQ(x2, c.ex2);
            EXPECT_EQ(y2, c.ey2);
        }
    }
}

TEST(LineClip, IntegerEmptyRectAndErrors)
{
    int x1 = 0, y1 = 0, x2 = 5, y2 = 5;
    const VYN_Rect empty = { 0, 0, 0, 10 };
    // An empty rectangle is a plain miss, not an error; clearing first makes the empty text
    // conclusive.
    VYN_ClearError();
    EXPECT_FALSE(VYN_GetRectAndLineIntersection(&empty, &x1, &y1, &x2, &y2));
    EXPECT_STREQ(VYN_GetError(), "");
    const VYN_Rect r = { 0, 0, 10, 10 };
    EXPECT_FALSE(VYN_GetRectAndLineIntersection(nullptr, &x1, &y1, &x2, &y2));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'rect' is invalid");
    // Where two pointers are null, the message names the earlier one, which fixes the order of the
    // checks: X1, Y1, X2, Y2.
    EXPECT_FALSE(VYN_GetRectAndLineIntersection(&r, nullptr, nullptr, &x2, &y2));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'X1' is invalid");
    EXPECT_FALSE(VYN_GetRectAndLineIntersection(&r, &x1, nullptr, nullptr, &y2));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'Y1' is invalid");
    EXPECT_FALSE(VYN_GetRectAndLineIntersection(&r, &x1, &y1, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'X2' is invalid");
    EXPECT_FALSE(VYN_GetRectAndLineIntersection(&r, &x1, &y1, &x2, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'Y2' is invalid");
    const VYN_Rect huge = { 0, 1073741823, 10, 10 };
    EXPECT_FALSE(VYN_GetRectAndLineIntersection(&huge, &x1, &y1, &x2, &y2));
    EXPECT_STREQ(VYN_GetError(), "Potential rect math overflow");
}

TEST(LineClip, ExtremeEndpointsUseWideProducts)
{
    const VYN_Rect rect = { -1000, -1000, 2001, 2001 };
    // The x difference is 4294967295, too large for a signed 32-bit integer, and its products need
    // far more. Near the origin the line runs at about y = x + 2, which the tolerance of 2 below
    // allows for.
    int x1 = INT32_MIN, y1 = INT32_MIN + 7, x2 = INT32_MAX, y2 = INT32_MAX - 3;
    ASSERT_TRUE(VYN_GetRectAndLineIntersection(&rect, &x1, &y1, &x2, &y2));
    EXPECT_GE(x1, -1000);
    EXPECT_LE(x2, 1000);
    EXPECT_GE(y1, -1000);
    EXPECT_LE(y2, 1000);
    EXPECT_NEAR(x1, y1, 2);
    EXPECT_NEAR(x2, y2, 2);
}

TEST(LineClip, FloatSpansIncludeTheFarEdge)
{
    const VYN_FRect rect = { 0, 0, 10, 10 }; // spans 0..10
    float x1 = -5, y1 = 5, x2 = 15, y2 = 5;
    ASSERT_TRUE(VYN_GetRectAndLineIntersectionFloat(&rect, &x1, &y1, &x2, &y2));
    EXPECT_FLOAT_EQ(x1, 0);
    EXPECT_FLOAT_EQ(x2, 10);

    // The previous call has overwritten the endpoints, so they are set again.
    x1 = -10, y1 = -10, x2 = 20, y2 = 20;
    ASSERT_TRUE(VYN_GetRectAndLineIntersectionFloat(&rect, &x1, &y1, &x2, &y2));
    EXPECT_FLOAT_EQ(x1, 0);
    EXPECT_FLOAT_EQ(y1, 0);
    EXPECT_FLOAT_EQ(x2, 10);
    EXPECT_FLOAT_EQ(y2, 10);

    // The line x + y = 4 meets the left edge at (0, 4) and the top edge at (4, 0).
    x1 = -1, y1 = 5, x2 = 5, y2 = -1;
    ASSERT_TRUE(VYN_GetRectAndLineIntersectionFloat(&rect, &x1, &y1, &x2, &y2));
    EXPECT_FLOAT_EQ(x1, 0);
    EXPECT_FLOAT_EQ(y1, 4);
    EXPECT_FLOAT_EQ(x2, 4);
    EXPECT_FLOAT_EQ(y2, 0);

    // Starts half a unit beyond the included edge at 10 and leads away from it.
    x1 = 10.5f, y1 = 0, x2 = 12, y2 = 10;
    EXPECT_FALSE(VYN_GetRectAndLineIntersectionFloat(&rect, &x1, &y1, &x2, &y2));

    // A zero-width rectangle is a line, not empty; a negative width is empty.
    const VYN_FRect line = { 5, 0, 0, 10 };
    x1 = 0, y1 = 5, x2 = 10, y2 = 5;
    // Both ends land on x = 5, so a hit can leave a line of zero length.
    ASSERT_TRUE(VYN_GetRectAndLineIntersectionFloat(&line, &x1, &y1, &x2, &y2));
    EXPECT_FLOAT_EQ(x1, 5);
    EXPECT_FLOAT_EQ(x2, 5);
    const VYN_FRect empty = { 5, 0, -1, 10 };
    x1 = 0, y1 = 5, x2 = 10, y2 = 5;
    EXPECT_FALSE(VYN_GetRectAndLineIntersectionFloat(&empty, &x1, &y1, &x2, &y2));
    EXPECT_FALSE(VYN_GetRectAndLineIntersectionFloat(&rect, &x1, &y1, &x2, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'Y2' is invalid");
}

} // namespace
