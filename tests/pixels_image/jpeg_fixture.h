// JPEG frames for the MJPG tests, encoded by stb's writer (YCbCr, 4:2:0 at quality <= 90).
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> EncodeJPEG(int w, int h, const std::vector<uint8_t> &rgb, int quality);
