// The default assertion handler (message box or console prompt), kept apart from the
// report bookkeeping in assert.cpp.
#pragma once

#include "VYN_internal.h"

namespace vyn::assert_prompt {

VYN_AssertState VYNCALL DefaultAssertionHandler(const VYN_AssertData *data, void *userdata);

} // namespace vyn::assert_prompt
