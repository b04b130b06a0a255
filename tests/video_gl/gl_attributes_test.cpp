// The GL attribute set: defaults, validation, reset and the stored read-backs.
#include "gl_fixture.h"

namespace {

using GLAttributes = GLTest;

// Checks the GL attribute calls by their return value, the error text they leave and the value
// they write back. The first case runs with video not started, so it uses no fixture. The others
// start video on the offscreen driver and quit it after each case, so settings made by one do not
// carry into the next. No context is created here, so the reads that succeed are answered from
// stored settings.
TEST(GLAttributesNoVideo, NeedARunningDevice)
{
    int v = 5;
    EXPECT_FALSE(VYN_GL_SetAttribute(VYN_GL_RED_SIZE, 8));
    EXPECT_STREQ(VYN_GetError(), "Video subsystem has not been initialized");
    EXPECT_FALSE(VYN_GL_GetAttribute(VYN_GL_RED_SIZE, &v));
    EXPECT_STREQ(VYN_GetError(), "Video subsystem has not been initialized");
    EXPECT_FALSE(VYN_GL_LoadLibrary(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Video subsystem has not been initialized");
    EXPECT_FALSE(VYN_GL_GetSwapInterval(&v));
    // With no device this query gives a different message from the attribute calls. v began at 5,
    // so the 0 below was written by a failing read.
    EXPECT_STREQ(VYN_GetError(), "no video driver");
    EXPECT_EQ(v, 0);
}

TEST_F(GLAttributes, StoredDefaults)
{
    const struct {
        VYN_GLAttr attr;
        int value;
    } table[] = {
        { VYN_GL_DOUBLEBUFFER, 1 },          { VYN_GL_ACCELERATED_VISUAL, 1 }, // -1 reads back as 1
        { VYN_GL_RETAINED_BACKING, 1 },      { VYN_GL_CONTEXT_MAJOR_VERSION, 2 },
        { VYN_GL_CONTEXT_MINOR_VERSION, 0 }, { VYN_GL_CONTEXT_FLAGS, 0 },
        { VYN_GL_CONTEXT_PROFILE_MASK, VYN_GL_CONTEXT_PROFILE_ES },
        { VYN_GL_SHARE_WITH_CURRENT_CONTEXT, 0 },
        { VYN_GL_FRAMEBUFFER_SRGB_CAPABLE, 0 }, { VYN_GL_CONTEXT_NO_ERROR, 0 },
        { VYN_GL_EGL_PLATFORM, 0 },          { VYN_GL_ACCUM_RED_SIZE, 0 },
        { VYN_GL_STEREO, 0 },
    };
    for (const auto &row : table) {
        int v = -99;
        ASSERT_TRUE(VYN_GL_GetAttribute(row.attr, &v)) << row.attr << ": " << VYN_GetError();
        EXPECT_EQ(v, row.value) << row.attr;
    }
}

TEST_F(GLAttributes, RoundTripAndReset)
{
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_CONTEXT_MAJOR_VERSION, 3));
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_CONTEXT_MINOR_VERSION, 1));
    // 15 sets the four low flag bits at once; 16, the next value up, is refused in Validation.
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_CONTEXT_FLAGS, 15));
    // An explicit 0 has to stay distinct from the unset default, which reads back as 1.
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_ACCELERATED_VISUAL, 0));
    ASSERT_TRUE(VYN_GL_SetAttribute(VYN_GL_CONTEXT_PROFILE_MASK, 0));
    int v = 0;
    EXPECT_TRUE(VYN_GL_GetAttribute(VYN_GL_CONTEXT_MAJOR_VERSION, &v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(VYN_GL_GetAttribute(VYN_GL_CONTEXT_MINOR_VERSION, &v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(VYN_GL_GetAttribute(VYN_GL_CONTEXT_FLAGS, &v));
    EXPECT_EQ(v, 15);
    EXPECT_TRUE(VYN_GL_GetAttribute(VYN_GL_ACCELERATED_VISUAL, &v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(VYN_GL_GetAttribute(VYN_GL_CONTEXT_PROFILE_MASK, &v));
    EXPECT_EQ(v, 0);
    VYN_GL_ResetAttributes();
    EXPECT_TRUE(VYN_GL_GetAttribute(VYN_GL_CONTEXT_MAJOR_VERSION, &v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(VYN_GL_GetAttribute(VYN_GL_CONTEXT_PROFILE_MASK, &v));
    EXPECT_EQ(v, VYN_GL_CONTEXT_PROFILE_ES);
}

TEST_F(GLAttributes, Validation)
{
    EXPECT_FALSE(VYN_GL_SetAttribute(VYN_GL_CONTEXT_FLAGS, 16));
    EXPECT_STREQ(VYN_GetError(), "Unknown OpenGL context flag 16");
    EXPECT_FALSE(VYN_GL_SetAttribute(VYN_GL_CONTEXT_PROFILE_MASK, 3));
    EXPECT_STREQ(VYN_GetError(), "Unknown OpenGL context profile 3");
    // The profile is a single choice in spite of its mask name: 3 is bits 1 and 2 together, 5 is
    // bits 1 and 4, and both are refused.
    EXPECT_FALSE(VYN_GL_SetAttribute(VYN_GL_CONTEXT_PROFILE_MASK, 5));
    EXPECT_STREQ(VYN_GetError(), "Unknown OpenGL context profile 5");
    EXPECT_FALSE(VYN_GL_SetAttribute(VYN_GLAttr(28), 1));
    EXPECT_STREQ(VYN_GetError(), "Unknown OpenGL attribute");
    EXPECT_FALSE(VYN_GL_SetAttribute(VYN_GLAttr(-1), 1));
    EXPECT_STREQ(VYN_GetError(), "Unknown OpenGL attribute");

    // Settable but not readable.
    EXPECT_TRUE(VYN_GL_SetAttribute(VYN_GL_CONTEXT_RESET_NOTIFICATION, 1));
    int v = 7;
    EXPECT_FALSE(VYN_GL_GetAttribute(VYN_GL_CONTEXT_RESET_NOTIFICATION, &v));
    EXPECT_STREQ(VYN_GetError(), "Unknown OpenGL attribute");
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(VYN_GL_GetAttribute(VYN_GL_RED_SIZE, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'value' is invalid");
    // No driver marks float-buffer support.
    VYN_ClearError();
    // This read fails without setting an error. The error is cleared first because the message
    // from the null pointer check would otherwise still be there.
    EXPECT_FALSE(VYN_GL_GetAttribute(VYN_GL_FLOATBUFFERS, &v));
    EXPECT_STREQ(VYN_GetError(), "");
}

TEST_F(GLAttributes, QueriedValuesNeedALoadedLibrary)
{
    int v = 3;
    // Colour sizes are not answered from the stored settings as in StoredDefaults, so the read
    // fails until a library is loaded, and it still clears v from 3 to 0.
    EXPECT_FALSE(VYN_GL_GetAttribute(VYN_GL_RED_SIZE, &v));
    EXPECT_STREQ(VYN_GetError(), "No GL driver has been loaded");
    EXPECT_EQ(v, 0);
}

} // namespace
