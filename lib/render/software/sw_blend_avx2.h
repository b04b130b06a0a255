// The widest form of BlendRun8888 this CPU runs (the same bytes in every form).
#pragma once

#include <stdint.h>

namespace vyn::sw {

using BlendRun8888Func = void (*)(uint32_t *p, int n, uint32_t premultiplied, uint32_t inv, uint32_t keep);

BlendRun8888Func ChooseBlendRun8888();

} // namespace vyn::sw
