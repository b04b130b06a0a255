// The PNG writer's Adler-32 against zlib's, over lengths around the vector step and the
// reduction block, all-0xFF runs (the largest sums) and chained calls.
#include <gtest/gtest.h>

#include <vector>

#include <zlib.h>

#include "VYN_internal.h"
#include "pixels/image/image_internal.h"

namespace {

TEST(PngAdler, MatchesZlib)
{
    std::vector<uint8_t> data(3 * 5536 + 200);
    uint32_t seed = 12345;
    for (uint8_t &b : data) {
        seed = seed * 1103515245u + 12345u;
        b = (uint8_t)(seed >> 16);
    }
    std::vector<uint8_t> ones(data.size(), 0xFF);
    for (std::vector<uint8_t> *buf : { &data, &ones }) {
        for (size_t n : { 0, 1, 31, 32, 33, 63, 64, 100, 5535, 5536, 5537, 11072, 11105, 16708 }) {
            const uint32_t want = (uint32_t)adler32(1, buf->data(), (uInt)n);
            EXPECT_EQ(Image_Adler32(1, buf->data(), n), want) << n;
            // Chained: a start state from earlier data.
            const uint32_t start = (uint32_t)adler32(1, buf->data(), 77);
            EXPECT_EQ(Image_Adler32(start, buf->data() + 77, n), (uint32_t)adler32(start, buf->data() + 77, (uInt)n))
                << n;
        }
    }
}

} // namespace
