// libFuzzer target for the MJPG frame path. The first byte picks the target format and
// whether the input is a whole frame or patches to a valid frame made at start-up.
#include "VYN_internal.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>

#include "fuzz_common.h"
#include "pixels/image/image_internal.h"

namespace {

std::vector<uint8_t> MakeSeed(int quality)
{
    std::vector<uint8_t> rgb(24 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (uint8_t)(i * 7 + i / 72);
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(
        [](void *ctx, void *d, int n) {
            auto *v = static_cast<std::vector<uint8_t> *>(ctx);
            v->insert(v->end(), (uint8_t *)d, (uint8_t *)d + n);
        },
        &out, 24, 16, 3, rgb.data(), quality);
    return out;
}

const VYN_PixelFormat kTargets[] = { VYN_PIXELFORMAT_NV12, VYN_PIXELFORMAT_ABGR8888, VYN_PIXELFORMAT_RGB24,
                                     VYN_PIXELFORMAT_NV12 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<uint8_t> seeds[2] = { MakeSeed(80), MakeSeed(95) };
    if (size < 1) return 0;
    const VYN_PixelFormat target = kTargets[data[0] & 3];
    std::vector<uint8_t> frame =
        (data[0] & 4) ? std::vector<uint8_t>(data + 1, data + size) : Patch(seeds[(data[0] >> 3) & 1], data + 1, size - 1);
    int w = 24, h = 16;
    if (data[0] & 4) {
        // Whole frames: expect the header's own size when it is small.
        if (!Image_StbJPEGSize(frame.data(), frame.size(), &w, &h) || w > 256 || h > 256) return 0;
    }
    const int pitch = target == VYN_PIXELFORMAT_NV12 ? w : w * (target == VYN_PIXELFORMAT_RGB24 ? 3 : 4);
    std::vector<uint8_t> out((size_t)pitch * h * 2 + 64);
    Image_DecodeMJPG(w, h, frame.data(), frame.size(), target, VYN_COLORSPACE_SRGB, 0, out.data(), pitch);
    return 0;
}
