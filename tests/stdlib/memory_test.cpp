// The replaceable allocator and aligned allocation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "VYN.h"

namespace {

// The four original functions, saved by SetUp. The wrappers forward to them, so they must be
// filled in before the wrappers are installed.
VYN_malloc_func g_real_malloc;
VYN_calloc_func g_real_calloc;
VYN_realloc_func g_real_realloc;
VYN_free_func g_real_free;
// Size most recently requested through PoisonMalloc or CountRealloc; CountCalloc leaves it alone.
size_t g_last_size;
// While set, the three allocating wrappers return null. CountFree ignores it, so blocks can still
// be released.
bool g_fail;

// Wrappers around the original functions: fresh blocks are filled with 0xAA so zeroing by
// the library is observable.
void *VYNCALL PoisonMalloc(size_t size)
{
    // Recorded before the failure check, so a refused request leaves its size here too.
    g_last_size = size;
    if (g_fail) {
        return nullptr;
    }
    // Must call the saved function: VYN_malloc would lead straight back into this wrapper.
    void *mem = g_real_malloc(size);
    if (mem) {
        memset(mem, 0xAA, size);
    }
    return mem;
}
void *VYNCALL CountCalloc(size_t n, size_t size) { return g_fail ? nullptr : g_real_calloc(n, size); }
// A simulated failure never reaches the real function, so the old block stays valid, as with an
// ordinary failed realloc. Bytes gained by growing are not poisoned.
void *VYNCALL CountRealloc(void *mem, size_t size)
{
    g_last_size = size;
    return g_fail ? nullptr : g_real_realloc(mem, size);
}
void VYNCALL CountFree(void *mem) { g_real_free(mem); }

// Installs the wrappers for each test and puts the originals back afterwards. The wrappers return
// the real allocator's pointers unchanged, so a block may be allocated under one table and freed
// under the other.
class StdlibAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_GetOriginalMemoryFunctions(&g_real_malloc, &g_real_calloc, &g_real_realloc, &g_real_free);
        // A fatal failure here keeps the test body from running with the wrong allocator.
        ASSERT_TRUE(VYN_SetMemoryFunctions(PoisonMalloc, CountCalloc, CountRealloc, CountFree));
        g_fail = false;
    }
    void TearDown() override
    {
        g_fail = false;
        VYN_SetMemoryFunctions(g_real_malloc, g_real_calloc, g_real_realloc, g_real_free);
    }
};

TEST_F(StdlibAllocatorTest, ZeroSizesBecomeOneByte)
{
    void *a = VYN_malloc(0);
    ASSERT_NE(a, nullptr);
    // The library raises the size to 1 before calling the allocator, so a non-null result doesn't
    // depend on what malloc(0) does on the platform.
    EXPECT_EQ(g_last_size, 1u);
    void *b = VYN_realloc(nullptr, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_last_size, 1u);
    // Either factor may be zero, so both positions are tried.
    void *c = VYN_calloc(0, 16);
    ASSERT_NE(c, nullptr);
    void *d = VYN_calloc(16, 0);
    ASSERT_NE(d, nullptr);
    VYN_free(a);
    VYN_free(b);
    VYN_free(c);
    VYN_free(d);
    VYN_free(nullptr);
    EXPECT_EQ(VYN_GetNumAllocations(), -1);
}

