/*
 * Turns a packed RGB buffer into JPEG bytes in memory: stb's writer hands over the encoded data in
 * pieces, and the callback appends each one to a growing vector.
 */
#include "jpeg_fixture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>

std::vector<uint8_t> EncodeJPEG(int w, int h, const std::vector<uint8_t> &rgb, int quality)
{
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(
        [](void *ctx, void *data, int size) {
            auto *v = static_cast<std::vector<uint8_t> *>(ctx);
            v->insert(v->end(), (uint8_t *)data, (uint8_t *)data + size);
        },
        &out, w, h, 3, rgb.data(), quality);
    return out;
}