TEST_F(StdlibAllocatorTest, FailureReportsOutOfMemory)
{
    g_fail = true;
    // Cleared before each call so that the message must come from that call and not from the one
    // before it.
    VYN_ClearError();
    EXPECT_EQ(VYN_malloc(10), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Out of memory");
    VYN_ClearError();
    EXPECT_EQ(VYN_calloc(2, 2), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Out of memory");
    VYN_ClearError();
    EXPECT_EQ(VYN_realloc(nullptr, 5), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Out of memory");
    VYN_ClearError();
    // Aligned allocation goes through the replaceable functions too, which is why g_fail reaches
    // it.
    EXPECT_EQ(VYN_aligned_alloc(64, 10), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Out of memory");
}

TEST_F(StdlibAllocatorTest, GetReturnsCurrentAndOriginalTables)
{
    VYN_malloc_func m = nullptr;
    VYN_calloc_func c = nullptr;
    VYN_realloc_func r = nullptr;
    VYN_free_func f = nullptr;
    VYN_GetMemoryFunctions(&m, &c, &r, &f);
    EXPECT_EQ(m, &PoisonMalloc);
    EXPECT_EQ(c, &CountCalloc);
    EXPECT_EQ(r, &CountRealloc);
    EXPECT_EQ(f, &CountFree);
    VYN_GetMemoryFunctions(nullptr, nullptr, nullptr, nullptr); // outputs may be NULL
    VYN_GetOriginalMemoryFunctions(&m, nullptr, nullptr, &f);
    // The originals are still reported while the wrappers are installed.
    EXPECT_EQ(m, g_real_malloc);
    EXPECT_EQ(f, g_real_free);
    // Rules out that the comparison with g_real_malloc merely matched two nulls.
    EXPECT_NE(m, nullptr);
}

TEST_F(StdlibAllocatorTest, SetRequiresAllFourAndNamesTheFirstMissing)
{
    // The flags say which functions are supplied. Parameters are checked in order, so with both
    // realloc and free missing only realloc is named.
    struct Case {
        bool m, c, r, f;
        const char *message;
    } cases[] = {
        { false, true, true, true, "Parameter 'malloc_func' is invalid" },
        { false, false, false, false, "Parameter 'malloc_func' is invalid" },
        { true, false, true, true, "Parameter 'calloc_func' is invalid" },
        { true, true, false, false, "Parameter 'realloc_func' is invalid" },
        { true, true, true, false, "Parameter 'free_func' is invalid" },
    };
    for (const Case &t : cases) {
        EXPECT_FALSE(VYN_SetMemoryFunctions(t.m ? PoisonMalloc : nullptr, t.c ? CountCalloc : nullptr,
                                            t.r ? CountRealloc : nullptr, t.f ? CountFree : nullptr));
        EXPECT_STREQ(VYN_GetError(), t.message);
    }
    VYN_malloc_func m = nullptr;
    VYN_GetMemoryFunctions(&m, nullptr, nullptr, nullptr);
    EXPECT_EQ(m, &PoisonMalloc); // a refused call leaves the table alone
}

TEST_F(StdlibAllocatorTest, AlignedAllocAlignsAndZeroesTheTail)
{
    // The effective alignment is never below 8, so 0 and 1 both become 8. 48 and 24 are not powers
    // of two, so rounding with a bit mask would fail for them. For 48 and 100 the tail is 48 - 100
    // % 48 = 44 bytes; for 8 and 16 it is a full 8.
    struct Case {
        size_t alignment, size, effective;
    } cases[] = {
        { 64, 10, 64 }, { 1, 13, 8 }, { 0, 5, 8 }, { 8, 16, 8 }, { 16, 16, 16 },
        { 48, 100, 48 }, { 4096, 1, 4096 }, { 24, 0, 24 },
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << t.alignment << " size " << t.size);
        uint8_t *p = static_cast<uint8_t *>(VYN_aligned_alloc(t.alignment, t.size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % t.effective, 0u);
        // Up to the next multiple of the alignment; a whole alignment when size is a multiple.
        const size_t tail = t.effective - t.size % t.effective;
        for (size_t i = 0; i < tail; ++i) {
            // PoisonMalloc filled the block with 0xAA, so a zero here was written by the library.
            ASSERT_EQ(p[t.size + i], 0) << "tail byte " << i;
        }
        // Fills every requested byte before the free, so a release that relied on data kept in
        // that area would go wrong.
        memset(p, 0x55, t.size);
        // The aligned address need not be where the underlying block begins, so it can't be handed
        // to VYN_free.
        VYN_aligned_free(p);
    }
    VYN_aligned_free(nullptr);
}

TEST_F(StdlibAllocatorTest, AlignedAllocSixtyFourByTenLeavesFiftyFourZeroes)
{
    uint8_t *p = static_cast<uint8_t *>(VYN_aligned_alloc(64, 10));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    // 10 bytes plus a 54-byte tail make 64; another 64 and 8 bring the request to 136.
    EXPECT_EQ(g_last_size, 10u + 2 * 64 - 10 + 8);
    for (int i = 10; i < 64; ++i) {
        EXPECT_EQ(p[i], 0);
    }
    VYN_aligned_free(p);
}

// A sum that wrapped round would request a tiny block and return it as a huge one, so each
// addition has to be checked.
TEST_F(StdlibAllocatorTest, AlignedAllocRefusesOverflowingSizes)
{
    // SIZE_MAX - 10 leaves 53 when divided by 64, so the tail is 11 bytes and size plus tail is
    // exactly 2^64, which wraps to 0.
    EXPECT_EQ(VYN_aligned_alloc(64, SIZE_MAX - 10), nullptr);
    EXPECT_EQ(VYN_aligned_alloc(8, SIZE_MAX - 15), nullptr); // size + alignment == 2^64 - 8
    // The two values add up to 2^64 - 2, which still fits; the tail, a whole alignment here, is
    // what overflows.
    EXPECT_EQ(VYN_aligned_alloc(SIZE_MAX / 2, SIZE_MAX / 2), nullptr);
}

} // namespace
